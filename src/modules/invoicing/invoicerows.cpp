/*
 * Runs the module's SQL with values bound as positional parameters, and turns a refused prepare or
 * execution into a DbError through throwDbError(). An insert is prepared once from one row's
 * columns and then run with a row's values.
 */
#include "invoicerows.h"

#include "data/connection.h"

namespace garo {

QSqlQuery runStatement(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throwDbError(query);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!execChecked(query))
        throwDbError(query);
    return query;
}

QSqlQuery prepareInsert(const QSqlDatabase &db, const QString &table, const RowValues &row,
                        const QString &generatedKey, const QString &generator)
{
    QStringList names = row.columns();
    QStringList marks(names.size(), QStringLiteral("?"));
    // The generated key goes first and is drawn by GEN_ID in the statement text rather than by a
    // mark, so mark i still takes row value i. For example, key ID with columns A, B gives "INSERT
    // INTO t (ID, A, B) VALUES (GEN_ID(g, 1), ?, ?)".
    if (!generatedKey.isEmpty()) {
        names.prepend(generatedKey);
        marks.prepend(QStringLiteral("GEN_ID(%1, 1)").arg(generator));
    }
    QSqlQuery query(db);
    if (!query.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))))
        throwDbError(query);
    return query;
}

// Values are bound by index, so the row must list its columns in the order of the row the
// statement was prepared from.
void executeInsert(QSqlQuery &query, const RowValues &row)
{
    for (int i = 0; i < row.values().size(); ++i)
        query.bindValue(i, row.values()[i]);
    if (!execChecked(query))
        throwDbError(query);
}

} // namespace garo
