#pragma once

#include "errors.h"
#include "field.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>

namespace garo {

class Dataset;

// The row a calculated-field handler fills: read any field, assign calculated ones. It is not
// necessarily the dataset's current row (rows are calculated when first needed: shown,
// sorted, filtered or located by a calculated field, edited), so a handler reads this row only.
class CalcRow
{
public:
    QVariant value(const QString &field) const;
    // The value as text, "" for null.
    QString text(const QString &field) const;
    bool isNull(const QString &field) const;
    // Only calculated fields may be assigned here.
    void setValue(const QString &field, const QVariant &value);
    Dataset &dataset() const { return *m_dataset; }

private:
    friend class Dataset;
    CalcRow(Dataset *dataset, QList<QVariant> *row)
        : m_dataset(dataset)
        , m_row(row)
    {
    }
    Dataset *m_dataset;
    QList<QVariant> *m_row;
};

// The rows of one SELECT held in memory, with a current row and an editing state, on one
// connection. Rows are sorted by one field and narrowed by a row filter in memory; changes are
// written by insert/modify/delete statements, given or generated for one table.
//
// Row numbers in this API count the visible rows in their current order (after the filter and
// the master link), 0-based. Signals for views and bound controls are held while controls are
// disabled (see disableControls()).
class Dataset : public QObject
{
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)
    // What an error handler tells the failed post or delete to do: Abort ends it quietly
    // (post() or remove() return false), Fail lets the error propagate to the caller.
    enum class ErrorAction { Abort, Fail };
    enum LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    using Handler = std::function<void(Dataset &)>;
    using FieldHandler = std::function<void(Dataset &, Field &)>;
    using CalcHandler = std::function<void(CalcRow &)>;
    using ErrorHandler = std::function<ErrorAction(Dataset &, const Error &)>;

    explicit Dataset(const QSqlDatabase &db, const QString &sql = {}, QObject *parent = nullptr);
    ~Dataset() override;

    QSqlDatabase database() const;

    // --- The query --------------------------------------------------------------------------
    // Named parameters are written :name; changing the text closes the dataset. Fields the new
    // text no longer returns are dropped at the next open (calculated ones stay).
    void setSql(const QString &sql);
    QString sql() const;
    // Sets a parameter by name (with or without the colon, any case); used at the next open
    // or refresh. Parameters never set are NULL.
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;

    // --- Fields -----------------------------------------------------------------------------
    // Declares a query column ahead of the first open so its settings can be made early; open
    // raises Error when the query does not return it.
    Field &addField(const QString &name);
    // A field the calc handler fills for every row (clc_...).
    Field &addCalculatedField(const QString &name, FieldType type, int size = 0);
    // Raises Error for an unknown name. Names compare case-insensitively.
    Field &field(const QString &name);
    const Field &field(const QString &name) const;
    Field &field(int index);
    const Field &field(int index) const;
    Field *findField(const QString &name);
    int fieldIndex(const QString &name) const; // -1 when unknown
    int fieldCount() const;

    // --- Opening --------------------------------------------------------------------------
    // Runs the query and reads its rows; a database error raises DbError. With a row filter
    // set and a key field known, rows whose date in a table's DATE column lies outside the
    // days the filter lets through are not read: the database leaves them out. They are read
    // when a filter that may show them is set (see setFilter()). Calculated fields are filled
    // when a row is first shown, sorted, filtered or located by one of them.
    void open();
    void close();
    // Reads the rows again, keeping sort and filter. The record that was current stays current
    // when it is still there, found by its key (see keyField()); otherwise, or without a key,
    // the same row number does (limited to the rows there are). Posts a pending edit first.
    // Opens a closed dataset.
    void refresh();
    bool isOpen() const { return state() != State::Inactive; }
    State state() const;
    bool isEditing() const { return state() == State::Edit || state() == State::Insert; }

    // --- Rows and the current row -------------------------------------------------------
    int rowCount() const;
    bool isEmpty() const { return rowCount() == 0; }
    int currentRow() const; // -1 when there is none
    // Makes `row` current, posting a pending edit first; false when the row does not exist or
    // the post was aborted.
    bool setCurrentRow(int row);
    bool first();
    bool last();
    bool next(); // false at the last row
    bool prior(); // false at the first row

    // Values of the current row (null when there is none).
    QVariant value(const QString &field) const;
    QString text(const QString &field) const; // value as text, "" for null
    bool isNull(const QString &field) const;
    QString displayText(const QString &field) const;
    // Values of any visible row by field index (fast path for grid models).
    QVariant value(int row, int column) const;
    QString displayText(int row, int column) const;
    // The value the current row had when editing began (the posted value in Browse state).
    QVariant oldValue(const QString &field) const;

    // Assigns a field of the current row, which must be in Edit or Insert state (else Error).
    // The value is converted to the field's type (a text longer than the field's size raises
    // ConversionError: nothing is ever cut), the field's value check runs (an Error it raises
    // leaves the field as it was), the calculated fields are recomputed and the field's change
    // handler runs, on every assignment, also when the value does not change. A handler's
    // assignment to its own field does not run it again; assignments to other fields do run
    // theirs.
    void setValue(const QString &field, const QVariant &value);
    void clearValue(const QString &field) { setValue(field, QVariant()); }
    // Shows `value` in `field` of the visible `row` without writing it anywhere, as though it
    // had been read so: what a window shows of a change that another row's save will write.
    // The next read shows the stored value again. No handler runs; the calculated fields
    // follow. Not for the row being edited (Error).
    void setShownValue(int row, const QString &field, const QVariant &value);

    // --- Editing --------------------------------------------------------------------------
    // Adds an empty row at the end and makes it current in Insert state; a detail fills its
    // link column from the master, then the after-insert handler runs.
    void append();
    // The same with the new row put at the cursor: before the current row (at the end of an
    // empty list). It stays there when saved, until the rows are read or sorted again.
    void insert();
    // Puts the current row in Edit state (nothing when already editing; Error without rows).
    void edit();
    // Saves the current row. Empty columns of the update table with a database default take
    // it (on insert); an empty required field refuses the post with Error. Returns false when
    // a before-post check stopped it or the post-error handler aborted; an error without a
    // handler, or one the handler fails, propagates. A row that another workstation is
    // changing at the same moment (an update conflict or a lock) is refused with a DbError
    // whose text says so in Polish (isUpdateConflict() holds for it). Any failure leaves the
    // row in Edit or Insert state with its values. Does nothing (returns true) in Browse state.
    bool post();
    // Drops the changes: an inserted row disappears, an edited one gets its old values back.
    void cancel();
    // Deletes the current row in the database and here. Returns false when there is no row or
    // the delete-error handler aborted; the row then stays. Cancels a pending edit first.
    bool remove();

    // --- Saving ---------------------------------------------------------------------------
    // Statements with named parameters: a parameter :COLUMN takes the row's value of that
    // field, :OLD_COLUMN the value it had before the edit (for the key of modify and delete).
    // The edited table (for column defaults and NOT NULL) is read from the statements.
    void setUpdateStatements(const QString &insertSql, const QString &modifySql,
                             const QString &deleteSql);
    // Generated statements on one table, the row found by `keyField`: an insert of every field
    // that is a column of `table`, an update of only the columns whose values the edit changed
    // (none changed: no statement at all), so a save never writes back over what another
    // window or workstation saved meanwhile in the other columns.
    void setUpdateTable(const QString &table, const QString &keyField);
    QString updateTable() const;
    // The field whose value identifies a record, which refresh() follows: the key of
    // setUpdateTable(), or the one :OLD_ parameter of the given modify (or delete) statement;
    // empty when not known. Datasets that write nothing may name theirs here.
    void setKeyField(const QString &field);
    QString keyField() const;
    // A draft: rows saved and deleted change this dataset alone and reach no table, for a
    // document that its module writes whole at the end (a correction being made). The checks
    // of a save (required fields, before-post checks) still run.
    void setKeptInMemory(bool kept);

    // --- Handlers -------------------------------------------------------------------------
    void setAfterInsert(Handler handler);
    void setFieldChangeHandler(const QString &field, FieldHandler handler);
    void setCalcHandler(CalcHandler handler);
    void setPostErrorHandler(ErrorHandler handler);
    // Runs before every post of a row in Edit or Insert state, in the order added, for as long
    // as `context` lives. A check that returns false stops the post, which then returns false
    // (the check has told the user why). Bound controls write their pending texts here.
    void addBeforePost(QObject *context, std::function<bool()> check);
    // The data module's own check before every post of a row in Edit or Insert state, after
    // those of addBeforePost() (so the bound controls have written their texts). False stops
    // the post, which then returns false (the check has told the user why or asked).
    void setBeforePost(std::function<bool(Dataset &)> check);
    void setDeleteErrorHandler(ErrorHandler handler);
    // The data module's own check before every delete of a stored row: it refuses by raising
    // Error, which reaches the caller of remove() with nothing deleted.
    void setBeforeDelete(Handler check);
    // Work that belongs to every save of a row: it runs right after the row's insert or
    // modify (also when the edit changed no column), with the row still in Edit or Insert
    // state, in one transaction with it (joining one the caller has begun), so that a failure
    // of either leaves both unwritten. Its errors reach the post-error handler as the
    // statement's would.
    void setWriteStep(Handler step);

    // --- Master/detail ----------------------------------------------------------------------
    // Makes this dataset show the rows whose `detailField` equals the master's current
    // `masterField`, following the master's current row. When the SQL has a parameter named
    // like `masterField`, the dataset is read again with that parameter; otherwise it reads
    // all rows once and narrows them in memory. No master row (or an empty key): no rows.
    // A pending edit of the detail is posted before it follows. Details follow their master
    // also while its controls are disabled. Pass nullptr to unlink.
    void setMaster(Dataset *master, const QString &masterField, const QString &detailField);
    Dataset *master() const;

    // --- Sort, filter, locate -------------------------------------------------------------
    // In memory, by one field, stable; texts by Polish collation, nulls as the smallest
    // values. The current row stays current. An empty field name restores the read order.
    // Raises Error for a field the open dataset does not have. Posts a pending edit first.
    void setSort(const QString &field, Qt::SortOrder order = Qt::AscendingOrder);
    // setSort() and refresh() in one, reading and sorting the rows once: what a click on a
    // column title does. The current record stays current (found by its key); details follow
    // only when it is another one.
    void refreshSorted(const QString &field, Qt::SortOrder order);
    QString sortField() const;
    Qt::SortOrder sortOrder() const;
    // A condition text (see RowFilter); empty shows every row. Raises Error for a text it
    // cannot read or a column the dataset does not have, keeping the previous filter. The
    // current row stays current when it passes, otherwise the first row becomes current.
    // When the rows were read for a narrower filter (see open()), they are read again.
    void setFilter(const QString &condition);
    QString filter() const;
    // Finds the first row, in the current order among the visible rows, whose field equals
    // `value` (PartialKey: whose display text begins with it; CaseInsensitive: ignoring
    // letter case). Makes it current and returns true; leaves the current row otherwise.
    bool locate(const QString &field, const QVariant &value, LocateOptions options = {});

    // --- Bound controls -------------------------------------------------------------------
    // Holds the view signals until the matching enableControls(); calls nest. On the last
    // enableControls(), when anything was held: rowsReset, currentRowChanged, stateChanged.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

signals:
    void stateChanged(garo::Dataset::State state);
    void currentRowChanged(int row);
    // A value of the row changed (assignment, cancel, post).
    void rowDataChanged(int row);
    // The rows may all be different (open, close, refresh, sort, filter, master move,
    // resumed controls): read everything again.
    void rowsReset();
    // Pairs around adding and removing one row, for beginInsertRows()/beginRemoveRows().
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);

private:
    struct Private;
    std::unique_ptr<Private> d;
    friend class CalcRow;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Dataset::LocateOptions)

// --- Common operations of every data module and window -------------------------------------

void closeIfOpen(Dataset &dataset);
void openIfClosed(Dataset &dataset);
// Posts when in Edit or Insert state; returns post()'s result (true when nothing to post).
bool postIfEditing(Dataset &dataset);
void cancelIfEditing(Dataset &dataset);
// Refreshes, then moves back to the row whose `keyField` has the key the current row had;
// when that row is gone the cursor stays where the refresh left it.
void refreshAndRelocate(Dataset &dataset, const QString &keyField);

// The fields of `dataset` that hold the same value as another record, according to a
// duplicate-key error (-803) of saving its current row: the columns of the clashing unique
// key or index. Empty when the error names none the dataset has.
QStringList duplicateKeyFields(Dataset &dataset, const DbError &error);

// A stored field as a data module declares it: the column's name, the label grids and
// messages show (none: the name), and optionally a display format, whether the field is
// required (unset: as the database's NOT NULL says), whether bound controls leave it alone and
// whether its text may hold line breaks (see Field::isMultiLine()).
struct FieldDecl
{
    QString name;
    QString label = {};
    QString format = {};
    std::optional<bool> required = {};
    bool readOnly = false;
    bool multiLine = false;
};

// Adds the declared fields to `dataset` in their order.
void declareFields(Dataset &dataset, std::span<const FieldDecl> fields);
inline void declareFields(Dataset &dataset, std::initializer_list<FieldDecl> fields)
{
    declareFields(dataset, std::span<const FieldDecl>(fields.begin(), fields.size()));
}

} // namespace garo
