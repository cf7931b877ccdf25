#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace garo {

// An e-mail as garo builds it, whole, before any server sees it: headers (RFC 5322), the
// Polish texts of the subject and names as encoded words (RFC 2047), the text as UTF-8 in
// quoted-printable, attachments in base64 with their names per RFC 2231.

struct MailAddress
{
    QString name = {}; // may be empty
    QString address = {};
};

struct MailAttachment
{
    QString fileName = {};
    QByteArray contentType = "application/octet-stream";
    QByteArray data = {};
};

struct MailMessage
{
    MailAddress from = {};
    QList<MailAddress> to = {};
    QString subject = {};
    QString body = {}; // plain text, lines separated by \n
    QList<MailAttachment> attachments = {};
    QDateTime date = {}; // now when invalid
    QByteArray messageId = {}; // "<...@...>"; made from the sender's domain when empty
};

// `text` as it may stand in a header: ASCII without control characters stays as it is,
// anything else becomes encoded words "=?UTF-8?B?...?=" of at most 75 characters each, split
// between whole characters, joined by folding white space.
QByteArray encodedWords(const QString &text);
// "Name <address>", the name quoted or encoded as needed; the address alone without a name.
QByteArray formatAddress(const MailAddress &address);
// The parameter `name` with `value`: name="value" when it is plain ASCII, else the extended
// form name*=UTF-8''percent-encoded (RFC 2231).
QByteArray headerParameter(const QByteArray &name, const QString &value);
// "Thu, 17 Dec 2026 15:04:00 +0100": the date with its offset from UTC.
QByteArray mailDate(const QDateTime &when);
// A new unique "<random.time@domain>".
QByteArray newMessageId(const QString &domain);
// Quoted-printable of UTF-8 `text`, CR LF line ends, lines of at most 76 characters.
QByteArray quotedPrintable(const QString &text);
// Whether an address looks like one a server could take: local@domain, no blanks, no
// angle brackets or line breaks (which would break the headers or the SMTP commands).
bool isMailAddress(const QString &address);

// The whole message, CR LF line ends; `boundary` (tests) is made at random when empty. The
// message's Message-ID is set in `message` when it had none.
QByteArray buildMessage(MailMessage &message, const QByteArray &boundary = {});

} // namespace garo
