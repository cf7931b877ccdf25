/*
 * Declares the registers and lookups of materials and parts and of service activities, each window
 * built from one RegisterDecl. catalogueColumns and catalogueActions shape the grid and the
 * actions by kind. materialsDecl and servicesDecl add to them the menu, the toolbar and an editor
 * that opens the matching entry dialog on the current row. The registers create their own modules
 * from a database and a configuration, while the lookups reuse the caller's module and switch it
 * to their kind with showKind. catalogueMenuEntries hands the main menu a factory for each
 * register.
 */
#include "cataloguewindows.h"

#include "asortdialogs.h"

#include "modules/customers/dmfkontrahenci.h"

namespace garo {

namespace {

// The toolbar holds navigation, add, edit, delete, refresh and search; post and cancel are never
// on it.
const ActionList kToolbar = kNavigation
    + ActionList {"-", "actDodaj",        "actPopraw", ActionKind::Delete, ActionKind::Refresh,
                  "-", ActionKind::Search};
// Add, edit, delete, post, cancel and refresh: the lower part of every catalogue menu.
const ActionList kEditItems = {"actDodaj",       "actPopraw",        ActionKind::Delete,
                               ActionKind::Post, ActionKind::Cancel, ActionKind::Refresh};
// The menu puts search between navigation and the edit items.
const ActionList kMenu = kNavigation + ActionList {"-", ActionKind::Search, "-"} + kEditItems;

// The column widths add up as follows. Materials: 115+265+75+80+55+95+80+100+50 = 915 px.
// Services: 115+420+75+80+55+50 = 795 px, with the name column 155 px wider.
QList<GridColumn> catalogueColumns(AsortKind kind)
{
    // Without suppliers and producers the names get their room.
    const bool materials = kind == AsortKind::MaterialOrPart;
    QList<GridColumn> columns = {
        {.title = "Kod", .field = "A_KOD", .width = 115},
        {.title = "Nazwa", .field = "A_NAZWA", .width = materials ? 265 : 420},
        {.title = "Cena", .field = "A_CENA", .alignment = kAlignRight, .width = 75},
        {.title = "Jedn. miary", .field = "JM_SKROT", .width = 80},
        {.title = "St. VAT", .field = "SVAT_KOD", .alignment = kAlignRight, .width = 55},
    };
    if (materials) {
        columns << GridColumn {.title = "Dostawca", .field = "K_NAZWA_DOST", .width = 95}
                << GridColumn {.title = "Producent", .field = "K_NAZWA_PROD", .width = 80}
                << GridColumn {.title = "EAN 13", .field = "A_EAN13", .width = 100};
    }
    // The system number is added after any material columns, so it is always the last column.
    columns << GridColumn {
        .title = "Nr sys.", .field = "A_ID", .alignment = kAlignRight, .width = 50};
    return columns;
}

// How a catalogue window names its actions; empty captions take the standard ones.
struct CatalogueActions
{
    // Where nothing can be posted or cancelled, the two stand in the menu for show only,
    // without a shortcut.
    bool canPost = true;
    QString addCaption = {};
    QString refreshCaption = {};
    QString searchCaption = {};
};

// Only add, refresh and search take captions from `texts`. canPost decides only whether post and
// cancel keep their shortcuts.
QList<ActionDecl> catalogueActions(const CatalogueActions &texts)
{
    return {
        {.kind = ActionKind::First},
        {.kind = ActionKind::Prior},
        {.kind = ActionKind::Next},
        {.kind = ActionKind::Last},
        {.kind = ActionKind::Add, .name = "actDodaj", .caption = texts.addCaption},
        {.kind = ActionKind::Edit, .name = "actPopraw"},
        {.kind = ActionKind::Delete},
        {.kind = ActionKind::Post, .noShortcut = !texts.canPost},
        {.kind = ActionKind::Cancel, .noShortcut = !texts.canPost},
        {.kind = ActionKind::Refresh, .caption = texts.refreshCaption},
        {.kind = ActionKind::Search,
         .caption = texts.searchCaption,
         .hint = "Szukaj wg zadanej frazy"},
    };
}

// The register and the lookup of materials share their actions and menu.
RegisterDecl materialsDecl(const QString &objectName, const QString &caption, TdmfAsortyment *dmf,
                           TdmfKontrahenci *kontrahenci)
{
    // The register and the lookup of materials both build their declaration here. Post and cancel
    // keep their shortcuts in both.
    return {
        .objectName = objectName,
        .caption = caption,
        .clientSize = QSize(760, 420),
        .keyField = "A_ID",
        .columns = catalogueColumns(AsortKind::MaterialOrPart),
        .menuTitle = "M&ateriały i części",
        .menuGroup = 10,
        .actions = catalogueActions({.canPost = true}),
        .toolbar = kToolbar,
        .menu = kMenu,
        .editor =
            [dmf, kontrahenci](RegisterView &view) {
                // The dialog edits dmf's current row and exec() blocks until it closes. The dialog
                // is destroyed on return, and with it the dictionaries module it parents.
                TPozAsortMiC dialog(dmf, kontrahenci, &view);
                dialog.exec();
            },
    };
}

// canPost is false in both branches, so post and cancel never have shortcuts on the service
// windows.
RegisterDecl servicesDecl(const QString &objectName, bool lookup, TdmfAsortyment *dmf)
{
    RegisterDecl d {
        .objectName = objectName,
        .caption = "Czynności obsługowe",
        .clientSize = QSize(760, 420),
        .keyField = "A_ID",
        .columns = catalogueColumns(AsortKind::Service),
        .menuTitle = "&Czynności obsługowe",
        .menuGroup = 10,
        .toolbar = kToolbar,
        .editor =
            [dmf](RegisterView &view) {
                TPozAsortCO dialog(dmf, &view);
                dialog.exec();
            },
    };
    // The lookup's menu has no search entry, though its toolbar still has one. Its edit items stay
    // in the menu, with delete, post, cancel and refresh disabled.
    if (lookup) {
        d.actions = catalogueActions({.canPost = false});
        d.menu = kNavigation + ActionList {"-"} + kEditItems;
        d.menuDisabled
            = {ActionKind::Delete, ActionKind::Post, ActionKind::Cancel, ActionKind::Refresh};
    } else {
        // The register gives add, refresh and search their own captions and disables only post and
        // cancel in its menu.
        d.actions = catalogueActions({.canPost = false,
                                      .addCaption = "Dod&aj",
                                      .refreshCaption = "Odś&wież",
                                      .searchCaption = "Szukaj"});
        d.menu = kMenu;
        d.menuDisabled = {ActionKind::Post, ActionKind::Cancel};
    }
    return d;
}

} // namespace

// Each factory builds a register with fresh modules from the window context's database and
// configuration.
QList<MenuEntry> catalogueMenuEntries()
{
    return {
        {.menu = "Kartoteki",
         .name = "actMaterialyICzesci",
         .caption = "M&ateriały i części",
         .create =
             [](const WindowContext &c) {
                 return new TMatCze(c.db, c.config);
             }},
        {.menu = "Kartoteki",
         .name = "actCzynnosciObslugowe",
         .caption = "&Czynności obsługowe",
         .create =
             [](const WindowContext &c) {
                 return new TCO(c.db, c.config);
             }},
    };
}

// Delegating makes both modules exist before RegisterView, which needs dmf's query, is
// constructed.
TMatCze::TMatCze(const QSqlDatabase &db, const Config &config, QWidget *parent)
    : TMatCze(new TdmfAsortyment(db, config), new TdmfKontrahenci(db, config), parent)
{
}

TMatCze::TMatCze(TdmfAsortyment *dmf, TdmfKontrahenci *kontrahenci, QWidget *parent)
    : RegisterView(materialsDecl("MatCze", "Materiały i części", dmf, kontrahenci),
                   dmf->qryAsortyment(), dmf, parent)
    , m_dmf(dmf)
    , m_kontrahenci(kontrahenci)
{
    // The customers module is parented to the window, so it lives exactly as long as the register
    // that serves the dialog's pickers.
    kontrahenci->setParent(this);
    // showKind limits the shared catalogue module to materials and parts.
    dmf->showKind(AsortKind::MaterialOrPart);
}

// The lookup's caption ends in a blank on purpose: the window's own caption.
TMatCzeLW::TMatCzeLW(TdmfAsortyment *dmf, TdmfKontrahenci *kontrahenci, QWidget *parent)
    : LookupWindow(materialsDecl("MatCzeLW", "Materiały i części ", dmf, kontrahenci),
                   dmf->qryAsortyment(), parent, kSelectAndCloseButtons)
{
    // The caller's module may have been listing service activities.
    dmf->showKind(AsortKind::MaterialOrPart);
    // The grid takes the focus so the keyboard can move through the list and select at once.
    view()->grid()->setFocus();
}

// Only the catalogue module is created; services need no customers.
TCO::TCO(const QSqlDatabase &db, const Config &config, QWidget *parent)
    : TCO(new TdmfAsortyment(db, config), parent)
{
}

TCO::TCO(TdmfAsortyment *dmf, QWidget *parent)
    : RegisterView(servicesDecl("CO", false, dmf), dmf->qryAsortyment(), dmf, parent)
    , m_dmf(dmf)
{
    // showKind limits the module to service activities.
    dmf->showKind(AsortKind::Service);
}

TCoLW::TCoLW(TdmfAsortyment *dmf, QWidget *parent)
    : LookupWindow(servicesDecl("CoLW", true, dmf), dmf->qryAsortyment(), parent,
                   kSelectAndCloseButtons)
{
    // The caller's module may have been listing materials.
    dmf->showKind(AsortKind::Service);
    // The grid takes the focus so arrows and Enter work at once.
    view()->grid()->setFocus();
}

} // namespace garo
