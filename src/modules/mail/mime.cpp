/*
 * Turns a MailMessage into the bytes of one message, ready for an SMTP upload. buildMessage is the
 * entry point. It fills in a missing Message-ID and writes the headers through formatAddress,
 * encodedWords and mailDate. It encodes the body with quotedPrintable and, when there are
 * attachments, wraps the text and the files in a multipart/mixed body whose file names come from
 * headerParameter. The helpers keep no state; only buildMessage changes its argument, and every
 * line it returns ends in CR LF.
 */
#include "mime.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>

#include <cstdlib>

namespace garo {

namespace {

const QByteArray kCrLf = "\r\n";

// True only for printable ASCII from 0x20 to 0x7e with no "=?". An empty text counts as plain, so
// encodedWords returns it empty.
bool isPlainHeaderText(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    // A text that looks like an encoded word is encoded too, so that it is never decoded.
    return !text.contains(QStringLiteral("=?"));
}

// Yields two hex digits per random byte: 12 bytes give 24 characters.
QByteArray randomHex(int bytes)
{
    QByteArray raw(bytes, '\0');
    for (char &c : raw)
        c = char(QRandomGenerator::global()->bounded(256));
    return raw.toHex();
}

} // namespace

QByteArray encodedWords(const QString &text)
{
    if (isPlainHeaderText(text))
        return text.toLatin1();
    // "=?UTF-8?B?" and "?=" take 12 of a word's 75 characters: 63 of base64 hold 45 bytes;
    // a word ends before a character that would not fit whole.
    constexpr int kMaxBytes = 45;
    QList<QByteArray> words;
    QByteArray chunk;
    // Working by code points keeps a character outside the BMP, held as a surrogate pair, in one
    // piece, so no word splits a UTF-8 sequence.
    const QList<uint> codes = text.toUcs4();
    for (uint code : codes) {
        const QByteArray bytes
            = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1).toUtf8();
        // Example: thirty two-byte letters make 60 bytes. After 22 letters the chunk holds 44, and
        // the next letter would make 46, so the first word carries 22 letters and the second 8.
        if (chunk.size() + bytes.size() > kMaxBytes) {
            words << chunk;
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        words << chunk;
    QByteArray out;
    for (const QByteArray &word : words) {
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + word.toBase64() + "?=";
    }
    return out;
}

QByteArray formatAddress(const MailAddress &address)
{
    const QByteArray mail = address.address.trimmed().toLatin1();
    const QString name = address.name.trimmed();
    if (name.isEmpty())
        return mail;
    // This atom set includes the space, so a name of letters and spaces goes out bare. A name with
    // a comma, dot or quote is quoted, with backslashes and quotes escaped, and anything beyond
    // printable ASCII is encoded.
    static const QRegularExpression atom(QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~ -]+$"));
    QByteArray shown;
    if (atom.match(name).hasMatch() && !name.contains(QStringLiteral("=?")))
        shown = name.toLatin1();
    else if (isPlainHeaderText(name))
        shown = '"' + name.toLatin1().replace('\\', "\\\\").replace('"', "\\\"") + '"';
    else
        shown = encodedWords(name);
    return shown + " <" + mail + '>';
}

QByteArray headerParameter(const QByteArray &name, const QString &value)
{
    bool plain = true;
    for (QChar c : value) {
        // Quotes and backslashes force the extended form, so the quoted form never needs escaping.
        if (c.unicode() < 0x20 || c.unicode() > 0x7e || c == '"' || c == '\\')
            plain = false;
    }
    if (plain)
        return name + "=\"" + value.toLatin1() + '"';
    // attr-char of RFC 2231/5987: letters, digits and !#$&+-.^_`|~ stay, the rest is %XX.
    const QByteArray escaped = value.toUtf8().toPercentEncoding("!#$&+.^_`|~", QByteArray(), '%');
    return name + "*=UTF-8''" + escaped;
}

QByteArray mailDate(const QDateTime &when)
{
    const QDateTime local = when.isValid() ? when : QDateTime::currentDateTime();
    // Minutes east of UTC: 3600 s gives +0100 and -5400 s gives -0130. The sign is taken apart
    // from the digits, so -30 minutes prints -0030 instead of losing its sign on a zero hour.
    const int offset = local.offsetFromUtc() / 60;
    // The C locale keeps day and month names in English, whatever the user's locale.
    const QLocale c = QLocale::c();
    const QByteArray zone = QStringLiteral("%1%2%3")
                                .arg(offset < 0 ? '-' : '+')
                                .arg(std::abs(offset) / 60, 2, 10, QChar('0'))
                                .arg(std::abs(offset) % 60, 2, 10, QChar('0'))
                                .toLatin1();
    return c.toString(local, QStringLiteral("ddd, d MMM yyyy HH:mm:ss")).toLatin1() + ' ' + zone;
}

QByteArray newMessageId(const QString &domain)
{
    const QString host
        = domain.trimmed().isEmpty() ? QStringLiteral("garo.invalid") : domain.trimmed();
    // The current time in base 36, a dot, 24 random hex digits, then the host.
    return '<' + QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36) + '.' + randomHex(12)
        + '@' + host.toLatin1() + '>';
}

QByteArray quotedPrintable(const QString &text)
{
    QByteArray out;
    // CR LF becomes LF first, so both line ends split alike; a lone CR left over is encoded as
    // =0D.
    const QStringList lines = QString(text)
                                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                  .split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QByteArray bytes = lines[n].toUtf8();
        QByteArray line;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const uchar c = uchar(bytes[i]);
            const bool last = i == bytes.size() - 1;
            QByteArray piece;
            // A blank at the end of a line would be dropped on the way: encoded.
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last))
                piece = QByteArray(1, char(c));
            else
                piece = '=' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
            // A soft line break ("=") keeps every line within 76 characters.
            if (line.size() + piece.size() > 75) {
                // The soft break adds "=", so a line holds at most 76 characters. An escape such
                // as "=C3" is never split, because the whole piece moves to the next line.
                out += line + "=\r\n";
                line.clear();
            }
            line += piece;
        }
        out += line;
        // Hard breaks go only between lines, so none follows the last one.
        if (n + 1 < lines.size())
            out += kCrLf;
    }
    return out;
}

bool isMailAddress(const QString &address)
{
    // The domain needs at least one dot, and blanks, angle brackets, quotes and non-ASCII letters
    // are refused. An address that passes therefore converts to Latin-1 unchanged.
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$"));
    return pattern.match(address).hasMatch();
}

QByteArray buildMessage(MailMessage &m, const QByteArray &boundaryGiven)
{
    if (m.messageId.isEmpty())
        m.messageId = newMessageId(m.from.address.section(QLatin1Char('@'), 1));
    QByteArray head;
    head += "Date: " + mailDate(m.date) + kCrLf;
    head += "From: " + formatAddress(m.from) + kCrLf;
    QList<QByteArray> to;
    for (const MailAddress &a : m.to)
        to << formatAddress(a);
    head += "To: " + to.join(",\r\n ") + kCrLf;
    head += "Subject: " + encodedWords(m.subject) + kCrLf;
    head += "Message-ID: " + m.messageId + kCrLf;
    head += "MIME-Version: 1.0" + kCrLf;
    head += "X-Mailer: garo" + kCrLf;
    // The blank line after the part's headers starts the text. Without attachments, these two
    // headers close the message's own header block.
    const QByteArray textPart = "Content-Type: text/plain; charset=UTF-8" + kCrLf
        + "Content-Transfer-Encoding: quoted-printable" + kCrLf + kCrLf + quotedPrintable(m.body)
        + kCrLf;
    if (m.attachments.isEmpty())
        return head + textPart;
    // "=_" cannot occur in quoted-printable output, where '=' is always followed by hex digits or
    // a line end, nor in base64, which has no '_'. The boundary therefore never collides with the
    // content.
    const QByteArray boundary = boundaryGiven.isEmpty() ? "=_garo_" + randomHex(16) : boundaryGiven;
    QByteArray out = head + "Content-Type: multipart/mixed; boundary=\"" + boundary + '"' + kCrLf
        + kCrLf + "This is a multi-part message in MIME format." + kCrLf;
    out += "--" + boundary + kCrLf + textPart;
    for (const MailAttachment &a : m.attachments) {
        out += "--" + boundary + kCrLf;
        out += "Content-Type: " + a.contentType + ';' + kCrLf + ' '
            + headerParameter("name", a.fileName) + kCrLf;
        out += "Content-Transfer-Encoding: base64" + kCrLf;
        out += "Content-Disposition: attachment;" + kCrLf + ' '
            + headerParameter("filename", a.fileName) + kCrLf + kCrLf;
        const QByteArray encoded = a.data.toBase64();
        // Base64 goes out in lines of 76 characters, the MIME limit.
        for (qsizetype i = 0; i < encoded.size(); i += 76)
            out += encoded.mid(i, 76) + kCrLf;
    }
    // The closing delimiter is marked by its two trailing hyphens.
    out += "--" + boundary + "--" + kCrLf;
    return out;
}

} // namespace garo
