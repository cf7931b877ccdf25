/*
 * Sends real messages through the loopback server that test::MailServer starts once in
 * initTestCase, then checks what the server received, how each kind of refusal is reported, and
 * the stored settings, password file and send log. settings() gives the STARTTLS connection, CA
 * file and short timeouts that each sending test starts from. message() builds the same multipart
 * message with a binary PDF-like attachment. The server's received count grows across tests, so
 * refusals compares it with the count taken just before sending.
 */
#include "mailserver.h"
#include "modules/mail/smtp.h"
#include "testdb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QtTest>

using namespace garo;

// Sending through a mail server on a loopback port (tests/common/smtpserver.py on Debian's
// aiosmtpd): STARTTLS required with a certificate of a CA the test makes, a login, and one
// recipient refused. The received message is read back.
class TestSmtp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sends();
    void refusals_data();
    void refusals();
    void cancelled();
    void stoppedServer();
    void passwordFile();
    void log();

private:
    SmtpSettings settings() const;
    QByteArray message(const QString &to, MailMessage *built = nullptr) const;

    test::MailServer m_server;
};

namespace {

// Bytes above 0x7F and control characters make the attachment binary, so it must pass through
// base64 intact; 3000 bytes span many encoded lines.
const QByteArray kPdf
    = QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n") + QByteArray(3000, '\x07') + "\n%%EOF\n";

} // namespace

void TestSmtp::initTestCase()
{
    QVERIFY(m_server.start());
}

SmtpSettings TestSmtp::settings() const
{
    // The short timeouts keep a failing test from hanging. The password is not part of the
    // settings and goes to sendMail separately.
    return {.host = "127.0.0.1",
            .port = m_server.port(),
            .security = SmtpSettings::Security::StartTls,
            .user = test::MailServer::kUser,
            .senderAddress = "biuro@garo-serwis.pl",
            .senderName = "Auto-Serwis Łódź",
            .caFile = m_server.caFile(),
            .connectSeconds = 5,
            .totalSeconds = 20};
}

QByteArray TestSmtp::message(const QString &to, MailMessage *built) const
{
    // The body has a line holding only a dot, which SMTP would read as the end of the data; sends
    // checks that the server still receives it unchanged.
    MailMessage m {
        .from = {.name = "Auto-Serwis Łódź", .address = "biuro@garo-serwis.pl"},
        .to = {{.name = "Jan Żółkiewski", .address = to}},
        .subject = "Przypomnienie: wymiana oleju WPI 4K721 — zapraszamy",
        .body = "Dzień dobry,\n.\nkropka na początku wiersza zostaje.",
        .attachments
        = {{.fileName = "FV_1_12_2026.pdf", .contentType = "application/pdf", .data = kPdf}}};
    const QByteArray bytes = buildMessage(m);
    // buildMessage fills in the message id, so a caller that needs it gets the built copy.
    if (built)
        *built = m;
    return bytes;
}

void TestSmtp::sends()
{
    MailMessage built;
    const QByteArray bytes = message("jan@example.pl", &built);
    const SendResult result
        = sendMail(settings(), test::MailServer::kPassword, bytes, {"jan@example.pl"});
    QVERIFY2(result.sent, qPrintable(result.text));
    QCOMPARE(result.text, "Wysłano.");
    QCOMPARE(m_server.received(), 1);
    const QByteArray got = m_server.message(1);
    // What the server took is the message as built, a line of one dot included.
    QCOMPARE(got, bytes);
    QVERIFY(got.contains("Subject: =?UTF-8?B?"));
    QVERIFY(got.contains("Message-ID: " + built.messageId + "\r\n"));
    // The subject read back.
    const qsizetype s = got.indexOf("Subject: ") + 9;
    QString subject;
    for (QByteArray word : got.mid(s, got.indexOf("\r\nMessage-ID") - s).split('\n'))
        subject += QString::fromUtf8(QByteArray::fromBase64(word.trimmed().mid(10).chopped(2)));
    QCOMPARE(subject, built.subject);
    // The attachment, byte for byte.
    const qsizetype start = got.indexOf("filename=\"FV_1_12_2026.pdf\"\r\n\r\n") + 31;
    const qsizetype end = got.indexOf("\r\n--", start);
    QCOMPARE(QByteArray::fromBase64(got.mid(start, end - start).replace("\r\n", "")), kPdf);
    // The envelope the server recorded, apart from the headers, shows the sender and recipient
    // actually used in the SMTP commands.
    const QJsonObject json = QJsonDocument::fromJson(m_server.envelope(1)).object();
    QCOMPARE(json.value("from").toString(), "biuro@garo-serwis.pl");
    QCOMPARE(json.value("to").toArray().first().toString(), "jan@example.pl");
}

// Each row pairs one cause with part of the Polish text the user sees. A false withCa drops the CA
// file, so the server's certificate cannot be verified.
void TestSmtp::refusals_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("withCa");
    QTest::addColumn<QString>("text");
    QTest::newRow("wrong password")
        << "złe"
        << "jan@example.pl" << true << "Serwer poczty odrzucił użytkownika lub hasło";
    QTest::newRow("refused recipient") << test::MailServer::kPassword << test::MailServer::kRefused
                                       << true << "Serwer poczty odrzucił adres odbiorcy";
    QTest::newRow("server's certificate not trusted")
        << test::MailServer::kPassword << "jan@example.pl" << false << "Certyfikat serwera poczty";
    // A recipient containing CR LF and a command is refused with the invalid-address text.
    QTest::newRow("not an address") << test::MailServer::kPassword << "jan@example.pl\r\nDATA"
                                    << true << "nie jest poprawnym adresem e-mail";
}

void TestSmtp::refusals()
{
    QFETCH(QString, password);
    QFETCH(QString, to);
    QFETCH(bool, withCa);
    QFETCH(QString, text);
    SmtpSettings s = settings();
    if (!withCa)
        s.caFile.clear();
    const int before = m_server.received();
    const SendResult result = sendMail(s, password, message("jan@example.pl"), {to});
    QVERIFY(!result.sent);
    QVERIFY2(result.text.contains(text), qPrintable(result.text));
    // A refused send must leave no new message on the server.
    QCOMPARE(m_server.received(), before);
}

void TestSmtp::cancelled()
{
    // With cancellation already requested, sendMail reports the send as stopped instead of
    // sending.
    std::atomic_bool cancel = true;
    const SendResult result = sendMail(settings(), test::MailServer::kPassword,
                                       message("jan@example.pl"), {"jan@example.pl"}, &cancel);
    QVERIFY(!result.sent);
    QCOMPARE(result.text, "Wysyłanie przerwano.");
}

void TestSmtp::stoppedServer()
{
    // A port nothing listens on any more.
    QTcpServer probe;
    // Listening on a free port and then closing it yields a port on which nothing listens any
    // more.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    SmtpSettings s = settings();
    s.port = probe.serverPort();
    probe.close();
    const SendResult result
        = sendMail(s, test::MailServer::kPassword, message("jan@example.pl"), {"jan@example.pl"});
    QVERIFY(!result.sent);
    QVERIFY2(result.text.startsWith("Nie można połączyć się z serwerem poczty 127.0.0.1:"),
             qPrintable(result.text));
    // With no host the send fails at once, so the password, message and recipient need not be
    // real.
    s.host.clear();
    QCOMPARE(sendMail(s, "x", "x", {"jan@example.pl"}).text,
             "Nie podano serwera poczty (Ustawienia → Poczta).");
}

void TestSmtp::passwordFile()
{
    const QString path = QDir(m_server.folder()).filePath("garo-poczta.haslo");
    writeMailPassword(path, test::MailServer::kPassword);
    QCOMPARE(readMailPassword(path), test::MailServer::kPassword);
    // Only the owner may read or write the file; every group and other bit must be clear.
    QCOMPARE(QFile::permissions(path)
                 & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    // An empty password removes the file rather than writing an empty one.
    writeMailPassword(path, "");
    QVERIFY(!QFile::exists(path));
    QCOMPARE(readMailPassword(path), QString());
}

void TestSmtp::log()
{
    test::TestDatabase db;
    // The settings make a round trip through the settings table, then a failed send is recorded in
    // the mail log.
    writeSmtpSettings(db.db(), settings());
    const SmtpSettings read = readSmtpSettings(db.db());
    QCOMPARE(read.host, "127.0.0.1");
    QCOMPARE(read.port, m_server.port());
    QCOMPARE(read.caFile, settings().caFile);
    QCOMPARE(read.senderName, "Auto-Serwis Łódź");
    // The password never goes to the database.
    QCOMPARE(
        db.scalar("SELECT COUNT(*) FROM ustawienia WHERE U_WARTOSC CONTAINING 'tajne'").toInt(), 0);
    // A result whose sent flag is left unset is stored as 0 in PW_F_WYSLANA.
    logMail(db.db(),
            {.to = "odmowa@example.pl",
             .subject = "Faktura 1/12/2026",
             .kind = "faktura",
             .invoice = 1,
             .result = {.text = "Serwer poczty odrzucił adres odbiorcy."}});
    // The columns are joined with | into one string, so a single comparison covers them all.
    QCOMPARE(db.scalar("SELECT PW_DO || '|' || PW_RODZAJ || '|' || PW_F_WYSLANA || '|' ||"
                       " PW_FV_ID || '|' || PW_WYNIK FROM poczta_wyslana")
                 .toString(),
             "odmowa@example.pl|faktura|0|1|Serwer poczty odrzucił adres odbiorcy.");
}

QTEST_GUILESS_MAIN(TestSmtp)
#include "tst_smtp.moc"
