/*
 * Tests the connection helpers. connectionString() builds the text from host, port and path and
 * validates the port; isThisMachine() and checkLocalDatabasePath() handle local paths. nextKey()
 * is run on generators of a test database, Polish letters must be stored one byte each, and
 * explainedDbError() puts a Polish explanation in front of engine texts. Each database test builds
 * its own TestDatabase, so rows and generator values do not carry over from one test to the next.
 */
#include "data/config.h"
#include "data/connection.h"
#include "data/dberrortext.h"
#include "data/errors.h"
#include "testdb.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace garo;

class TestConnection : public QObject
{
    Q_OBJECT
private slots:
    void connectionString_data();
    void connectionString();
    void badPortIsConversionError();
    void pathsOfThisMachine();
    void cancelledInsertConsumesKey();
    void unknownGeneratorRefused();
    void polishLettersStoredAsSingleBytes();
    void databaseFailuresExplainedInPolish_data();
    void databaseFailuresExplainedInPolish();
};

void TestConnection::connectionString_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("expected");
    // With no host the result is the bare path, whatever the port. With a host, port 3050 or 0 is
    // left out, and any other port is written as host/port before the colon, without a leading
    // plus.
    QTest::newRow("no host") << ""
                             << "3051"
                             << "/data/garo.fdb";
    QTest::newRow("embedded") << ""
                              << "3050"
                              << "/data/garo.fdb";
    QTest::newRow("3050") << "srv"
                          << "3050"
                          << "srv:/data/garo.fdb";
    QTest::newRow("0 counts as 3050") << "srv"
                                      << "0"
                                      << "srv:/data/garo.fdb";
    QTest::newRow("other port") << "srv"
                                << "3051"
                                << "srv/3051:/data/garo.fdb";
    QTest::newRow("signed") << "srv"
                            << "+3051"
                            << "srv/3051:/data/garo.fdb";
}

void TestConnection::connectionString()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, expected);
    TRConProp p;
    p.host = host;
    p.port = port;
    p.database = "/data/garo.fdb";
    QCOMPARE(garo::connectionString(p), expected);
}

void TestConnection::badPortIsConversionError()
{
    TRConProp p;
    p.database = "x.fdb";
    // Without a host too: a file with only the database key fails at start.
    for (const char *port : {"", "abc", "30 50", "3.5"}) {
        p.port = port;
        // Any port that is not a whole number throws, even though with no host it would not appear
        // in the result.
        QVERIFY_THROWS_EXCEPTION(ConversionError, garo::connectionString(p));
    }
}

void TestConnection::pathsOfThisMachine()
{
    // An empty host, localhost in any case, the whole 127 range and ::1 count as this machine; a
    // name that only starts with localhost, another private address or ::2 does not.
    for (const char *host : {"", "localhost", "LocalHost", "127.0.0.1", "127.1.2.3", "::1"})
        QVERIFY2(isThisMachine(host), host);
    for (const char *host : {"warsztat-serwer", "10.0.0.5", "localhost.example.com", "::2"})
        QVERIFY2(!isThisMachine(host), host);
    // A path of another machine is not looked at here.
    QTemporaryDir dir;
    // The link points at itself and cannot be resolved, which checkLocalDatabasePath refuses with
    // ConnectionRefused.
    QVERIFY(QFile::link(dir.filePath("a.fdb"), dir.filePath("a.fdb")));
    QVERIFY_THROWS_EXCEPTION(ConnectionRefused, checkLocalDatabasePath(dir.filePath("a.fdb")));
    TRConProp p;
    p.host = "warsztat-serwer";
    p.port = "3050";
    p.database = dir.filePath("a.fdb");
    // For a remote host the same path is not checked; it follows the host and a colon in the
    // database name, with port 3050 left out.
    QCOMPARE(configureConnection(p, "remote").databaseName(), "warsztat-serwer:" + p.database);
    // Drops the named connection that configureConnection registered.
    QSqlDatabase::removeDatabase("remote");
    checkLocalDatabasePath(dir.filePath("brak.fdb")); // the client reports a missing file
    // A bare relative name passes without an exception as well.
    checkLocalDatabasePath("garo.fdb");
}

void TestConnection::cancelledInsertConsumesKey()
{
    test::TestDatabase tdb(false);
    const int first = nextKey("g_mechanicy", tdb.db());
    // A row that took this key and was never saved leaves a gap.
    const int second = nextKey("g_mechanicy", tdb.db());
    QCOMPARE(second, first + 1);
    // The name matches in any case, so the upper-case form advances the same generator once more.
    QCOMPARE(nextKey("G_MECHANICY", tdb.db()), first + 2);
}

void TestConnection::unknownGeneratorRefused()
{
    test::TestDatabase tdb(false);
    // A name with SQL text around it is refused, and so is a generator that does not exist; both
    // throw Error.
    QVERIFY_THROWS_EXCEPTION(Error, nextKey("g_mechanicy, 1) FROM rdb$database --", tdb.db()));
    QVERIFY_THROWS_EXCEPTION(Error, nextKey("g_nieznany", tdb.db()));
}

void TestConnection::polishLettersStoredAsSingleBytes()
{
    test::TestDatabase tdb(false);
    const QString text = QStringLiteral("Zażółć gęślą jaźń ŁĄ");
    QSqlQuery q(tdb.db());
    QVERIFY(q.prepare("INSERT INTO marki (m_id, m_nazwa) VALUES (1, :n)"));
    q.bindValue(":n", text);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    // The 20 characters must come back unchanged, with as many octets as characters, that is one
    // byte each.
    QVERIFY(q.exec("SELECT m_nazwa, OCTET_LENGTH(m_nazwa), CHAR_LENGTH(m_nazwa) FROM marki"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), text);
    QCOMPARE(q.value(1).toInt(), text.size());
    QCOMPARE(q.value(2).toInt(), text.size());
}

void TestConnection::databaseFailuresExplainedInPolish_data()
{
    QTest::addColumn<QString>("engineText");
    QTest::addColumn<QString>("polish"); // empty: the text stays as it is
    // For a full disk the message names the folder of the database file taken from the engine
    // text.
    QTest::newRow("full disk")
        << "I/O error during \"write\" operation for file \"/srv/warsztat/garo.fdb\"\n"
           "Error while trying to write to file\nNo space left on device"
        << "Zwolnij miejsce na dysku z folderem „/srv/warsztat”";
    QTest::newRow("character the database cannot store")
        << "arithmetic exception, numeric overflow, or string truncation\n"
           "Cannot transliterate character between character sets"
        << "znak, którego baza danych nie może zapisać";
    QTest::newRow("lost connection") << "Error writing data to the connection.\nsend_packet/send"
                                     << "Utracono połączenie z serwerem bazy danych";
    QTest::newRow("lock time-out") << "lock time-out on wait transaction\nobject is in use"
                                   << "zajęty przez inne stanowisko";
    // A text with no known explanation, such as a duplicate key, is returned unchanged.
    QTest::newRow("duplicate key") << "violation of PRIMARY or UNIQUE KEY constraint"
                                   << "";
}

void TestConnection::databaseFailuresExplainedInPolish()
{
    QFETCH(QString, engineText);
    QFETCH(QString, polish);
    const QString shown = explainedDbError(engineText);
    if (polish.isEmpty()) {
        QCOMPARE(shown, engineText);
        return;
    }
    QVERIFY2(shown.contains(polish), qPrintable(shown));
    // The engine's own text stays below, for whoever looks after the database.
    QVERIFY(shown.endsWith("\n\nSzczegóły błędu: " + engineText));
}

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
