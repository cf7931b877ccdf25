#pragma once

// The inside of Dataset, shared by the files that implement it: dataset.cpp (the query, the
// rows and the current row), dataset_fields.cpp, dataset_view.cpp (sort, filter, locate),
// dataset_write.cpp (statements, post, cancel, delete) and dataset_master.cpp.

#include "dataset.h"
#include "dataset_sql.h"
#include "rowfilter.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <vector>

#include <QSqlQuery>
class QSqlRecord;

namespace garo {

using Row = QList<QVariant>;

struct Dataset::Private
{
    explicit Private(Dataset *owner)
        : q(owner)
    {
    }

    Dataset *q;
    QSqlDatabase db;
    QString sql;
    QHash<QString, QVariant> params;

    std::vector<std::unique_ptr<Field>> fields; // in row column order once opened
    QHash<QString, int> fieldIndex; // upper-case name -> column
    bool fieldsBuilt = false;

    std::vector<Row> rows; // as read, then appended
    QList<int> view; // visible rows (indexes into rows) in display order
    int current = -1; // position in view
    State state = State::Inactive;
    Row backup; // the current row as it was when editing began
    int currentBeforeInsert = -1;

    QString insertSql, modifySql, deleteSql;
    // Write statements kept prepared by their text (see setKeepWriteStatements()).
    bool keepWriteStatements = false;
    mutable QHash<QString, QSqlQuery> keptStatements;
    mutable int keptGeneration = 0; // attachmentGeneration() of the statements kept
    QString updateTable;
    QString keyField; // upper case; the WHERE of generated statements and what refresh follows
    bool generatedStatements = false;

    Handler afterInsert;
    std::vector<std::pair<QPointer<QObject>, std::function<bool()>>> beforePost;
    std::function<bool(Dataset &)> beforePostCheck;
    QHash<QString, FieldHandler> fieldHandlers; // by upper-case field name
    CalcHandler calc;
    ErrorHandler postError, deleteError;
    QSet<QString> runningHandlers;

    QPointer<Dataset> master;
    QString masterField, detailField;
    QVariant linkKey;
    bool linkByParam = false;
    QList<QPointer<Dataset>> details;

    QString sortField;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    QString filterText;
    RowFilter filter;

    int disabled = 0;
    bool held = false;

    // --- fields
    int indexOf(const QString &name) const
    {
        auto it = fieldIndex.constFind(name);
        if (it == fieldIndex.constEnd())
            it = fieldIndex.constFind(name.toUpper());
        return it == fieldIndex.constEnd() ? -1 : *it;
    }
    void bindFilter(RowFilter &f) const
    {
        f.bind([this](const QString &column) { return indexOf(column); },
               [this](int index) {
                   const FieldType type = fields[size_t(index)]->type();
                   return type == FieldType::Date || type == FieldType::Timestamp;
               });
    }
    Field &fieldAt(const QString &name) const
    {
        const int i = indexOf(name);
        if (i < 0)
            throw Error(QStringLiteral("Zbiór danych nie ma pola %1.").arg(name));
        return *fields[size_t(i)];
    }
    void reindex()
    {
        fieldIndex.clear();
        for (size_t i = 0; i < fields.size(); ++i) {
            fields[i]->m_index = int(i);
            fieldIndex.insert(fields[i]->name().toUpper(), int(i));
        }
    }
    void buildFields(const QSqlRecord &record);
    void applyTableMetadata();

    // --- reading
    QVariant masterKey() const
    {
        if (!master || !master->isOpen() || master->currentRow() < 0)
            return {};
        return master->value(masterField);
    }
    std::vector<Row> readRows();
    void recalc(Row &row)
    {
        if (!calc)
            return;
        CalcRow r(q, &row);
        calc(r);
    }
    void rebuildView();
    void sortView();
    int physicalCurrent() const { return current < 0 ? -1 : view[current]; }
    void restoreCurrent(int physical, int fallback)
    {
        const qsizetype pos = physical < 0 ? -1 : view.indexOf(physical);
        if (pos >= 0)
            current = int(pos);
        else
            current = view.isEmpty() ? -1 : qBound(0, fallback, int(view.size()) - 1);
    }
    void removePhysical(int physical)
    {
        rows.erase(rows.begin() + physical);
        view.removeOne(physical);
        for (int &p : view) {
            if (p > physical)
                --p;
        }
    }

    // --- reading again
    // The key of the current row (null without a key field or a current row).
    QVariant currentKey() const
    {
        const int column = keyField.isEmpty() || current < 0 ? -1 : indexOf(keyField);
        return column < 0 ? QVariant() : rows[size_t(view[current])][column];
    }
    // Makes the visible row whose key is `key` current; false when there is none.
    bool moveToKey(const QVariant &key)
    {
        const int column = key.isNull() || keyField.isEmpty() ? -1 : indexOf(keyField);
        if (column < 0)
            return false;
        for (int pos = 0; pos < view.size(); ++pos) {
            if (sameValue(rows[size_t(view[pos])][column], key)) {
                current = pos;
                return true;
            }
        }
        return false;
    }

    // --- saving
    // The statement of `kind` ('i', 'm', 'd'): the given one, or one generated. A generated
    // modify statement sets only the columns whose values differ from `backup`, and is empty
    // when none does.
    QString statement(const QString &given, char kind, const Row &values = {}) const;
    void addRow(int position);
    // Returns the rows the statement touched (-1 when the driver cannot tell).
    int execute(const QString &statement, const Row &values, const Row &oldValues) const;
    static void run(QSqlQuery &query, const sqlmeta::PositionalStatement &statement,
                    const QVariantList &values);
    static void bindAndExec(QSqlQuery &query, const QVariantList &values);
    void fillDefaults(Row &values) const;
    void checkRequired(const Row &values) const;

    // --- master/detail
    void notifyDetails(bool rowChanged)
    {
        for (const QPointer<Dataset> &detail : std::as_const(details)) {
            if (detail)
                detail->d->syncWithMaster(rowChanged);
        }
    }
    void syncWithMaster(bool force);

    // --- signals to views
    template<typename Emit> void notify(Emit emitIt)
    {
        if (disabled > 0) {
            held = true;
            return;
        }
        emitIt();
    }
    void emitReset()
    {
        notify([this] { emit q->rowsReset(); });
    }
    void emitCurrent()
    {
        notify([this] { emit q->currentRowChanged(current); });
    }
    void emitState()
    {
        notify([this] { emit q->stateChanged(state); });
    }
    void emitRowData(int row)
    {
        notify([this, row] { emit q->rowDataChanged(row); });
    }
    void setState(State s)
    {
        if (state == s)
            return;
        state = s;
        emitState();
    }

    // --- values
    // Equality across the numeric types the driver and assignments produce (int, qlonglong,
    // double), null equal only to null.
    static bool sameValue(const QVariant &a, const QVariant &b);
};

} // namespace garo
