/*
 * Drains an executed query into rows of QVariant values, one per column, keeping every row.
 */
#include "rows.h"

#include "data/errors.h"

#include <QSqlError>
#include <QSqlRecord>

namespace garo::bench {

QList<QVariantList> takeRows(QSqlQuery &query)
{
    const int columns = query.record().count();
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(query.value(c));
        rows.append(std::move(row));
    }
    // next() returns false both at the end and on a failed fetch; only lastError tells them apart.
    if (query.lastError().isValid())
        throw Error(query.lastError().text());
    return rows;
}

} // namespace garo::bench
