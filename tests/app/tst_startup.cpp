/*
 * Tests of how the program starts: TdmfDB::create reads garo.ini from the Config folder, checks
 * the settings before connecting, connects embedded or to a server, checks the schema, upgrades an
 * older database after copying it and refuses a newer one. Each test writes its own garo.ini into
 * a temporary folder and checks the Result, the messages ScriptedMessages recorded, and that a
 * failed or destroyed TdmfDB leaves no connection under kConnectionName. Tests that need a running
 * server begin with GARO_REQUIRE_TEST_SERVER; the signal tests start a copy of the real program
 * from GARO_BIN_DIR and send it signals. LoopbackListener gives a local server that answers with
 * silence or a closed socket.
 */
#include "app/dmfdb.h"
#include "data/connection.h"
#include "data/migrations.h"
#include "loopbacklistener.h"
#include "scriptedmessages.h"
#include "testdb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace garo;

// The tables of a database made from db/schema.sql: a connection that reads fewer did not
// reach the whole schema.
constexpr int kSchemaTables = 26;

// Slots ending in _data feed rows to the slot of the same name before it.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void missingConfigShowsOneMessageAndDoesNotConnect();
    void badPortGoesToGeneralErrorBox();
    void refusedBeforeConnecting_data();
    void refusedBeforeConnecting();
    void databaseOfAnotherProgramRefused();
    void embeddedConnects();
    void relativePathFromAnotherFolder();
    void unreachableDatabaseShowsFourLines();
    void wrongPasswordShowsClientText();
    void serverAndEmbeddedReadTheSameSchema();
    void connectionClosedWithItsOwner();
    void olderDatabaseUpgradedAfterACopy();
    void upgradeDeclinedLeavesTheDatabase();
    void newerDatabaseRefused();
    void signalEndsTheProgram_data();
    void signalEndsTheProgram();
    void longUserNameNeverReachesTheServer();
    void silentServerEndsWithTheConnectionMessage();
    void signalEndsTheProgramWhileItConnects();

private:
    static void writeIni(const QTemporaryDir &dir, const QByteArray &text);
    static QStringList tables(const QSqlDatabase &db);
    static TRConProp serverProps(const QString &path, const QString &password);
};

// QVERIFY inside this void helper returns from the helper only; the test goes on and fails later
// on missing settings.
void TestStartup::writeIni(const QTemporaryDir &dir, const QByteArray &text)
{
    QFile f(dir.filePath("garo.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// rdb$system_flag = 0 keeps only the schema's own tables, and TRIM drops the blank padding of the
// fixed-width name column.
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

// test::testServer() is "host/port": for "localhost/3050" host is "localhost" and port "3050".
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
    // Without garo.ini: one error box naming the file it looked for, and no connection registered.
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

void TestStartup::refusedBeforeConnecting_data()
{
    QTest::addColumn<QByteArray>("settings"); // [database] lines; DIR is the test's folder
    QTest::addColumn<QString>("reason");
    // a.fdb and b.fdb are links to each other, made in the test below.
    QTest::newRow("symbolic links in a loop")
        << QByteArray("embedded=YES\ndatabase=DIR/a.fdb\n") << "pętlę";
    // "folder" is a link to itself, so any path through it loops.
    QTest::newRow("a folder of the path in a loop")
        << QByteArray("embedded=YES\ndatabase=DIR/folder/garo.fdb\n") << "pętlę";
    // No host counts as this machine, so the path is checked like an embedded one.
    QTest::newRow("server mode without a host is local too")
        << QByteArray("port=3050\ndatabase=DIR/a.fdb\n") << "pętlę";
    QTest::newRow("a server on this machine")
        << QByteArray("host=localhost\nport=3050\ndatabase=DIR/a.fdb\n") << "pętlę";
    // A path of one mebibyte is refused as too long before any connection.
    QTest::newRow("path of a megabyte")
        << QByteArray("embedded=YES\ndatabase=DIR/" + QByteArray(1 << 20, 'x') + "\n")
        << "za długa";
    // A port outside 0 to 65535 is refused, and the message names the value.
    QTest::newRow("port above 65535")
        << QByteArray("host=localhost\nport=70000\ndatabase=DIR/a.fdb\n") << "70000";
    QTest::newRow("negative port")
        << QByteArray("host=localhost\nport=-1\ndatabase=DIR/a.fdb\n") << "-1";
}

void TestStartup::refusedBeforeConnecting()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, reason);
    ScriptedMessages messages;
    QTemporaryDir dir;
    // The database client would recurse through these until its stack ran out.
    QVERIFY(QFile::link(dir.filePath("b.fdb"), dir.filePath("a.fdb")));
    QVERIFY(QFile::link(dir.filePath("a.fdb"), dir.filePath("b.fdb")));
    QVERIFY(QFile::link(dir.filePath("folder"), dir.filePath("folder")));
    // DIR is replaced in place by this test's folder.
    writeIni(dir, "[database]\n" + settings.replace("DIR", dir.path().toUtf8()));
    TdmfDB dmf;
    QCOMPARE(dmf.create(Config(dir.path())), TdmfDB::Result::ConnectFailed);
    QCOMPARE(messages.shown().size(), 1);
    const QString text = messages.shown()[0].text;
    QCOMPARE(messages.shown()[0].caption, "Błąd");
    // The first three lines are the fixed failure text, the fourth holds the reason; under 500
    // characters, so the megabyte path is not echoed whole.
    QCOMPARE(text.section('\n', 0, 2) + '\n', TdmfDB::connectFailedText({}));
    QVERIFY2(text.section('\n', 3).contains(reason), qPrintable(text));
    QVERIFY2(text.size() < 500, qPrintable(text.left(500)));
    QVERIFY(!QSqlDatabase::contains(kConnectionName));
}

void TestStartup::databaseOfAnotherProgramRefused()
{
    ScriptedMessages messages;
    QTemporaryDir dir;
    const QString path = dir.filePath("inny.fdb");
    // isql-fb reads the script on its input and, with -q, prints no prompt; it builds a database
    // holding a table and a generator that are not the program's.
    QProcess isql;
    isql.start("isql-fb", {"-q"});
    isql.write(QString("CREATE DATABASE '%1' USER 'SYSDBA';\n"
                       "CREATE TABLE kontrahent (k INTEGER);\n"
                       "CREATE GENERATOR g_kontrahenci;\nCOMMIT;\n")
                   .arg(path)
                   .toUtf8());
    isql.closeWriteChannel();
    QVERIFY(isql.waitForFinished(60000));
    // On failure the isql output shows why no file was made.
    QVERIFY2(QFile::exists(path), isql.readAll().constData());
    writeIni(dir, "[database]\nembedded=YES\ndatabase=" + path.toUtf8() + "\n");
    TdmfDB dmf;
    QCOMPARE(dmf.create(Config(dir.path())), TdmfDB::Result::ConnectFailed);
    QCOMPARE(messages.shown().size(), 1);
    const QString text = messages.shown()[0].text;
    QCOMPARE(text.section('\n', 0, 2) + '\n', TdmfDB::connectFailedText({}));
    // Every table is missing, and every generator but the one that is there.
    QCOMPARE(text.section('\n', 3),
             "Baza danych „" + path
                 + "” nie jest bazą programu warsztatu: brak w niej KONTRAHENCI, POJAZDY, "
                   "ASORTYMENT, MECHANICY i 23 innych.");
    QVERIFY(!dmf.cnGaro().isOpen());
    // With two names the message lists both and no count of others.
    QCOMPARE(TdmfDB::notOurSchemaText("g.fdb", {"FAKTURY", "G_FAKTURY"}),
             "Baza danych „g.fdb” nie jest bazą programu warsztatu: brak w niej FAKTURY, "
             "G_FAKTURY.");
}

void TestStartup::embeddedConnects()
{
    ScriptedMessages messages;
    QTemporaryDir dir;
    test::createDatabase(dir.filePath("garo.fdb"), false);
    // Embedded mode ignores host and port, so their unusable values do no harm.
    writeIni(dir,
             "[database]\nembedded=YES\nhost=nowhere\nport=x\ndatabase="
                 + dir.filePath("garo.fdb").toUtf8() + "\n");
    TdmfDB dmf;
    QCOMPARE(dmf.create(Config(dir.path())), TdmfDB::Result::Connected);
    QVERIFY(messages.shown().isEmpty());
    QVERIFY(dmf.cnGaro().isOpen());
    // The connection reaches every table of the schema.
    QCOMPARE(tables(dmf.cnGaro()).size(), kSchemaTables);
}

void TestStartup::relativePathFromAnotherFolder()
{
    // Started from a folder of its own, the program still opens the database beside garo.ini,
    // whether the key names it relatively or not at all.
    ScriptedMessages messages;
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    test::createDatabase(dir.filePath("garo.fdb"), false);
    const QString started = QDir::currentPath();
    // Run from another empty folder, restored by the scope guard even when a check returns early.
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    const auto back = qScopeGuard([&started] { QDir::setCurrent(started); });
    // One ini names the database relatively, the other leaves the key out.
    for (const QByteArray &ini : {QByteArray("[database]\nembedded=YES\ndatabase=garo.fdb\n"),
                                  QByteArray("[database]\nembedded=YES\n")}) {
        writeIni(dir, ini);
        TdmfDB dmf;
        QCOMPARE(dmf.create(Config(dir.path())), TdmfDB::Result::Connected);
        QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.texts().join('\n')));
        QCOMPARE(tables(dmf.cnGaro()).size(), kSchemaTables);
    }
    // Nothing was made in the current folder, so no path was resolved against it.
    QVERIFY(QDir(elsewhere.path()).isEmpty());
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
    // Three fixed lines and one from the database client, which names the missing file.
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
    writeIni(dir,
             QString("[database]\nhost=%1\nport=%2\ndatabase=%3\nuser=SYSDBA\npassword=%4\n")
                 .arg(p.host, p.port, p.database, p.password)
                 .toUtf8());
    TdmfDB dmf;
    QCOMPARE(dmf.create(Config(dir.path())), TdmfDB::Result::ConnectFailed);
    QCOMPARE(messages.shown().size(), 1);
    const QString text = messages.shown()[0].text;
    const QString clientText = text.section('\n', 3);
    // The whole text is the fixed lines followed by the client's text, and the wrong password
    // itself never appears.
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

    // Embedded settings with no password, set field by field.
    TRConProp embedded;
    embedded.embedded = true;
    embedded.port = "3050";
    embedded.database = embeddedFile;
    embedded.user = "SYSDBA";
    QSqlDatabase e = configureConnection(embedded, "embedded");
    openConnection(e);
    QSqlDatabase s
        = configureConnection(serverProps(serverFile, test::testServerPassword()), "server");
    openConnection(s);
    QCOMPARE(tables(s), tables(e));
    QCOMPARE(tables(s).size(), kSchemaTables);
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
    // OCTET_LENGTH equal to the character count means one byte per letter: "Żuk Łódź" has 8
    // characters and is stored in 8 bytes.
    QCOMPARE(q.value(1).toInt(), brand.size());
    // Query finished and handles closed and cleared first, as Qt wants no QSqlDatabase in use when
    // removeDatabase runs.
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
        // The scope ends TdmfDB, and its connection goes with it.
        TdmfDB dmf;
        QCOMPARE(dmf.create(Config(dir.path())), TdmfDB::Result::Connected);
    }
    QVERIFY(!QSqlDatabase::contains(kConnectionName));
}

// A database of the oldest schema, as a workshop brings it to the new program.
void TestStartup::olderDatabaseUpgradedAfterACopy()
{
    ScriptedMessages messages;
    QTemporaryDir dir;
    const QString path = dir.filePath("garo.fdb");
    test::createVersionOneDatabase(path);
    writeIni(dir, "[database]\nembedded=YES\ndatabase=" + path.toUtf8() + "\n");
    TdmfDB dmf;
    QVERIFY2(dmf.create(Config(dir.path())) == TdmfDB::Result::Connected,
             qPrintable(messages.texts().join('\n')));
    const int latest = programSchemaVersion();
    // Two boxes: the upgrade question, then the notice naming the copy.
    QCOMPARE(messages.shown().size(), 2);
    QCOMPARE(messages.shown()[0].icon, Messages::Icon::Question);
    QCOMPARE(messages.shown()[0].text, TdmfDB::upgradeQuestion(1, latest, true));
    QVERIFY(messages.shown()[0].text.contains(
        QString("wersję 1, a ten program pracuje z wersją %1").arg(latest)));
    // The copy lies beside the database, and the message names it.
    const QStringList copies = QDir(dir.path()).entryList({"garo-wersja-1-*.fdb"});
    QCOMPARE(copies.size(), 1);
    QCOMPARE(messages.shown()[1].icon, Messages::Icon::Information);
    QVERIFY2(messages.shown()[1].text.contains(QString("z wersji 1 do wersji %1").arg(latest)),
             qPrintable(messages.shown()[1].text));
    QVERIFY(messages.shown()[1].text.contains(dir.filePath(copies[0])));
    QVERIFY(dmf.cnGaro().isOpen());
    QCOMPARE(databaseSchemaVersion(dmf.cnGaro()), latest);
    QSqlQuery q(dmf.cnGaro());
    // The invoices survive the upgrade.
    QVERIFY(q.exec("SELECT COUNT(*), SUM(fv_brutto) FROM faktury"));
    QVERIFY(q.next());
    QVERIFY(q.value(0).toInt() > 0);
}

void TestStartup::upgradeDeclinedLeavesTheDatabase()
{
    ScriptedMessages messages;
    // "Nie" to the upgrade question: NotUpgraded, no copy, and the database still at version 1.
    messages.answer(false);
    QTemporaryDir dir;
    const QString path = dir.filePath("garo.fdb");
    test::createVersionOneDatabase(path);
    writeIni(dir, "[database]\nembedded=YES\ndatabase=" + path.toUtf8() + "\n");
    {
        TdmfDB dmf;
        QCOMPARE(dmf.create(Config(dir.path())), TdmfDB::Result::NotUpgraded);
        QCOMPARE(messages.shown().size(), 1);
        QVERIFY(!dmf.cnGaro().isOpen());
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList {"garo.fdb", "garo.ini"}));
    TRConProp props;
    props.port = "3050";
    props.database = path;
    props.user = "SYSDBA";
    {
        // Checked over a connection of its own, closed and dropped before the name is removed.
        QSqlDatabase db = configureConnection(props, "check");
        openConnection(db);
        QCOMPARE(databaseSchemaVersion(db), 1);
        db.close();
    }
    QSqlDatabase::removeDatabase("check");
}

// A database a newer program has upgraded: refused, and not written.
void TestStartup::newerDatabaseRefused()
{
    ScriptedMessages messages;
    QTemporaryDir dir;
    const QString path = dir.filePath("garo.fdb");
    test::createDatabase(path, false);
    // One version above the program's, recorded straight in migracje with isql.
    const int newer = programSchemaVersion() + 1;
    test::runIsql(path,
                  QString("INSERT INTO migracje (mg_nr, mg_nazwa, mg_data) "
                          "VALUES (%1, 'nowa', CURRENT_TIMESTAMP);")
                      .arg(newer));
    writeIni(dir, "[database]\nembedded=YES\ndatabase=" + path.toUtf8() + "\n");
    {
        TdmfDB dmf;
        QCOMPARE(dmf.create(Config(dir.path())), TdmfDB::Result::NotUpgraded);
        QVERIFY(!dmf.cnGaro().isOpen());
    }
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown()[0].caption, "Błąd");
    // The text comes from DatabaseTooNew, and no copy is made beside the database.
    QCOMPARE(messages.shown()[0].text, DatabaseTooNew(newer, programSchemaVersion()).text());
    QVERIFY(messages.shown()[0].text.contains("Zaktualizuj program"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList {"garo.fdb", "garo.ini"}));
}

void TestStartup::signalEndsTheProgram_data()
{
    QTest::addColumn<int>("signal");
    // Without garo.ini the program sits on the missing-file message when the signal comes.
    QTest::addColumn<bool>("withConfig"); // without it, over the missing-file message
    QTest::newRow("SIGTERM while running") << int(SIGTERM) << true;
    QTest::newRow("SIGINT while running") << int(SIGINT) << true;
    QTest::newRow("SIGTERM over a message at start") << int(SIGTERM) << false;
}

// The real program, copied into a folder of its own with its garo.ini and database.
void TestStartup::signalEndsTheProgram()
{
    QFETCH(int, signal);
    QFETCH(bool, withConfig);
    QTemporaryDir dir;
    const QString program = dir.filePath("garo");
    // Copied so that it runs beside the garo.ini and database written for it.
    QVERIFY(QFile::copy(qEnvironmentVariable("GARO_BIN_DIR") + "/garo", program));
    const QString database = dir.filePath("garo.fdb");
    if (withConfig) {
        test::createDatabase(database);
        writeIni(dir,
                 "[database]\nembedded=YES\ndatabase=" + database.toUtf8()
                     + "\n[parameters]\nk_ua_id=1\n");
    }
    QProcess garo;
    // The program's error output goes through to the test's output.
    garo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    garo.start(program, {});
    QVERIFY(garo.waitForStarted());
    const QString proc = QString("/proc/%1/").arg(garo.processId());
    // SigBlk in /proc/PID/status is a hexadecimal mask with bit n−1 for signal n: SIGTERM (15) is
    // bit 14, SIGINT (2) bit 1, and both must be set; 17 characters after the key cover the tab
    // and 16 digits.
    const auto blocked = [&proc] {
        QFile status(proc + "status");
        if (!status.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = status.readAll();
        const qsizetype at = text.indexOf("SigBlk:");
        const qulonglong bits
            = at < 0 ? 0 : text.mid(at + 7, 17).trimmed().toULongLong(nullptr, 16);
        const qulonglong wanted = (1ULL << (SIGTERM - 1)) | (1ULL << (SIGINT - 1));
        return (bits & wanted) == wanted;
    };
    // True once any of the process's file descriptors links to the database file.
    const auto databaseOpen = [&proc, &database] {
        const QDir fds(proc + "fd");
        for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System))
            if (QFile::symLinkTarget(fds.filePath(fd)) == database)
                return true;
        return false;
    };
    // With a database, ready once it is open and the main window has had time to come up;
    // without, once the signals are taken from their default (which ends the process at once).
    if (withConfig) {
        QTRY_VERIFY_WITH_TIMEOUT(databaseOpen(), 60000);
        // Two more seconds for the main window to come up after the database opened.
        QTest::qWait(2000);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(blocked(), 60000);
    }
    QCOMPARE(garo.state(), QProcess::Running);
    QVERIFY(garo.processId() > 0); // kill(0, ...) would reach the whole process group
    ::kill(pid_t(garo.processId()), signal);
    // The signal ends the program normally, with exit code 0, within 30 seconds.
    QVERIFY2(garo.waitForFinished(30000), "still running after the signal");
    QCOMPARE(garo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(garo.exitCode(), 0);
}

void TestStartup::longUserNameNeverReachesTheServer()
{
    // A server that drops whoever comes, so that a client let through fails at once.
    test::LoopbackListener server(test::LoopbackListener::Mode::CloseOnData);
    ScriptedMessages messages;
    QTemporaryDir dir;
    writeIni(dir,
             QStringLiteral("[database]\nhost=127.0.0.1\nport=%1\ndatabase=/srv/garo.fdb\n"
                            "user=%2\n")
                 .arg(server.port())
                 .arg(QString(32, 'u'))
                 .toUtf8());
    TdmfDB dmf;
    QCOMPARE(dmf.create(Config(dir.path())), TdmfDB::Result::ConnectFailed);
    QCOMPARE(messages.shown().size(), 1);
    const QString text = messages.shown()[0].text;
    QCOMPARE(text.section('\n', 0, 2) + '\n', TdmfDB::connectFailedText({}));
    QVERIFY2(text.section('\n', 3).contains("za długa"), qPrintable(text));
    // Refused before connecting: the listener saw no connection and no byte.
    QCOMPARE(server.connections(), 0);
    QCOMPARE(server.received(), QByteArray());

    // 31 characters are let through; 16 Polish letters are 32 bytes and are not.
    TRConProp props;
    props.host = "127.0.0.1";
    props.port = QString::number(server.port());
    props.database = "/srv/garo.fdb";
    // The limit counts encoded bytes: 31 ASCII letters pass, while 16 letters of two bytes each in
    // UTF-8 make 32 and throw ConnectionRefused.
    props.user = QString(31, 'u');
    configureConnection(props, "longuser");
    props.user = QString(16, QChar(0x0142));
    QVERIFY_THROWS_EXCEPTION(ConnectionRefused, configureConnection(props, "longuser"));
    // Only the one name that configureConnection registered is removed.
    QSqlDatabase::removeDatabase("longuser");
    QCOMPARE(server.connections(), 0);
}

void TestStartup::silentServerEndsWithTheConnectionMessage()
{
    // Silent accepts connections and never answers, so only the connect timeout ends the wait.
    test::LoopbackListener server(test::LoopbackListener::Mode::Silent);
    ScriptedMessages messages;
    QTemporaryDir dir;
    writeIni(dir,
             QStringLiteral("[database]\nhost=127.0.0.1\nport=%1\ndatabase=/srv/garo.fdb\n")
                 .arg(server.port())
                 .toUtf8());
    // Lowered to 2 for this test and restored before any check can return early.
    const int usual = connectTimeout();
    setConnectTimeout(2);
    TdmfDB dmf;
    QElapsedTimer waited;
    waited.start();
    const TdmfDB::Result result = dmf.create(Config(dir.path()));
    setConnectTimeout(usual);
    QCOMPARE(result, TdmfDB::Result::ConnectFailed);
    // The wait ended well inside 15 seconds, and the client did reach the listener, so the timeout
    // ended it.
    QVERIFY2(waited.elapsed() < 15000, qPrintable(QString::number(waited.elapsed())));
    QVERIFY(server.connections() > 0);
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown()[0].text.section('\n', 0, 2) + '\n', TdmfDB::connectFailedText({}));
    QVERIFY(!dmf.cnGaro().isOpen());
}

// The real program, told to end while it waits for a server that never answers.
void TestStartup::signalEndsTheProgramWhileItConnects()
{
    test::LoopbackListener server(test::LoopbackListener::Mode::Silent);
    QTemporaryDir dir;
    const QString program = dir.filePath("garo");
    QVERIFY(QFile::copy(qEnvironmentVariable("GARO_BIN_DIR") + "/garo", program));
    writeIni(dir,
             QStringLiteral("[database]\nhost=127.0.0.1\nport=%1\ndatabase=/srv/garo.fdb\n")
                 .arg(server.port())
                 .toUtf8());
    QProcess garo;
    garo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    garo.start(program, {});
    QVERIFY(garo.waitForStarted());
    // Waits until the program is connected to the silent listener, then half a second more so it
    // is inside the wait.
    QTRY_VERIFY_WITH_TIMEOUT(server.connections() > 0, 30000);
    QTest::qWait(500);
    QCOMPARE(garo.state(), QProcess::Running);
    QVERIFY(garo.processId() > 0);
    ::kill(pid_t(garo.processId()), SIGTERM);
    // Ends normally within 5 seconds even while the connection is pending; its exit code is not
    // checked.
    QVERIFY2(garo.waitForFinished(5000), "still connecting after the signal");
    QCOMPARE(garo.exitStatus(), QProcess::NormalExit);
}

// QTEST_MAIN makes the application object and runs every slot of TestStartup.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
