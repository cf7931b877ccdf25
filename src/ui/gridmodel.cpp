/*
 * Presents a dataset as an editable or read-only table. GridModel maps the declared columns to
 * dataset fields, turns the dataset's row signals into model resets, inserts and removes, and
 * writes edited cells back. GridView keeps its selection and the dataset's current row in step
 * both ways, and sorts when a column title is clicked. GridDelegate is the cell editor: it checks
 * typed text against its field before the text may leave. m_changingRows, set between the
 * dataset's about-to and done row signals, stops the view from moving the dataset while rows come
 * or go.
 */
#include "gridmodel.h"

#include "data/dataset.h"
#include "data/fieldinput.h"
#include "data/messages.h"
#include "windowshortcuts.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTimer>

namespace garo {

// The cell editor of editable grids: a line edit whose text is checked against its field
// before it is committed, so a refused text keeps the editor open. Typing in it puts the row
// into Edit state, as typing in a bound box does; Escape drops the edit.
class GridDelegate : public QStyledItemDelegate
{
public:
    explicit GridDelegate(GridView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        // The model is reached through the index, so the length limit and the edit hook apply only
        // when the grid shows a GridModel. const_cast is needed because index.model() is const and
        // beginEdit changes state.
        auto *model = const_cast<GridModel *>(qobject_cast<const GridModel *>(index.model()));
        if (model) {
            const Field *field = model->dataset()->findField(model->column(index.column()).field);
            // Only text fields with a positive size limit the length. Other input is checked by
            // readInput in acceptable() and setData().
            if (field && field->isText() && field->size() > 0)
                editor->setMaxLength(field->size());
            // A persistent index follows row inserts and removes; once its row is gone, the edit
            // hook does nothing.
            const QPersistentModelIndex cell = index;
            QObject::connect(editor, &QLineEdit::textEdited, editor, [model, cell] {
                // The first keystroke moves the dataset to the edited row and starts Edit; later
                // keystrokes return early inside beginEdit.
                if (cell.isValid())
                    guarded([&] { model->beginEdit(cell.row()); });
            });
        }
        // The last editor created and its cell are remembered for acceptable() and discard(). The
        // QPointer turns null once the view deletes the editor.
        m_editor = editor;
        m_index = index;
        return editor;
    }

    QLineEdit *editor() const { return m_editor; }

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        // The editor opens on the display text, rounded to the field's format: left untouched
        // it must not store that rounding over the real value.
        const auto *line = qobject_cast<QLineEdit *>(editor);
        // Both conditions must hold to skip the write. For example, a cell shown rounded to two
        // decimals opens as that rounded text; if nothing is typed, no write happens and the
        // stored value stays as it was.
        if (line && !line->isModified() && line->text() == index.data(Qt::EditRole).toString())
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    // Closes the open editor without looking at its text.
    void discard()
    {
        if (!m_editor)
            return;
        // m_discarding makes the focus-out branch below skip the check while the editor closes.
        // The rollback clears it when discard() returns.
        QScopedValueRollback discarding(m_discarding, true);
        // RevertModelCache closes the editor without calling setModelData, so nothing is written.
        emit closeEditor(m_editor, QAbstractItemDelegate::RevertModelCache);
    }

    // False, after the error box when `report`, while the open editor holds a refused text.
    bool acceptable(bool report)
    {
        const auto *model = qobject_cast<const GridModel *>(m_index.model());
        // With no open editor, a cell that is gone or a model of another kind, there is nothing to
        // refuse.
        if (!m_editor || !m_index.isValid() || !model)
            return true;
        QString message;
        if (model->checkInput(m_index, m_editor->text(), &message))
            return true;
        if (report) {
            // m_reporting makes the editor's focus loss to the error box skip a second check and a
            // second box.
            QScopedValueRollback reporting(m_reporting, true);
            messages().error(message);
        }
        return false;
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object != m_editor)
            return QStyledItemDelegate::eventFilter(object, event);
        // The event is ignored so the editor does not claim the key, and returning true keeps the
        // base filter from handling it, so the shortcut goes to the window's action.
        if (event->type() == QEvent::ShortcutOverride
            && takenByWindowAction(m_editor, static_cast<QKeyEvent *>(event))) {
            // The window's action has the key ("Zapisz", "Anuluj"), as the menu shows it.
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent *>(event)->key()) {
            case Qt::Key_Escape:
                // Drops the edit at once, whatever the cell holds.
                m_view->cancelEdit();
                return true;
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Enter:
            case Qt::Key_Return:
                // A refused text swallows the key, so the editor stays open on its cell. An
                // accepted text passes the key on to the base filter.
                if (!acceptable(true))
                    return true;
                break;
            default:
                break;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // The error box takes the focus while it is shown; so does another window.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // Focus lost to the error box, to a popup or to another window, or lost during
            // discard(), keeps the editor open with its text and skips the check.
            if (m_reporting || m_discarding || reason == Qt::ActiveWindowFocusReason
                || reason == Qt::PopupFocusReason)
                return true;
            // After the box, the focus is given back on the next turn of the event loop, once the
            // current focus change is over; the QPointer skips this if the editor was closed
            // meanwhile. Returning true keeps the base filter from committing and closing the
            // editor.
            if (!acceptable(true)) {
                QPointer<QLineEdit> editor = m_editor;
                QTimer::singleShot(0, editor, [editor] {
                    if (editor)
                        editor->setFocus();
                });
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    GridView *m_view;
    // These are set from the const createEditor, hence mutable.
    mutable QPointer<QLineEdit> m_editor;
    mutable QPersistentModelIndex m_index;
    bool m_reporting = false;
    bool m_discarding = false;
};

// --- GridModel ------------------------------------------------------------------------------

GridModel::GridModel(Dataset *dataset, const QList<GridColumn> &columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dataset(dataset)
    , m_columns(columns)
{
    // data() reads fields by position, so positions are looked up here and again on each reset.
    resolveFields();
    // Field positions are looked up again between begin and end of the reset, so views asking
    // during endResetModel see the new positions.
    connect(dataset, &Dataset::rowsReset, this, [this] {
        beginResetModel();
        resolveFields();
        endResetModel();
    });
    connect(dataset, &Dataset::rowDataChanged, this, [this](int row) {
        // Rows out of range and a grid without columns are skipped, since no valid index spans
        // them.
        if (row >= 0 && row < rowCount() && !m_columns.isEmpty())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(dataset, &Dataset::rowAboutToBeInserted, this, [this](int row) {
        // m_changingRows covers each single-row insert and remove, so GridView::viewRowChanged
        // ignores the current-index moves the view makes meanwhile.
        m_changingRows = true;
        beginInsertRows({}, row, row);
    });
    connect(dataset, &Dataset::rowInserted, this, [this] {
        endInsertRows();
        m_changingRows = false;
    });
    connect(dataset, &Dataset::rowAboutToBeRemoved, this, [this](int row) {
        m_changingRows = true;
        beginRemoveRows({}, row, row);
    });
    connect(dataset, &Dataset::rowRemoved, this, [this] {
        endRemoveRows();
        m_changingRows = false;
    });
}

// Field positions change when the query is read again, which always resets the rows.
void GridModel::resolveFields()
{
    m_fieldIndex.clear();
    // m_fieldIndex keeps one entry per column, in column order: the dataset's position of that
    // column's field.
    for (const GridColumn &c : std::as_const(m_columns))
        m_fieldIndex.append(m_dataset->fieldIndex(c.field));
}

QString GridModel::caption(int column) const
{
    const GridColumn &c = m_columns.at(column);
    // An explicit title wins. Otherwise the field's label is used, or the raw field name when the
    // dataset has no such field.
    if (!c.title.isEmpty())
        return c.title;
    const Field *field = m_dataset->findField(c.field);
    return field ? field->label() : c.field;
}

int GridModel::columnOfField(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        // Field names match without regard to case. The first matching column wins, and -1 means
        // no column matches.
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void GridModel::setEditable(bool editable)
{
    // Setting the same mode again does nothing. A change resets the model, so views read every
    // cell's flags again and GridView applies its edit mode again.
    if (m_editable == editable)
        return;
    beginResetModel();
    m_editable = editable;
    endResetModel();
}

bool GridModel::isCellEditable(int column) const
{
    // A cell is editable only in an editable grid, in a column not declared read-only, whose field
    // exists and is not read-only.
    if (!m_editable || column < 0 || column >= m_columns.size() || m_columns[column].readOnly)
        return false;
    const Field *field = m_dataset->findField(m_columns[column].field);
    return field && !field->isReadOnly();
}

bool GridModel::checkInput(const QModelIndex &index, const QString &text, QString *message) const
{
    const Field *field = m_dataset->findField(m_columns.value(index.column()).field);
    // A column whose field the dataset lacks accepts any text.
    if (!field)
        return true;
    try {
        // readInput throws an Error for a text its field cannot take, and that error's text
        // becomes the message.
        readInput(*field, text);
        return true;
    } catch (const Error &error) {
        if (message)
            *message = error.text();
        return false;
    }
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_dataset->rowCount();
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return {};
    const GridColumn &c = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // The edit role returns the display text too, which is what GridDelegate::setModelData
        // compares against to skip untouched edits.
        return m_dataset->displayText(index.row(), m_fieldIndex[index.column()]);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.alignment);
    case Qt::BackgroundRole:
        return c.background.isValid() ? QVariant(QBrush(c.background)) : QVariant();
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return caption(section);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns[section].titleAlignment);
    case Qt::FontRole: {
        // With no marked column, the header keeps the style's font and background.
        if (m_marked < 0)
            return {};
        QFont font = QApplication::font("QHeaderView");
        font.setBold(false);
        font.setItalic(false);
        font.setStrikeOut(false);
        // The other style bits are cleared, so only the underline tells the marked column from the
        // others.
        font.setUnderline(section == m_marked);
        return font;
    }
    case Qt::BackgroundRole:
        if (m_marked < 0)
            return {};
        // While a column is marked, every section is shaded: the marked one in the
        // highlighted-text colour, the others in the tooltip background.
        return QBrush(QApplication::palette().color(section == m_marked ? QPalette::HighlightedText
                                                                        : QPalette::ToolTipBase));
    default:
        return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (isCellEditable(index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

void GridModel::beginEdit(int row)
{
    // The row is already being edited, so repeated keystrokes change nothing.
    if (m_dataset->isEditing() && row == m_dataset->currentRow())
        return;
    // A refused row move stops here, before Edit starts.
    if (row != m_dataset->currentRow() && !m_dataset->setCurrentRow(row))
        return;
    if (!m_dataset->isEditing())
        m_dataset->edit();
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !isCellEditable(index.column()))
        return false;
    const QString &name = m_columns[index.column()].field;
    try {
        // The text is converted before anything moves, so a refused text leaves the current row
        // and the dataset state untouched.
        const QVariant typed = readInput(m_dataset->field(name), value.toString());
        if (index.row() != m_dataset->currentRow() && !m_dataset->setCurrentRow(index.row()))
            return false;
        if (!m_dataset->isEditing())
            m_dataset->edit();
        m_dataset->setValue(name, typed);
        return true;
    } catch (const ConversionError &error) {
        messages().error(error.text());
    } catch (...) {
        reportException(std::current_exception());
    }
    return false;
}

void GridModel::mark(int column)
{
    // A negative column clears the marking. All sections are announced as changed, because the
    // previous mark may be anywhere.
    m_marked = column;
    if (!m_columns.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

bool GridModel::sortByColumn(int column, bool reread)
{
    // Sorting is refused outside Browse state and for a column out of range.
    if (column < 0 || column >= m_columns.size() || m_dataset->state() != Dataset::State::Browse)
        return false;
    // reread chooses refreshSorted over setSort; both sort ascending, and both mark the column.
    if (reread)
        m_dataset->refreshSorted(m_columns[column].field, Qt::AscendingOrder);
    else
        m_dataset->setSort(m_columns[column].field, Qt::AscendingOrder);
    mark(column);
    emit sorted(column, caption(column), m_columns[column].field);
    return true;
}

bool GridModel::toggleSortByColumn(int column)
{
    if (column < 0 || column >= m_columns.size() || m_dataset->state() != Dataset::State::Browse)
        return false;
    const QString &field = m_columns[column].field;
    // Clicking a new column reads the rows sorted ascending and marks that column. Clicking the
    // sorted column again flips between ascending and descending without changing the mark.
    if (m_dataset->sortField().compare(field, Qt::CaseInsensitive) != 0) {
        m_dataset->refreshSorted(field, Qt::AscendingOrder);
        mark(column);
    } else {
        m_dataset->refreshSorted(field,
                                 m_dataset->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                              : Qt::AscendingOrder);
    }
    emit sorted(column, caption(column), field);
    return true;
}

// --- GridView -------------------------------------------------------------------------------

// Many styles paint header sections their own way and ignore the model's background; Fusion
// fills them with it, so the sort marking shows on every platform.
static QStyle *headerStyle()
{
    // One Fusion style serves every grid header and is owned by the application; the QPointer lets
    // it be created again if it is ever deleted.
    static QPointer<QStyle> style;
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("Fusion"));
        style->setParent(qApp);
    }
    return style;
}

GridView::GridView(QWidget *parent)
    : QTableView(parent)
    , m_delegate(new GridDelegate(this))
{
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The grid starts as a read-only row list; applyEditMode switches this once a model is set.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    // Rows as dense as a list of records should be, not the style's roomy default.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // For example, a font 14 pixels high gives rows 20 pixels high.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setStyle(headerStyle());
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &GridView::titleClicked);
}

void GridView::setGridModel(GridModel *model)
{
    // Connections to the previous model and its dataset are dropped first, so an old dataset no
    // longer moves this view.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_model = model;
    setModel(model);
    if (!model)
        return;
    applyEditMode();
    for (int i = 0; i < model->columns().size(); ++i) {
        // A width of zero or less keeps the view's default column width.
        if (model->column(i).width > 0)
            setColumnWidth(i, model->column(i).width);
    }
    // setModel replaces the selection model, so the current-row connection is made after it, on
    // the new one.
    m_connections << connect(model->dataset(), &Dataset::currentRowChanged, this,
                             &GridView::followDataset)
                  << connect(model, &QAbstractItemModel::modelReset, this,
                             [this] {
                                 applyEditMode();
                                 followDataset();
                             })
                  << connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                             &GridView::viewRowChanged);
    followDataset();
}

// Grids edited in place select cells and start editing on a key; the others select rows.
void GridView::applyEditMode()
{
    if (m_model && m_model->isEditable()) {
        setSelectionBehavior(QAbstractItemView::SelectItems);
        setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                        | QAbstractItemView::AnyKeyPressed);
    } else {
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
}

void GridView::followDataset()
{
    if (!m_model)
        return;
    const int row = m_model->dataset()->currentRow();
    QModelIndex target;
    // The current cell's column is kept when the row changes, or column 0 when there is no current
    // cell. A row outside the model clears the selection.
    if (row >= 0 && row < m_model->rowCount())
        target = m_model->index(row, currentIndex().isValid() ? currentIndex().column() : 0);
    // m_following stops the selection change below from feeding back into viewRowChanged.
    QScopedValueRollback following(m_following, true);
    if (!target.isValid()) {
        selectionModel()->clear();
        return;
    }
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    // In row-selection mode the whole row is selected, not only the cell.
    if (selectionBehavior() == QAbstractItemView::SelectRows)
        flags |= QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(target, flags);
    scrollTo(target);
}

void GridView::viewRowChanged(const QModelIndex &current)
{
    // A view moves its current index off a row being removed; the dataset chooses its own.
    if (m_following || !m_model || m_model->m_changingRows || !current.isValid())
        return;
    Dataset *dataset = m_model->dataset();
    if (current.row() == dataset->currentRow())
        return;
    bool moved = false;
    try {
        moved = dataset->setCurrentRow(current.row());
    } catch (...) {
        reportException(std::current_exception());
    }
    // A refused or failed move puts the selection back on the dataset's row.
    if (!moved)
        followDataset();
}

void GridView::titleClicked(int section)
{
    if (!m_model)
        return;
    try {
        // A failing sort is reported here instead of escaping the slot.
        m_model->toggleSortByColumn(section);
    } catch (...) {
        reportException(std::current_exception());
    }
}

bool GridView::editorAcceptable(bool report)
{
    // Outside editing state there is no editor text to refuse.
    return state() != QAbstractItemView::EditingState || m_delegate->acceptable(report);
}

bool GridView::commitPendingEdit()
{
    QLineEdit *editor = m_delegate->editor();
    if (state() != QAbstractItemView::EditingState || !editor)
        return true;
    // A refused text shows the box and keeps the editor open. An accepted one is written through
    // setModelData, and then the editor is closed.
    if (!m_delegate->acceptable(true))
        return false;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void GridView::discardPendingEdit()
{
    // Only an open editor is discarded; without one, this does nothing.
    if (m_delegate->editor() && state() == EditingState)
        m_delegate->discard();
}

void GridView::cancelEdit()
{
    // The editor is closed without writing first, and then the dataset's edit, if there is one, is
    // cancelled; guarded reports any failure.
    discardPendingEdit();
    if (m_model)
        guarded([this] { cancelIfEditing(*m_model->dataset()); });
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Keys the cell editor leaves to the grid would move away from a refused text.
        if (!editorAcceptable(true)) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // On a read-only grid with a current cell, Enter is taken from the table and announced as
        // enterPressed.
        if (!isEditingCell() && m_model && !m_model->isEditable() && currentIndex().isValid()) {
            event->accept();
            emit enterPressed();
            return;
        }
        break;
    case Qt::Key_Escape:
        // Escape cancels the dataset's edit even when no cell editor is open, for example after a
        // cell has been committed.
        if (m_model && m_model->dataset()->isEditing()) {
            cancelEdit();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

void GridView::mousePressEvent(QMouseEvent *event)
{
    // The editor's focus loss has already shown why its text is refused.
    if (!editorAcceptable(false)) {
        // The click is swallowed, so the editor keeps its cell and its text.
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
    // A refused move put the view back on the dataset's row before the click selected the
    // clicked one.
    followDataset();
}

} // namespace garo
