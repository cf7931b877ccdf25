#include "dataset.h"

#include "connection.h"
#include "dataset_sql.h"
#include "rowfilter.h"

#include <QCollator>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <optional>
#include <type_traits>
#include <vector>

namespace garo {

using Row = QList<QVariant>;

namespace {

FieldType fieldTypeFor(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
        return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Double;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QDateTime:
        return FieldType::Timestamp;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QByteArray:
        return FieldType::Binary;
    default:
        return FieldType::Text;
    }
}

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Equality across the numeric types the driver and assignments produce (int, qlonglong,
// double), null equal only to null.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (isNumber(a) && isNumber(b)) {
        if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double
            || a.typeId() == QMetaType::Float || b.typeId() == QMetaType::Float)
            return a.toDouble() == b.toDouble();
        return a.toLongLong() == b.toLongLong();
    }
    return a == b;
}

bool isEmptyValue(const QVariant &v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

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
    QString updateTable, keyField;
    bool generatedStatements = false;

    Handler afterInsert;
    std::vector<std::pair<QPointer<QObject>, std::function<bool()>>> beforePost;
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

    // --- saving
    QString statement(const QString &given, char kind) const;
    // Returns the rows the statement touched (-1 when the driver cannot tell).
    int execute(const QString &statement, const Row &values, const Row &oldValues) const;
    static void run(QSqlQuery &query, const sqlmeta::PositionalStatement &statement,
                    const QVariantList &values);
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
};

void Dataset::Private::buildFields(const QSqlRecord &record)
{
    // A field declared ahead that the query does not return is a mistake in the data module.
    for (const auto &f : fields) {
        if (f->m_declared && record.indexOf(f->name()) < 0)
            throw Error(QStringLiteral("Zapytanie nie zwraca pola %1.").arg(f->name()));
    }
    std::vector<std::unique_ptr<Field>> old = std::move(fields);
    fields.clear();
    auto take = [&old](const QString &name) -> std::unique_ptr<Field> {
        for (auto &f : old) {
            if (f && f->name().compare(name, Qt::CaseInsensitive) == 0)
                return std::move(f);
        }
        return nullptr;
    };
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField column = record.field(i);
        const QString name = column.name().toUpper();
        std::unique_ptr<Field> f = take(name);
        if (!f || f->isCalculated())
            f.reset(new Field(name, FieldType::Text, false));
        f->m_name = name;
        f->m_declared = false;
        f->m_type = fieldTypeFor(column.metaType());
        f->m_tableName = column.tableName().toUpper();
        if (!f->m_sizeSet) {
            const sqlmeta::ColumnInfo *info
                = f->m_type == FieldType::Text && !f->m_tableName.isEmpty()
                ? sqlmeta::columnInfo(db, f->m_tableName, name)
                : nullptr;
            f->m_size = info ? info->charLength : 0;
        }
        fields.push_back(std::move(f));
    }
    for (auto &f : old) {
        if (!f)
            continue;
        if (f && f->isCalculated())
            fields.push_back(std::move(f));
    }
    fieldsBuilt = true;
    reindex();
    applyTableMetadata();
}

void Dataset::Private::applyTableMetadata()
{
    if (!fieldsBuilt)
        return;
    for (auto &f : fields) {
        const sqlmeta::ColumnInfo *info = nullptr;
        if (!f->isCalculated() && !updateTable.isEmpty()
            && (f->m_tableName.isEmpty() || f->m_tableName == updateTable))
            info = sqlmeta::columnInfo(db, updateTable, f->name());
        f->m_inUpdateTable = info != nullptr;
        f->m_dbNotNull = info && info->notNull;
        f->m_defaultSource = info ? info->defaultSource : QString();
    }
}

std::vector<Row> Dataset::Private::readRows()
{
    const sqlmeta::PositionalStatement st = sqlmeta::toPositional(sql);
    const QString linkParam = master ? masterField.toUpper() : QString();
    linkByParam = master && st.params.contains(linkParam);
    if (master)
        linkKey = masterKey();

    QVariantList values;
    for (const QString &name : st.params)
        values.append(linkByParam && name == linkParam ? linkKey : params.value(name));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    run(query, st, values);

    const QSqlRecord record = query.record();
    buildFields(record);
    if (!filter.isEmpty())
        filter.bind([this](const QString &column) { return indexOf(column); });

    const int columns = record.count();
    const int width = int(fields.size());
    std::vector<Row> result;
    while (query.next()) {
        Row row(width);
        QVariant *values = row.data();
        for (int c = 0; c < columns; ++c)
            values[c] = query.value(c);
        recalc(row);
        result.push_back(std::move(row));
    }
    if (query.lastError().isValid())
        throwDbError(query.lastError());
    return result;
}

void Dataset::Private::rebuildView()
{
    view.clear();
    view.reserve(qsizetype(rows.size()));
    const bool narrow = master && !linkByParam;
    const int linkColumn = narrow ? indexOf(detailField) : -1;
    for (int p = 0; p < int(rows.size()); ++p) {
        if (narrow
            && (linkColumn < 0 || linkKey.isNull()
                || !sameValue(rows[size_t(p)][linkColumn], linkKey)))
            continue;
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

QString Dataset::Private::statement(const QString &given, char kind) const
{
    if (!generatedStatements)
        return given;
    QStringList columns;
    for (const auto &f : fields) {
        if (f->m_inUpdateTable)
            columns << f->name();
    }
    const QString where = QStringLiteral(" WHERE %1 = :OLD_%1").arg(keyField);
    switch (kind) {
    case 'i':
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3)")
            .arg(updateTable, columns.join(QStringLiteral(", ")),
                 columns.join(QStringLiteral(", :")));
    case 'm': {
        QStringList sets;
        for (const QString &c : std::as_const(columns)) {
            if (c != keyField)
                sets << QStringLiteral("%1 = :%1").arg(c);
        }
        return QStringLiteral("UPDATE %1 SET %2").arg(updateTable, sets.join(", ")) + where;
    }
    default:
        return QStringLiteral("DELETE FROM %1").arg(updateTable) + where;
    }
}

int Dataset::Private::execute(const QString &statement, const Row &values,
                              const Row &oldValues) const
{
    if (statement.isEmpty())
        throw Error(QStringLiteral("Zbiór danych nie ma polecenia zapisu zmian."));
    const sqlmeta::PositionalStatement st = sqlmeta::toPositional(statement);
    QVariantList bound;
    for (const QString &name : st.params) {
        int column = indexOf(name);
        if (column >= 0) {
            bound.append(values[column]);
        } else if (name.startsWith(QLatin1String("OLD_")) && (column = indexOf(name.mid(4))) >= 0) {
            bound.append(oldValues[column]);
        } else if (params.contains(name)) {
            bound.append(params.value(name));
        } else {
            throw Error(
                QStringLiteral("Polecenie zapisu używa nieznanego parametru :%1.").arg(name));
        }
    }
    QSqlQuery query(db);
    run(query, st, bound);
    return query.numRowsAffected();
}

void Dataset::Private::run(QSqlQuery &query, const sqlmeta::PositionalStatement &statement,
                           const QVariantList &values)
{
    if (!query.prepare(statement.sql(values)))
        throwDbError(query.lastError());
    int position = 0;
    for (const QVariant &value : values) {
        if (!value.isNull())
            query.bindValue(position++, value);
    }
    if (!query.exec())
        throwDbError(query.lastError());
}

void Dataset::Private::fillDefaults(Row &values) const
{
    for (const auto &f : fields) {
        if (!f->databaseDefault().isEmpty() && values[f->index()].isNull())
            values[f->index()] = f->convert(sqlmeta::evaluateDefault(db, f->databaseDefault()));
    }
}

void Dataset::Private::checkRequired(const Row &values) const
{
    for (const auto &f : fields) {
        if (f->isRequired() && isEmptyValue(values[f->index()]))
            throw Error(QStringLiteral("Pole '%1' musi mieć wartość.").arg(f->label()));
    }
}

void Dataset::Private::syncWithMaster(bool force)
{
    if (!master)
        return;
    const QVariant key = masterKey();
    if (!force && sameValue(key, linkKey))
        return;
    linkKey = key;
    if (state == State::Inactive)
        return;
    if (q->isEditing() && !q->post())
        return;
    if (linkByParam)
        rows = readRows();
    rebuildView();
    current = view.isEmpty() ? -1 : 0;
    emitReset();
    emitCurrent();
    notifyDetails(true);
}

// --- CalcRow ------------------------------------------------------------------------------

QVariant CalcRow::value(const QString &field) const
{
    return (*m_row)[m_dataset->d->fieldAt(field).index()];
}

QString CalcRow::text(const QString &field) const
{
    return value(field).toString();
}

bool CalcRow::isNull(const QString &field) const
{
    return value(field).isNull();
}

void CalcRow::setValue(const QString &field, const QVariant &value)
{
    const Field &f = m_dataset->d->fieldAt(field);
    if (!f.isCalculated())
        throw Error(QStringLiteral("Pole %1 nie jest polem obliczanym.").arg(f.name()));
    (*m_row)[f.index()] = f.convert(value);
}

// --- Dataset ------------------------------------------------------------------------------

Dataset::Dataset(const QSqlDatabase &db, const QString &sql, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this))
{
    d->db = db;
    d->sql = sql;
}

Dataset::~Dataset()
{
    if (d->master)
        d->master->d->details.removeAll(QPointer<Dataset>(this));
    for (const QPointer<Dataset> &detail : std::as_const(d->details)) {
        if (detail)
            detail->d->master = nullptr;
    }
}

QSqlDatabase Dataset::database() const
{
    return d->db;
}

void Dataset::setSql(const QString &sql)
{
    close();
    d->sql = sql;
}

QString Dataset::sql() const
{
    return d->sql;
}

static QString paramKey(const QString &name)
{
    return (name.startsWith(':') ? name.mid(1) : name).toUpper();
}

void Dataset::setParam(const QString &name, const QVariant &value)
{
    d->params.insert(paramKey(name), value);
}

QVariant Dataset::param(const QString &name) const
{
    return d->params.value(paramKey(name));
}

Field &Dataset::addField(const QString &name)
{
    const int i = d->indexOf(name);
    if (i >= 0)
        return *d->fields[size_t(i)];
    auto f = std::unique_ptr<Field>(new Field(name.toUpper(), FieldType::Text, false));
    f->m_declared = true;
    d->fields.push_back(std::move(f));
    d->reindex();
    return *d->fields.back();
}

Field &Dataset::addCalculatedField(const QString &name, FieldType type, int size)
{
    if (isOpen())
        throw Error(QStringLiteral("Pole obliczane %1 dodano do otwartego zbioru.").arg(name));
    if (d->indexOf(name) >= 0)
        throw Error(QStringLiteral("Zbiór danych ma już pole %1.").arg(name));
    auto f = std::unique_ptr<Field>(new Field(name, type, true));
    f->m_size = size;
    f->m_sizeSet = true;
    d->fields.push_back(std::move(f));
    d->reindex();
    return *d->fields.back();
}

Field &Dataset::field(const QString &name)
{
    return d->fieldAt(name);
}
const Field &Dataset::field(const QString &name) const
{
    return d->fieldAt(name);
}

Field &Dataset::field(int index)
{
    if (index < 0 || index >= fieldCount())
        throw Error(QStringLiteral("Zbiór danych nie ma pola nr %1.").arg(index));
    return *d->fields[size_t(index)];
}

const Field &Dataset::field(int index) const
{
    return const_cast<Dataset *>(this)->field(index);
}

Field *Dataset::findField(const QString &name)
{
    const int i = d->indexOf(name);
    return i < 0 ? nullptr : d->fields[size_t(i)].get();
}

int Dataset::fieldIndex(const QString &name) const
{
    return d->indexOf(name);
}
int Dataset::fieldCount() const
{
    return int(d->fields.size());
}

void Dataset::open()
{
    if (isOpen())
        return;
    if (d->sql.trimmed().isEmpty())
        throw Error(QStringLiteral("Zbiór danych nie ma zapytania."));
    d->rows = d->readRows();
    d->state = State::Browse;
    d->rebuildView();
    d->current = d->view.isEmpty() ? -1 : 0;
    d->emitState();
    d->emitReset();
    d->emitCurrent();
    d->notifyDetails(true);
}

void Dataset::close()
{
    if (!isOpen())
        return;
    d->rows.clear();
    d->view.clear();
    d->backup.clear();
    d->current = -1;
    d->state = State::Inactive;
    d->emitState();
    d->emitReset();
    d->emitCurrent();
    d->notifyDetails(true);
}

void Dataset::refresh()
{
    if (!isOpen()) {
        open();
        return;
    }
    if (isEditing() && !post())
        return;
    const int position = d->current;
    d->rows = d->readRows();
    d->rebuildView();
    d->current = d->view.isEmpty() ? -1 : qBound(0, position, int(d->view.size()) - 1);
    d->emitReset();
    d->emitCurrent();
    d->notifyDetails(true);
}

Dataset::State Dataset::state() const
{
    return d->state;
}
int Dataset::rowCount() const
{
    return int(d->view.size());
}
int Dataset::currentRow() const
{
    return d->current;
}

bool Dataset::setCurrentRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    if (row == d->current)
        return true;
    if (isEditing() && !post())
        return false;
    d->current = row;
    d->emitCurrent();
    d->notifyDetails(true);
    return true;
}

bool Dataset::first()
{
    return setCurrentRow(0);
}
bool Dataset::last()
{
    return setCurrentRow(rowCount() - 1);
}
bool Dataset::next()
{
    return d->current + 1 < rowCount() && setCurrentRow(d->current + 1);
}
bool Dataset::prior()
{
    return d->current > 0 && setCurrentRow(d->current - 1);
}

QVariant Dataset::value(const QString &field) const
{
    const int column = d->fieldAt(field).index();
    return d->current < 0 ? QVariant() : d->rows[size_t(d->view[d->current])][column];
}

QString Dataset::text(const QString &field) const
{
    return value(field).toString();
}
bool Dataset::isNull(const QString &field) const
{
    return value(field).isNull();
}

QString Dataset::displayText(const QString &field) const
{
    return d->fieldAt(field).displayText(value(field));
}

QVariant Dataset::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= fieldCount())
        return {};
    return d->rows[size_t(d->view[row])][column];
}

QString Dataset::displayText(int row, int column) const
{
    if (column < 0 || column >= fieldCount())
        return {};
    return d->fields[size_t(column)]->displayText(value(row, column));
}

QVariant Dataset::oldValue(const QString &field) const
{
    const int column = d->fieldAt(field).index();
    if (d->state == State::Edit)
        return d->backup[column];
    if (d->state == State::Insert)
        return {};
    return value(field);
}

void Dataset::setValue(const QString &name, const QVariant &value)
{
    Field &f = d->fieldAt(name);
    if (!isEditing() || d->current < 0) {
        throw Error(QStringLiteral("Nie można zmienić pola '%1': zapis nie jest edytowany.")
                        .arg(f.label()));
    }
    if (f.isCalculated())
        throw Error(QStringLiteral("Pola obliczanego '%1' nie można zmienić.").arg(f.label()));
    {
        Row &row = d->rows[size_t(d->view[d->current])];
        row[f.index()] = f.convert(value);
        d->recalc(row);
    }
    d->emitRowData(d->current);
    const QString key = f.name().toUpper();
    const auto handler = d->fieldHandlers.constFind(key);
    if (handler != d->fieldHandlers.constEnd() && !d->runningHandlers.contains(key)) {
        // Its own assignments inside the handler must not start it again.
        const FieldHandler run = *handler;
        d->runningHandlers.insert(key);
        try {
            run(*this, f);
        } catch (...) {
            d->runningHandlers.remove(key);
            throw;
        }
        d->runningHandlers.remove(key);
    }
    d->notifyDetails(false);
}

void Dataset::append()
{
    if (!isOpen())
        throw Error(QStringLiteral("Zbiór danych nie jest otwarty."));
    if (isEditing() && !post())
        return;
    Row row(fieldCount());
    d->recalc(row);
    d->currentBeforeInsert = d->current;
    const int position = rowCount();
    d->notify([this, position] { emit rowAboutToBeInserted(position); });
    d->rows.push_back(std::move(row));
    d->view.append(int(d->rows.size()) - 1);
    d->notify([this, position] { emit rowInserted(position); });
    d->current = position;
    d->backup.clear();
    d->setState(State::Insert);
    d->emitCurrent();
    d->notifyDetails(true);
    if (d->master)
        setValue(d->detailField, d->masterKey());
    if (d->afterInsert)
        d->afterInsert(*this);
}

void Dataset::edit()
{
    if (isEditing())
        return;
    if (!isOpen() || d->current < 0)
        throw Error(QStringLiteral("Brak zapisu do edycji."));
    d->backup = d->rows[size_t(d->view[d->current])];
    d->setState(State::Edit);
}

bool Dataset::post()
{
    if (!isEditing())
        return true;
    // A copy: a check may add or drop checks of its own.
    const auto checks = d->beforePost;
    for (const auto &[context, check] : checks) {
        if (context && !check())
            return false;
    }
    if (!isEditing())
        return true; // a check settled the row itself
    const bool inserting = d->state == State::Insert;
    const int physical = d->physicalCurrent();
    Row values = d->rows[size_t(physical)];
    try {
        if (inserting)
            d->fillDefaults(values);
        d->checkRequired(values);
        if (inserting)
            d->execute(d->statement(d->insertSql, 'i'), values, values);
        else if (d->execute(d->statement(d->modifySql, 'm'), values, d->backup) == 0)
            // Deleted meanwhile by another window or workstation: nothing was saved.
            throw Error(QStringLiteral("Nie zapisano zmian: zapisu nie ma już w bazie danych."));
    } catch (const Error &error) {
        if (d->postError && d->postError(*this, error) == ErrorAction::Abort)
            return false;
        throw;
    }
    d->recalc(values);
    d->rows[size_t(physical)] = std::move(values);
    d->backup.clear();
    d->emitRowData(d->current);
    d->setState(State::Browse);
    d->notifyDetails(false);
    return true;
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    if (d->state == State::Insert) {
        const int position = d->current;
        d->notify([this, position] { emit rowAboutToBeRemoved(position); });
        d->removePhysical(d->view[position]);
        d->notify([this, position] { emit rowRemoved(position); });
        d->current
            = d->view.isEmpty() ? -1 : qBound(0, d->currentBeforeInsert, int(d->view.size()) - 1);
        d->setState(State::Browse);
        d->emitCurrent();
        d->notifyDetails(true);
        return;
    }
    Row &row = d->rows[size_t(d->physicalCurrent())];
    row = d->backup;
    d->recalc(row);
    d->backup.clear();
    d->emitRowData(d->current);
    d->setState(State::Browse);
    d->notifyDetails(false);
}

bool Dataset::remove()
{
    if (!isOpen() || d->current < 0)
        return false;
    if (d->state == State::Insert) {
        cancel();
        return true;
    }
    cancel();
    const int physical = d->physicalCurrent();
    try {
        const Row &row = d->rows[size_t(physical)];
        d->execute(d->statement(d->deleteSql, 'd'), row, row);
    } catch (const Error &error) {
        if (d->deleteError && d->deleteError(*this, error) == ErrorAction::Abort)
            return false;
        throw;
    }
    const int position = d->current;
    d->notify([this, position] { emit rowAboutToBeRemoved(position); });
    d->removePhysical(physical);
    d->notify([this, position] { emit rowRemoved(position); });
    d->current = d->view.isEmpty() ? -1 : qMin(position, int(d->view.size()) - 1);
    d->emitCurrent();
    d->notifyDetails(true);
    return true;
}

void Dataset::setUpdateStatements(const QString &insertSql, const QString &modifySql,
                                  const QString &deleteSql)
{
    d->insertSql = insertSql;
    d->modifySql = modifySql;
    d->deleteSql = deleteSql;
    d->generatedStatements = false;
    d->keyField.clear();
    d->updateTable.clear();
    for (const QString *s : {&insertSql, &modifySql, &deleteSql}) {
        if (d->updateTable.isEmpty())
            d->updateTable = sqlmeta::statementTable(*s);
    }
    d->applyTableMetadata();
}

void Dataset::setUpdateTable(const QString &table, const QString &keyField)
{
    d->insertSql.clear();
    d->modifySql.clear();
    d->deleteSql.clear();
    d->generatedStatements = true;
    d->updateTable = table.toUpper();
    d->keyField = keyField.toUpper();
    d->applyTableMetadata();
}

QString Dataset::updateTable() const
{
    return d->updateTable;
}

void Dataset::setAfterInsert(Handler handler)
{
    d->afterInsert = std::move(handler);
}

void Dataset::setFieldChangeHandler(const QString &field, FieldHandler handler)
{
    d->fieldHandlers.insert(field.toUpper(), std::move(handler));
}

void Dataset::setCalcHandler(CalcHandler handler)
{
    d->calc = std::move(handler);
}
void Dataset::addBeforePost(QObject *context, std::function<bool()> check)
{
    std::erase_if(d->beforePost, [](const auto &entry) { return !entry.first; });
    d->beforePost.emplace_back(context, std::move(check));
}

void Dataset::setPostErrorHandler(ErrorHandler handler)
{
    d->postError = std::move(handler);
}
void Dataset::setDeleteErrorHandler(ErrorHandler handler)
{
    d->deleteError = std::move(handler);
}

void Dataset::setMaster(Dataset *master, const QString &masterField, const QString &detailField)
{
    if (d->master)
        d->master->d->details.removeAll(QPointer<Dataset>(this));
    d->master = master;
    d->masterField = masterField;
    d->detailField = detailField;
    d->linkKey = QVariant();
    if (master)
        master->d->details.append(QPointer<Dataset>(this));
    if (isOpen())
        refresh();
}

Dataset *Dataset::master() const
{
    return d->master;
}

void Dataset::setSort(const QString &field, Qt::SortOrder order)
{
    if (!field.isEmpty() && d->fieldsBuilt)
        d->fieldAt(field);
    if (isEditing() && !post())
        return;
    d->sortField = field;
    d->sortOrder = order;
    if (!isOpen())
        return;
    const int physical = d->physicalCurrent();
    d->sortView();
    d->restoreCurrent(physical, 0);
    d->emitReset();
    d->emitCurrent();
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
        filter.bind([this](const QString &column) { return d->indexOf(column); });
    if (isEditing() && !post())
        return;
    d->filter = std::move(filter);
    d->filterText = condition;
    if (!isOpen())
        return;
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
        const QVariant &v = d->rows[size_t(d->view[row])][column];
        bool found = false;
        if (options.testFlag(PartialKey))
            found = (f.isText() ? v.toString() : f.displayText(v)).startsWith(phrase, cs);
        else if (f.isText())
            found = value.isNull() ? v.isNull()
                                   : !v.isNull() && v.toString().compare(phrase, cs) == 0;
        else
            found = sameValue(v, target);
        if (found)
            return setCurrentRow(row);
    }
    return false;
}

void Dataset::disableControls()
{
    ++d->disabled;
}

void Dataset::enableControls()
{
    if (d->disabled == 0 || --d->disabled > 0 || !d->held)
        return;
    d->held = false;
    emit rowsReset();
    emit currentRowChanged(d->current);
    emit stateChanged(d->state);
}

bool Dataset::controlsDisabled() const
{
    return d->disabled > 0;
}

// --- Common operations --------------------------------------------------------------------

void closeIfOpen(Dataset &dataset)
{
    if (dataset.isOpen())
        dataset.close();
}

void openIfClosed(Dataset &dataset)
{
    if (!dataset.isOpen())
        dataset.open();
}

bool postIfEditing(Dataset &dataset)
{
    return dataset.isEditing() ? dataset.post() : true;
}

void cancelIfEditing(Dataset &dataset)
{
    if (dataset.isEditing())
        dataset.cancel();
}

void refreshAndRelocate(Dataset &dataset, const QString &keyField)
{
    const QVariant key = dataset.value(keyField);
    if (key.isNull()) {
        dataset.refresh();
        return;
    }
    const int id = key.toInt();
    dataset.refresh();
    dataset.locate(keyField, id);
}

} // namespace garo
