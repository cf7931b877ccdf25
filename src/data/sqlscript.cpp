/*
 * Turns a Firebird script text into statements and runs them with isql's commit rules.
 * splitSqlScript walks the text one character at a time, keeping comments and quoted texts whole
 * and switching the terminator at SET TERM. runSqlScript then executes each statement through
 * execStatement, using isCommit and isDdl to decide where transactions end, so a failure rolls
 * back only the rows since the last commit.
 */
#include "sqlscript.h"

#include "connection.h"
#include "errors.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace garo {

namespace {

// The statement's words, upper case, comments and blanks before it skipped.
QString firstWords(const QString &statement, int count)
{
    return statement.simplified().section(' ', 0, count - 1).toUpper();
}

// isql's own commands: they set up its session and mean nothing to the engine.
bool isSessionCommand(const QString &statement)
{
    const QString words = firstWords(statement, 2);
    return words == QLatin1String("SET NAMES") || words == QLatin1String("SET SQL")
        || words == QLatin1String("SET AUTODDL");
}

} // namespace

QList<SqlStatement> splitSqlScript(const QString &script)
{
    QList<SqlStatement> statements;
    QString terminator = QStringLiteral(";");
    QString current;
    int line = 1;
    int startLine = 0; // the line of the statement's first word; 0 before it
    const qsizetype n = script.size();
    qsizetype i = 0;
    // Blanks before a statement are dropped and its first other character fixes startLine; every
    // newline that passes through here, inside a statement or not, advances the line count.
    const auto append = [&](QChar c) {
        if (startLine == 0 && !c.isSpace())
            startLine = line;
        if (startLine != 0)
            current += c;
        if (c == '\n')
            ++line;
    };
    while (i < n) {
        const QChar c = script[i];
        if (c == '-' && i + 1 < n && script[i + 1] == '-') {
            // A line comment: dropped before a statement, kept inside one.
            const qsizetype end = script.indexOf('\n', i);
            const qsizetype stop = end < 0 ? n : end;
            // The newline that ends the comment is left for the main loop, so append counts it.
            if (startLine != 0)
                current += script.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c == '/' && i + 1 < n && script[i + 1] == '*') {
            const qsizetype end = script.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            const QString comment = script.mid(i, stop - i);
            if (startLine != 0)
                current += comment;
            line += comment.count('\n');
            i = stop;
            continue;
        }
        if (c == '\'' || c == '"') {
            // A quoted text or name runs to its closing quote; a doubled quote stays inside.
            append(c);
            ++i;
            while (i < n) {
                append(script[i]);
                if (script[i] == c) {
                    if (i + 1 < n && script[i + 1] == c) {
                        append(script[i + 1]);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            continue;
        }
        // Tested only after comments and quotes are consumed. For "SET TERM ^ ;" the text read
        // before ";" is "SET TERM ^", so the terminator becomes "^"; a later "SET TERM ; ^" ending
        // at "^" sets it back to ";".
        if (QStringView(script).mid(i).startsWith(terminator)) {
            i += terminator.size();
            const QString text = current.trimmed();
            if (firstWords(text, 2) == QLatin1String("SET TERM"))
                terminator
                    = text.mid(text.indexOf(QLatin1String("TERM"), 0, Qt::CaseInsensitive) + 4)
                          .trimmed();
            else if (!text.isEmpty() && !isSessionCommand(text))
                statements.append({.text = text, .line = startLine});
            current.clear();
            startLine = 0;
            continue;
        }
        append(c);
        ++i;
    }
    // A last statement without a terminator is still returned.
    const QString rest = current.trimmed();
    if (!rest.isEmpty() && !isSessionCommand(rest))
        statements.append({.text = rest, .line = startLine});
    return statements;
}

bool isCommit(const QString &statement)
{
    const QString words = firstWords(statement, 2);
    return words == QLatin1String("COMMIT") || words == QLatin1String("COMMIT WORK");
}

bool isDdl(const QString &statement)
{
    // Any first word not in this list counts as a schema change, so CREATE, ALTER, DROP and GRANT
    // all commit at once.
    static const QStringList rows {"INSERT",  "UPDATE", "DELETE", "MERGE",   "SELECT",
                                   "EXECUTE", "WITH",   "COMMIT", "ROLLBACK"};
    const QString word = firstWords(statement, 1);
    // SET GENERATOR is outside transactions, as GEN_ID is.
    return !rows.contains(word) && firstWords(statement, 2) != QLatin1String("SET GENERATOR");
}

void execStatement(const QSqlDatabase &db, const SqlStatement &statement)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(statement.text)) {
        const QSqlError error = query.lastError();
        QString text = error.databaseText();
        if (text.isEmpty())
            text = error.driverText();
        bool ok = false;
        // A native code that is not a number becomes 0.
        const int code = error.nativeErrorCode().toInt(&ok);
        throw DbError(QStringLiteral("wiersz %1: %2").arg(statement.line).arg(text.trimmed()),
                      ok ? code : 0);
    }
}

void runSqlScript(const QSqlDatabase &db, const QString &script)
{
    QSqlDatabase conn = db;
    const auto commit = [&conn] {
        if (!conn.commit())
            throwDbError(conn.lastError());
    };
    // Whether a transaction begun here is still uncommitted; only then does a failure roll back,
    // since DDL and COMMIT have already saved everything before it.
    bool open = false;
    try {
        for (const SqlStatement &statement : splitSqlScript(script)) {
            // COMMIT ends the open transaction and is not sent to the engine; a COMMIT with
            // nothing open does nothing.
            if (isCommit(statement.text)) {
                if (open)
                    commit();
                open = false;
                continue;
            }
            if (!open) {
                if (!conn.transaction())
                    throwDbError(conn.lastError());
                open = true;
            }
            execStatement(conn, statement);
            if (isDdl(statement.text)) {
                commit();
                open = false;
            }
        }
        if (open)
            commit();
    } catch (...) {
        if (open)
            conn.rollback();
        throw;
    }
}

} // namespace garo
