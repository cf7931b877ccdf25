#pragma once

#include "config.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

namespace garo {

// The name under which the program's one connection is registered with QSqlDatabase.
inline constexpr const char *kConnectionName = "cnGaro";

// What the database client is given: the path alone without a host; host:path for port 3050
// (and 0); host/port:path for any other port. Raises ConversionError for a port that is not a
// whole number (server mode only; embedded mode never reads the port).
QString connectionString(const TRConProp &props);

// Registers (or re-registers) a QIBASE connection under `name` and configures it from `props`;
// does not open it. The program starts no transaction of its own: the driver runs every
// statement in a transaction of its own and commits it at once.
QSqlDatabase configureConnection(const TRConProp &props, const QString &name = kConnectionName);

// Opens `db`; raises DbError with the client's text when it cannot.
void openConnection(QSqlDatabase &db);

// Turns a failed statement's error into a DbError (SQLCODE and the client's text).
[[noreturn]] void throwDbError(const QSqlError &error);

// The fourteen generators of the schema; nextKey accepts no other name.
const QStringList &generatorNames();

// The next value of `generator`, drawn through its own temporary query. A generator outside
// the program's list raises Error before anything reaches the database.
int nextKey(const QString &generator, const QSqlDatabase &db);

} // namespace garo
