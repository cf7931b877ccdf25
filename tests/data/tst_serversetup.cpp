#include "data/config.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "testdb.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace garo;

// db/server-setup on the test server: the workshop's database belongs to a Firebird user of its
// own, garo works as that user, and the user can neither make users nor other databases.
class TestServerSetup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void newDatabaseOwnedByItsUser_data();
    void newDatabaseOwnedByItsUser();
    void refusedWhenThePathIsTaken();

private:
    // Runs the script with SYSDBA's and the user's password on standard input; returns its
    // exit code, with what it printed in `out` and `err`.
    int setUp(const QStringList &args, const QByteArray &input, QString *out, QString *err);
    // Runs SQL through isql-fb on standard input; true when it went through.
    static bool isql(const QByteArray &sql, QString *output = nullptr);
    static TRConProp props(const QString &path, const QString &user, const QString &password);

    QString m_host;
    QString m_port;
    QTemporaryDir m_dir;
    QString m_lastDatabase;
};

namespace {

const QString kUser = QStringLiteral("GARO_PROBA");
// A quote, to see it reach the server as typed.
const QString kPassword = QStringLiteral("Warsztat'2026");

QString quoted(const QString &text)
{
    return '\'' + QString(text).replace('\'', "''") + '\'';
}

} // namespace

void TestServerSetup::init()
{
    GARO_REQUIRE_TEST_SERVER();
    m_host = test::testServer().section('/', 0, 0);
    m_port = test::testServer().section('/', 1, 1);
}

void TestServerSetup::cleanupTestCase()
{
    if (m_lastDatabase.isEmpty())
        return;
    isql(QString("CONNECT %1 USER 'SYSDBA' PASSWORD %2;\nDROP USER %3;\nCOMMIT;\n")
             .arg(quoted(test::testServer() + ':' + m_lastDatabase),
                  quoted(test::testServerPassword()), kUser)
             .toUtf8());
}

int TestServerSetup::setUp(const QStringList &args, const QByteArray &input, QString *out,
                           QString *err)
{
    QProcess p;
    p.start("bash",
            QStringList {test::dbScriptsDir() + "/server-setup", "--host", m_host, "--port", m_port,
                         "--user", kUser}
                + args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(180000))
        return -1;
    *out = QString::fromUtf8(p.readAllStandardOutput());
    *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool TestServerSetup::isql(const QByteArray &sql, QString *output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("isql-fb", {"-q", "-b"});
    p.write("SET BAIL ON;\n" + sql);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TRConProp TestServerSetup::props(const QString &path, const QString &user, const QString &password)
{
    TRConProp p;
    p.host = test::testServer().section('/', 0, 0);
    p.port = test::testServer().section('/', 1, 1);
    p.database = path;
    p.user = user;
    p.password = password;
    return p;
}

void TestServerSetup::newDatabaseOwnedByItsUser_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("customers");
    QTest::newRow("schema and demo data") << "" << 20;
    QTest::newRow("schema alone") << "--no-demo" << 0;
    QTest::newRow("restored from a backup") << "--restore" << 20;
}

void TestServerSetup::newDatabaseOwnedByItsUser()
{
    QFETCH(QString, how);
    QFETCH(int, customers);
    const QString name = QTest::currentDataTag();
    const QString path = m_dir.filePath(QString(name).replace(' ', '-') + ".fdb");
    QStringList args;
    if (!how.isEmpty())
        args << how;
    if (how == "--restore") {
        // A backup of a database made by SYSDBA, as an older installation has one.
        const QString source = m_dir.filePath("zrodlo.fdb");
        const QString backup = m_dir.filePath("kopia.fbk");
        test::createDatabase(source);
        QProcess gbak;
        gbak.setProcessChannelMode(QProcess::MergedChannels);
        gbak.start("gbak", {"-b", "-user", "SYSDBA", source, backup});
        QVERIFY(gbak.waitForFinished(60000));
        QVERIFY2(gbak.exitCode() == 0, gbak.readAll().constData());
        args << backup;
    }
    QString out;
    QString err;
    const int code = setUp(
        args << path, (test::testServerPassword() + '\n' + kPassword + '\n').toUtf8(), &out, &err);
    QVERIFY2(code == 0, qPrintable(err));
    m_lastDatabase = path;
    // What the workstations put into garo.ini.
    QVERIFY2(
        out.startsWith(QString("[database]\nhost=%1\nport=%2\ndatabase=%3\nuser=%4\npassword=%5\n")
                           .arg(m_host, m_port, path, kUser, kPassword)),
        qPrintable(out));
    {
        // The printed file is the workstation's whole garo.ini: with the demo data it names
        // the records the program starts from.
        QTemporaryDir folder;
        QFile ini(folder.filePath("garo.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly) && ini.write(out.toUtf8()) > 0);
        ini.close();
        const Config config(folder.path());
        QCOMPARE(config.databaseSettings().password, kPassword);
        if (how.isEmpty()) {
            QCOMPARE(config.userRecordKey(), 1);
            QCOMPARE(config.defaultVatRateKey(), 1);
            QCOMPARE(config.defaultUnitKey(), 1);
        } else {
            QVERIFY(config.readParameter("k_ua_id").isEmpty());
        }
    }

    // garo works as the user: the schema is there, keys are drawn and rows saved.
    {
        QSqlDatabase db = configureConnection(props(path, kUser, kPassword), "setup");
        openConnection(db);
        QCOMPARE(missingSchemaObjects(db), QStringList());
        QSqlQuery q(db);
        QVERIFY(q.exec("SELECT TRIM(rdb$owner_name), TRIM(CURRENT_USER) FROM rdb$relations "
                       "WHERE rdb$relation_name = 'RDB$DATABASE'")
                && q.next());
        QCOMPARE(q.value(0).toString(), kUser);
        QCOMPARE(q.value(1).toString(), kUser);
        QVERIFY(q.exec("SELECT COUNT(*) FROM kontrahenci") && q.next());
        QCOMPARE(q.value(0).toInt(), customers);
        Dataset units(db, "SELECT * FROM jednostki_miary");
        units.setUpdateTable("jednostki_miary", "JM_ID");
        units.open();
        units.append();
        units.setValue("JM_ID", nextKey("g_jednostki_miary", db));
        units.setValue("JM_SKROT", "próba");
        units.setValue("JM_NAZWA", "próba");
        QVERIFY(units.post());
        // Making a user is SYSDBA's alone: refused when it runs or when it is committed.
        QVERIFY(db.transaction());
        const bool created = q.exec("CREATE USER INTRUZ PASSWORD 'intruz'") && db.commit();
        if (!created)
            db.rollback();
        QVERIFY(!created);
        db.close();
    }
    QSqlDatabase::removeDatabase("setup");
    QString users;
    QVERIFY(
        isql(QString("CONNECT %1 USER 'SYSDBA' PASSWORD %2;\n"
                     "SELECT 'users:', COUNT(*) FROM sec$users WHERE sec$user_name = 'INTRUZ';\n")
                 .arg(quoted(test::testServer() + ':' + path), quoted(test::testServerPassword()))
                 .toUtf8(),
             &users));
    QVERIFY2(users.simplified().contains("users: 0"), qPrintable(users));

    // Nor can the user make another database, now that the set-up is over.
    const QString other = m_dir.filePath("inna.fdb");
    QString output;
    QVERIFY(
        !isql(QString("CREATE DATABASE %1 USER %2 PASSWORD %3;\n")
                  .arg(quoted(test::testServer() + ':' + other), quoted(kUser), quoted(kPassword))
                  .toUtf8(),
              &output));
    QVERIFY2(output.contains("no permission for CREATE access to DATABASE"), qPrintable(output));
    QVERIFY(!QFile::exists(other));
}

void TestServerSetup::refusedWhenThePathIsTaken()
{
    // A database that is there already is never touched; the user gets no right out of it.
    const QString path = m_dir.filePath("zajeta.fdb");
    test::createDatabase(path, false);
    const QByteArray before = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QString out;
    QString err;
    QVERIFY(setUp({"--no-demo", path},
                  (test::testServerPassword() + '\n' + kPassword + '\n').toUtf8(), &out, &err)
            != 0);
    QVERIFY(out.isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);

    // A wrong SYSDBA password stops it before anything is made.
    const QString fresh = m_dir.filePath("nowa.fdb");
    QVERIFY(setUp({"--no-demo", fresh}, "zle-haslo\n\n", &out, &err) != 0);
    QVERIFY(!QFile::exists(fresh));
}

QTEST_GUILESS_MAIN(TestServerSetup)
#include "tst_serversetup.moc"
