#include "registerview.h"

#include "data/errorrules.h"
#include "searchdialog.h"

#include "data/dataset.h"
#include "data/messages.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace garo {

QList<ActionDecl> browseActions()
{
    return {
        {.kind = ActionKind::First, .caption = "&Pierwszy", .hint = "Pierwszy"},
        {.kind = ActionKind::Prior, .caption = "P&oprzedni", .hint = "Poprzedni"},
        {.kind = ActionKind::Next, .caption = "&Następny", .hint = "Następny"},
        {.kind = ActionKind::Last, .caption = "Os&tatni", .hint = "Ostatni"},
        {.kind = ActionKind::Refresh, .caption = "Odświe&rz", .hint = "Odśwież"},
        {.kind = ActionKind::Search,
         .hint = "Szukaj zadanej frazy",
         .shortcut = QKeySequence("Ctrl+F")},
    };
}

ActionDecl standardAction(ActionKind kind)
{
    const auto key = [](const char *text) {
        return QKeySequence(QString::fromLatin1(text));
    };
    static const QList<ActionDecl> standards = {
        {.kind = ActionKind::First, .name = "DataSetFirst1", .caption = "Pierwszy"},
        {.kind = ActionKind::Prior, .name = "DataSetPrior1", .caption = "Poprzedni"},
        {.kind = ActionKind::Next, .name = "DataSetNext1", .caption = "Następny"},
        {.kind = ActionKind::Last, .name = "DataSetLast1", .caption = "Ostatni"},
        {.kind = ActionKind::Add,
         .name = "DataSetInsert1",
         .caption = "&Dodaj",
         .shortcut = key("Ctrl+D")},
        {.kind = ActionKind::Edit,
         .name = "DataSetEdit1",
         .caption = "&Popraw",
         .shortcut = key("Ctrl+P")},
        {.kind = ActionKind::Delete,
         .name = "DataSetDelete1",
         .caption = "&Usuń",
         .shortcut = key("Ctrl+U")},
        {.kind = ActionKind::Post,
         .name = "DataSetPost1",
         .caption = "&Zapisz",
         .shortcut = key("Ctrl+Z")},
        {.kind = ActionKind::Cancel,
         .name = "DataSetCancel1",
         .caption = "&Anuluj",
         .shortcut = key("Ctrl+A")},
        {.kind = ActionKind::Refresh,
         .name = "DataSetRefresh1",
         .caption = "&Odśwież",
         .shortcut = key("Ctrl+O")},
        {.kind = ActionKind::Search,
         .name = "actSearch",
         .caption = "&Szukaj",
         .shortcut = key("Ctrl+S")},
    };
    for (const ActionDecl &standard : standards) {
        if (standard.kind == kind)
            return standard;
    }
    return {.kind = kind};
}

static QIcon styleIcon(ActionKind kind)
{
    QStyle *style = QApplication::style();
    switch (kind) {
    case ActionKind::First:
        return style->standardIcon(QStyle::SP_MediaSkipBackward);
    case ActionKind::Prior:
        return style->standardIcon(QStyle::SP_MediaSeekBackward);
    case ActionKind::Next:
        return style->standardIcon(QStyle::SP_MediaSeekForward);
    case ActionKind::Last:
        return style->standardIcon(QStyle::SP_MediaSkipForward);
    case ActionKind::Add:
        return style->standardIcon(QStyle::SP_FileIcon);
    case ActionKind::Edit:
        return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case ActionKind::Delete:
        return style->standardIcon(QStyle::SP_TrashIcon);
    case ActionKind::Post:
        return style->standardIcon(QStyle::SP_DialogSaveButton);
    case ActionKind::Cancel:
        return style->standardIcon(QStyle::SP_DialogCancelButton);
    case ActionKind::Refresh:
        return style->standardIcon(QStyle::SP_BrowserReload);
    case ActionKind::Search:
        return style->standardIcon(QStyle::SP_FileDialogContentsView);
    case ActionKind::Custom:
        break;
    }
    return {};
}

// Made once: the style reads the pictures from their files at each request, for every window
// opened. Kept to the end of the process (never destroyed after the application, whose
// pictures they hold).
static QIcon actionIcon(ActionKind kind)
{
    static auto *made = new QHash<int, QIcon>;
    auto it = made->constFind(int(kind));
    if (it == made->constEnd())
        it = made->insert(int(kind), styleIcon(kind));
    return *it;
}

RegisterView::RegisterView(const RegisterDecl &decl, Dataset *dataset, QObject *module,
                           QWidget *parent)
    : QWidget(parent)
    , m_decl(decl)
    , m_dataset(dataset)
{
    setObjectName(decl.objectName);
    setWindowTitle(decl.caption);
    if (module)
        module->setParent(this);
    m_readHere = dataset && !dataset->isOpen();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->setIconSize(QSize(16, 16));
    layout->addWidget(m_toolBar);

    m_model = new GridModel(dataset, decl.columns, this);
    m_model->setEditable(decl.editableGrid);
    m_grid = new GridView(this);
    m_grid->setObjectName(decl.gridName);
    m_grid->setGridModel(m_model);
    if (!decl.editableGrid) {
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_grid);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &RegisterView::rowActivated);
    connect(m_grid, &GridView::enterPressed, this, &RegisterView::rowActivated);
    connect(m_model, &GridModel::sorted, this,
            [this](int, const QString &caption, const QString &field) {
                setSearchColumn(caption, field, m_search);
            });

    m_menu = new QMenu(decl.menuTitle, this);
    buildActions();
    // Every re-read of the list (refresh, a title click) stays on the record by its key.
    if (!decl.keyField.isEmpty() && dataset->keyField().isEmpty())
        dataset->setKeyField(decl.keyField);

    connect(dataset, &Dataset::stateChanged, this, &RegisterView::updateActions);
    connect(dataset, &Dataset::currentRowChanged, this, &RegisterView::updateActions);
    connect(dataset, &Dataset::rowsReset, this, &RegisterView::updateActions);
    connect(dataset, &Dataset::rowInserted, this, &RegisterView::updateActions);
    connect(dataset, &Dataset::rowRemoved, this, &RegisterView::updateActions);
    updateActions();
}

RegisterView::~RegisterView()
{
    // Closing the window closes its list; a pending edit is dropped, as nobody saved it.
    if (m_dataset) {
        m_dataset->disconnect(this);
        // A detail that follows the list may fail to save its own pending row; a destructor
        // must not let that escape.
        try {
            cancelIfEditing(*m_dataset);
            if (m_closesDataset)
                closeIfOpen(*m_dataset);
        } catch (...) {
            reportException(std::current_exception());
        }
    }
}

void RegisterView::buildActions()
{
    for (ActionDecl decl : m_decl.actions) {
        if (decl.kind != ActionKind::Custom) {
            const ActionDecl standard = standardAction(decl.kind);
            if (decl.name.isEmpty())
                decl.name = standard.name;
            if (decl.caption.isEmpty())
                decl.caption = standard.caption;
            if (decl.shortcut.isEmpty() && !decl.noShortcut)
                decl.shortcut = standard.shortcut;
        }
        auto *a = new QAction(decl.caption, this);
        a->setObjectName(decl.name);
        a->setIcon(actionIcon(decl.kind));
        a->setShortcut(decl.shortcut);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The toolbar shows pictures; the tooltip says what they do.
        const QString hint
            = decl.hint.trimmed().isEmpty() ? QString(decl.caption).remove('&') : decl.hint;
        a->setToolTip(hint);
        a->setStatusTip(hint);
        a->setCheckable(bool(decl.checked));
        addAction(a); // shortcuts work while the focus is in the window
        connect(a, &QAction::triggered, this, [this, decl] {
            guarded([&] { run(decl); });
            if (decl.checked) // also when the run failed
                updateActions();
        });
        m_actions.append({decl, a});
    }
    // A name in a list that no action has is a mistake in the declaration: the window is not
    // made, rather than shown without the item.
    const auto declared = [this](const ActionRef &item) {
        // The standard action of a kind by its standard name, else the window's one of the kind.
        QAction *a = item.isKind() ? action(standardAction(item.kind()).name) : action(item.name());
        if (!a && item.isKind() && item.kind() != ActionKind::Custom)
            a = action(item.kind());
        if (!a) {
            const QString name = item.isKind() ? standardAction(item.kind()).name : item.name();
            throw Error(QStringLiteral("Okno %1 nie ma akcji %2.").arg(m_decl.objectName, name));
        }
        return a;
    };
    for (const ActionRef &item : m_decl.menuDisabled)
        declared(item);
    for (const ActionRef &item : m_decl.toolbar) {
        if (item.isSeparator())
            m_toolBar->addSeparator();
        else
            m_toolBar->addAction(declared(item));
    }
    for (const ActionRef &item : m_decl.menu) {
        if (item.isSeparator()) {
            m_menu->addSeparator();
        } else if (m_decl.menuDisabled.contains(item)) {
            // Stands in the menu for show; the toolbar and the shortcut do the work.
            QAction *a = declared(item);
            QAction *shown = m_menu->addAction(a->text());
            shown->setObjectName(a->objectName() + "Menu");
            shown->setShortcut(a->shortcut());
            shown->setShortcutContext(Qt::WidgetShortcut);
            shown->setEnabled(false);
        } else {
            m_menu->addAction(declared(item));
        }
    }
}

QAction *RegisterView::action(const QString &name) const
{
    for (const auto &[decl, a] : m_actions) {
        if (decl.name == name)
            return a;
    }
    return nullptr;
}

QAction *RegisterView::action(ActionKind kind) const
{
    for (const auto &[decl, a] : m_actions) {
        if (decl.kind == kind)
            return a;
    }
    return nullptr;
}

void RegisterView::run(const ActionDecl &decl)
{
    if (!m_dataset)
        return;
    Dataset &ds = *m_dataset;
    // The toolbar takes no focus: a cell editor still open holds the newest text, which
    // belongs to the row it was typed in, whatever the action does next.
    if (decl.kind != ActionKind::Cancel && !m_grid->commitPendingEdit())
        return;
    if (decl.run && decl.kind != ActionKind::Custom) {
        decl.run(*this);
        updateActions();
        return;
    }
    switch (decl.kind) {
    case ActionKind::First:
        ds.first();
        break;
    case ActionKind::Prior:
        ds.prior();
        break;
    case ActionKind::Next:
        ds.next();
        break;
    case ActionKind::Last:
        ds.last();
        break;
    case ActionKind::Add:
        add();
        break;
    case ActionKind::Edit:
        edit();
        break;
    case ActionKind::Delete:
        remove();
        break;
    case ActionKind::Post:
        post();
        break;
    case ActionKind::Cancel:
        cancel();
        break;
    case ActionKind::Refresh:
        refresh();
        break;
    case ActionKind::Search:
        search();
        break;
    case ActionKind::Custom:
        if (decl.run)
            decl.run(*this);
        break;
    }
    updateActions();
}

void RegisterView::add()
{
    if (!postIfEditing(*m_dataset))
        return;
    appendRow();
    openEditor();
}

void RegisterView::appendRow()
{
    // A new row whose defaults failed is dropped again before the error is reported: no
    // dialog opens on it, and the list is not left half-way through an insert. A grid edited
    // in place takes it at the cursor, where the user is typing.
    try {
        if (m_decl.editableGrid)
            m_dataset->insert();
        else
            m_dataset->append();
    } catch (...) {
        cancelIfEditing(*m_dataset);
        throw;
    }
}

void RegisterView::edit()
{
    // On an empty list editing starts a new row, as adding does.
    if (m_dataset->isEmpty())
        appendRow();
    else
        m_dataset->edit();
    openEditor();
}

void RegisterView::openEditor()
{
    if (m_decl.editor) {
        // However the dialog ended, even when it could not be made, the list is back in
        // Browse state: no half-made row stays behind.
        try {
            m_decl.editor(*this);
        } catch (...) {
            cancelIfEditing(*m_dataset);
            throw;
        }
        cancelIfEditing(*m_dataset);
        return;
    }
    // In the grid: the cell of the first editable column takes the typing.
    const int row = m_dataset->currentRow();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (m_model->isCellEditable(c)) {
            const QModelIndex index = m_model->index(row, c);
            m_grid->setCurrentIndex(index);
            m_grid->setFocus();
            m_grid->edit(index);
            break;
        }
    }
}

void RegisterView::remove()
{
    deleteWithConfirmation(*m_dataset);
}

void RegisterView::post()
{
    postIfEditing(*m_dataset);
}

void RegisterView::cancel()
{
    m_grid->discardPendingEdit();
    cancelIfEditing(*m_dataset);
}

void RegisterView::refresh()
{
    if (m_decl.keyField.isEmpty())
        m_dataset->refresh();
    else
        refreshAndRelocate(*m_dataset, m_decl.keyField);
}

void RegisterView::search()
{
    showSearchDialog(this, m_dataset, m_search);
}

void RegisterView::updateActions()
{
    if (!m_dataset)
        return;
    const Dataset &ds = *m_dataset;
    const bool open = ds.isOpen();
    const bool editing = ds.isEditing();
    const int row = ds.currentRow();
    const int rows = ds.rowCount();
    for (const auto &[decl, a] : m_actions) {
        bool enabled = true;
        switch (decl.kind) {
        case ActionKind::First:
        case ActionKind::Prior:
            enabled = open && row > 0;
            break;
        case ActionKind::Next:
        case ActionKind::Last:
            enabled = open && row >= 0 && row < rows - 1;
            break;
        case ActionKind::Delete:
            enabled = open && rows > 0;
            break;
        case ActionKind::Post:
        case ActionKind::Cancel:
            enabled = editing;
            break;
        case ActionKind::Refresh:
            enabled = open;
            break;
        default:
            break;
        }
        a->setEnabled(enabled && (!decl.enabled || decl.enabled(*this)));
        if (decl.checked)
            a->setChecked(decl.checked(*this));
    }
}

QSize RegisterView::sizeHint() const
{
    return m_decl.clientSize.isValid() ? m_decl.clientSize : QWidget::sizeHint();
}

void RegisterView::closeEvent(QCloseEvent *event)
{
    // Closing drops the edit whatever a cell holds: nothing checks the text of a cell editor
    // that goes with the window.
    m_grid->discardPendingEdit();
    QWidget::closeEvent(event);
}

void RegisterView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown || !m_dataset)
        return;
    m_shown = true;
    if (m_decl.sortOnShow && m_model->columnCount() > 0) {
        // A lookup may open on the row its caller placed the list on.
        const QVariant key
            = m_decl.keyField.isEmpty() ? QVariant() : m_dataset->value(m_decl.keyField);
        // A list the window read when it was made is sorted as it is; one it found open (a
        // lookup on its caller's list) is read again.
        m_model->sortByColumn(0, !m_readHere);
        setSearchColumn(m_model->caption(0), m_model->column(0).field, m_search);
        if (m_moveToFirst)
            m_dataset->first();
        else if (!key.isNull())
            m_dataset->locate(m_decl.keyField, key);
    }
    updateActions();
}

} // namespace garo
