/*
 * Tests the backup module: the backup file name, the parsing of the backup tool's output, the
 * reminder rule, and full backup and restore runs on an embedded test database and, where
 * configured, on a test server. roundTrip is the shared path for both databases: snapshot,
 * makeBackup, change the data, inspectBackup, restoreBackup, then compare the snapshot and check
 * the files and settings that remain. Each failure test expects BackupFailed with a given message.
 * It then checks that the connection is still open, the data is unchanged and no file was added.
 * ServerDatabase registers a connection named "server", and its methods find that connection again
 * by name.
 */
#include "data/connection.h"
#include "data/settings.h"
#include "modules/backup/backup.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace garo;

namespace {

// A fixed clock passed to every backup call, so file names and stored backup times are
// predictable. The 18:30 time gives names ending in -1830.fbk.
const QDateTime kNow(QDate(2026, 12, 16), QTime(18, 30));

// Returns -1 when the query yields no row, a value COUNT(*) never gives, so a failed query shows
// up as a mismatch rather than a zero.
qint64 count(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query = execQuery(db, sql);
    return query.next() ? query.value(0).toLongLong() : -1;
}

void exec(const QSqlDatabase &db, const QString &sql)
{
    execQuery(db, sql);
}

// The rows that the tests change and compare.
QStringList snapshot(const QSqlDatabase &db)
{
    // Customer rows by id, plus the order and invoice counts. This is enough to see both the
    // renamed customer and the deleted invoices in roundTrip, where the last entry drops to 0.
    QStringList rows;
    QSqlQuery query = execQuery(db, "SELECT k_id, k_nazwa FROM kontrahenci ORDER BY k_id");
    while (query.next())
        rows << query.value(0).toString() + '|' + query.value(1).toString();
    rows << QString::number(count(db, "SELECT COUNT(*) FROM zlecenia_warsztatowe"));
    rows << QString::number(count(db, "SELECT COUNT(*) FROM faktury"));
    return rows;
}

// The files of a folder, other than databases the test made itself.
QStringList filesIn(const QString &folder)
{
    // Lists only plain files, sorted by name, so the lists compare equal whatever order the files
    // were made in.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Opens a folder to everybody: the test server may run as another user.
void openToAll(const QString &folder)
{
    // Sets full rights for owner, group and others on the folder.
    QFile::setPermissions(folder,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                              | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                              | QFile::WriteOther | QFile::ExeOther);
}

// A demo database reached through the test server, as the program's connection would be.
class ServerDatabase
{
public:
    ServerDatabase()
    {
        // The folder is opened before the database is made in it. The database file is then made
        // readable and writable by others, since the server opens it under its own account.
        openToAll(m_dir.path());
        const QString path = m_dir.filePath("garo.fdb");
        test::createDatabase(path);
        QFile::setPermissions(
            path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);
        const QString server = test::testServer();
        // testServer() is split at the first slash: a value "h/p" gives host h and port p.
        props.host = server.section('/', 0, 0);
        props.port = server.section('/', 1);
        props.database = path;
        props.user = "SYSDBA";
        props.password = test::testServerPassword();
        // The connection is registered as "server"; db() and the destructor look it up by that
        // name.
        QSqlDatabase db = configureConnection(props, "server");
        openConnection(db);
    }
    ~ServerDatabase()
    {
        // Passing false to database() finds the connection without reopening it, so it can be
        // closed before removeDatabase.
        QSqlDatabase::database("server", false).close();
        QSqlDatabase::removeDatabase("server");
    }
    QSqlDatabase db() const { return QSqlDatabase::database("server", false); }
    QString folder() const { return m_dir.path(); }
    // Passed to the backup calls alongside the open connection.
    TRConProp props;

private:
    QTemporaryDir m_dir;
};

// Backs up, changes the demo data, restores and finds the data as at the backup.
void roundTrip(QSqlDatabase db, const TRConProp &props, const QString &folder)
{
    const QStringList before = snapshot(db);
    QStringList progress;
    // The callback collects each progress line; only that at least one arrives is checked.
    const BackupReport report
        = makeBackup(db, props, folder, kNow, [&](const QString &line) { progress << line; });
    // The name comes from kNow alone, and the folder must hold just that file, with no temporary
    // files left behind.
    QCOMPARE(report.path, QDir(folder).filePath("garo-2026-12-16-1830.fbk"));
    QCOMPARE(filesIn(folder), QStringList {"garo-2026-12-16-1830.fbk"});
    QVERIFY(report.bytes > 0);
    // The byte count in the report must agree with the file's real size.
    QCOMPARE(report.bytes, QFileInfo(report.path).size());
    QCOMPARE(report.counts.value("KONTRAHENCI"), count(db, "SELECT COUNT(*) FROM kontrahenci"));
    QVERIFY(report.counts.value("ZLECENIA_WARSZTATOWE") > 0);
    QVERIFY(!progress.isEmpty());
    // Making a backup records its time, and lastBackup reads that time back.
    QCOMPARE(lastBackup(db), kNow);

    // The changes must show in snapshot: one renamed customer and no invoices left.
    exec(db, "UPDATE kontrahenci SET k_nazwa = 'Zmieniony' WHERE k_id = 1");
    exec(db, "DELETE FROM fv_pozycje");
    exec(db, "DELETE FROM wplaty");
    exec(db, "DELETE FROM faktury");
    QVERIFY(snapshot(db) != before);

    // inspectBackup reads the file without restoring it, and its counts must match those
    // makeBackup reported.
    const BackupContents contents = inspectBackup(props, report.path);
    QCOMPARE(contents.taken, kNow);
    QCOMPARE(contents.customers, report.counts.value("KONTRAHENCI"));
    QCOMPARE(contents.orders, report.counts.value("ZLECENIA_WARSZTATOWE"));
    QCOMPARE(contents.invoices, report.counts.value("FAKTURY"));

    QTemporaryDir safetyDir;
    openToAll(safetyDir.path());
    // restoreBackup first backs up the current state into safetyDir with the time later, kNow plus
    // 3600 s. The safety file therefore ends in -1930.fbk and cannot collide with the -1830
    // backup.
    const QDateTime later = kNow.addSecs(3600);
    const BackupReport safety = restoreBackup(db, props, report.path, safetyDir.path(), later);
    // After the restore, the caller's connection must be usable again.
    QVERIFY(db.isOpen());
    QCOMPARE(snapshot(db), before);
    // The reminder counts from the backup made just before the restore.
    QCOMPARE(lastBackup(db), later);
    // The backup folder setting ends up as safetyDir, the folder the most recent backup went to.
    QCOMPARE(readSetting(db, kBackupFolderKey), safetyDir.path());
    // The state before the restore is kept as a backup of its own.
    QCOMPARE(safety.path, QDir(safetyDir.path()).filePath("garo-2026-12-16-1930.fbk"));
    // Zero invoices shows that the safety backup holds the changed state, not the restored one.
    QCOMPARE(inspectBackup(props, safety.path).invoices, 0);
    // No scratch database is left behind beside the database or the backups.
    QCOMPARE(filesIn(folder), QStringList {"garo-2026-12-16-1830.fbk"});
    QCOMPARE(filesIn(QFileInfo(props.database).path()), QStringList {"garo.fdb"});
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT
private slots:
    void fileNameAndOutput();
    void reminder_data();
    void reminder();
    void reminderSettings();
    void embeddedRoundTrip();
    void serverRoundTrip();
    void damagedFileRefused_data();
    void damagedFileRefused();
    void unwritableFolder_data();
    void unwritableFolder();
    void fullDisk();
    void restoreRefusedWhileOthersAttached();
    void serverUserMayNotCreateDatabases();
};

void TestBackup::fileNameAndOutput()
{
    // Seconds are dropped from the name: 08:07:59 gives 0807.
    QCOMPARE(backupFileName(QDateTime(QDate(2026, 1, 5), QTime(8, 7, 59))),
             "garo-2026-01-05-0807.fbk");
    const QStringList backup {
        "writing data for table KONTRAHENCI",
        "2 records written",
        "writing data for table \"MARKI\"",
        "0 records written",
        "writing data for table PUSTA",
        "writing triggers",
        "closing file, committing, and finishing. 1024 bytes written",
    };
    // Quoted table names lose their quotes. A table followed by no "records written" line before
    // the next table or section, like PUSTA, counts 0.
    const TableCounts counts = countsFromOutput(backup);
    QCOMPARE(counts, (TableCounts {{"KONTRAHENCI", 2}, {"MARKI", 0}, {"PUSTA", 0}}));
    // The size comes from the closing line's "N bytes written".
    QCOMPARE(bytesFromOutput(backup), 1024);
    const QStringList restore {"restoring data for table KONTRAHENCI", "   2 records restored",
                               "restoring data for table MARKI", "restoring data for table PUSTA",
                               "0 records restored"};
    // Restore output is parsed the same way, leading spaces included. MARKI, with no count line of
    // its own, gets 0.
    QCOMPARE(countsFromOutput(restore),
             (TableCounts {{"KONTRAHENCI", 2}, {"MARKI", 0}, {"PUSTA", 0}}));
    // -1 when no line reports a byte count.
    QCOMPARE(bytesFromOutput(restore), -1);
}

void TestBackup::reminder_data()
{
    QTest::addColumn<QDateTime>("last");
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("due");
    const QDate today(2026, 12, 16);
    // With no backup made, a backup is due while reminders are on, but never when days is 0.
    QTest::newRow("never made") << QDateTime() << 7 << true;
    QTest::newRow("off") << QDateTime() << 0 << false;
    // Calendar days count, not hours: six days back at 23:59 is not due with 7, but seven days
    // back at 00:01 is.
    QTest::newRow("six days") << QDateTime(today.addDays(-6), QTime(23, 59)) << 7 << false;
    QTest::newRow("seven days") << QDateTime(today.addDays(-7), QTime(0, 1)) << 7 << true;
    // With 1 day, a backup made today is not due, while one made late yesterday is.
    QTest::newRow("today, every day") << QDateTime(today, QTime(8, 0)) << 1 << false;
    QTest::newRow("yesterday, every day")
        << QDateTime(today.addDays(-1), QTime(23, 0)) << 1 << true;
}

void TestBackup::reminder()
{
    QFETCH(QDateTime, last);
    QFETCH(int, days);
    QFETCH(bool, due);
    QCOMPARE(isBackupDue(last, days, QDate(2026, 12, 16)), due);
}

void TestBackup::reminderSettings()
{
    test::TestDatabase tdb(false);
    // A fresh database has no setting, so reminderDays falls back to the default and a backup is
    // due at once.
    QCOMPARE(reminderDays(tdb.db()), kDefaultReminderDays);
    QVERIFY(backupDue(tdb.db(), QDate(2026, 12, 16)));
    // The time is stored as an ISO string under kLastBackupKey, the form backupDue reads.
    writeSetting(tdb.db(), kLastBackupKey, kNow.toString(Qt::ISODate));
    // These two checks pin the default: due seven days after the backup's day, not six.
    QVERIFY(!backupDue(tdb.db(), QDate(2026, 12, 22)));
    QVERIFY(backupDue(tdb.db(), QDate(2026, 12, 23)));
    setReminderDays(tdb.db(), 3);
    QCOMPARE(reminderDays(tdb.db()), 3);
    // With 3 days, due three days after the backup's day.
    QVERIFY(backupDue(tdb.db(), QDate(2026, 12, 19)));
    setReminderDays(tdb.db(), 0);
    // 0 turns the reminder off for any date.
    QVERIFY(!backupDue(tdb.db(), QDate(2030, 1, 1)));
}

void TestBackup::embeddedRoundTrip()
{
    test::TestDatabase tdb;
    QTemporaryDir backups;
    // The "kopie" subfolder does not exist yet, so makeBackup has to create it.
    roundTrip(tdb.db(), tdb.props(), backups.filePath("kopie"));
    // One backup of the demo database, made by the program's code, for a look.
    const QString output = qEnvironmentVariable("GARO_TEST_OUTPUT");
    if (!output.isEmpty()) {
        QDir().mkpath(output);
        const QString kept = QDir(output).filePath("garo-demo.fbk");
        // Removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(kept);
        QVERIFY(QFile::copy(backups.filePath("kopie/garo-2026-12-16-1830.fbk"), kept));
    }
}

void TestBackup::serverRoundTrip()
{
    GARO_REQUIRE_TEST_SERVER();
    ServerDatabase server;
    QTemporaryDir backups;
    openToAll(backups.path());
    // For a server database, the default backup folder is the folder that holds the database.
    QCOMPARE(defaultBackupFolder(server.props), server.folder());
    roundTrip(server.db(), server.props, backups.path());
}

void TestBackup::damagedFileRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("random") << "random";
    QTest::newRow("empty") << "empty";
    QTest::newRow("backup of another database") << "foreign";
    QTest::newRow("missing") << "missing";
}

void TestBackup::damagedFileRefused()
{
    QFETCH(QString, kind);
    test::TestDatabase tdb;
    const TRConProp props = tdb.props();
    QTemporaryDir backups;
    // A real backup is made first, so the truncated case has sound bytes to cut, and the folder
    // holds one genuine file that must be left alone.
    const QString good = makeBackup(tdb.db(), props, backups.path(), kNow).path;
    const QString bad = backups.filePath("zla.fbk");
    QByteArray content;
    if (kind == "truncated") {
        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // Keeps the first half of the good backup.
        content = in.read(in.size() / 2);
    } else if (kind == "random") {
        for (int i = 0; i < 20000; ++i)
            content += char(QRandomGenerator::global()->generate());
    } else if (kind == "foreign") {
        // A whole, sound backup, of a database that is not the program's.
        const QString other = backups.filePath("inna.fdb");
        QProcess isql;
        // isql-fb reads its script from standard input; closing the write channel ends that input,
        // so isql can finish.
        isql.start("isql-fb", {"-q"});
        isql.write(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA';\n"
                                  "CREATE TABLE inna (a INTEGER);\nCOMMIT;\n")
                       .arg(other)
                       .toUtf8());
        isql.closeWriteChannel();
        QVERIFY(isql.waitForFinished() && isql.exitCode() == 0);
        // The other database is backed up with gbak straight to the bad path, then removed, so
        // only its backup remains.
        QCOMPARE(QProcess::execute("gbak", {"-b", "-user", "SYSDBA", other, bad}), 0);
        QVERIFY(QFile::remove(other));
    }
    // For "empty" the content stays empty, so a zero-length file is written. For "missing" nothing
    // is written, so the path does not exist.
    if (kind == "truncated" || kind == "random" || kind == "empty") {
        QFile out(bad);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    // The data is changed after the good backup, so any restore at all would show up in snapshot.
    exec(tdb.db(), "UPDATE kontrahenci SET k_nazwa = 'Po kopii' WHERE k_id = 1");
    const QStringList before = snapshot(tdb.db());
    const QStringList filesBefore = filesIn(backups.path());
    // Every kind, whether damaged, foreign or absent, must be refused with the same message.
    try {
        restoreBackup(tdb.db(), props, bad, backups.path(), kNow.addDays(2));
        QFAIL("a damaged file was restored");
    } catch (const BackupFailed &error) {
        QVERIFY2(error.text().contains("nie jest kopią bazy danych programu"),
                 qPrintable(error.text()));
    }
    QVERIFY(tdb.db().isOpen());
    QCOMPARE(snapshot(tdb.db()), before);
    // Not even the backup of the current state was made.
    QCOMPARE(filesIn(backups.path()), filesBefore);
    // No scratch database is left beside the real one.
    QCOMPARE(filesIn(tdb.folder()), QStringList {"garo.fdb"});
}

void TestBackup::unwritableFolder_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("embedded") << false;
    QTest::newRow("server") << true;
}

void TestBackup::unwritableFolder()
{
    QFETCH(bool, server);
    // Only one of the two holders is filled; both free their database at the end of the scope.
    std::unique_ptr<test::TestDatabase> embedded;
    std::unique_ptr<ServerDatabase> served;
    QSqlDatabase db;
    TRConProp props;
    if (server) {
        GARO_REQUIRE_TEST_SERVER();
        served = std::make_unique<ServerDatabase>();
        db = served->db();
        props = served->props;
    } else {
        embedded = std::make_unique<test::TestDatabase>();
        db = embedded->db();
        props = embedded->props();
    }
    // The tests run as root, whom no folder's rights stop: a file stands where the folder
    // should be. The test server is on this machine, so the folder is made from here in both.
    QTemporaryDir dir;
    openToAll(dir.path());
    const QString blocker = dir.filePath("plik");
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // A path below a plain file can never become a folder, whatever rights the user has.
    const QString folder = blocker + "/kopie";
    try {
        makeBackup(db, props, folder, kNow);
        QFAIL("a backup was made into a file");
    } catch (const BackupFailed &error) {
        QVERIFY2(error.text().contains(folder), qPrintable(error.text()));
        QVERIFY2(error.text().contains("Nie można utworzyć folderu"), qPrintable(error.text()));
    }
    // Nothing was created beside the blocking file.
    QCOMPARE(filesIn(dir.path()), QStringList {"plik"});
    // A failed backup records no backup time.
    QVERIFY(!lastBackup(db).isValid());
}

void TestBackup::fullDisk()
{
    test::TestDatabase tdb;
    QTemporaryDir dir;
    const QString folder = dir.filePath("pelny");
    QDir().mkpath(folder);
    // A disk too small for the backup: a small memory disk, which only root may mount.
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", folder}) != 0)
        QSKIP("no small disk can be mounted here (mount needs root)");
    // The guard unmounts even when a failed check returns from the test early.
    const auto unmount = qScopeGuard([&] { QProcess::execute("umount", {folder}); });
    try {
        makeBackup(tdb.db(), tdb.props(), folder, kNow);
        QFAIL("a backup was made onto a full disk");
    } catch (const BackupFailed &error) {
        QVERIFY2(error.text().contains("Zabrakło miejsca na dysku z folderem"),
                 qPrintable(error.text()));
    }
    // The failed backup leaves no partial file on the small disk.
    QCOMPARE(filesIn(folder), QStringList());
    QVERIFY(!lastBackup(tdb.db()).isValid());
}

void TestBackup::restoreRefusedWhileOthersAttached()
{
    GARO_REQUIRE_TEST_SERVER();
    ServerDatabase server;
    QTemporaryDir backups;
    openToAll(backups.path());
    const QString file = makeBackup(server.db(), server.props, backups.path(), kNow).path;
    exec(server.db(), "UPDATE kontrahenci SET k_nazwa = 'Po kopii' WHERE k_id = 1");
    const QStringList before = snapshot(server.db());
    {
        // A second named connection to the same database plays the part of another workstation.
        QSqlDatabase other = configureConnection(server.props, "drugie-stanowisko");
        openConnection(other);
        try {
            restoreBackup(server.db(), server.props, file, backups.path(), kNow.addDays(1));
            QFAIL("restored while another workstation was attached");
        } catch (const BackupFailed &error) {
            QVERIFY2(error.text().contains("nikt inny z niej nie korzysta"),
                     qPrintable(error.text()));
        }
        // It is closed, and its handle goes out of scope, before removeDatabase is called for its
        // name.
        other.close();
    }
    QSqlDatabase::removeDatabase("drugie-stanowisko");
    QCOMPARE(snapshot(server.db()), before);
    // Only the first backup remains: the restore was refused before any safety backup was made.
    QCOMPARE(filesIn(backups.path()), QStringList {QFileInfo(file).fileName()});
}

void TestBackup::serverUserMayNotCreateDatabases()
{
    GARO_REQUIRE_TEST_SERVER();
    ServerDatabase server;
    // As a server set up for the program: its own user owns the database and may not create
    // another one.
    const QString user = QStringLiteral("KOPIA%1").arg(QRandomGenerator::global()->bounded(100000));
    const QString password = QStringLiteral("haslo%1").arg(QRandomGenerator::global()->generate());
    exec(server.db(),
         QStringLiteral("CREATE USER %1 PASSWORD '%2' USING PLUGIN Srp").arg(user, password));
    // The grant lasts only while the user creates its own database and is revoked below. So during
    // makeBackup the user owns the database but may not create another.
    exec(server.db(), QStringLiteral("GRANT CREATE DATABASE TO USER %1").arg(user));
    const QString own = QDir(server.folder()).filePath("wlasna.fdb");
    QProcess isql;
    // -b makes isql stop at the first error, so a failure shows as a non-zero exit code.
    isql.start("isql-fb", {"-q", "-b"});
    // The database is created through the server, so the new user owns it. ustawienia is the one
    // table created; the backup calls below run on a database that has only it.
    isql.write(QStringLiteral("CREATE DATABASE '%1:%2' USER '%3' PASSWORD '%4';\n"
                              "CREATE TABLE ustawienia (U_KLUCZ VARCHAR(64) NOT NULL PRIMARY KEY, "
                              "U_WARTOSC VARCHAR(8000));\nCOMMIT;\n")
                   .arg(test::testServer(), own, user, password)
                   .toUtf8());
    isql.closeWriteChannel();
    QVERIFY(isql.waitForFinished());
    QVERIFY2(isql.exitCode() == 0, isql.readAllStandardError().constData());
    exec(server.db(), QStringLiteral("REVOKE CREATE DATABASE FROM USER %1").arg(user));

    TRConProp props = server.props;
    props.database = own;
    props.user = user;
    props.password = password;
    QTemporaryDir backups;
    openToAll(backups.path());
    {
        QSqlDatabase db = configureConnection(props, "wlasciciel");
        openConnection(db);
        // The engine wrote the backup whole: it is kept, and the report says it was not checked
        // and how the administrator lets the check run.
        const BackupReport report = makeBackup(db, props, backups.path(), kNow);
        // Instead of failing, the report names the grant the administrator must give for the check
        // to run.
        QVERIFY2(report.notChecked.contains("GRANT CREATE DATABASE TO USER " + user),
                 qPrintable(report.notChecked));
        QCOMPARE(lastBackup(db), kNow);
        db.close();
    }
    QSqlDatabase::removeDatabase("wlasciciel");
    // The unchecked backup is kept under its usual name.
    QCOMPARE(filesIn(backups.path()), QStringList {backupFileName(kNow)});
    // Removes the user this test created on the server.
    exec(server.db(), QStringLiteral("DROP USER %1 USING PLUGIN Srp").arg(user));
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
