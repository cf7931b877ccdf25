#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QTableView>

namespace garo {

class Dataset;
class GridDelegate;

// The alignments of cells and titles.
inline constexpr Qt::Alignment kAlignLeft = Qt::AlignLeft | Qt::AlignVCenter;
inline constexpr Qt::Alignment kAlignRight = Qt::AlignRight | Qt::AlignVCenter;
inline constexpr Qt::Alignment kAlignCentre = Qt::AlignCenter;

// One column of a grid: the field it shows and how.
struct GridColumn
{
    QString title = {}; // the field's label when empty
    QString field = {};
    Qt::Alignment alignment = kAlignLeft;
    bool readOnly = false;
    QColor background = {}; // invalid: the grid's own
    Qt::Alignment titleAlignment = kAlignLeft;
    int width = 0; // pixels; 0: the view's default
};

// A column of amounts or counts: the values and the title on the right.
inline GridColumn numberColumn(const QString &title, const QString &field, int width)
{
    return {.title = title,
            .field = field,
            .alignment = kAlignRight,
            .titleAlignment = kAlignRight,
            .width = width};
}

// The rows of a dataset as a table of declared columns, following every change of the dataset.
// Cells show the fields' display texts. In an editable grid, cells of columns that are neither
// read-only nor bound to a read-only field take typed values (the dataset goes into Edit state
// on the first one).
class GridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    GridModel(Dataset *dataset, const QList<GridColumn> &columns, QObject *parent = nullptr);

    Dataset *dataset() const { return m_dataset; }
    const QList<GridColumn> &columns() const { return m_columns; }
    const GridColumn &column(int column) const { return m_columns.at(column); }
    // The title shown for `column`.
    QString caption(int column) const;
    int columnOfField(const QString &field) const; // -1 when no column shows it

    // Cells edited in place (the dictionaries); a GridView then selects cells, not rows.
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    bool isCellEditable(int column) const;

    // Checks a text typed for a cell; false with the message to show when it is refused.
    bool checkInput(const QModelIndex &index, const QString &text, QString *message) const;
    // Typing began in a cell of `row`: makes it current and puts it into Edit state (nothing
    // when it is being edited already).
    void beginEdit(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Assigns the typed text to the row's field; a text that is no valid value is refused
    // with an error box and false.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The initial sort of a window: only when the dataset is open and in Browse state, sorts
    // ascending by the column's field, marks the column and refreshes, unless `reread` is
    // false: the window has just read the rows, which are then sorted as they are. False when
    // it did not.
    bool sortByColumn(int column, bool reread = true);
    // The sort of a title click: only in Browse state; another column sorts ascending and is
    // marked, the sorted column reverses its direction; the rows are read again and sorted
    // once. False when it did not.
    bool toggleSortByColumn(int column);
    // The column whose title is marked as sorted; -1 before any sort.
    int markedColumn() const { return m_marked; }

signals:
    // After sortByColumn() or toggleSortByColumn() sorted: the column, its title and field
    // (what a window's search record takes).
    void sorted(int column, const QString &caption, const QString &field);

private:
    friend class GridView;

    void resolveFields();
    void mark(int column);

    Dataset *m_dataset;
    QList<GridColumn> m_columns;
    QList<int> m_fieldIndex; // dataset field index per column, -1 when unknown
    int m_marked = -1;
    bool m_editable = false;
    bool m_changingRows = false; // between the begin and end of adding or removing a row
};

// A table view of a GridModel: its current row and the dataset's current row follow each
// other (moving to another row posts a pending edit; when that fails the view stays), a title
// click toggles the sort, Escape (in a cell editor or not) drops the dataset's pending edit,
// and a typed text that is no valid value keeps its cell editor open, except when the edit is
// dropped. The shortcuts of the window's actions reach them also from inside a cell editor.
class GridView : public QTableView
{
    Q_OBJECT

public:
    explicit GridView(QWidget *parent = nullptr);

    void setGridModel(GridModel *model);
    GridModel *gridModel() const { return m_model; }

    // Writes an open cell editor's text to its field and closes the editor, as a save action
    // must before posting. False, after the error box, when the text is refused; the editor
    // then stays open.
    bool commitPendingEdit();
    // Closes an open cell editor, dropping its text.
    void discardPendingEdit();
    // Drops the edit: the cell editor's text and the dataset's pending edit (what Escape does).
    void cancelEdit();
    // Whether a cell editor is open.
    bool isEditingCell() const { return state() == EditingState; }

signals:
    // Enter on a row of a grid that is not edited in place: the row is to be opened, as by a
    // double click.
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void applyEditMode();
    void followDataset();
    void viewRowChanged(const QModelIndex &current);
    void titleClicked(int section);
    // False (after the error box when `report`) while an open cell editor holds a text its
    // field refuses.
    bool editorAcceptable(bool report);

    QPointer<GridModel> m_model;
    GridDelegate *m_delegate;
    QList<QMetaObject::Connection> m_connections;
    bool m_following = false;
};

} // namespace garo
