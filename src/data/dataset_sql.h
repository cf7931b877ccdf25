#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// Statement and schema helpers of the dataset layer.
namespace garo::sqlmeta {

// What the database says about one table column.
struct ColumnInfo
{
    int charLength = 0; // characters of a text column, 0 for other types
    int integerBytes = 0; // 2, 4 or 8 for SMALLINT, INTEGER and BIGINT; 0 for other types
    bool notNull = false;
    bool isDate = false; // a DATE column
    QString defaultSource; // the DEFAULT clause without the keyword; empty when none
};

// The column `column` of `table` (any case), or nullptr. The columns of every user table are
// read once per connection (name and database) and kept.
const ColumnInfo *columnInfo(const QSqlDatabase &db, const QString &table, const QString &column);

// The one table that has a DATE column named `column` (upper case); empty when none or more
// than one has.
QString dateColumnTable(const QSqlDatabase &db, const QString &column);

// The value of a column default: literals are read here, anything else (CURRENT_DATE, ...) is
// evaluated by the database at each call. Raises DbError when the database refuses it.
QVariant evaluateDefault(const QSqlDatabase &db, const QString &source);

// A statement with named parameters rewritten with positional ones, for drivers that bind by
// position; `params` holds the names (upper case, without the colon) in their order, a name
// used twice appearing twice. Texts in quotes and comments are left alone.
struct PositionalStatement
{
    QStringList pieces; // the text around the parameters: params.size() + 1 pieces
    QStringList params;

    // The text with '?' for each parameter, except NULL written in place of those whose value
    // is null: the Firebird driver sends a null as 0 or '' where the parameter is described as
    // NOT NULL (a comparison with a NOT NULL column, an insert into one), which would hide the
    // null from the database.
    QString sql(const QVariantList &values) const;
};
PositionalStatement toPositional(const QString &sql);

// `select` with `condition` added to what its WHERE asks (AND), or a WHERE made for it; empty
// when the statement is not a plain SELECT that takes one safely (grouped, a union, a first or
// skip count, rows or a plan of its own).
QString withCondition(const QString &select, const QString &condition);

// The table an INSERT, UPDATE or DELETE statement writes (upper case), or empty.
QString statementTable(const QString &sql);

// The columns of the unique key or index that the text of a duplicate-key error names: its
// columns in order, or, for an index on an expression, those of `candidates` (upper case) that
// the expression names. Empty when the text names no key the database has.
QStringList uniqueKeyColumns(const QSqlDatabase &db, const QString &errorText,
                             const QStringList &candidates);

} // namespace garo::sqlmeta
