#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

// Statements of the invoicing module: rows written into faktury and fv_pozycje by the invoice
// and correction creations, and the reads of stored invoices.
namespace garo {

// Prepares `sql` and runs it forward only with `values` bound in order; DbError when refused.
QSqlQuery runStatement(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

// One row to insert: its columns with their values, in the order they were set. The column
// names are the program's own; every value goes to the statement as a parameter.
class RowValues
{
public:
    void set(const char *column, const QVariant &value)
    {
        m_columns << QString::fromLatin1(column);
        m_values << value;
    }
    QVariant value(const QString &column) const
    {
        return m_values.value(m_columns.indexOf(column));
    }
    const QStringList &columns() const { return m_columns; }
    const QVariantList &values() const { return m_values; }

private:
    QStringList m_columns;
    QVariantList m_values;
};

// INSERT INTO `table` of the row's columns; `generatedKey` is drawn by the statement itself
// from `generator`. DbError when refused.
QSqlQuery prepareInsert(const QSqlDatabase &db, const QString &table, const RowValues &row,
                        const QString &generatedKey = {}, const QString &generator = {});
// Runs a prepared insert with the row's values (in the order of the prepared row's columns).
void executeInsert(QSqlQuery &query, const RowValues &row);

// A null text value: what an optional column takes when there is nothing to say.
inline QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

} // namespace garo
