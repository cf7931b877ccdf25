#pragma once

#include "data/config.h"
#include "mime.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>

namespace garo {

// How garo reaches the workshop's mail server. The server's certificate is always checked,
// against the system's authorities or the CA file given.
struct SmtpSettings
{
    enum class Security { StartTls, Tls };
    QString host = {};
    int port = 587;
    Security security = Security::StartTls;
    QString user = {};
    QString senderAddress = {};
    QString senderName = {};
    QString caFile = {};
    int connectSeconds = 15; // bounded waits: connecting ...
    int totalSeconds = 120; // ... and the whole send
};

// Keys of the settings table.
inline const QString kMailHostKey = QStringLiteral("poczta.serwer");
inline const QString kMailPortKey = QStringLiteral("poczta.port");
inline const QString kMailSecurityKey = QStringLiteral("poczta.szyfrowanie"); // starttls, tls
inline const QString kMailUserKey = QStringLiteral("poczta.uzytkownik");
inline const QString kMailSenderKey = QStringLiteral("poczta.nadawca");
inline const QString kMailSenderNameKey = QStringLiteral("poczta.nadawca_nazwa");
inline const QString kMailCaFileKey = QStringLiteral("poczta.plik_ca");

SmtpSettings readSmtpSettings(const QSqlDatabase &db);
void writeSmtpSettings(const QSqlDatabase &db, const SmtpSettings &settings);

// The workstation's mail password, kept as the KSeF token is (secretstore.h): the desktop's
// secret store, else a file beside garo.ini that only its user reads.
QString mailPasswordPath(const Config &config);
QString readMailPassword(const QString &path);
// An empty password removes the file.
void writeMailPassword(const QString &path, const QString &password);

// What a send ended with.
struct SendResult
{
    bool sent = false;
    QString text = {}; // in Polish: "Wysłano." or why not
};

// Sends the built `message` from settings.senderAddress to `recipients`, blocking the calling
// thread (a window runs it on another one): `cancelled` is polled while it runs and stops it.
// Never raises; a refusal comes back in Polish.
SendResult sendMail(const SmtpSettings &settings, const QString &password,
                    const QByteArray &message, const QStringList &recipients,
                    const std::atomic_bool *cancelled = nullptr);

// The log of sent mail (poczta_wyslana).
struct MailLogEntry
{
    QString to = {};
    QString subject = {};
    QString kind = {}; // "przypomnienie", "faktura", "próba"
    QVariant customer = {};
    QVariant vehicle = {};
    QVariant invoice = {};
    SendResult result = {};
    QByteArray messageId = {};
};
void logMail(const QSqlDatabase &db, const MailLogEntry &entry);

} // namespace garo

namespace garo {

// Who an invoice goes to by e-mail: its buyer as the customer record of its order's vehicle
// has it (a correction: that of the invoice it corrects).
struct InvoiceRecipient
{
    QString number = {}; // FV_NR
    QVariant customer = {};
    QString name = {};
    QString email = {};
};
// Raises Error when there is no such invoice.
InvoiceRecipient invoiceRecipient(const QSqlDatabase &db, int fvId);
// The attachment's name: "FV_" and the number with its slashes (and anything else a file name
// cannot hold) made underscores: 1/12/2026 gives "FV_1_12_2026.pdf".
QString invoiceMailFileName(const QString &number);

// The workshop's own name and telephone (the record k_ua_id), for the mail it sends.
struct WorkshopContact
{
    QString name = {};
    QString phone = {};
    QString email = {};
};
WorkshopContact workshopContact(const QSqlDatabase &db, int workshopKey);

} // namespace garo
