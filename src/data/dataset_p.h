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
    mutable QHash<QString, int> spellings; // names as handlers write them -> column
    bool fieldsBuilt = false;

    std::vector<Row> rows; // as read, then appended
    // Per row of `rows`: whether the calc handler has filled its calculated fields. They are
    // filled when the row is first shown, sorted, filtered or located by one of them, not for
    // every row read.
    std::vector<char> calculated;
    // The day ranges of date columns the rows were read with (see readRows()): rows outside
    // them were left in the database, as the row filter would not show them.
    QHash<QString, DayRange> readRanges; // by column
    QList<int> view; // visible rows (indexes into rows) in display order
    int current = -1; // position in view
    State state = State::Inactive;
    Row backup; // the current row as it was when editing began
    int currentBeforeInsert = -1;

    QString insertSql, modifySql, deleteSql;
    QString updateTable;
    QString keyField; // upper case; the WHERE of generated statements and what refresh follows
    bool generatedStatements = false;
    bool keptInMemory = false;

    Handler afterInsert;
    std::vector<std::pair<QPointer<QObject>, std::function<bool()>>> beforePost;
    std::function<bool(Dataset &)> beforePostCheck;
    QHash<QString, FieldHandler> fieldHandlers; // by upper-case field name
    CalcHandler calc;
    ErrorHandler postError, deleteError;
    Handler beforeDelete;
    Handler writeStep;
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
        if (it != fieldIndex.constEnd())
            return *it;
        // Handlers name fields in lower case row after row: the upper-casing is done once.
        it = spellings.constFind(name);
        if (it != spellings.constEnd())
            return *it;
        it = fieldIndex.constFind(name.toUpper());
        const int index = it == fieldIndex.constEnd() ? -1 : *it;
        if (index >= 0)
            spellings.insert(name, index);
        return index;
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
        spellings.clear();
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
    // Runs the query and returns its rows, with their calculated fields still empty. With a
    // row filter and a key field, only the rows whose dates the filter lets through are read
    // where the statement allows it (readRanges says which were).
    std::vector<Row> readRows();
    void setRows(std::vector<Row> read)
    {
        rows = std::move(read);
        calculated.assign(rows.size(), 0);
    }
    // Whether the rows read hold every row `f` may show.
    bool readCovers(const RowFilter &f) const;
    void recalc(Row &row)
    {
        if (!calc)
            return;
        CalcRow r(q, &row);
        calc(r);
    }
    // Fills the calculated fields of row `physical` unless done.
    void ensureCalculated(int physical)
    {
        if (!calc || calculated[size_t(physical)])
            return;
        recalc(rows[size_t(physical)]);
        calculated[size_t(physical)] = 1;
    }
    // Recomputes row `physical`, whose values changed.
    void recalcAt(int physical)
    {
        recalc(rows[size_t(physical)]);
        calculated[size_t(physical)] = 1;
    }
    bool isCalculated(int column) const { return fields[size_t(column)]->isCalculated(); }
    // A value of row `physical`, calculated first where it is a calculated field.
    const QVariant &cell(int physical, int column)
    {
        if (isCalculated(column))
            ensureCalculated(physical);
        return rows[size_t(physical)][column];
    }
    // Makes sure the rows of `view` have their calculated fields when `column` is one.
    void calculateFor(int column)
    {
        if (column >= 0 && isCalculated(column)) {
            for (int p : std::as_const(view))
                ensureCalculated(p);
        }
    }
    void rebuildView();
    void sortView();
    // Checks `field` and posts a pending edit, then sets the sort the view is made in; false
    // when the post was aborted (nothing is set then).
    bool takeSort(const QString &field, Qt::SortOrder order);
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
        calculated.erase(calculated.begin() + physical);
        view.removeOne(physical);
        for (int &p : view) {
            if (p > physical)
                --p;
        }
    }

    // --- reading again
    // Reads the rows again and keeps the current record; the details read theirs again too
    // (`detailsToo`) or only when the current record is another one.
    void reread(bool detailsToo);
    // The key of the current row (null without a key field or a current row).
    QVariant currentKey()
    {
        const int column = keyField.isEmpty() || current < 0 ? -1 : indexOf(keyField);
        return column < 0 ? QVariant() : cell(view[current], column);
    }
    // Makes the visible row whose key is `key` current; false when there is none.
    bool moveToKey(const QVariant &key)
    {
        const int column = key.isNull() || keyField.isEmpty() ? -1 : indexOf(keyField);
        if (column < 0)
            return false;
        for (int pos = 0; pos < view.size(); ++pos) {
            if (sameValue(cell(view[pos], column), key)) {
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
    // Raises UpdateConflict, in Polish, when `error` means that another workstation holds or
    // has just changed the record; returns otherwise.
    static void raiseConflict(const DbError &error);
    // Raises a DbError that names the field and the character when `error` is the database's
    // refusal of a character it cannot store; returns otherwise.
    void raiseUnstorable(const DbError &error, const Row &values) const;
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
