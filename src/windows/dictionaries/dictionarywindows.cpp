/*
 * Defines the dictionary windows (units of measure, VAT rates, vehicle brands, service points, the
 * last invoice number) on TdmfSlowniki queries, and the main menu entries that open them, plus the
 * mechanics register. Each window writes its RegisterDecl and hands it to DictionaryWindow, which
 * runs it through dictionaryDecl so the grid is editable, the toolbar is the same everywhere and
 * the navigation comes first in the menu. The query is given as a pointer to a TdmfSlowniki member
 * and is called on the module the window creates, then opened.
 */
#include "dictionarywindows.h"

#include "mechanicswindow.h"
#include "modules/dictionaries/dmfslowniki.h"

#include <QPalette>

namespace garo {

namespace {

// A column edited in the grid: left-aligned unless told otherwise, with a centred title.
GridColumn editable(const QString &title, const QString &field,
                    Qt::Alignment alignment = kAlignLeft)
{
    return {.title = title, .field = field, .alignment = alignment, .titleAlignment = kAlignCentre};
}

// A column the program fills (the key): read-only, on the tooltip colour.
GridColumn filled(const QString &title, const QString &field, Qt::Alignment alignment = kAlignRight)
{
    // The colour is taken from a default QPalette when the declaration is built, not at the time
    // the grid is drawn.
    return {.title = title,
            .field = field,
            .alignment = alignment,
            .readOnly = true,
            .background = QPalette().color(QPalette::ToolTipBase),
            .titleAlignment = kAlignCentre};
}

// The hints of the ten actions every dictionary window has.
struct DictionaryHints
{
    // A hint left out stays empty; TOstNrFakt sets only the cancel hint, so its other nine actions
    // have no hint.
    QString first = {};
    QString prior = {};
    QString next = {};
    QString last = {};
    QString add = {};
    QString edit = {};
    QString remove = {};
    QString post = {};
    QString cancel = {};
    QString refresh = {};
};

// The ten actions always come in this order; only the refresh caption differs between windows, and
// an empty caption is passed on as it is.
QList<ActionDecl> dictionaryActions(const DictionaryHints &hints, const QString &refreshCaption)
{
    return {
        {.kind = ActionKind::First, .hint = hints.first},
        {.kind = ActionKind::Prior, .hint = hints.prior},
        {.kind = ActionKind::Next, .hint = hints.next},
        {.kind = ActionKind::Last, .hint = hints.last},
        {.kind = ActionKind::Add, .hint = hints.add},
        {.kind = ActionKind::Edit, .hint = hints.edit},
        {.kind = ActionKind::Delete, .hint = hints.remove},
        {.kind = ActionKind::Post, .hint = hints.post},
        {.kind = ActionKind::Cancel, .hint = hints.cancel},
        {.kind = ActionKind::Refresh, .caption = refreshCaption, .hint = hints.refresh},
    };
}

// Navigation followed by a separator, placed at the start of both the toolbar and the menu.
const ActionList kNavigationBar = kNavigation + ActionList {"-"};

// What every dictionary window shares: rows edited in the grid, the ten actions on the
// toolbar, the navigation at the top of the menu before the window's own items.
RegisterDecl dictionaryDecl(RegisterDecl decl)
{
    // Every window gets the same toolbar: navigation, a separator, then add, edit, delete, post,
    // cancel and refresh. The menu keeps the window's own order after the navigation, so TMarki's
    // menu ends refresh, post, cancel.
    decl.editableGrid = true;
    decl.toolbar
        = kNavigationBar + ActionList {ActionKind::Add,  ActionKind::Edit,   ActionKind::Delete,
                                       ActionKind::Post, ActionKind::Cancel, ActionKind::Refresh};
    decl.menu = kNavigationBar + decl.menu;
    return decl;
}

} // namespace

// Builds its own TdmfSlowniki on the database and passes it to the constructor that does the work.
DictionaryWindow::DictionaryWindow(const RegisterDecl &decl, const QSqlDatabase &db, Query query,
                                   QWidget *parent)
    : DictionaryWindow(decl, new TdmfSlowniki(db), query, parent)
{
}

DictionaryWindow::DictionaryWindow(const RegisterDecl &decl, TdmfSlowniki *dmf, Query query,
                                   QWidget *parent)
    : RegisterView(dictionaryDecl(decl), (dmf->*query)(), dmf, parent)
    , m_dmf(dmf)
{
    // Opened only after RegisterView is fully built on it.
    dataset()->open();
}

// The units window's menu has no post item, so a pending change is saved from the toolbar.
TJednostkiMiary::TJednostkiMiary(const QSqlDatabase &db, QWidget *parent)
    : DictionaryWindow(
        {
            .objectName = "JednostkiMiary",
            .caption = "Jednostki miary",
            .clientSize = QSize(347, 212),
            .keyField = "JM_ID",
            .columns = {editable("Nazwa", "JM_NAZWA"), editable("Skrót", "JM_SKROT"),
                        filled("Nr sys.", "JM_ID")},
            .menuTitle = "&Jednostki miary",
            .menuGroup = 10,
            .actions = dictionaryActions(
                {
                    .first = "Przejdź do pierwszej jednostki miary",
                    .prior = "Przejdź do poprzedniej jednostki miary",
                    .next = "Przejdź do następnej jednostki miary",
                    .last = "Przejdź do ostatniej jednostki miary",
                    .add = "Dodaj jednostkę miary",
                    .edit = "Popraw jednostkę miary",
                    .remove = "Usuń jednostkę miary",
                    // The blanks at the end and "Odś&wierz" are the window's own texts:
                    // kept on purpose.
                    .post = "Zapisz w bazie ",
                    .cancel = "Anuluj zmiany ",
                    .refresh = "Odśwież dane jednostki miary",
                },
                "Odś&wierz"),
            .menu = {ActionKind::Add, ActionKind::Edit, ActionKind::Delete, ActionKind::Cancel,
                     ActionKind::Refresh},
        },
        db, &TdmfSlowniki::qryJM, parent)
{
}

// The rate value is right-aligned like a number, and the key column is filled in by the program.
TStVAT::TStVAT(const QSqlDatabase &db, QWidget *parent)
    : DictionaryWindow(
        {
            .objectName = "StVAT",
            .caption = "Stawki VAT",
            .clientSize = QSize(330, 249),
            .keyField = "SVAT_ID",
            .columns
            = {editable("Kod", "SVAT_KOD"), editable("Wartość", "SVAT_WARTOSC", kAlignRight),
               filled("Nr sys.", "SVAT_ID")},
            .menuTitle = "&Stawki VAT",
            .menuGroup = 10,
            .actions = dictionaryActions(
                {
                    .first = "Przejdź do pierwszej stawki VAT",
                    .prior = "Przejdź do poprzedniej stawki VAT",
                    .next = "Przejdź do następnej stawki VAT",
                    .last = "Przejdź do ostatniej stawki VAT",
                    .add = "Dodaj stawkę VAT",
                    .edit = "Popraw stawkę VAT",
                    .remove = "Usuń stawkę VAT",
                    .post = "Zapisz w bazie stawkę VAT",
                    .cancel = "Anuluj zmiany",
                    .refresh = "Odśwież dane stawki VAT",
                },
                "&Odśwież"),
            .menu = {ActionKind::Add, ActionKind::Edit, ActionKind::Delete, ActionKind::Cancel,
                     ActionKind::Post, ActionKind::Refresh},
        },
        db, &TdmfSlowniki::qryStVAT, parent)
{
}

// Brands are the list TPojazd and TPojazdKlienta choose from through qryMarki.
TMarki::TMarki(const QSqlDatabase &db, QWidget *parent)
    : DictionaryWindow(
        {
            .objectName = "Marki",
            .caption = "Marki pojazdów",
            .clientSize = QSize(344, 272),
            .keyField = "M_ID",
            .columns = {editable("Nazwa", "M_NAZWA"), filled("Nr sys.", "M_ID")},
            .menuTitle = "&Marki pojazdów",
            .menuGroup = 100,
            .actions = dictionaryActions(
                {
                    .first = "Przejdź do pierwszej marki",
                    .prior = "Przejdź do poprzedniej marki",
                    .next = "Przejdź do następnej marki",
                    .last = "Przejdź do ostatniej marki",
                    .add = "Dodaj markę",
                    .edit = "Popraw markę",
                    .remove = "Usuń markę",
                    .post = "Zapisz w bazie markę pojazdu",
                    .cancel = "Anuluj zmiany",
                    .refresh = "Odśwież dane marki pojazdu",
                },
                "Odś&wież"),
            .menu = {ActionKind::Add, ActionKind::Edit, ActionKind::Delete, ActionKind::Refresh,
                     ActionKind::Post, ActionKind::Cancel},
        },
        db, &TdmfSlowniki::qryMP, parent)
{
}

// Service points use short, generic hints, as the other windows share one set of texts.
TPktUs::TPktUs(const QSqlDatabase &db, QWidget *parent)
    : DictionaryWindow(
        {
            .objectName = "PktUs",
            .caption = "Punkty obsługowe",
            .clientSize = QSize(333, 236),
            .keyField = "PUS_ID",
            .columns = {editable("Nazwa", "PUS_NAZWA"), filled("Nr sys.", "PUS_ID")},
            .menuTitle = "Punkty &obsługowe",
            .menuGroup = 100,
            .actions = dictionaryActions(
                {
                    .first = "Pierwszy",
                    .prior = "Poprzedni",
                    .next = "Następny",
                    .last = "Ostatni",
                    .add = "Dodaj",
                    .edit = "Popraw",
                    .remove = "Usuń",
                    .post = "Zapisz",
                    .cancel = "Anuluj zmiany",
                    .refresh = "Odśwież",
                },
                "&Odśwież"),
            .menu = {ActionKind::Add, ActionKind::Edit, ActionKind::Delete, ActionKind::Cancel,
                     ActionKind::Post, ActionKind::Refresh},
        },
        db, &TdmfSlowniki::qryPktUs, parent)
{
}

// The invoice number column is computed and therefore read-only, but it is left-aligned instead of
// the filled column's default right alignment.
TOstNrFakt::TOstNrFakt(const QSqlDatabase &db, QWidget *parent)
    : DictionaryWindow(
        {
            .objectName = "OstNrFakt",
            .caption = "Ostatni numer faktury",
            .clientSize = QSize(400, 250),
            .keyField = "AGN_ID",
            .columns
            = {editable("Nr kolejny", "AGN_NR", kAlignRight), editable("Przyrostek", "AGN_SUFFIX"),
               filled("Nr faktury", "clc_fakt_nr", kAlignLeft), filled("Nr sys.", "AGN_ID")},
            // Listed newest first, as read.
            .sortOnShow = false,
            .menuTitle = "Ostatni &numer faktury",
            .menuGroup = 10,
            .actions = dictionaryActions({.cancel = "Anuluj zmiany"}, "&Odśwież"),
            .menu = {ActionKind::Add, ActionKind::Edit, ActionKind::Delete, ActionKind::Cancel,
                     ActionKind::Post, ActionKind::Refresh},
            // Adding and deleting are done from the toolbar and by their shortcuts only.
            .menuDisabled = {ActionKind::Add, ActionKind::Delete},
        },
        db, &TdmfSlowniki::qryOstNrFakt, parent)
{
}

// Each entry builds its window only from the context's database; every dictionary except the
// mechanics register opens not maximised.
QList<MenuEntry> dictionaryMenuEntries()
{
    const QString dictionaries = QStringLiteral("Ustawienia/&Słowniki");
    return {
        {.menu = "Kartoteki",
         .name = "actMechanicy",
         .caption = "&Mechanicy",
         .create =
             [](const WindowContext &c) {
                 // The mechanics register goes to "Kartoteki" instead of the settings menus and
                 // keeps the default maximised setting.
                 return new TMechanicy(c.db);
             }},
        {.menu = dictionaries,
         .name = "actJednMiary",
         .caption = "&Jednostki miary",
         .hint = "Jedndnostki miary", // the program's own hint: kept on purpose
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
