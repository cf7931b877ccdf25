#include "data/connection.h"
#include "issuedinvoice.h"
#include "ksefstandin.h"
#include "kseftiming.h"
#include "modules/invoicing/invoicecreation.h"
#include "modules/invoicing/ksefrecord.h"
#include "modules/ksef/ksefsender.h"
#include "modules/ksef/ksefsettings.h"

#include <QPointer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QtTest>

using namespace garo;

namespace {

// cleanup searches the log and tables for the text after the bar, so any place the token leaks to
// is caught.
const QString kToken = QStringLiteral("20261216-EC-1A2B3C4D5E-6F7A8B9C0D-AB|secret-of-the-owner");

// Everything the program logs while a test runs, to make sure the token is never in it.
QStringList g_log;

// Messages are only gathered, not printed, for as long as this handler is installed.
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_log << message;
}

} // namespace

// Sending invoices to the KSeF stand-in: one and a batch with their numbers and UPOs stored, a
// rejection, KSeF unreachable and then reachable, the faults KSeF answers with, a send broken
// off and resumed, and the token kept out of the log and the database.
class TestKsefSender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sendOne();
    void sendBatch();
    void rejection();
    void unreachableThenReachable();
    void faults_data();
    void faults();
    void wrongToken();
    void checkConnection();
    void interrupted_data();
    void interrupted();

private:
    int issue(const QDate &date = QDate::currentDate());
    // Sends `keys` with a sender of its own and waits for it to finish.
    KsefSummary send(const QList<int> &keys, const QString &token = kToken);
    KsefSettings settings() const;

    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<test::KsefStandIn> m_standIn;
    QString m_address;
    QtMessageHandler m_previousHandler = nullptr;
};

void TestKsefSender::initTestCase()
{
    // Installed before the first test, so lines logged during init are gathered too; the handler
    // it replaces is kept in m_previousHandler.
    m_previousHandler = qInstallMessageHandler(captureLog);
}

void TestKsefSender::init()
{
    g_log.clear();
    m_db = std::make_unique<test::TestDatabase>();
    test::writeGaroIni(m_db->folder(), test::kUserRecordIni);
    // Only the invoices a test issues wait for KSeF.
    m_db->exec("DELETE FROM wplaty");
    m_db->exec("DELETE FROM faktury");
    const QString nip = workshopNip(m_db->db(), Config(m_db->folder()));
    QVERIFY(!nip.isEmpty());
    m_standIn = std::make_unique<test::KsefStandIn>(kToken, nip);
    // start returns the address it listens on, or an empty string if it could not listen.
    m_address = m_standIn->start();
    QVERIFY(!m_address.isEmpty());
}

void TestKsefSender::cleanup()
{
    // The token never reaches the log or the database, whatever the test did.
    for (const QString &line : std::as_const(g_log))
        QVERIFY2(!line.contains(QStringLiteral("secret-of-the-owner")), qPrintable(line));
    if (m_db) {
        // Every column of every stored KSeF record is read as bytes, so the XML, the UPO and any
        // error text are covered.
        QSqlQuery q(m_db->db());
        QVERIFY(q.exec("SELECT * FROM ksef_faktury"));
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                QVERIFY(!q.value(i).toByteArray().contains("secret-of-the-owner"));
        }
        QVERIFY(q.exec("SELECT u_wartosc FROM ustawienia"));
        while (q.next())
            QVERIFY(!q.value(0).toString().contains("secret-of-the-owner"));
    }
    m_standIn.reset();
    m_db.reset();
}

int TestKsefSender::issue(const QDate &date)
{
    // Two items at 100 and 5, due a week after the invoice date; the date decides whether the
    // invoice goes as issued offline.
    return test::issueInvoice(*m_db,
                              {.vehicle = 3,
                               .invoiceDate = date,
                               .due = date.addDays(7),
                               .positions = {{.price = 100}, {.price = 5}}});
}

KsefSettings TestKsefSender::settings() const
{
    return {.environment = KsefEnvironment::Custom, .customAddress = m_address};
}

KsefSummary TestKsefSender::send(const QList<int> &keys, const QString &token)
{
    KsefSender sender(m_db->db(), settings(), token);
    sender.setTiming(test::kQuickKsefTiming);
    QSignalSpy finished(&sender, &KsefSender::finished);
    sender.send(keys);
    // On timeout only a warning is logged, and the summary so far is returned for the test's own
    // checks to fail on.
    if (!finished.wait(30000))
        qWarning("the sender did not finish");
    return sender.summary();
}

void TestKsefSender::sendOne()
{
    const int key = issue();
    const KsefSummary summary = send({key});
    QVERIFY2(summary.failure.isEmpty(), qPrintable(summary.text()));
    QCOMPARE(summary.count(KsefStatus::Accepted), 1);
    const KsefRecord record = *readKsefRecord(m_db->db(), key);
    QCOMPARE(record.status, KsefStatus::Accepted);
    QCOMPARE(record.ksefNumber, m_standIn->ksefNumberOf(record.invoiceNumber));
    QVERIFY(!record.ksefNumber.isEmpty());
    QVERIFY(record.acceptedAt.isValid());
    // What KSeF decrypted is the stored document, byte for byte.
    QCOMPARE(m_standIn->documentOf(record.ksefNumber), record.xml);
    QVERIFY(record.upo.contains(record.ksefNumber.toUtf8()));
    // Sent on its issue date, the invoice goes online, not as issued offline.
    QCOMPARE(m_standIn->offlineModes(), QList<bool> {false});
    QCOMPARE(m_standIn->complaints(), QStringList());
    QCOMPARE(m_standIn->requests("/sessions/online/.*/close", "POST"), 1);
    QVERIFY(summary.text().contains(record.ksefNumber));

    // Sent again, an accepted invoice is not sent at all.
    const KsefSummary again = send({key});
    QCOMPARE(again.count(KsefStatus::Accepted), 1);
    QCOMPARE(m_standIn->invoicesReceived(), 1);
}

void TestKsefSender::sendBatch()
{
    // The first invoice is dated yesterday, the other two today.
    const QList<int> keys {issue(QDate::currentDate().addDays(-1)), issue(), issue()};
    const KsefSummary summary = send(keys);
    QVERIFY2(summary.failure.isEmpty(), qPrintable(summary.text()));
    QCOMPARE(summary.count(KsefStatus::Accepted), 3);
    QSet<QString> numbers;
    for (int key : keys) {
        const KsefRecord record = *readKsefRecord(m_db->db(), key);
        QCOMPARE(record.status, KsefStatus::Accepted);
        QCOMPARE(record.ksefNumber, m_standIn->ksefNumberOf(record.invoiceNumber));
        QVERIFY(record.upo.contains(record.ksefNumber.toUtf8()));
        numbers << record.ksefNumber;
    }
    QCOMPARE(numbers.size(), 3);
    // One session for the batch; the invoice of yesterday went as issued offline.
    QCOMPARE(m_standIn->requests("/sessions/online", "POST"), 1);
    // Modes come in the order of the keys, so only yesterday's invoice is flagged offline.
    QCOMPARE(m_standIn->offlineModes(), (QList<bool> {true, false, false}));
    QVERIFY(invoicesAwaitingKsef(m_db->db()).isEmpty()
            || !invoicesAwaitingKsef(m_db->db()).contains(keys.first()));
}

void TestKsefSender::rejection()
{
    const int good = issue();
    const int bad = issue();
    // The KSeF record exists from issuing on, so the invoice number can be read before any send.
    const QString badNumber = readKsefRecord(m_db->db(), bad)->invoiceNumber;
    m_standIn->rejectInvoice(badNumber, QStringLiteral("Nieprawidłowy NIP nabywcy"));
    const KsefSummary summary = send({good, bad});
    QCOMPARE(summary.count(KsefStatus::Accepted), 1);
    QCOMPARE(summary.count(KsefStatus::Rejected), 1);
    const KsefRecord record = *readKsefRecord(m_db->db(), bad);
    QCOMPARE(record.status, KsefStatus::Rejected);
    // The record keeps the code and reason from KSeF's answer; the summary text joins a general
    // description, that reason and the code.
    QCOMPARE(record.errorCode, 450);
    QVERIFY2(record.errorText.contains(QStringLiteral("Nieprawidłowy NIP nabywcy")),
             qPrintable(record.errorText));
    QVERIFY2(summary.text().contains(QStringLiteral("KSeF odrzucił fakturę: Błąd weryfikacji "
                                                    "semantyki dokumentu faktury: Nieprawidłowy "
                                                    "NIP nabywcy (kod 450).")),
             qPrintable(summary.text()));
    // One rejection leaves the other invoice of the same send accepted.
    QCOMPARE(readKsefRecord(m_db->db(), good)->status, KsefStatus::Accepted);
}

void TestKsefSender::unreachableThenReachable()
{
    const int key = issue();
    // Nothing listens on the stand-in's port for a while.
    const QString address = m_address;
    m_standIn.reset();
    m_standIn = std::make_unique<test::KsefStandIn>(
        kToken, workshopNip(m_db->db(), Config(m_db->folder())));
    const KsefSummary offline = send({key});
    QVERIFY2(offline.failure.startsWith(QStringLiteral("Nie można połączyć się z KSeF")),
             qPrintable(offline.failure));
    // The summary tells the user the invoice stays "do wysłania".
    QVERIFY(offline.text().contains(QStringLiteral("„do wysłania”")));
    KsefRecord record = *readKsefRecord(m_db->db(), key);
    QCOMPARE(record.status, KsefStatus::ToSend);
    QVERIFY(!record.errorText.isEmpty());
    QVERIFY(invoicesAwaitingKsef(m_db->db()).contains(key));

    // Back again: sent once.
    QCOMPARE(m_standIn->start(quint16(QUrl(address).port())), address);
    const KsefSummary online = send(invoicesAwaitingKsef(m_db->db()));
    QVERIFY2(online.failure.isEmpty(), qPrintable(online.text()));
    record = *readKsefRecord(m_db->db(), key);
    QCOMPARE(record.status, KsefStatus::Accepted);
    QVERIFY(record.errorText.isEmpty());
    // Counts numbers given, so the failed attempt must not have produced one.
    QCOMPARE(m_standIn->invoicesNumbered(), 1);
}

void TestKsefSender::faults_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<int>("retryAfter");
    QTest::addColumn<int>("times");
    // Each row names a path pattern, an HTTP status, whether the connection is dropped, a
    // Retry-After value and a count; with a Retry-After above zero, the send must take at least
    // that many seconds.
    QTest::newRow("429 with Retry-After") << "/auth/challenge" << 429 << false << 1 << 1;
    QTest::newRow("429 on the invoice") << "/sessions/online/.*/invoices" << 429 << false << 0 << 2;
    QTest::newRow("503 twice") << "/sessions/online" << 503 << false << -1 << 2;
    // Status 0 with drop set: the connection is cut instead of answered.
    QTest::newRow("connection dropped") << "/sessions/[^/]+/invoices/[^/]+" << 0 << true << -1 << 1;
    QTest::newRow("access token expired")
        << "/sessions/[^/]+/invoices/[^/]+" << 401 << false << -1 << 1;
}

void TestKsefSender::faults()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(bool, drop);
    QFETCH(int, retryAfter);
    QFETCH(int, times);
    const int key = issue();
    if (status == 401) {
        // The access token runs out while the invoice is checked: a refresh, and on.
        m_standIn->setRequestHook(
            [this, expired = false](const QString &method, const QString &p) mutable {
                if (method == "GET" && p.contains("/invoices/") && !expired) {
                    m_standIn->expireAccessTokens();
                    expired = true;
                }
            });
    } else {
        m_standIn->addFault({.path = path,
                             .status = status,
                             .drop = drop,
                             .retryAfter = retryAfter,
                             .times = times});
    }
    QElapsedTimer clock;
    clock.start();
    // Each fault must be got over within the one send, leaving no failure in the summary.
    const KsefSummary summary = send({key});
    QVERIFY2(summary.failure.isEmpty(), qPrintable(summary.text()));
    QCOMPARE(readKsefRecord(m_db->db(), key)->status, KsefStatus::Accepted);
    QCOMPARE(m_standIn->invoicesReceived(), 1);
    // Even with the quick timing set in send, a Retry-After of one second must be waited out in
    // full.
    if (retryAfter > 0)
        QVERIFY(clock.elapsed() >= retryAfter * 1000);
    if (status == 401)
        QVERIFY(m_standIn->requests("/auth/token/refresh", "POST") >= 1);
}

void TestKsefSender::wrongToken()
{
    const int key = issue();
    // Any token other than kToken is refused at authentication: the sender is not connected, the
    // invoice stays to be sent and nothing is received.
    const KsefSummary summary = send({key}, QStringLiteral("inny-token"));
    QVERIFY2(summary.failure.contains(QStringLiteral("KSeF odmówił uwierzytelnienia")),
             qPrintable(summary.failure));
    QVERIFY(summary.failure.contains(QStringLiteral("Nieprawidłowy token")));
    QVERIFY(!summary.connected);
    QCOMPARE(readKsefRecord(m_db->db(), key)->status, KsefStatus::ToSend);
    QCOMPARE(m_standIn->invoicesReceived(), 0);
}

void TestKsefSender::checkConnection()
{
    KsefSender sender(m_db->db(), settings(), kToken);
    sender.setTiming(test::kQuickKsefTiming);
    QSignalSpy finished(&sender, &KsefSender::finished);
    // Only authenticates, so one token redeem is expected and no session is opened.
    sender.checkConnection(workshopNip(m_db->db(), Config(m_db->folder())));
    QVERIFY(finished.wait(10000));
    QVERIFY2(sender.summary().connected, qPrintable(sender.summary().failure));
    QCOMPARE(m_standIn->requests("/auth/token/redeem", "POST"), 1);
    QCOMPARE(m_standIn->requests("/sessions/online", "POST"), 0);
}

void TestKsefSender::interrupted_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("referenceKept");
    // Stopped as KSeF takes the invoice, before its answer comes: the next send sends it again
    // and KSeF's duplicate answer gives the first number.
    QTest::newRow("before KSeF's answer") << "POST"
                                          << "/invoices" << false;
    // Stopped while waiting for the number: the next send only asks for it.
    QTest::newRow("while waiting for the number") << "GET"
                                                  << "/invoices/" << true;
}

void TestKsefSender::interrupted()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(bool, referenceKept);
    const int key = issue();
    // Created with new because the hook deletes it mid-send; QPointer turns null on that delete,
    // which both the hook and the wait below check.
    QPointer<KsefSender> sender = new KsefSender(m_db->db(), settings(), kToken);
    sender->setTiming(test::kQuickKsefTiming);
    // The hook captures sender, method and path by reference, so it is cleared below before they
    // go out of scope.
    m_standIn->setRequestHook([&](const QString &m, const QString &p) {
        // The program killed in the middle of the send: nothing of it runs any more.
        if (sender && m == method && p.contains(path))
            delete sender.data();
    });
    sender->send({key});
    // Processes events until the hook has deleted the sender, for up to 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!sender, 10000);
    m_standIn->setRequestHook({});
    KsefRecord record = *readKsefRecord(m_db->db(), key);
    // The invoice was handed over, so it is Sent with a session reference; the invoice reference
    // is stored only if KSeF's answer to the POST arrived.
    QCOMPARE(record.status, KsefStatus::Sent);
    QVERIFY(!record.sessionReference.isEmpty());
    QCOMPARE(record.invoiceReference.isEmpty(), !referenceKept);
    QCOMPARE(m_standIn->invoicesReceived(), 1);
    // A Sent invoice still counts as awaiting KSeF, so the next send picks it up.
    QVERIFY(invoicesAwaitingKsef(m_db->db()).contains(key));

    const KsefSummary summary = send(invoicesAwaitingKsef(m_db->db()));
    QVERIFY2(summary.failure.isEmpty(), qPrintable(summary.text()));
    record = *readKsefRecord(m_db->db(), key);
    QCOMPARE(record.status, KsefStatus::Accepted);
    QCOMPARE(record.ksefNumber, m_standIn->ksefNumberOf(record.invoiceNumber));
    // One KSeF invoice, whatever was sent.
    QCOMPARE(m_standIn->invoicesNumbered(), 1);
    // Two receipts but one number when the invoice had to be posted again.
    QCOMPARE(m_standIn->invoicesReceived(), referenceKept ? 1 : 2);
    QVERIFY(record.upo.contains(record.ksefNumber.toUtf8()));
}

QTEST_GUILESS_MAIN(TestKsefSender)
#include "tst_ksefsender.moc"
