#pragma once

#include "errors.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace garo {

// The schema of a database has a version: the number of the last migration applied to it,
// recorded in the table migracje (one row per migration: number, name, when, which program).
// A database made by db/schema.sql carries the latest version; one made before versions were
// kept (no table migracje) is version 1. Every change of the schema is one more migration,
// db/migrations/NNNN-short-name.sql, built into the program and applied in order, each in
// its own transaction together with the row that raises the version.

struct Migration
{
    int number = 0;
    QString name; // the file's name without .sql: "0002-ustawienia"
    QString sql;
};

// The migrations in `folder` (the program's own by default), ordered by number. Raises Error
// when a file's name is not NNNN-name.sql or a number is missing or repeated: a migration
// left out would never be applied to a database that has gone past it.
QList<Migration> loadMigrations(const QString &folder = QStringLiteral(":/migrations"));

// The version this program works with: the number of its last migration.
int programSchemaVersion();

// Who uses the database besides this program: what the monitoring tables tell of an
// attachment.
struct Attachment
{
    QString user;
    QString host; // the remote host or address; empty on this machine
    QString process; // the program's file name, without its folder
};
// "SYSDBA na komputerze warsztat-2 (garo)"
QString describeAttachment(const Attachment &attachment);

// The version of the database; 1 when it keeps none yet. Raises DbError when it cannot be
// read.
int databaseSchemaVersion(const QSqlDatabase &db);

// A database newer than the program: it must not be opened (or written) by this program.
class DatabaseTooNew : public Error
{
public:
    DatabaseTooNew(int database, int program);
    int databaseVersion() const { return m_database; }
    int programVersion() const { return m_program; }

private:
    int m_database;
    int m_program;
};

// The upgrade refused because other programs are attached; the text names them.
class DatabaseInUse : public Error
{
public:
    explicit DatabaseInUse(const QList<Attachment> &others);
    const QList<Attachment> &others() const { return m_others; }

private:
    QList<Attachment> m_others;
};

// A migration that failed: rolled back, the database left at the version before it.
class MigrationFailed : public Error
{
public:
    MigrationFailed(const Migration &migration, const QString &reason);
    int number() const { return m_number; }

private:
    int m_number;
};

// The other attachments to the database of `db`, the monitoring and garbage-collecting ones
// of the engine left out, and those of programs waiting to upgrade the same database.
// Only a database administrator sees the attachments of other users.
QList<Attachment> otherAttachments(const QSqlDatabase &db);

struct UpgradeResult
{
    int from = 0;
    int to = 0;
};

// Brings the database of the open connection `db` up to the last of `migrations`: takes the
// upgrade lock (a second program upgrading at the same time waits for it, then finds the
// work done), refuses with DatabaseInUse while another program is attached, and applies every
// migration past the database's version, each in its own transaction with its row in
// migracje; `program` is recorded with each ("garo 1.0"). Raises DatabaseTooNew for a
// database past the last migration, MigrationFailed (the database stays at the version before
// the failed migration) and DbError.
UpgradeResult upgradeDatabase(const QSqlDatabase &db, const QList<Migration> &migrations,
                              const QString &program);

// Copies the embedded database file `path` beside it before an upgrade, under a name that
// tells the version and the moment ("garo-wersja-1-20261217-0630.fdb"), and returns that name.
// The copy is taken while nobody holds the file (the engine locks it while attached): raises
// Error when a program holds it, or when the copy cannot be made, leaving no partial file.
QString backupDatabaseFile(const QString &path, int version);

// The program's name and version as recorded with each migration.
QString programDescription(const QString &name);

} // namespace garo
