#pragma once

#include <QList>
#include <QSqlQuery>
#include <QVariantList>

namespace garo::bench {

// Every remaining row of an executed query, every column, read once: what fetching rows raw
// costs, against which the dataset layer is measured. Throws Error when the fetch fails.
QList<QVariantList> takeRows(QSqlQuery &query);

} // namespace garo::bench
