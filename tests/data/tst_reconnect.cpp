#include "data/connection.h"
#include "data/dataset.h"
#include "data/errors.h"
#include "data/messages.h"
#include "scriptedmessages.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace garo;

// The database server stopped under a running program and started again: the lost connection
// is told in Polish, the next action opens it again once the server answers (or "Połącz
// ponownie" does), the windows are read again, and an edit made meanwhile is saved then. The
// test runs a Firebird server of its own on a loopback port of its own, never the shared one.
class TestReconnect : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void lostServerFoundAgain();

private:
    void startServer();
    void stopServer();

    QTemporaryDir m_dir;
    QString m_serverDir;
    int m_port = 0;
    QString m_password;
};

void TestReconnect::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_serverDir = m_dir.filePath("server");
    // A port nothing listens on: taken for a moment, then given back to our server.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    m_port = probe.serverPort();
    probe.close();
    m_password = "t" + QString::number(QRandomGenerator::global()->generate64(), 36);
    startServer();
}

void TestReconnect::cleanupTestCase()
{
    QSqlDatabase::database(kConnectionName, false).close();
    QSqlDatabase::removeDatabase(kConnectionName);
    stopServer();
}

void TestReconnect::startServer()
{
    QProcess script;
    script.start(test::dbScriptsDir() + "/../script/test-server",
                 {"start", m_serverDir, QString::number(m_port), m_password});
    QVERIFY(script.waitForFinished(60000));
    QVERIFY2(script.exitCode() == 0, script.readAllStandardError().constData());
}

void TestReconnect::stopServer()
{
    QProcess script;
    script.start(test::dbScriptsDir() + "/../script/test-server", {"stop", m_serverDir});
    QVERIFY(script.waitForFinished(60000));
}

void TestReconnect::lostServerFoundAgain()
{
    // The server runs as this user: the file lies in the test's own folder.
    const QString path = m_dir.filePath("reconnect.fdb");
    test::createDatabase(path);
    TRConProp props;
    props.host = "127.0.0.1";
    props.port = QString::number(m_port);
    props.database = path;
    props.user = "SYSDBA";
    props.password = m_password;
    QSqlDatabase db = configureConnection(props);
    openConnection(db);
    ScriptedMessages messages;

    Dataset customer(db, "SELECT * FROM kontrahenci WHERE k_id = 2");
    customer.setUpdateTable("kontrahenci", "K_ID");
    customer.open();
    Dataset brands(db, "SELECT * FROM marki ORDER BY m_id");
    brands.open();
    const int brandCount = brands.rowCount();
    QObject window;
    int readAgain = 0;
    whenReconnected(&window, [&] {
        ++readAgain;
        brands.refresh();
    });

    stopServer();
    // An edit begun while the server is away: its save fails, and says why in Polish.
    customer.edit();
    customer.setValue("K_TEL", "22 111 22 33");
    guarded([&] { customer.post(); });
    QCOMPARE(messages.shown().size(), 1);
    QVERIFY2(messages.shown().last().text.startsWith("Utracono połączenie z serwerem bazy danych"),
             qPrintable(messages.shown().last().text));
    QVERIFY(isConnectionLost());
    QCOMPARE(customer.state(), Dataset::State::Edit);
    QCOMPARE(customer.text("K_TEL"), "22 111 22 33");

    // While the server is still away, the next action cannot reconnect and says so again.
    guarded([&] { customer.post(); });
    QCOMPARE(messages.shown().size(), 2);
    QVERIFY2(messages.shown().last().text.startsWith("Utracono połączenie z serwerem bazy danych"),
             qPrintable(messages.shown().last().text));
    QVERIFY(isConnectionLost());
    QCOMPARE(readAgain, 0);
    QVERIFY_THROWS_EXCEPTION(DbError, reconnect());

    // Once it answers, the next action opens the connection again, the windows are read
    // again, and the edit kept in its window is saved.
    startServer();
    bool saved = false;
    guarded([&] { saved = customer.post(); });
    QVERIFY2(saved, qPrintable(messages.shown().value(2).text));
    QCOMPARE(messages.shown().size(), 2);
    QVERIFY(!isConnectionLost());
    QCOMPARE(readAgain, 1);
    QCOMPARE(brands.rowCount(), brandCount);
    QSqlQuery phone = execQuery(db, "SELECT k_tel FROM kontrahenci WHERE k_id = 2");
    QVERIFY(phone.next());
    QCOMPARE(phone.value(0).toString(), QString("22 111 22 33"));
}

QTEST_GUILESS_MAIN(TestReconnect)
#include "tst_reconnect.moc"
