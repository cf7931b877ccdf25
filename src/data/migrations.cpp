/*
 * Loads the numbered migration scripts, reads the database's schema version from the table
 * migracje, and upgrades the database. upgradeDatabase() checks the version, runs the first
 * migration when the version table is missing, and takes an UpgradeLock: an uncommitted insert on
 * a cloned connection. It then checks the version again, waits for other attachments to leave,
 * records migration 1 if its row is missing, and applies each later migration through apply().
 * backupDatabaseFile() copies the database file to a partial file while holding an exclusive lock
 * on the original, then renames the copy.
 */
#include "migrations.h"

#include "connection.h"
#include "sqlscript.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace garo {

namespace {

// The row of the upgrade lock: inserted by the upgrading program and never committed, so a
// second one inserting it waits until the first has finished.
constexpr int kLockRow = 0;
// The same text is built into the query of otherAttachments(), which uses it to recognise the
// statements of programs waiting for this lock.
const QString kLockName = QStringLiteral("blokada aktualizacji");

bool hasVersionTable(const QSqlDatabase &db)
{
    QSqlQuery query = execQuery(db,
                                QStringLiteral("SELECT COUNT(*) FROM rdb$relations "
                                               "WHERE rdb$relation_name = 'MIGRACJE'"));
    return query.next() && query.value(0).toInt() > 0;
}

// Holds the upgrade lock on a connection of its own while it lives.
class UpgradeLock
{
public:
    // The cloned connection keeps the lock's transaction apart from the caller's. Its insert of
    // row kLockRow stays uncommitted for the lock's whole life. The engine's id for this
    // connection is read afterwards so that otherAttachments() can leave it out.
    explicit UpgradeLock(const QSqlDatabase &db)
        : m_name(db.connectionName() + QStringLiteral("-blokada"))
    {
        QSqlDatabase lock = QSqlDatabase::cloneDatabase(db, m_name);
        openConnection(lock);
        if (!lock.transaction())
            throwDbError(lock.lastError());
        // Waits here while another program holds the lock.
        execQuery(lock,
                  QStringLiteral("INSERT INTO migracje (MG_NR, MG_NAZWA, MG_DATA) "
                                 "VALUES (%1, '%2', CURRENT_TIMESTAMP)")
                      .arg(kLockRow)
                      .arg(kLockName));
        QSqlQuery id
            = execQuery(lock, QStringLiteral("SELECT CURRENT_CONNECTION FROM rdb$database"));
        id.next();
        m_id = id.value(0).toLongLong();
    }
    // The rollback removes the lock row and lets a waiting program go on. The inner scope destroys
    // the QSqlDatabase handle before removeDatabase(), which Qt expects to be called with no
    // handle to the connection left alive.
    ~UpgradeLock()
    {
        {
            QSqlDatabase lock = QSqlDatabase::database(m_name, false);
            lock.rollback();
            lock.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    UpgradeLock(const UpgradeLock &) = delete;
    UpgradeLock &operator=(const UpgradeLock &) = delete;
    qint64 attachmentId() const { return m_id; }

private:
    QString m_name;
    qint64 m_id = 0;
};

// Leaves out the connection running the query, the connection with the id alsoOurs (the lock's
// connection, or 0 for none), and the engine's own attachments. Only the part of the process path
// after its last slash or backslash is kept, so "C:\Programy\garo.exe" becomes "garo.exe".
QList<Attachment> otherAttachments(const QSqlDatabase &db, qint64 alsoOurs)
{
    // Without a transaction of its own the monitoring tables would show the moment the
    // caller's transaction began.
    QSqlQuery query = execQuery(
        db,
        QStringLiteral(
            "SELECT a.MON$USER, COALESCE(a.MON$REMOTE_HOST, a.MON$REMOTE_ADDRESS), "
            "a.MON$REMOTE_PROCESS FROM MON$ATTACHMENTS a "
            "WHERE a.MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND a.MON$ATTACHMENT_ID <> ? "
            "AND COALESCE(a.MON$SYSTEM_FLAG, 0) = 0 "
            // Every attachment of a program waiting for the lock: its connection for the
            // lock waits, the one it upgrades through stands idle meanwhile.
            "AND NOT EXISTS (SELECT 1 FROM MON$ATTACHMENTS w JOIN MON$STATEMENTS s "
            "ON s.MON$ATTACHMENT_ID = w.MON$ATTACHMENT_ID "
            "WHERE s.MON$STATE = 1 AND s.MON$SQL_TEXT STARTING WITH 'INSERT INTO migracje' "
            "AND s.MON$SQL_TEXT CONTAINING '%1' "
            "AND COALESCE(w.MON$REMOTE_HOST, '') = COALESCE(a.MON$REMOTE_HOST, '') "
            "AND COALESCE(w.MON$REMOTE_PID, w.MON$SERVER_PID) "
            "= COALESCE(a.MON$REMOTE_PID, a.MON$SERVER_PID)) "
            "ORDER BY a.MON$ATTACHMENT_ID")
            .arg(kLockName),
        {alsoOurs});
    QList<Attachment> others;
    while (query.next()) {
        const QString process = query.value(2).toString().trimmed();
        others.append({.user = query.value(0).toString().trimmed(),
                       .host = query.value(1).toString().trimmed(),
                       .process = process.section(QRegularExpression("[/\\\\]"), -1)});
    }
    return others;
}

// Applies one migration in a transaction of its own (one per step, where the file has
// COMMIT between steps), recording it in the last one.
void apply(const QSqlDatabase &db, const Migration &migration, const QString &program)
{
    // The flag open tells the catch whether a transaction is still pending. commit() clears it
    // before committing, because it rolls back a failed commit itself. Each COMMIT statement in
    // the script ends one transaction and begins the next. The row in migracje goes into the last
    // transaction only, and any Error becomes MigrationFailed with this migration's name.
    QSqlDatabase conn = db;
    bool open = false;
    try {
        const auto begin = [&] {
            if (!conn.transaction())
                throwDbError(conn.lastError());
            open = true;
        };
        const auto commit = [&] {
            open = false;
            if (!conn.commit()) {
                const QSqlError error = conn.lastError();
                conn.rollback();
                throwDbError(error);
            }
        };
        begin();
        for (const SqlStatement &statement : splitSqlScript(migration.sql)) {
            if (isCommit(statement.text)) {
                commit();
                begin();
                continue;
            }
            execStatement(conn, statement);
        }
        execQuery(conn,
                  QStringLiteral("INSERT INTO migracje (MG_NR, MG_NAZWA, MG_DATA, MG_PROGRAM) "
                                 "VALUES (?, ?, CURRENT_TIMESTAMP, ?)"),
                  {migration.number, migration.name, program});
        commit();
    } catch (const Error &e) {
        if (open)
            conn.rollback();
        throw MigrationFailed(migration, e.text());
    }
}

} // namespace

// Sorting by name orders the files by number, because each number has four digits. The check below
// needs the numbers to be 1, 2, 3 and so on: with the files 0001, 0002 and 0004, position 2
// expects 3 and the error names 0004-…. A repeated 0002, or a missing 0001, fails in the same way.
// An empty folder gives an empty list.
QList<Migration> loadMigrations(const QString &folder)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-[a-z0-9-]+\\.sql$"));
    QList<Migration> migrations;
    const QStringList files
        = QDir(folder).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QRegularExpressionMatch match = pattern.match(file);
        if (!match.hasMatch())
            throw Error(
                QStringLiteral("Nazwa migracji „%1” nie ma postaci NNNN-nazwa.sql.").arg(file));
        QFile in(QDir(folder).filePath(file));
        if (!in.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Nie można odczytać migracji „%1”.").arg(file));
        migrations.append({.number = match.captured(1).toInt(),
                           .name = file.chopped(4),
                           .sql = QString::fromUtf8(in.readAll())});
    }
    for (qsizetype i = 0; i < migrations.size(); ++i) {
        if (migrations[i].number != i + 1)
            throw Error(QStringLiteral("Brak migracji numer %1 (jest %2).")
                            .arg(i + 1)
                            .arg(migrations[i].name));
    }
    return migrations;
}

int programSchemaVersion()
{
    // Loaded once, on the first call. If that load raises, the static is not initialised, and the
    // next call tries again.
    static const int version = int(loadMigrations().size());
    return version;
}

QString describeAttachment(const Attachment &attachment)
{
    // A missing user shows as "?", and an empty host gets the wording for this machine.
    QString text = attachment.user.isEmpty() ? QStringLiteral("?") : attachment.user;
    text += attachment.host.isEmpty() ? QStringLiteral(" na tym komputerze")
                                      : QStringLiteral(" na komputerze ") + attachment.host;
    if (!attachment.process.isEmpty())
        text += QStringLiteral(" (%1)").arg(attachment.process);
    return text;
}

// MG_NR > 0 leaves out the lock's row. A table with no numbered rows gives NULL and therefore
// counts as version 1, like a database with no table at all.
int databaseSchemaVersion(const QSqlDatabase &db)
{
    if (!hasVersionTable(db))
        return 1;
    QSqlQuery query
        = execQuery(db, QStringLiteral("SELECT MAX(MG_NR) FROM migracje WHERE MG_NR > 0"));
    if (!query.next() || query.value(0).isNull())
        return 1;
    return query.value(0).toInt();
}

DatabaseTooNew::DatabaseTooNew(int database, int program)
    : Error(QStringLiteral("Baza danych ma wersję %1, nowszą niż wersja %2, z którą pracuje ten "
                           "program. Zaktualizuj program na tym stanowisku; baza danych nie "
                           "została zmieniona.")
                .arg(database)
                .arg(program))
    , m_database(database)
    , m_program(program)
{
}

static QString othersText(const QList<Attachment> &others)
{
    QStringList names;
    for (const Attachment &attachment : others)
        names << QStringLiteral("– ") + describeAttachment(attachment);
    return QStringLiteral("Bazy danych nie można teraz zaktualizować, bo korzystają z niej inne "
                          "programy:\n%1\nZamknij program na tych stanowiskach i uruchom go tutaj "
                          "ponownie.")
        .arg(names.join('\n'));
}

DatabaseInUse::DatabaseInUse(const QList<Attachment> &others)
    : Error(othersText(others))
    , m_others(others)
{
}

// The version reported as kept is the one before this migration: failing migration 5 reports
// version 4.
MigrationFailed::MigrationFailed(const Migration &migration, const QString &reason)
    : Error(QStringLiteral("Migracja %1 nie powiodła się i została wycofana; baza danych "
                           "pozostała w wersji %2.\nPrzyczyna: %3")
                .arg(migration.name)
                .arg(migration.number - 1)
                .arg(reason))
    , m_number(migration.number)
{
}

QList<Attachment> otherAttachments(const QSqlDatabase &db)
{
    return otherAttachments(db, 0);
}

// upToDate() stores the current version in both from and to, so a database needing no work gives
// from == to. For example, version 3 with five migrations applies 4 and 5 and returns {3, 5}. With
// an empty list, latest is 0 and any database (version 1 at least) raises DatabaseTooNew before
// first() is reached.
UpgradeResult upgradeDatabase(const QSqlDatabase &db, const QList<Migration> &migrations,
                              const QString &program)
{
    const int latest = int(migrations.size());
    UpgradeResult result;
    // Whether the database has got to the latest version; raises for one past it.
    const auto upToDate = [&] {
        result.from = result.to = databaseSchemaVersion(db);
        if (result.from > latest)
            throw DatabaseTooNew(result.from, latest);
        return result.from == latest;
    };
    if (upToDate())
        return result;
    if (!hasVersionTable(db)) {
        // The first migration makes the table of versions itself, and with it the lock: a
        // second program doing the same at this moment fails, and finds the table made.
        try {
            // On failure, this polls every 200 ms for up to five seconds for another program's
            // version table. If the table appears, the error is dropped and the upgrade goes on
            // under the lock; otherwise it raises MigrationFailed for migration 1.
            runSqlScript(db, migrations.first().sql);
        } catch (const Error &e) {
            // The other program's table may be a moment from its commit.
            QElapsedTimer waited;
            waited.start();
            while (!hasVersionTable(db)) {
                if (waited.elapsed() > 5000)
                    throw MigrationFailed(migrations.first(), e.text());
                QThread::msleep(200);
            }
        }
    }
    // The lock lasts until this function returns or raises, because its destructor rolls back the
    // lock row.
    const UpgradeLock lock(db);
    // Another program may have finished the work while this one waited for the lock.
    if (upToDate())
        return result;
    // A program that has just attached to start as well, and will wait for the lock, may not
    // have reached it yet: a moment's patience before it counts as a workstation at work.
    QList<Attachment> others;
    QElapsedTimer waited;
    waited.start();
    // Polls every 200 ms for about two seconds. The lock's own connection is excluded by its id,
    // and programs waiting for the lock are left out by the query.
    while (!(others = otherAttachments(db, lock.attachmentId())).isEmpty()
           && waited.elapsed() < 2000)
        QThread::msleep(200);
    if (!others.isEmpty())
        throw DatabaseInUse(others);
    QSqlQuery recorded
        = execQuery(db, QStringLiteral("SELECT COUNT(*) FROM migracje WHERE MG_NR = 1"));
    // Without a row for migration 1, the version would still read as 1 only because of the
    // fallback in databaseSchemaVersion().
    if (recorded.next() && recorded.value(0).toInt() == 0) {
        execQuery(db,
                  QStringLiteral("INSERT INTO migracje (MG_NR, MG_NAZWA, MG_DATA, MG_PROGRAM) "
                                 "VALUES (1, ?, CURRENT_TIMESTAMP, ?)"),
                  {migrations.first().name, program});
    }
    for (const Migration &migration : migrations) {
        // Migrations at or below the starting version are skipped. to advances after each one
        // applied.
        if (migration.number <= result.from)
            continue;
        apply(db, migration, program);
        result.to = migration.number;
    }
    return result;
}

QString backupDatabaseFile(const QString &path, int version)
{
    const QFileInfo info(path);
    // The copy sits beside the original as base-wersja-version-yyyyMMdd-HHmmss.suffix, with "fdb"
    // when the file has no suffix.
    const QString target = info.dir().filePath(
        QStringLiteral("%1-wersja-%2-%3.%4")
            .arg(info.completeBaseName())
            .arg(version)
            .arg(QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss"))
            .arg(info.suffix().isEmpty() ? QStringLiteral("fdb") : info.suffix()));
    // O_CLOEXEC keeps the descriptor, and with it the lock, out of any child process. LOCK_NB
    // makes flock() fail at once instead of waiting for the holder.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw Error(QStringLiteral("Nie można otworzyć pliku bazy danych „%1”: %2.")
                        .arg(path, qt_error_string(errno)));
    // The engine holds this lock on the file while any program is attached to it; held here,
    // it keeps every program out until the copy is whole.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        throw Error(QStringLiteral("Nie można zrobić kopii bazy danych „%1”: inny program ma ją "
                                   "otwartą. Zamknij go i spróbuj ponownie.")
                        .arg(path));
    }
    QFile source;
    // DontCloseHandle leaves the descriptor open after source.close(), so the lock lasts until the
    // explicit ::close(fd) below.
    const bool opened = source.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
    const QString partial = target + QStringLiteral(".czesciowa");
    QFile copy(partial);
    // NewOnly refuses a partial file already there, so a leftover is never overwritten. In that
    // case created stays false and the leftover is not removed.
    const bool created = opened && copy.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    bool ok = created;
    // The reason is set in advance for a failed open. The loop replaces it if a read or write
    // fails.
    QString reason = opened ? copy.errorString() : source.errorString();
    while (ok) {
        const QByteArray block = source.read(1 << 20);
        // An empty block means either the end of the file or a read error. error() tells the two
        // apart.
        if (block.isEmpty()) {
            if (source.error() != QFileDevice::NoError) {
                ok = false;
                reason = source.errorString();
            }
            break;
        }
        if (copy.write(block) != block.size()) {
            ok = false;
            reason = copy.errorString();
        }
    }
    if (ok && !copy.flush()) {
        ok = false;
        reason = copy.errorString();
    }
    // The copy is flushed to disk before it gets its final name.
    if (ok)
        ::fsync(copy.handle());
    copy.close();
    source.close();
    ::close(fd); // and with it the lock
    // QFile::rename() does not overwrite, so an existing file with the target's name makes the
    // backup fail.
    if (ok && !QFile::rename(partial, target)) {
        ok = false;
        reason = QStringLiteral("nie można nadać kopii nazwy „%1”").arg(target);
    }
    if (!ok) {
        // Only a partial file made by this call is removed, and the original is never touched.
        if (created)
            QFile::remove(partial);
        throw Error(QStringLiteral("Nie udało się zrobić kopii bazy danych przed aktualizacją "
                                   "(%1); baza danych nie została zmieniona.")
                        .arg(reason));
    }
    return target;
}

QString programDescription(const QString &name)
{
    // GARO_VERSION is joined to the literal at compile time, so it must expand to a string
    // literal.
    return name + QStringLiteral(" " GARO_VERSION);
}

} // namespace garo
