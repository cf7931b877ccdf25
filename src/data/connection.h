#pragma once

#include "config.h"
#include "errors.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>

namespace garo {

// The name under which the program's one connection is registered with QSqlDatabase.
inline constexpr const char *kConnectionName = "cnGaro";

// A connection setting refused before the database client is given it; the user sees it as
// a failed connection.
class ConnectionRefused : public Error
{
public:
    using Error::Error;
};

// What the database client is given: the path alone without a host; host:path for port 3050
// (and 0); host/port:path for any other port. Raises ConversionError for a port that is not a
// whole number (server mode only; embedded mode never reads the port), ConnectionRefused for
// a port outside 1-65535 (0 aside) when a host is named.
QString connectionString(const TRConProp &props);

// The wait for the first connection ended because the program is to end.
class ConnectInterrupted : public Error
{
public:
    using Error::Error;
};

// Whether the database path names a file of this machine: no host, or a loopback one. A path
// on another machine cannot be seen from here and goes to its server as it stands.
bool isThisMachine(const QString &host);

// Raises ConnectionRefused when a path of this machine cannot be followed to its end (a loop
// of symbolic links, a name too long): the embedded engine would recurse through such a loop
// until its stack ran out, and a server on this machine would go down with it. A path that
// leads nowhere passes: the client says so itself, and a bare name may be one of its aliases.
void checkLocalDatabasePath(const QString &path);

// The longest user name, in bytes of UTF-8, that the database server takes.
inline constexpr int kMaxUserNameBytes = 31;

// Registers (or re-registers) a QIBASE connection under `name` and configures it from `props`;
// does not open it. The program starts no transaction of its own: the driver runs every
// statement in a transaction of its own and commits it at once. The path goes to the client
// as it stands, after checkLocalDatabasePath() when it is a file of this machine. A user name
// longer than kMaxUserNameBytes raises ConnectionRefused.
QSqlDatabase configureConnection(const TRConProp &props, const QString &name = kConnectionName);

// How long the first attempt to reach a database server may take, in seconds (15 unless set).
int connectTimeout();
void setConnectTimeout(int seconds);

// Reaches for the server that `props` name with a connection of the client's own, bounded by
// connectTimeout(), before the driver is given the settings: the driver waits for a server
// that takes the connection and never answers as long as the system lets it (minutes). Returns
// when the server let the user in; raises DbError with the client's text when it refused, or
// when it did not answer in time. `keepWaiting` is called every few hundredths of a second
// meanwhile; when it returns false the wait ends at once with ConnectInterrupted. Does nothing
// without a host (a file of this machine).
void probeServer(const TRConProp &props, const std::function<bool()> &keepWaiting = {});

// Opens `db`; raises DbError with the client's text when it cannot. Notes the engine's number
// of the attachment, for endFailedTransaction().
void openConnection(QSqlDatabase &db);

// The engine's number of the attachment `db` holds (CURRENT_CONNECTION), noted when
// openConnection() opened it; 0 when unknown.
qint64 attachmentId(const QSqlDatabase &db);

// To be called after the database refused a commit. The driver then forgets the transaction,
// but the engine keeps it open, with its locks, for as long as the attachment lives: the next
// number of that series would wait for ever, here and on every other workstation. So the
// attachment is ended from a fresh one (the engine rolls its transaction back) and `db` is
// opened again. Returns false when that could not be done (the database no longer answers).
bool endFailedTransaction(QSqlDatabase &db);

// Whether the program's connection was found lost (a ConnectionLost was reported to the user)
// and has not been opened again since.
bool isConnectionLost();
void noteConnectionLost();
// Opens the program's connection (kConnectionName) again, on a new attachment, once its
// server answers (bounded as at start, see probeServer()); raises DbError with the client's
// text when it does not. Then calls every listener of whenReconnected(), so that the open
// windows read their rows again. Whatever was being edited stays in its dataset, to be saved
// again on the new attachment.
void reconnect();
// `listener` is called after each reconnect() for as long as `context` lives.
void whenReconnected(QObject *context, std::function<void()> listener);

// Runs `query` (prepared, its values bound), or `sql` on it: false when the statement failed,
// and also when it ran but the commit the driver makes after it was refused (the driver then
// reports the statement as done). Hand the query to throwDbError() then.
bool execChecked(QSqlQuery &query);
bool execChecked(QSqlQuery &query, const QString &sql);

// Turns a failed statement's error into a DbError (SQLCODE and the client's text).
[[noreturn]] void throwDbError(const QSqlError &error);
// The same for the last error of `query`; when it was a refused commit, the transaction left
// behind is ended first (endFailedTransaction() on the query's connection).
[[noreturn]] void throwDbError(const QSqlQuery &query);

// The longest a statement that writes waits for a record another transaction holds, in
// milliseconds (20 s unless set); then it is cancelled and LockTimeout raised.
int lockWaitLimit();
void setLockWaitLimit(int milliseconds);

// Watches one statement that writes on `db` while it lives: when it runs longer than
// lockWaitLimit() (it waits for a record another workstation holds), the engine is told to
// cancel it.
class LockWaitWatch
{
public:
    explicit LockWaitWatch(const QSqlDatabase &db);
    ~LockWaitWatch();
    LockWaitWatch(const LockWaitWatch &) = delete;
    LockWaitWatch &operator=(const LockWaitWatch &) = delete;

    // Raises LockTimeout, with `error`'s text below the Polish one, when the statement was
    // cancelled for waiting too long; else returns.
    void raiseIfCancelled(const DbError &error);

private:
    quint64 m_id = 0;
};

// Runs `statement` (one write, raising DbError when it fails) with its wait for locks bounded.
template<typename Statement> auto withBoundedLockWait(const QSqlDatabase &db, Statement statement)
{
    LockWaitWatch watch(db);
    try {
        return statement();
    } catch (const DbError &error) {
        watch.raiseIfCancelled(error);
        throw;
    }
}

// Runs `sql` with `values` bound to its ? in order, on a forward-only query; raises DbError
// when the statement is refused.
QSqlQuery execQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

// Whether `error` means that another transaction holds or has just changed the row (an
// update conflict, a lock conflict or time-out): the same statement in a new transaction,
// a moment later, goes through. True for an UpdateConflict as well.
bool isUpdateConflict(const DbError &error);

// The fourteen generators of the schema; nextKey accepts no other name.
const QStringList &generatorNames();

// The tables and generators of the program's schema that the database lacks, upper case;
// empty when it holds them all.
QStringList missingSchemaObjects(const QSqlDatabase &db);

// The next value of `generator`, drawn through its own temporary query. A generator outside
// the program's list raises Error before anything reaches the database.
int nextKey(const QString &generator, const QSqlDatabase &db);

} // namespace garo
