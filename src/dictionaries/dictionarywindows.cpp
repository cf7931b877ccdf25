/*
 * Builds the declarations of the small dictionary windows and the menu entries that open them.
 * Each window's constructor passes a declaration from dictionaryDecl, the database and a pointer
 * to the TdmfSlowniki member that picks its dataset. DictionaryWindow makes a new TdmfSlowniki on
 * that database, calls the member to get the dataset, builds RegisterView over it and then opens
 * it. dictionaryDecl fills in what the windows share: the grid, ten actions in a fixed order, one
 * toolbar, and a menu of the navigation items followed by each window's own list.
 * dictionaryMenuEntries ties action names and captions to factories that create each window on the
 * context's database.
 */
#include "dictionarywindows.h"

#include "dmfslowniki.h"
#include "mechanicswindow.h"

#include <QPalette>

namespace garo {

namespace {

const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// An editable column: the fourth member is false where keyColumn has true, and the colour is an
// invalid QColor where keyColumn passes the tooltip colour. Text is left-aligned and vertically
// centred unless `align` says otherwise, as the VAT value column and the invoice number column do.
GridColumn editable(const QString &title, const QString &field, Qt::Alignment align = kLeft)
{
    return {title, field, align, false, QColor(), Qt::AlignCenter};
}

// The key column: read-only, on the tooltip colour.
GridColumn keyColumn(const QString &title, const QString &field)
{
    // QPalette() is the application's palette at the time the declaration is built, so the colour
    // follows the style in force when the window is made. Key columns are right-aligned unless the
    // caller changes that afterwards, as lastInvoiceNumberDecl does.
    return {title, field, kRight, true, QPalette().color(QPalette::ToolTipBase), Qt::AlignCenter};
}

// The ten actions every dictionary window has; hints in the order first, prior, next, last,
// add, edit, delete, post, cancel, refresh.
QList<ActionDecl> dictionaryActions(const QStringList &hints, const QString &refreshCaption)
{
    // The kinds are in the same order as the hints, so index i pairs kinds[i] with hints[i].
    const ActionKind kinds[]
        = {ActionKind::First,  ActionKind::Prior,  ActionKind::Next,   ActionKind::Last,
           ActionKind::Add,    ActionKind::Edit,   ActionKind::Delete, ActionKind::Post,
           ActionKind::Cancel, ActionKind::Refresh};
    QList<ActionDecl> actions;
    // The loop always makes ten actions. hints.value(i) gives an empty string past the end of a
    // shorter list, so a short list leaves the last actions without hints rather than failing.
    for (int i = 0; i < 10; ++i) {
        ActionDecl a;
        a.kind = kinds[i];
        a.hint = hints.value(i);
        // Only Refresh gets a caption of its own; the other nine keep ActionDecl's default.
        if (a.kind == ActionKind::Refresh)
            a.caption = refreshCaption;
        actions << a;
    }
    return actions;
}

// The "-" entry after the navigation names divides them from the data actions that follow, in both
// the toolbar and the menu.
const QStringList kNavigation = kNavigationNames + QStringList {"-"};
// Every dictionary window gets this toolbar with the six data actions in the same order. Only the
// menu order varies by window: TMarki's menu puts Refresh before Post and Cancel, but its toolbar
// keeps insert, edit, delete, post, cancel, refresh.
const QStringList kToolbar
    = kNavigation + QStringList {"DataSetInsert1", "DataSetEdit1",   "DataSetDelete1",
                                 "DataSetPost1",   "DataSetCancel1", "DataSetRefresh1"};

// The grid is always "grdMain" and always editable. The menu is kNavigation followed by
// `menuItems` as given, so an action left out of `menuItems` is missing from the menu but still on
// the toolbar.
RegisterDecl dictionaryDecl(const QString &objectName, const QString &caption, QSize size,
                            const QString &key, const QList<GridColumn> &columns,
                            const QString &menuTitle, int menuGroup, const QStringList &hints,
                            const QString &refreshCaption, const QStringList &menuItems)
{
    RegisterDecl d;
    d.objectName = objectName;
    d.caption = caption;
    d.clientSize = size;
    d.keyField = key;
    d.gridName = "grdMain";
    d.columns = columns;
    d.editableGrid = true;
    d.menuTitle = menuTitle;
    d.menuGroup = menuGroup;
    d.actions = dictionaryActions(hints, refreshCaption);
    d.toolbar = kToolbar;
    d.menu = kNavigation + menuItems;
    return d;
}

} // namespace

// Delegates so that a new TdmfSlowniki exists on `db` before the base is built. `query` chooses
// which of its datasets this window shows.
DictionaryWindow::DictionaryWindow(const RegisterDecl &decl, const QSqlDatabase &db, Query query,
                                   QWidget *parent)
    : DictionaryWindow(decl, new TdmfSlowniki(db), query, parent)
{
}

// (dmf->*query)() calls the chosen accessor on this window's data module. The dataset it returns
// is handed to RegisterView together with dmf.
DictionaryWindow::DictionaryWindow(const RegisterDecl &decl, TdmfSlowniki *dmf, Query query,
                                   QWidget *parent)
    : RegisterView(decl, (dmf->*query)(), dmf, parent)
    , m_dmf(dmf)
{
    // The dataset is opened only after the RegisterView base has been built over it.
    dataset()->open();
}

// The menu list leaves out DataSetPost1, so posting a unit is only on the toolbar, which comes
// from kToolbar. The menu group is 10.
TJednostkiMiary::TJednostkiMiary(const QSqlDatabase &db, QWidget *parent)
    : DictionaryWindow(
        dictionaryDecl(
            "JednostkiMiary", "Jednostki miary", QSize(347, 212), "JM_ID",
            {editable("Nazwa", "JM_NAZWA"), editable("Skrót", "JM_SKROT"),
             keyColumn("Nr sys.", "JM_ID")},
            "&Jednostki miary", 10,
            {"Przejdź do pierwszej jednostki miary", "Przejdź do poprzedniej jednostki miary",
             "Przejdź do następnej jednostki miary", "Przejdź do ostatniej jednostki miary",
             "Dodaj jednostkę miary", "Popraw jednostkę miary", "Usuń jednostkę miary",
             "Zapisz w bazie ", "Anuluj zmiany ", "Odśwież dane jednostki miary"},
            "Odś&wierz",
            {"DataSetInsert1", "DataSetEdit1", "DataSetDelete1", "DataSetCancel1",
             "DataSetRefresh1"}),
        db, &TdmfSlowniki::qryJM, parent)
{
}

// The value column alone is right-aligned. The menu gives Cancel before Post, so it includes all
// six data actions, unlike the units window.
TStVAT::TStVAT(const QSqlDatabase &db, QWidget *parent)
    : DictionaryWindow(
        dictionaryDecl("StVAT", "Stawki VAT", QSize(330, 249), "SVAT_ID",
                       {editable("Kod", "SVAT_KOD"), editable("Wartość", "SVAT_WARTOSC", kRight),
                        keyColumn("Nr sys.", "SVAT_ID")},
                       "&Stawki VAT", 10,
                       {"Przejdź do pierwszej stawki VAT", "Przejdź do poprzedniej stawki VAT",
                        "Przejdź do następnej stawki VAT", "Przejdź do ostatniej stawki VAT",
                        "Dodaj stawkę VAT", "Popraw stawkę VAT", "Usuń stawkę VAT",
                        "Zapisz w bazie stawkę VAT", "Anuluj zmiany", "Odśwież dane stawki VAT"},
                       "&Odśwież",
                       {"DataSetInsert1", "DataSetEdit1", "DataSetDelete1", "DataSetCancel1",
                        "DataSetPost1", "DataSetRefresh1"}),
        db, &TdmfSlowniki::qryStVAT, parent)
{
}

// The menu group is 100 where the units and VAT windows use 10. The menu orders Refresh, Post,
// Cancel after Delete.
TMarki::TMarki(const QSqlDatabase &db, QWidget *parent)
    : DictionaryWindow(
        dictionaryDecl("Marki", "Marki pojazdów", QSize(344, 272), "M_ID",
                       {editable("Nazwa", "M_NAZWA"), keyColumn("Nr sys.", "M_ID")},
                       "&Marki pojazdów", 100,
                       {"Przejdź do pierwszej marki", "Przejdź do poprzedniej marki",
                        "Przejdź do następnej marki", "Przejdź do ostatniej marki", "Dodaj markę",
                        "Popraw markę", "Usuń markę", "Zapisz w bazie markę pojazdu",
                        "Anuluj zmiany", "Odśwież dane marki pojazdu"},
                       "Odś&wież",
                       {"DataSetInsert1", "DataSetEdit1", "DataSetDelete1", "DataSetRefresh1",
                        "DataSetPost1", "DataSetCancel1"}),
        db, &TdmfSlowniki::qryMP, parent)
{
}

// The hints are plain verbs without the record's name, and the menu group is 100.
TPktUs::TPktUs(const QSqlDatabase &db, QWidget *parent)
    : DictionaryWindow(
        dictionaryDecl("PktUs", "Punkty obsługowe", QSize(333, 236), "PUS_ID",
                       {editable("Nazwa", "PUS_NAZWA"), keyColumn("Nr sys.", "PUS_ID")},
                       "Punkty &obsługowe", 100,
                       {"Pierwszy", "Poprzedni", "Następny", "Ostatni", "Dodaj", "Popraw", "Usuń",
                        "Zapisz", "Anuluj zmiany", "Odśwież"},
                       "&Odśwież",
                       {"DataSetInsert1", "DataSetEdit1", "DataSetDelete1", "DataSetCancel1",
                        "DataSetPost1", "DataSetRefresh1"}),
        db, &TdmfSlowniki::qryPktUs, parent)
{
}

static RegisterDecl lastInvoiceNumberDecl()
{
    // Only the Cancel hint (index 8) is given; the other nine hints stay empty. Two columns use
    // keyColumn: the computed invoice number "clc_fakt_nr" and the key AGN_ID.
    RegisterDecl d = dictionaryDecl(
        "OstNrFakt", "Ostatni numer faktury", QSize(400, 250), "AGN_ID",
        {editable("Nr kolejny", "AGN_NR", kRight), editable("Przyrostek", "AGN_SUFFIX"),
         keyColumn("Nr faktury", "clc_fakt_nr"), keyColumn("Nr sys.", "AGN_ID")},
        "Ostatni &numer faktury", 10, {{}, {}, {}, {}, {}, {}, {}, {}, "Anuluj zmiany", {}},
        "&Odśwież",
        {"DataSetInsert1", "DataSetEdit1", "DataSetDelete1", "DataSetCancel1", "DataSetPost1",
         "DataSetRefresh1"});
    // Column 2 is "clc_fakt_nr". keyColumn made it right-aligned, and this sets it back to left
    // while keeping the read-only flag and the tooltip colour.
    d.columns[2].alignment = kLeft;
    // Listed newest first, as read.
    d.sortOnShow = false;
    // Adding and deleting are done from the toolbar and by their shortcuts only.
    d.menuDisabled = {"DataSetInsert1", "DataSetDelete1"};
    return d;
}

TOstNrFakt::TOstNrFakt(const QSqlDatabase &db, QWidget *parent)
    : DictionaryWindow(lastInvoiceNumberDecl(), db, &TdmfSlowniki::qryOstNrFakt, parent)
{
}

// Each create lambda builds a new window on c.db without a parent, so the window constructors'
// parent defaults to nullptr.
QList<MenuEntry> dictionaryMenuEntries()
{
    // Used by the four dictionary entries. The invoice-number entry goes under "Ustawienia" and
    // the mechanics entry under "Kartoteki".
    const QString dictionaries = QStringLiteral("Ustawienia/&Słowniki");
    return {
        {.menu = "Kartoteki",
         .name = "actMechanicy",
         .caption = "&Mechanicy",
         .create = [](const WindowContext &c) { return new TMechanicy(c.db); }},
        {.menu = dictionaries,
         .name = "actJednMiary",
         .caption = "&Jednostki miary",
         .hint = "Jedndnostki miary", // sic: the hint the program has always shown
         .create = [](const WindowContext &c) { return new TJednostkiMiary(c.db); },
         .maximised = false},
        {.menu = dictionaries,
         .name = "actStawkiVAT",
         .caption = "Stawki &VAT",
         .hint = "Spis stawek VAT",
         .create = [](const WindowContext &c) { return new TStVAT(c.db); },
         .maximised = false},
        {.menu = dictionaries,
         .name = "actMarki",
         .caption = "&Marki pojazdów",
         .hint = "Spis marek pojazdów",
         .create = [](const WindowContext &c) { return new TMarki(c.db); },
         .maximised = false},
        {.menu = dictionaries,
         .name = "actPktUs",
         .caption = "&Punkty obsługowe",
         .hint = "Punkty obsługowe",
         .create = [](const WindowContext &c) { return new TPktUs(c.db); },
         .maximised = false},
        {.menu = "Ustawienia",
         .name = "actOstNrFakt",
         .caption = "&Ostatni numer faktury",
         .hint = "Ostatni numer faktury",
         .create = [](const WindowContext &c) { return new TOstNrFakt(c.db); },
         .maximised = false},
    };
}

} // namespace garo
