#pragma once

#include "gridmodel.h"

#include "data/dataset.h"
#include "data/searchdata.h"

#include <QKeySequence>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>

class QMenu;
class QToolBar;

namespace garo {

class Dataset;
class RegisterView;

// What an action of a list window does.
enum class ActionKind {
    First,
    Prior,
    Next,
    Last,
    Add,
    Edit,
    Delete,
    Post,
    Cancel,
    Refresh,
    Search,
    Custom
};

// One action of a list window. Empty texts take the standard ones of the kind (captions,
// shortcuts and object names: see standardAction()).
struct ActionDecl
{
    ActionKind kind = ActionKind::Custom;
    QString name = {}; // object name; the standard one of the kind when empty
    QString caption = {};
    QString hint = {};
    QKeySequence shortcut = {};
    bool noShortcut = false; // no shortcut even where the kind has one
    // What the action does: a custom action's work, or a standard kind's own way of doing it
    // (keeping the kind's texts, picture and state rule).
    std::function<void(RegisterView &)> run = {};
    // Narrows the kind's state rule; a custom action without one is always enabled.
    std::function<bool(RegisterView &)> enabled = {};
    // A check button: its mark shows what this says, set again with the enabled states and
    // after every run, so a click never leaves it out of step with what it stands for.
    std::function<bool(RegisterView &)> checked = {};
};

// The standard texts of a kind: "Pierwszy" ... "&Szukaj" with Ctrl+D, Ctrl+P, Ctrl+U, Ctrl+Z,
// Ctrl+A, Ctrl+O, Ctrl+S and object names DataSetFirst1 ... actSearch.
ActionDecl standardAction(ActionKind kind);

// One item of a toolbar or menu list: a standard action named by its kind (the window's
// action of that kind, whatever its object name), an action by its object name, or "-", a
// separator.
class ActionRef
{
public:
    ActionRef(ActionKind kind)
        : m_kind(kind)
    {
    }
    ActionRef(const char *name)
        : m_name(QString::fromUtf8(name))
    {
    }
    ActionRef(const QString &name)
        : m_name(name)
    {
    }
    bool isSeparator() const { return m_name == QLatin1String("-"); }
    bool isKind() const { return m_name.isEmpty(); }
    ActionKind kind() const { return m_kind; }
    const QString &name() const { return m_name; }
    bool operator==(const ActionRef &other) const = default;

private:
    ActionKind m_kind = ActionKind::Custom;
    QString m_name;
};
using ActionList = QList<ActionRef>;

// The four standard navigation actions, in toolbar and menu order.
inline const ActionList kNavigation
    = {ActionKind::First, ActionKind::Prior, ActionKind::Next, ActionKind::Last};

// A list that is only looked through: the navigation actions with their menu accelerators,
// "Odśwież" and "Szukaj" (Ctrl+F), and their toolbar.
QList<ActionDecl> browseActions();
inline const ActionList kBrowseToolbar
    = kNavigation + ActionList {"-", ActionKind::Refresh, "-", ActionKind::Search};

// Everything that makes one list window different from another.
struct RegisterDecl
{
    QString objectName = {};
    QString caption = {};
    QSize clientSize = {};
    QString keyField = {}; // refresh keeps the row with this key current
    QString gridName = "grdMain";
    QList<GridColumn> columns = {};
    bool editableGrid = false; // the dictionaries: rows edited in the grid, new ones at the cursor
    bool sortOnShow = true; // sort by the first column when first shown
    QString menuTitle = {}; // the window's own menu, merged into the main menu bar
    int menuGroup = 10;
    QList<ActionDecl> actions = {};
    ActionList toolbar = {}; // in order; "-" is a separator
    ActionList menu = {}; // the same for the menu
    ActionList menuDisabled = {}; // items that stand in the menu but are always disabled
    // Opens the window's edit dialog on the current row (already in Edit or Insert state)
    // and returns when it has closed. Without it, add and edit work in the grid.
    std::function<void(RegisterView &)> editor = {};
};

// The body of every list window: toolbar, grid, actions and the window's own menu, on one
// dataset. Register windows show it as an MDI child, lookup windows inside a dialog.
class RegisterView : public QWidget
{
    Q_OBJECT

public:
    // `module` (the window's data module, may be null) becomes the view's child and goes
    // with it; `dataset` is the list the grid shows.
    RegisterView(const RegisterDecl &decl, Dataset *dataset, QObject *module = nullptr,
                 QWidget *parent = nullptr);
    ~RegisterView() override;

    const RegisterDecl &decl() const { return m_decl; }
    Dataset *dataset() const { return m_dataset; }
    GridView *grid() const { return m_grid; }
    GridModel *model() const { return m_model; }
    QToolBar *toolBar() const { return m_toolBar; }
    QMenu *windowMenu() const { return m_menu; }
    QAction *action(const QString &name) const;
    QAction *action(ActionKind kind) const;
    const TrSearchData &searchData() const { return m_search; }

    // The first show sorts by the first column, primes the search with it and, unless told
    // otherwise, moves to the first row.
    void setMoveToFirstOnShow(bool move) { m_moveToFirst = move; }
    // A register closes its list when it goes; a lookup leaves its caller's list open.
    void setClosesDataset(bool closes) { m_closesDataset = closes; }

    // The standard handlers, callable from custom actions.
    void add();
    void edit();
    void remove();
    void post();
    void cancel();
    void refresh();
    void search();
    void updateActions();

    QSize sizeHint() const override;

signals:
    // A grid row was double-clicked, or Enter pressed on it.
    void rowActivated();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildActions();
    void run(const ActionDecl &decl);
    void appendRow();
    void openEditor();

    RegisterDecl m_decl;
    QPointer<Dataset> m_dataset;
    GridView *m_grid = nullptr;
    GridModel *m_model = nullptr;
    QToolBar *m_toolBar = nullptr;
    QMenu *m_menu = nullptr;
    QList<QPair<ActionDecl, QAction *>> m_actions;
    TrSearchData m_search;
    bool m_moveToFirst = true;
    bool m_closesDataset = true;
    bool m_shown = false;
    bool m_readHere = false; // the list was closed when the view was made: the window reads it
};

} // namespace garo
