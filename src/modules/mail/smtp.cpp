/*
 * Reads and stores the SMTP settings, keeps the workstation's mail password, sends a built message
 * through libcurl and records each send. It also looks up who an invoice goes to and the
 * workshop's own contact details. A send takes settings from readSmtpSettings, the password from
 * readMailPassword and a message from buildMessage, then passes them to sendMail with the
 * recipient addresses; logMail records the SendResult. sendMail keeps no state between calls apart
 * from the one-time libcurl initialisation. Its failures come back as Polish text chosen by
 * refusal, not as exceptions.
 */
#include "smtp.h"

#include "data/connection.h"
#include "data/errors.h"
#include "data/settings.h"
#include "modules/secrets/secretstore.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace garo {

SmtpSettings readSmtpSettings(const QSqlDatabase &db)
{
    SmtpSettings s;
    s.host = readSetting(db, kMailHostKey).trimmed();
    // Only the exact value "tls" selects implicit TLS; anything else, including an empty setting,
    // means STARTTLS.
    s.security = readSetting(db, kMailSecurityKey) == QStringLiteral("tls")
        ? SmtpSettings::Security::Tls
        : SmtpSettings::Security::StartTls;
    bool ok = false;
    const int port = readSetting(db, kMailPortKey).toInt(&ok);
    // A missing, non-numeric or out-of-range port falls back to the mode's standard port: "abc"
    // gives 587 with STARTTLS and 465 with TLS.
    s.port = ok && port > 0 && port < 65536
        ? port
        : (s.security == SmtpSettings::Security::Tls ? 465 : 587);
    s.user = readSetting(db, kMailUserKey).trimmed();
    s.senderAddress = readSetting(db, kMailSenderKey).trimmed();
    s.senderName = readSetting(db, kMailSenderNameKey).trimmed();
    s.caFile = readSetting(db, kMailCaFileKey).trimmed();
    return s;
}

void writeSmtpSettings(const QSqlDatabase &db, const SmtpSettings &s)
{
    // Text values are stored trimmed, matching the trimming done on read.
    writeSetting(db, kMailHostKey, s.host.trimmed());
    writeSetting(db, kMailPortKey, QString::number(s.port));
    writeSetting(db, kMailSecurityKey,
                 s.security == SmtpSettings::Security::Tls ? QStringLiteral("tls")
                                                           : QStringLiteral("starttls"));
    writeSetting(db, kMailUserKey, s.user.trimmed());
    writeSetting(db, kMailSenderKey, s.senderAddress.trimmed());
    writeSetting(db, kMailSenderNameKey, s.senderName.trimmed());
    writeSetting(db, kMailCaFileKey, s.caFile.trimmed());
}

QString mailPasswordPath(const Config &config)
{
    // The password file sits in the configuration's folder under a fixed name.
    return QDir(config.folder()).filePath(QStringLiteral("garo-poczta.haslo"));
}

namespace {

WorkstationSecret mailPassword(const QString &path)
{
    // Reading, writing and removing all use this one description, so they address the same secret.
    return {.filePath = path, .what = QStringLiteral("hasła poczty")};
}

} // namespace

QString readMailPassword(const QString &path)
{
    return QString::fromUtf8(readSecret(mailPassword(path)));
}

void writeMailPassword(const QString &path, const QString &password)
{
    // An empty password deletes the stored secret instead of storing an empty one.
    if (password.isEmpty()) {
        removeSecret(mailPassword(path));
        return;
    }
    writeSecret(mailPassword(path), password.toUtf8());
}

namespace {

// data points at the caller's message, which must outlive curl_easy_perform; at counts the bytes
// already handed to libcurl.
struct Upload
{
    const QByteArray *data;
    qsizetype at = 0;
};

size_t readChunk(char *buffer, size_t size, size_t count, void *user)
{
    auto *upload = static_cast<Upload *>(user);
    // left reaches zero once everything has been sent, and returning 0 then tells libcurl the
    // upload has ended.
    const size_t left = size_t(upload->data->size() - upload->at);
    // libcurl offers room for size*count bytes, so a large message goes out over several calls.
    const size_t n = std::min(left, size * count);
    memcpy(buffer, upload->data->constData() + upload->at, n);
    upload->at += qsizetype(n);
    return n;
}

int progress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *cancelled = static_cast<const std::atomic_bool *>(user);
    // A non-zero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK. With a null flag, the
    // send cannot be cancelled.
    return cancelled && cancelled->load() ? 1 : 0;
}

// The server's refusal in the program's words; `detail` is libcurl's own text with the server's
// reply code, kept for the log.
QString refusal(CURLcode code, long reply, const SmtpSettings &s, const QString &detail)
{
    const QString server = QStringLiteral("%1:%2").arg(s.host).arg(s.port);
    switch (code) {
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("Serwer poczty odrzucił użytkownika lub hasło (%1).").arg(server);
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Nie znaleziono serwera poczty %1.").arg(s.host);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Nie można połączyć się z serwerem poczty %1.").arg(server);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Serwer poczty %1 nie odpowiedział w wyznaczonym czasie.")
            .arg(server);
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("Wysyłanie przerwano.");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("Serwer poczty %1 nie obsługuje szyfrowania STARTTLS.").arg(server);
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("Certyfikat serwera poczty %1 nie jest zaufany lub nie pasuje do"
                              " jego nazwy (%2).")
            .arg(server, detail);
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("Nie można odczytać pliku urzędu certyfikacji %1.").arg(s.caFile);
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("Nie udało się nawiązać szyfrowanego połączenia z serwerem poczty"
                              " %1 (%2).")
            .arg(server, detail);
    default:
        break;
    }
    // Checked only after the libcurl codes above. Replies 550, 551, 553 and 554 mean the recipient
    // was refused, any other reply of 400 or more means the message was refused, and anything else
    // is a general failure quoting the detail.
    if (reply == 550 || reply == 551 || reply == 553 || reply == 554)
        return QStringLiteral("Serwer poczty odrzucił adres odbiorcy (%1).").arg(detail);
    if (reply >= 400)
        return QStringLiteral("Serwer poczty odmówił przyjęcia wiadomości (%1).").arg(detail);
    return QStringLiteral("Nie udało się wysłać wiadomości: %1.").arg(detail);
}

} // namespace

SendResult sendMail(const SmtpSettings &s, const QString &password, const QByteArray &message,
                    const QStringList &recipients, const std::atomic_bool *cancelled)
{
    // The checks run before libcurl is touched, so a bad setting or address never opens a
    // connection; the first invalid recipient ends the call.
    if (s.host.isEmpty())
        return {.text = QStringLiteral("Nie podano serwera poczty (Ustawienia → Poczta).")};
    if (!isMailAddress(s.senderAddress))
        return {.text = QStringLiteral("Nie podano poprawnego adresu nadawcy (Ustawienia →"
                                       " Poczta).")};
    for (const QString &to : recipients) {
        if (!isMailAddress(to))
            return {.text = QStringLiteral("„%1” nie jest poprawnym adresem e-mail.").arg(to)};
    }
    // A function-local static runs curl_global_init once, on the first send, and C++ makes that
    // initialisation thread-safe. A failure is kept and reported by every later call too.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK)
        return {.text = QStringLiteral("Nie można uruchomić biblioteki libcurl.")};
    // curl_easy_cleanup frees the handle on every return path.
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   curl_easy_cleanup);
    if (!curl)
        return {.text = QStringLiteral("Nie można uruchomić biblioteki libcurl.")};
    CURL *c = curl.get();
    // TLS uses the smtps scheme, encrypted from the first byte. STARTTLS uses smtp and upgrades
    // the plain connection, which CURLUSESSL_ALL makes mandatory.
    const bool tls = s.security == SmtpSettings::Security::Tls;
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(tls ? QStringLiteral("smtps") : QStringLiteral("smtp"), s.host)
                               .arg(s.port)
                               .toUtf8();
    const QByteArray user = s.user.toUtf8();
    QByteArray secret = password.toUtf8();
    // Envelope addresses go in angle brackets. isMailAddress has already allowed only ASCII, so
    // Latin-1 loses nothing.
    const QByteArray from = '<' + s.senderAddress.toLatin1() + '>';
    const QByteArray ca = QFile::encodeName(s.caFile);
    // libcurl writes its failure text here; the buffer must be CURL_ERROR_SIZE long and live until
    // perform returns.
    char error[CURL_ERROR_SIZE] = {};
    curl_slist *rcpt = nullptr;
    QList<QByteArray> rcptTexts;
    for (const QString &to : recipients)
        rcptTexts << '<' + to.toLatin1() + '>';
    for (const QByteArray &to : rcptTexts)
        rcpt = curl_slist_append(rcpt, to.constData());
    // The recipient list is freed on every return, after perform has used it.
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcptList(rcpt,
                                                                               curl_slist_free_all);
    Upload upload {.data = &message};
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    // The connection is encrypted or nothing is sent, and the certificate is checked.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl check the host name against the certificate.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s.caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    // With no user name, no login is attempted and the password is not passed on.
    if (!s.user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, secret.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcptList.get());
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readChunk);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(s.connectSeconds));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(s.totalSeconds));
    // Keeps libcurl from using signals for its timeouts, as it requires when run outside the main
    // thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // libcurl calls the transfer-info callback only with the progress meter on, and that callback
    // is where the cancel flag is polled.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, cancelled);
    const CURLcode code = curl_easy_perform(c);
    // The copy of the password is overwritten as soon as libcurl no longer needs it, on success
    // and on failure alike.
    secret.fill('\0');
    if (code == CURLE_OK)
        return {.sent = true, .text = QStringLiteral("Wysłano.")};
    long reply = 0;
    // The last reply code from the server; it stays 0 when none came, as when the connection
    // failed.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply);
    // The error buffer is more specific and preferred; libcurl's generic text for the code stands
    // in when the buffer is empty. A refused recipient might end as "..., odpowiedź serwera 550".
    QString detail = QString::fromUtf8(error).trimmed();
    if (detail.isEmpty())
        detail = QString::fromUtf8(curl_easy_strerror(code));
    if (reply > 0)
        detail += QStringLiteral(", odpowiedź serwera %1").arg(reply);
    return {.text = refusal(code, reply, s, detail)};
}

void logMail(const QSqlDatabase &db, const MailLogEntry &e)
{
    // Each send adds one row stamped with the time of logging. Recipient and subject are cut to
    // 255 characters and the result text to 1000, and an empty Message-ID is stored as NULL.
    execQuery(db,
              QStringLiteral("INSERT INTO poczta_wyslana (PW_DATA, PW_DO, PW_TEMAT, PW_RODZAJ,"
                             " PW_K_ID, PW_P_ID, PW_FV_ID, PW_F_WYSLANA, PW_WYNIK, PW_MESSAGE_ID)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {QDateTime::currentDateTime(), e.to.left(255), e.subject.left(255), e.kind,
               e.customer, e.vehicle, e.invoice, e.result.sent ? 1 : 0, e.result.text.left(1000),
               e.messageId.isEmpty() ? QVariant() : QVariant(QString::fromLatin1(e.messageId))});
}

} // namespace garo

namespace garo {

InvoiceRecipient invoiceRecipient(const QSqlDatabase &db, int fvId)
{
    // COALESCE takes the invoice's own order or, when it has none, the order of the invoice it
    // corrects. All joins are outer, so an invoice with no order, vehicle or customer still gives
    // a row, with customer null and name and e-mail empty.
    QSqlQuery query
        = execQuery(db,
                    QStringLiteral("SELECT f.FV_NR, k.K_ID, k.K_FIRMA, k.K_EMAIL FROM faktury f"
                                   " LEFT OUTER JOIN faktury o ON o.FV_ID = f.FV_KOR_FV_ID"
                                   " LEFT OUTER JOIN zlecenia_warsztatowe z"
                                   " ON z.ZW_ID = COALESCE(f.FV_ZW_ID, o.FV_ZW_ID)"
                                   " LEFT OUTER JOIN pojazdy p ON p.P_ID = z.ZW_P_ID"
                                   " LEFT OUTER JOIN kontrahenci k ON k.K_ID = p.P_K_ID"
                                   " WHERE f.FV_ID = ?"),
                    {fvId});
    // Only a missing invoice throws; a missing customer shows as empty fields.
    if (!query.next())
        throw Error(QStringLiteral("Nie ma faktury o numerze systemowym %1.").arg(fvId));
    return {.number = query.value(0).toString().trimmed(),
            .customer = query.value(1),
            .name = query.value(2).toString().trimmed(),
            .email = query.value(3).toString().trimmed()};
}

QString invoiceMailFileName(const QString &number)
{
    QString name = QStringLiteral("FV_") + number.trimmed();
    // isLetterOrNumber also accepts letters beyond ASCII, such as Polish ones. Any other
    // character, blanks and dots included, becomes an underscore: "7 A/1" gives "FV_7_A_1.pdf".
    for (QChar &c : name) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')))
            c = QLatin1Char('_');
    }
    return name + QStringLiteral(".pdf");
}

WorkshopContact workshopContact(const QSqlDatabase &db, int workshopKey)
{
    QSqlQuery query = execQuery(db,
                                QStringLiteral("SELECT K_FIRMA, K_TEL, K_EMAIL FROM kontrahenci"
                                               " WHERE K_ID = ?"),
                                {workshopKey});
    // An unknown key gives an empty name, phone and e-mail instead of an error.
    if (!query.next())
        return {};
    return {.name = query.value(0).toString().trimmed(),
            .phone = query.value(1).toString().trimmed(),
            .email = query.value(2).toString().trimmed()};
}

} // namespace garo
