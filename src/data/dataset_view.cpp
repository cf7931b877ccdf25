#include "dataset_p.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>

// The visible rows of a dataset: the master link and the row filter, the sort, locate.

namespace garo {

namespace {

// Sort key of a non-text value: numbers, days, instants and times all map onto a double.
double numericKey(const QVariant &v, FieldType type)
{
    switch (type) {
    case FieldType::Date:
        return double(v.toDate().toJulianDay());
    case FieldType::Timestamp:
        return double(v.toDateTime().toMSecsSinceEpoch());
    case FieldType::Time:
        return double(v.toTime().msecsSinceStartOfDay());
    case FieldType::Boolean:
        return v.toBool() ? 1 : 0;
    default:
        return v.toDouble();
    }
}

} // namespace

void Dataset::Private::rebuildView()
{
    view.clear();
    view.reserve(qsizetype(rows.size()));
    const bool narrow = master && !linkByParam;
    const int linkColumn = narrow ? indexOf(detailField) : -1;
    // A filter on a calculated field has it calculated for the rows it looks at.
    bool filterCalculated = false;
    for (const RowFilter::Condition &c : filter.conditions())
        filterCalculated = filterCalculated || (c.index >= 0 && isCalculated(c.index));
    for (int p = 0; p < int(rows.size()); ++p) {
        if (narrow
            && (linkColumn < 0 || linkKey.isNull() || !sameValue(cell(p, linkColumn), linkKey)))
            continue;
        if (filterCalculated)
            ensureCalculated(p);
        if (!filter.isEmpty() && !filter.matches(rows[size_t(p)]))
            continue;
        view.append(p);
    }
    sortView();
}

// Stable sort of `view` by a key made once per row (nullopt for null, the smallest value).
template<typename MakeKey> static void sortByKey(QList<int> &view, bool descending, MakeKey makeKey)
{
    using Key = typename std::invoke_result_t<MakeKey, int>::value_type;
    struct Item
    {
        int row;
        std::optional<Key> key;
    };
    std::vector<Item> items;
    items.reserve(size_t(view.size()));
    for (int p : std::as_const(view))
        items.push_back({p, makeKey(p)});
    auto less = [](const Item &a, const Item &b) {
        if (!a.key || !b.key)
            return !a.key && b.key;
        return *a.key < *b.key;
    };
    std::stable_sort(items.begin(), items.end(), [&](const Item &a, const Item &b) {
        return descending ? less(b, a) : less(a, b);
    });
    for (size_t i = 0; i < items.size(); ++i)
        view[qsizetype(i)] = items[i].row;
}

void Dataset::Private::sortView()
{
    const int column = sortField.isEmpty() ? -1 : indexOf(sortField);
    if (column < 0) {
        std::sort(view.begin(), view.end());
        return;
    }
    calculateFor(column);
    const FieldType type = fields[size_t(column)]->type();
    const bool descending = sortOrder == Qt::DescendingOrder;
    if (type == FieldType::Text || type == FieldType::Binary) {
        // Collation keys are made once per row; comparing them is then a byte compare.
        static const QCollator collator {QLocale(QLocale::Polish, QLocale::Poland)};
        sortByKey(view, descending, [&](int p) -> std::optional<QCollatorSortKey> {
            const QVariant &v = rows[size_t(p)][column];
            if (v.isNull())
                return std::nullopt;
            return collator.sortKey(v.toString());
        });
        return;
    }
    sortByKey(view, descending, [&](int p) -> std::optional<double> {
        const QVariant &v = rows[size_t(p)][column];
        if (v.isNull())
            return std::nullopt;
        return numericKey(v, type);
    });
}

bool Dataset::Private::takeSort(const QString &field, Qt::SortOrder order)
{
    if (!field.isEmpty() && fieldsBuilt)
        fieldAt(field);
    if (q->isEditing() && !q->post())
        return false;
    sortField = field;
    sortOrder = order;
    return true;
}

void Dataset::setSort(const QString &field, Qt::SortOrder order)
{
    if (!d->takeSort(field, order) || !isOpen())
        return;
    const int physical = d->physicalCurrent();
    d->sortView();
    d->restoreCurrent(physical, 0);
    d->emitReset();
    d->emitCurrent();
}

void Dataset::refreshSorted(const QString &field, Qt::SortOrder order)
{
    if (d->keyField.isEmpty() || !isOpen()) {
        setSort(field, order);
        refresh();
        return;
    }
    // The record stays current by its key; the rows are sorted once, as they are read. The
    // details of a record still current have nothing new to show for a sort.
    if (d->takeSort(field, order))
        d->reread(false);
}

QString Dataset::sortField() const
{
    return d->sortField;
}

Qt::SortOrder Dataset::sortOrder() const
{
    return d->sortOrder;
}

void Dataset::setFilter(const QString &condition)
{
    RowFilter filter = RowFilter::parse(condition);
    if (d->fieldsBuilt && !filter.isEmpty())
        d->bindFilter(filter);
    if (isEditing() && !post())
        return;
    RowFilter previous = std::exchange(d->filter, std::move(filter));
    const QString previousText = std::exchange(d->filterText, condition);
    if (!isOpen())
        return;
    if (!d->readCovers(d->filter)) {
        // Rows the read left in the database may pass now: they are read, with the others.
        const QVariant key = d->currentKey();
        try {
            d->setRows(d->readRows());
        } catch (...) {
            d->filter = std::move(previous);
            d->filterText = previousText;
            throw;
        }
        d->rebuildView();
        if (!d->moveToKey(key))
            d->current = d->view.isEmpty() ? -1 : 0;
        d->emitReset();
        d->emitCurrent();
        d->notifyDetails(true);
        return;
    }
    const int physical = d->physicalCurrent();
    d->rebuildView();
    d->restoreCurrent(physical, 0);
    d->emitReset();
    d->emitCurrent();
    d->notifyDetails(true);
}

QString Dataset::filter() const
{
    return d->filterText;
}

bool Dataset::locate(const QString &name, const QVariant &value, LocateOptions options)
{
    const Field &f = d->fieldAt(name);
    const int column = f.index();
    const Qt::CaseSensitivity cs
        = options.testFlag(CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QVariant target;
    if (!options.testFlag(PartialKey) && !f.isText()) {
        try {
            target = f.convert(value);
        } catch (const ConversionError &) {
            return false;
        }
    }
    const QString phrase = value.toString();
    for (int row = 0; row < rowCount(); ++row) {
        const QVariant &v = d->cell(d->view[row], column);
        bool found = false;
        if (options.testFlag(PartialKey))
            found = (f.isText() ? v.toString() : f.displayText(v)).startsWith(phrase, cs);
        else if (f.isText())
            found = value.isNull() ? v.isNull()
                                   : !v.isNull() && v.toString().compare(phrase, cs) == 0;
        else
            found = Private::sameValue(v, target);
        if (found)
            return setCurrentRow(row);
    }
    return false;
}

} // namespace garo
