#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace garo {

// One statement of a script, without its terminator, and the line it begins on.
struct SqlStatement
{
    QString text;
    int line = 0;
};

// Splits a Firebird script the way isql reads it: a statement ends at the terminator (";"
// until SET TERM chooses another, for the bodies of triggers and EXECUTE BLOCK); comments and
// quoted texts are kept whole, so a terminator inside them ends nothing. The commands of isql
// that set up its own session (SET NAMES, SET SQL DIALECT, SET AUTODDL) and SET TERM itself
// are not returned; COMMIT is, as a statement of its own.
QList<SqlStatement> splitSqlScript(const QString &script);

// Whether a statement changes the schema (CREATE, ALTER, DROP, ...) rather than rows.
bool isDdl(const QString &statement);
// Whether a statement is COMMIT (a step boundary inside a script).
bool isCommit(const QString &statement);

// Runs a script on `db` as isql does by default: each statement that changes the schema is
// committed at once, so the next one can use what it made; rows are committed at COMMIT and
// at the end. Raises DbError naming the line of the statement that failed, after rolling back
// the rows not yet committed. Used to make a database from db/schema.sql and its demo data.
void runSqlScript(const QSqlDatabase &db, const QString &script);

// Runs one statement on `db` inside whatever transaction is open; raises DbError with the
// client's text prefixed by "wiersz N: " when it fails.
void execStatement(const QSqlDatabase &db, const SqlStatement &statement);

} // namespace garo
