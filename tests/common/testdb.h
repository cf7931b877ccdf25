#pragma once

#include "data/connection.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

namespace garo::test {

// Path of the db/ folder with the scripts (set by CMake for every test).
QString dbScriptsDir();

// Creates a fresh database file at `path` from db/schema.sql, with db/demo.sql unless
// `withDemo` is false. The first call of a kind in a process runs db/create-db; later calls
// copy that file.
void createDatabase(const QString &path, bool withDemo = true);

// Creates at `path` a database of the oldest schema the program still upgrades (version 1,
// kept in tests/data/schema-1), with its demo data.
void createVersionOneDatabase(const QString &path);

// Runs SQL through isql-fb against a database file that no connection of this process holds.
void runIsql(const QString &path, const QString &sql);

// Writes garo.ini into `folder` with `text`, replacing one that is there.
void writeGaroIni(const QString &folder, const QByteArray &text);
// What most tests need in it: the workshop's own record is customer 1 of the demo data.
inline const QByteArray kUserRecordIni = "[parameters]\nk_ua_id=1\n";

// A fresh database in a temporary folder, opened in embedded mode as the program's connection
// (kConnectionName). Closed and removed again on destruction.
class TestDatabase
{
public:
    explicit TestDatabase(bool withDemo = true, const QString &connectionName = kConnectionName);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    QSqlDatabase db() const;
    // What the connection was configured with (embedded).
    TRConProp props() const;
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    // Runs one statement on the connection and fails the program with its error.
    void exec(const QString &sql) const;
    // The first column of the first row of a query.
    QVariant scalar(const QString &sql) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_name;
};

} // namespace garo::test

namespace garo::test {

// The Firebird server that script/test starts for the client/server tests ("host/port"), and
// its SYSDBA password; empty when none runs.
QString testServer();
QString testServerPassword();

} // namespace garo::test

namespace garo::test {

// Makes a fresh demo database `fileName` in `folder` that the test server can reach and write
// (it may run as another user), with garo.ini (kUserRecordIni) beside it; returns its target
// ("host/port:path").
QString createServerDatabase(const QString &folder, const QString &fileName = "garo.fdb");
// Opens connection `name` as SYSDBA to `target` ("host/port:path") on the test server.
QSqlDatabase connectToTestServer(const QString &target, const QString &name);
// Opens connection `name` of this process to the database file `path` (embedded): another
// workstation's, beside the program's own.
QSqlDatabase connectEmbedded(const QString &path, const QString &name);

// Starts this test program again with `args` as another workstation and waits until it says
// "ready" on its first line of output; false when it never does.
bool startWorkstation(QProcess &child, const QStringList &args);

} // namespace garo::test

// Skips the test when no test server runs, or fails it when the run demands one.
#define GARO_REQUIRE_TEST_SERVER()                                                                 \
    do {                                                                                           \
        if (garo::test::testServer().isEmpty()) {                                                  \
            if (qEnvironmentVariable("GARO_REQUIRE_SERVER") == "1")                                \
                QFAIL("GARO_TEST_SERVER is not set, but a test server is required");               \
            QSKIP("no test server (GARO_TEST_SERVER)");                                            \
        }                                                                                          \
    } while (false)
