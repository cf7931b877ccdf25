/*
 * Builds the databases the tests run on: template files made once per process by the create-db
 * script and then copied, a version-one database made by garodb, and databases the Firebird test
 * server can reach. External programs run through runOrDie, which ends the program on any failure.
 * TestDatabase owns a temporary folder and a named connection, which it opens on construction and
 * removes on destruction.
 */
#include "testdb.h"

#include "data/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

namespace garo::test {

QString dbScriptsDir()
{
    const QString dir = qEnvironmentVariable("GARO_DB_DIR");
    // An unset or empty variable ends the program at once, since every script path is built from
    // it.
    if (dir.isEmpty())
        qFatal("GARO_DB_DIR is not set");
    return dir;
}

static void runOrDie(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    // Channels are merged so that the failure message carries both the output and the errors of
    // the program.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!input.isEmpty()) {
        p.write(input);
    }
    // Input is closed even when none was given, so a program reading standard input sees its end
    // and can finish.
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("%s %s failed: %s", qPrintable(program), qPrintable(args.join(' ')),
               p.readAll().constData());
}

void createDatabase(const QString &path, bool withDemo)
{
    // This is static, so the templates live for the whole process and each kind is built by the
    // script once. For example, a second createDatabase(p, true) finds demo.fdb and only copies
    // it.
    static QTemporaryDir templates;
    const QString tmpl = templates.filePath(withDemo ? "demo.fdb" : "empty.fdb");
    if (!QFile::exists(tmpl)) {
        QStringList args {dbScriptsDir() + "/create-db", tmpl};
        if (!withDemo)
            args << "--no-demo";
        runOrDie("bash", args);
    }
    // The old file is removed first because QFile::copy does not overwrite an existing target.
    QFile::remove(path);
    if (!QFile::copy(tmpl, path))
        qFatal("cannot copy %s to %s", qPrintable(tmpl), qPrintable(path));
    QFile::setPermissions(
        path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}

void createVersionOneDatabase(const QString &path)
{
    const QString fixture = QStringLiteral(GARO_SCHEMA_1_DIR);
    QFile::remove(path);
    runOrDie(qEnvironmentVariable("GARO_BIN_DIR") + "/garodb",
             {"create", path, fixture + "/schema.sql", fixture + "/demo.sql"});
    QFile::setPermissions(
        path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}

void runIsql(const QString &path, const QString &sql)
{
    // The script is fed on standard input: SET NAMES UTF8 comes first so Polish text arrives
    // intact, and a closing COMMIT keeps the changes.
    runOrDie("isql-fb", {"-b", "-q", "-user", "SYSDBA", path},
             "SET NAMES UTF8;\n" + sql.toUtf8() + "\nCOMMIT;\n");
}

void writeGaroIni(const QString &folder, const QByteArray &text)
{
    QFile ini(folder + "/garo.ini");
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate) || ini.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(ini.fileName()));
}

TestDatabase::TestDatabase(bool withDemo, const QString &connectionName)
    : m_path(m_dir.filePath("garo.fdb"))
    , m_name(connectionName)
{
    createDatabase(m_path, withDemo);
    QSqlDatabase database = configureConnection(props(), m_name);
    openConnection(database);
}

TRConProp TestDatabase::props() const
{
    TRConProp props;
    props.embedded = true;
    props.port = "3050";
    props.database = m_path;
    props.user = "SYSDBA";
    props.password = "masterkey";
    return props;
}

TestDatabase::~TestDatabase()
{
    {
        // The handle is scoped so that no copy of the connection remains when removeDatabase runs;
        // otherwise Qt warns that the connection is still in use.
        QSqlDatabase database = QSqlDatabase::database(m_name, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase TestDatabase::db() const
{
    // With false, this returns a handle to the connection as it stands, without reopening a closed
    // one.
    return QSqlDatabase::database(m_name, false);
}

void TestDatabase::exec(const QString &sql) const
{
    QSqlQuery q(db());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

QVariant TestDatabase::scalar(const QString &sql) const
{
    QSqlQuery q(db());
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

} // namespace garo::test

namespace garo::test {

QString testServer()
{
    return qEnvironmentVariable("GARO_TEST_SERVER");
}
QString testServerPassword()
{
    return qEnvironmentVariable("GARO_TEST_SERVER_PASSWORD");
}

static QSqlDatabase connectAs(TRConProp props, const QString &name)
{
    props.port = QStringLiteral("3050"); // a server's port is inside its target
    props.user = QStringLiteral("SYSDBA");
    QSqlDatabase db = configureConnection(props, name);
    openConnection(db);
    return db;
}

QString createServerDatabase(const QString &folder, const QString &fileName)
{
    // Everyone gets execute rights on the folder, so a server process running as another user can
    // reach the file inside it. The file itself is then made readable and writable by others.
    QFile::setPermissions(folder,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                              | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    const QString path = QDir(folder).filePath(fileName);
    createDatabase(path);
    QFile::setPermissions(path,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                              | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
    writeGaroIni(folder, kUserRecordIni);
    return testServer() + ':' + path;
}

QSqlDatabase connectToTestServer(const QString &target, const QString &name)
{
    TRConProp props;
    props.database = target;
    props.password = testServerPassword();
    return connectAs(props, name);
}

QSqlDatabase connectEmbedded(const QString &path, const QString &name)
{
    TRConProp props;
    props.embedded = true;
    props.database = path;
    props.password = QStringLiteral("masterkey");
    return connectAs(props, name);
}

bool startWorkstation(QProcess &child, const QStringList &args)
{
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForStarted())
        return false;
    // Waits up to a minute for each chunk until a whole line has arrived, so a partial first line
    // is never compared with "ready".
    while (!child.canReadLine()) {
        if (!child.waitForReadyRead(60000))
            return false;
    }
    return child.readLine().trimmed() == "ready";
}

} // namespace garo::test
