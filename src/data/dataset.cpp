/*
 * Reads the rows of a dataset's SELECT into memory, keeps a current row within the visible view
 * and applies field assignments with their handlers. readRows turns the named statement into a
 * positional one and fills its slots from the parameters and the master's key. When a filter
 * allows it, it adds day-range conditions on DATE columns to the statement, then executes it,
 * builds the fields and copies each record into a Row. readRanges remembers that narrowing so
 * readCovers can tell whether a later filter needs a new read. open, refresh and reread all go
 * through readRows and rebuildView before they place the current row and emit signals.
 */
#include "dataset_p.h"

#include "connection.h"
#include "readprogress.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>

#include <utility>

// A dataset's query and parameters, reading the rows, the current row and its values, the
// handlers and the held signals. The fields, the view, the writing and the master link have
// files of their own.

namespace garo {

namespace {

// Bool counts as a number, so sameValue treats true and an Int 1 as equal.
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

// The one receiver for every read's progress, swapped by ReadProgress::install; while null, reads
// report nothing.
ReadProgress *g_readProgress = nullptr;

// Tells the installed ReadProgress how far one read has come, and that it ended.
class ReadingReport
{
public:
    // The timer starts when the report is created, just before the query executes, so the elapsed
    // time includes the execution.
    ReadingReport() { m_timer.start(); }
    ~ReadingReport()
    {
        // finished() is sent only after at least one progress report, so a read of fewer than 256
        // rows reports nothing at all.
        if (m_told && g_readProgress)
            g_readProgress->finished();
    }
    ReadingReport(const ReadingReport &) = delete;
    ReadingReport &operator=(const ReadingReport &) = delete;

    void progress(qsizetype rows)
    {
        if (!g_readProgress)
            return;
        m_told = true;
        g_readProgress->reading(rows, m_timer.elapsed());
    }

private:
    QElapsedTimer m_timer;
    bool m_told = false;
};

} // namespace

// Returns the receiver that was installed before, so a caller can put it back.
ReadProgress *ReadProgress::install(ReadProgress *progress)
{
    return std::exchange(g_readProgress, progress);
}

ReadProgress *ReadProgress::installed()
{
    return g_readProgress;
}

// Nulls equal only nulls. Two numbers compare as doubles when either side is Double or Float,
// otherwise as long long: Int 3 equals LongLong 3 and Double 3.0, but not Double 3.5. Any other
// pair uses QVariant's own comparison.
bool Dataset::Private::sameValue(const QVariant &a, const QVariant &b)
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

// The dates of a narrowed read, written into the statement: ISO days, nothing to escape.
static QString dayRangeCondition(const QString &column, const DayRange &range)
{
    // A range end that is not valid adds no bound; with neither end valid the result is empty, and
    // the caller drops it.
    QStringList parts;
    if (range.first.isValid())
        parts << QStringLiteral("%1 >= DATE '%2'").arg(column, range.first.toString(Qt::ISODate));
    if (range.last.isValid())
        parts << QStringLiteral("%1 <= DATE '%2'").arg(column, range.last.toString(Qt::ISODate));
    return parts.join(QStringLiteral(" AND "));
}

std::vector<Row> Dataset::Private::readRows()
{
    // st.params lists the parameter names in slot order; they are compared upper-cased, as
    // paramKey stores them.
    const sqlmeta::PositionalStatement st = sqlmeta::toPositional(sql);
    const QString linkParam = master ? masterField.toUpper() : QString();
    // Without a parameter named like the master field, the master key is not passed to the
    // database at all.
    linkByParam = master && st.params.contains(linkParam);
    if (master)
        linkKey = masterKey();

    QVariantList values;
    // Each slot takes the master key for the link parameter, otherwise the set value, or a null
    // QVariant for a name never set.
    for (const QString &name : st.params)
        values.append(linkByParam && name == linkParam ? linkKey : params.value(name));
    QSqlQuery query(db);
    // Rows are read once, front to back, so the driver need not keep them for scrolling back.
    query.setForwardOnly(true);
    const QString plain = st.sql(values);
    QHash<QString, DayRange> narrowedBy;
    QString narrowed;
    // Narrowing needs both a filter and a key field.
    if (!filter.isEmpty() && !keyField.isEmpty()) {
        // The rows the filter cannot show are not read: the database leaves out those whose
        // days lie outside the filter's range on a DATE column of a table. The rows kept are
        // the same and in the same order; the others are read when a filter wants them.
        const QHash<QString, DayRange> ranges = filter.dayRanges([this](const QString &name) {
            // On the first read, before fields exist, a name counts when sqlmeta finds a table
            // with a DATE column of that name. Later it must be a Date field with a table name
            // whose column sqlmeta confirms.
            const int index = fieldsBuilt ? indexOf(name) : -1;
            if (index < 0)
                return !fieldsBuilt && !sqlmeta::dateColumnTable(db, name).isEmpty();
            const Field &f = *fields[size_t(index)];
            return f.type() == FieldType::Date && !f.tableName().isEmpty()
                && sqlmeta::columnInfo(db, f.tableName(), f.name());
        });
        QStringList conditions;
        for (auto it = ranges.constBegin(); it != ranges.constEnd(); ++it)
            conditions << dayRangeCondition(it.key(), it.value());
        // Ranges with neither end set produce empty conditions; if only those remain, the
        // statement is not narrowed.
        conditions.removeAll(QString());
        if (!conditions.isEmpty()) {
            narrowed = sqlmeta::withCondition(plain, conditions.join(QStringLiteral(" AND ")));
            narrowedBy = ranges;
        }
    }
    // Prepared once: each prepare of a query starts a transaction of its own. A statement
    // whose column names the database reads otherwise (an ambiguous name in a join, a name the
    // statement lacks) is read whole, as before.
    if (narrowed.isEmpty() || !query.prepare(narrowed)) {
        narrowedBy.clear();
        if (!query.prepare(plain))
            throwDbError(query.lastError());
    }
    // Created before execution so its timer covers the query's run as well as the row loop.
    ReadingReport report;
    bindAndExec(query, values);

    const QSqlRecord record = query.record();
    // The filter is bound again to the fields just built from this record.
    buildFields(record);
    if (!filter.isEmpty())
        bindFilter(filter);
    // A name guessed on the first read may turn out not to be a table's Date field once the fields
    // exist; then the plain statement runs again and the read is whole.
    for (auto it = narrowedBy.constBegin(); it != narrowedBy.constEnd(); ++it) {
        // Named like a table's DATE column, but not one (an expression under its name): read
        // whole after all.
        const int index = indexOf(it.key());
        if (index < 0 || fields[size_t(index)]->type() != FieldType::Date
            || fields[size_t(index)]->tableName().isEmpty()) {
            narrowedBy.clear();
            if (!query.prepare(plain))
                throwDbError(query.lastError());
            bindAndExec(query, values);
            break;
        }
    }

    // Each Row has one slot per field; only the query's columns are copied here, and any later
    // slots stay null.
    const int columns = record.count();
    const int width = int(fields.size());
    std::vector<Row> result;
    while (query.next()) {
        Row row(width);
        QVariant *values = row.data();
        for (int c = 0; c < columns; ++c)
            values[c] = query.value(c);
        result.push_back(std::move(row));
        // Reports every 256 rows: a read of 600 rows reports at 256 and 512.
        if ((result.size() & 0xff) == 0)
            report.progress(qsizetype(result.size()));
    }
    // next() also returns false on a failure, so the error is checked after the loop.
    if (query.lastError().isValid())
        throwDbError(query);
    // Set only after a successful read; a thrown error leaves the previous ranges.
    readRanges = narrowedBy;
    return result;
}

bool Dataset::Private::readCovers(const RowFilter &f) const
{
    // No narrowing means every row was read, so any filter is covered.
    if (readRanges.isEmpty())
        return true;
    // The predicate accepts every name, so the wanted ranges cover all columns the filter bounds
    // by day.
    const QHash<QString, DayRange> wanted = f.dayRanges([](const QString &) { return true; });
    for (auto it = readRanges.constBegin(); it != readRanges.constEnd(); ++it) {
        if (!it.value().contains(wanted.value(it.key())))
            return false;
    }
    return true;
}

void Dataset::Private::run(QSqlQuery &query, const sqlmeta::PositionalStatement &statement,
                           const QVariantList &values)
{
    if (!query.prepare(statement.sql(values)))
        throwDbError(query);
    bindAndExec(query, values);
}

// The nulls are written into the statement's text (see PositionalStatement::sql()).
void Dataset::Private::bindAndExec(QSqlQuery &query, const QVariantList &values)
{
    // Nulls are written into the statement's text, so only non-null values are bound, at positions
    // that skip the nulls: values (5, null, "x") bind 5 at 0 and "x" at 1.
    int position = 0;
    for (const QVariant &value : values) {
        if (!value.isNull())
            query.bindValue(position++, value);
    }
    if (!execChecked(query))
        throwDbError(query);
}

// --- CalcRow ------------------------------------------------------------------------------

QVariant CalcRow::value(const QString &field) const
{
    // Reads the handler's row by field index, not the dataset's current row.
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
    // Stored fields are refused; the value is converted to the calculated field's type before it
    // is stored.
    if (!f.isCalculated())
        throw Error(QStringLiteral("Pole %1 nie jest polem obliczanym.").arg(f.name()));
    (*m_row)[f.index()] = f.convert(value);
}

// --- Dataset ------------------------------------------------------------------------------

Dataset::Dataset(const QSqlDatabase &db, const QString &sql, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this))
{
    // Nothing runs here; the query is read only at open().
    d->db = db;
    d->sql = sql;
}

Dataset::~Dataset()
{
    // Unlinks in both directions, so neither the master nor any detail keeps a pointer to this
    // dataset.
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
    // Closing first drops the rows read with the old text.
    close();
    d->sql = sql;
}

QString Dataset::sql() const
{
    return d->sql;
}

static QString paramKey(const QString &name)
{
    // ":id", "ID" and "Id" all give the key "ID".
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

void Dataset::open()
{
    // Opening an open dataset does nothing; a query of only whitespace raises Error.
    if (isOpen())
        return;
    if (d->sql.trimmed().isEmpty())
        throw Error(QStringLiteral("Zbiór danych nie ma zapytania."));
    d->setRows(d->readRows());
    // The state is set before the view is rebuilt; the current row is then the first visible one,
    // or -1 when none is.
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
    d->setRows({});
    // Cleared so the next open is not judged against the old narrowing.
    d->readRanges.clear();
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
    // When the post fails, the refresh is abandoned and the rows stay as they were.
    if (isEditing() && !post())
        return;
    d->reread(true);
}

void Dataset::Private::reread(bool detailsToo)
{
    // Another workstation may have added or removed rows: the row number may now be another
    // record's, the key is not.
    const int position = current;
    // The key is taken before the rows are replaced, because afterwards the row number may point
    // at another record.
    const QVariant key = currentKey();
    setRows(readRows());
    rebuildView();
    if (!moveToKey(key))
        current = view.isEmpty() ? -1 : qBound(0, position, int(view.size()) - 1);
    emitReset();
    emitCurrent();
    notifyDetails(detailsToo);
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
    // Out-of-range rows return false; the current row returns true without posting.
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
    // From -1 with rows present, this moves to row 0.
    return d->current + 1 < rowCount() && setCurrentRow(d->current + 1);
}
bool Dataset::prior()
{
    // False at row 0 and at -1.
    return d->current > 0 && setCurrentRow(d->current - 1);
}

QVariant Dataset::value(const QString &field) const
{
    const int column = d->fieldAt(field).index();
    // view maps a visible row to its index in rows; with no current row the result is null.
    return d->current < 0 ? QVariant() : d->cell(d->view[d->current], column);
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
    // Out-of-range row or column gives a null QVariant, so grid models need not check first.
    if (row < 0 || row >= rowCount() || column < 0 || column >= fieldCount())
        return {};
    return d->cell(d->view[row], column);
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
    // In Edit the value comes from the backup taken when editing began; an inserted row had no
    // stored value, so it gives null.
    if (d->state == State::Edit)
        return d->backup[column];
    if (d->state == State::Insert)
        return {};
    return value(field);
}

void Dataset::setShownValue(int row, const QString &name, const QVariant &value)
{
    Field &f = d->fieldAt(name);
    if (row < 0 || row >= int(d->view.size()))
        throw Error(QStringLiteral("Brak wiersza %1.").arg(row + 1));
    if (f.isCalculated() || (isEditing() && row == d->current)) {
        throw Error(QStringLiteral("Pola '%1' tego wiersza nie można tak zmienić.").arg(f.label()));
    }
    // The value goes into the physical row, and its calculated fields are recomputed before the
    // view is told.
    const int physical = d->view[row];
    d->rows[size_t(physical)][f.index()] = f.convert(value);
    d->recalcAt(physical);
    d->emitRowData(row);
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
    // Handlers are keyed by upper-cased name, as setFieldChangeHandler stores them.
    const QString key = f.name().toUpper();
    const auto handler = d->fieldHandlers.constFind(key);
    // A field whose handler is already running is not handled again, which stops a handler from
    // re-entering itself.
    const bool handled
        = handler != d->fieldHandlers.constEnd() && !d->runningHandlers.contains(key);
    const int rowIndex = d->view[d->current];
    // The row is copied only when a handler will run, so that it can be restored if the handler
    // throws.
    Row before;
    {
        const QVariant converted = f.convert(value);
        // The check runs before the row is touched, so an Error from it leaves the field as it
        // was.
        if (f.valueCheck())
            f.valueCheck()(converted);
        Row &row = d->rows[size_t(rowIndex)];
        if (handled)
            before = row;
        row[f.index()] = converted;
        d->recalcAt(rowIndex);
    }
    d->emitRowData(d->current);
    if (handled) {
        // Its own assignments inside the handler must not start it again.
        const FieldHandler run = *handler;
        d->runningHandlers.insert(key);
        try {
            run(*this, f);
        } catch (...) {
            d->runningHandlers.remove(key);
            // A value the handler could not carry through (a line value beyond what a field
            // holds) is taken back with what the handler did to the row, so the row is never
            // saved half changed.
            if (isEditing() && size_t(rowIndex) < d->rows.size()) {
                d->rows[size_t(rowIndex)] = before;
                d->recalcAt(rowIndex);
                if (const int shown = int(d->view.indexOf(rowIndex)); shown >= 0)
                    d->emitRowData(shown);
            }
            throw;
        }
        d->runningHandlers.remove(key);
    }
    d->notifyDetails(false);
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

void Dataset::disableControls()
{
    ++d->disabled;
}

void Dataset::enableControls()
{
    // An unmatched call does nothing. After two disables, the first enable only lowers the count;
    // the second emits, and only if a signal was held.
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
    // A null key skips relocating; otherwise the key is read as an int and located after the
    // refresh.
    const QVariant key = dataset.value(keyField);
    if (key.isNull()) {
        dataset.refresh();
        return;
    }
    const int id = key.toInt();
    dataset.refresh();
    dataset.locate(keyField, id);
}

void declareFields(Dataset &dataset, std::span<const FieldDecl> fields)
{
    // An empty label or format keeps the field's default; required is applied only when set, to
    // either value; readOnly and multiLine are only ever switched on.
    for (const FieldDecl &f : fields) {
        Field &field = dataset.addField(f.name);
        if (!f.label.isEmpty())
            field.setLabel(f.label);
        if (!f.format.isEmpty())
            field.setDisplayFormat(f.format);
        if (f.required)
            field.setRequired(*f.required);
        if (f.readOnly)
            field.setReadOnly(true);
        if (f.multiLine)
            field.setMultiLine(true);
    }
}

} // namespace garo
