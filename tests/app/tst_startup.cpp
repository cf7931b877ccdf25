#include "app/dmfdb.h"
#include "data/connection.h"
#include "scriptedmessages.h"
#include "testdb.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace garo;

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void missingConfigShowsOneMessageAndDoesNotConnect();
    void badPortGoesToGeneralErrorBox();
    void embeddedConnects();
    void unreachableDatabaseShowsFourLines();
    void wrongPasswordShowsClientText();
    void serverAndEmbeddedReadTheSameSchema();
    void connectionClosedWithItsOwner();

private:
    static void writeIni(const QTemporaryDir &dir, const QByteArray &text);
    static QStringList tables(const QSqlDatabase &db);
    static TRConProp serverProps(const QString &path, const QString &password);
};

void TestStartup::writeIni(const QTemporaryDir &dir, const QByteArray &text)
{
    QFile f(dir.filePath("garo.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QStringList TestStartup::tables(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.exec("SELECT TRIM(rdb$relation_name) FROM rdb$relations "
           "WHERE rdb$system_flag = 0 ORDER BY 1");
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

TRConProp TestStartup::serverProps(const QString &path, const QString &password)
{
    const QString server = test::testServer();
    TRConProp p;
    p.host = server.section('/', 0, 0);
    p.port = server.section('/', 1, 1);
    p.database = path;
    p.user = "SYSDBA";
    p.password = password;
    return p;
}

void TestStartup::missingConfigShowsOneMessageAndDoesNotConnect()
{
    ScriptedMessages messages;
    QTemporaryDir dir;
    TdmfDB dmf;
    QCOMPARE(dmf.create(Config(dir.path())), TdmfDB::Result::ConfigMissing);
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown()[0].caption, "Błąd");
    QCOMPARE(messages.shown()[0].icon, Messages::Icon::Error);
    QCOMPARE(messages.shown()[0].text,
             "Nie odnaleziono pliku konfiguracyjnego aplikacji: " + dir.path() + "/garo.ini");
    QVERIFY(!QSqlDatabase::contains(kConnectionName));
}

void TestStartup::badPortGoesToGeneralErrorBox()
{
    ScriptedMessages messages;
    QTemporaryDir dir;
    // What garoprep alone writes: server mode with an empty port.
    writeIni(dir, "[database]\ndatabase=" + dir.filePath("garo.fdb").toUtf8() + "\n");
    TdmfDB dmf;
    QCOMPARE(dmf.create(Config(dir.path())), TdmfDB::Result::NotConnected);
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown()[0].caption, kAppTitle);
    QVERIFY(!dmf.cnGaro().isOpen());
}

void TestStartup::embeddedConnects()
{
    ScriptedMessages messages;
    QTemporaryDir dir;
    test::createDatabase(dir.filePath("garo.fdb"), false);
    writeIni(dir, "[database]\nembedded=YES\nhost=nowhere\nport=x\ndatabase="
                      + dir.filePath("garo.fdb").toUtf8() + "\n");
    TdmfDB dmf;
    QCOMPARE(dmf.create(Config(dir.path())), TdmfDB::Result::Connected);
    QVERIFY(messages.shown().isEmpty());
    QVERIFY(dmf.cnGaro().isOpen());
    QCOMPARE(tables(dmf.cnGaro()).size(), 14);
}

void TestStartup::unreachableDatabaseShowsFourLines()
{
    ScriptedMessages messages;
    QTemporaryDir dir;
    writeIni(dir, "[database]\nembedded=YES\ndatabase=" + dir.filePath("brak.fdb").toUtf8() + "\n");
    TdmfDB dmf;
    QCOMPARE(dmf.create(Config(dir.path())), TdmfDB::Result::ConnectFailed);
    QCOMPARE(messages.shown().size(), 1);
    const QStringList lines = messages.shown()[0].text.split('\n');
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], "Połączenie do bazy danych nie powiodło się. ");
    QCOMPARE(lines[1], "Aplikacja zostanie zamknięta. ");
    QCOMPARE(lines[2], "Szczegóły błędu: ");
    QVERIFY2(lines[3].contains("brak.fdb"), qPrintable(lines[3]));
    QCOMPARE(messages.shown()[0].caption, "Błąd");
}

void TestStartup::wrongPasswordShowsClientText()
{
    GARO_REQUIRE_TEST_SERVER();
    ScriptedMessages messages;
    QTemporaryDir dir;
    test::createDatabase(dir.filePath("garo.fdb"), false);
    const TRConProp p = serverProps(dir.filePath("garo.fdb"), "zle-haslo-123");
    writeIni(dir, QString("[database]\nhost=%1\nport=%2\ndatabase=%3\nuser=SYSDBA\npassword=%4\n")
                      .arg(p.host, p.port, p.database, p.password)
                      .toUtf8());
    TdmfDB dmf;
    QCOMPARE(dmf.create(Config(dir.path())), TdmfDB::Result::ConnectFailed);
    QCOMPARE(messages.shown().size(), 1);
    const QString text = messages.shown()[0].text;
    const QString clientText = text.section('\n', 3);
    QCOMPARE(text, TdmfDB::connectFailedText(clientText));
    QVERIFY2(clientText.contains("password"), qPrintable(clientText));
    QVERIFY(!text.contains("zle-haslo-123"));
}

void TestStartup::serverAndEmbeddedReadTheSameSchema()
{
    GARO_REQUIRE_TEST_SERVER();
    QTemporaryDir dir;
    const QString embeddedFile = dir.filePath("embedded.fdb");
    const QString serverFile = dir.filePath("server.fdb");
    test::createDatabase(embeddedFile, false);
    test::createDatabase(serverFile, false);

    TRConProp embedded;
    embedded.embedded = true;
    embedded.port = "3050";
    embedded.database = embeddedFile;
    embedded.user = "SYSDBA";
    QSqlDatabase e = configureConnection(embedded, "embedded");
    openConnection(e);
    QSqlDatabase s = configureConnection(
        serverProps(serverFile, test::testServerPassword()), "server");
    openConnection(s);
    QCOMPARE(tables(s), tables(e));
    QCOMPARE(tables(s).size(), 14);
    // Keys come from the same generators in both modes.
    QCOMPARE(nextKey("g_marki", s), nextKey("g_marki", e));
    // Polish letters reach the server's WIN1250 columns and come back whole.
    const QString brand = QStringLiteral("Żuk Łódź");
    QSqlQuery q(s);
    QVERIFY(q.prepare("INSERT INTO marki (m_id, m_nazwa) VALUES (1, :n)"));
    q.bindValue(":n", brand);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QVERIFY(q.exec("SELECT m_nazwa, OCTET_LENGTH(m_nazwa) FROM marki"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), brand);
    QCOMPARE(q.value(1).toInt(), brand.size());
    q.finish();
    e.close();
    s.close();
    e = s = QSqlDatabase();
    QSqlDatabase::removeDatabase("embedded");
    QSqlDatabase::removeDatabase("server");
}

void TestStartup::connectionClosedWithItsOwner()
{
    ScriptedMessages messages;
    QTemporaryDir dir;
    test::createDatabase(dir.filePath("garo.fdb"), false);
    writeIni(dir, "[database]\nembedded=YES\ndatabase=" + dir.filePath("garo.fdb").toUtf8() + "\n");
    {
        TdmfDB dmf;
        QCOMPARE(dmf.create(Config(dir.path())), TdmfDB::Result::Connected);
    }
    QVERIFY(!QSqlDatabase::contains(kConnectionName));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
