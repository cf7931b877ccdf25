#pragma once

#include "config.h"
#include "errors.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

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

// Whether the database path names a file of this machine: no host, or a loopback one. A path
// on another machine cannot be seen from here and goes to its server as it stands.
bool isThisMachine(const QString &host);

// Raises ConnectionRefused when a path of this machine cannot be followed to its end (a loop
// of symbolic links, a name too long): the embedded engine would recurse through such a loop
// until its stack ran out, and a server on this machine would go down with it. A path that
// leads nowhere passes: the client says so itself, and a bare name may be one of its aliases.
void checkLocalDatabasePath(const QString &path);

// Registers (or re-registers) a QIBASE connection under `name` and configures it from `props`;
// does not open it. The program starts no transaction of its own: the driver runs every
// statement in a transaction of its own and commits it at once. The path goes to the client
// as it stands, after checkLocalDatabasePath() when it is a file of this machine.
QSqlDatabase configureConnection(const TRConProp &props, const QString &name = kConnectionName);

// Opens `db`; raises DbError with the client's text when it cannot.
void openConnection(QSqlDatabase &db);

// Turns a failed statement's error into a DbError (SQLCODE and the client's text).
[[noreturn]] void throwDbError(const QSqlError &error);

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
