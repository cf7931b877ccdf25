/*
 * Builds the materials-and-parts and service-activities windows: two registers, their lookup
 * variants, and the menu entries that create the registers. Each window starts from a
 * RegisterDecl. catalogueDecl gives the size, key, columns and toolbar, and materialsDecl or
 * servicesDecl add the menu, actions and an editor that runs the matching dialog. Every window
 * works on a TdmfAsortyment's assortment query and calls showKind for its own kind once built,
 * because the same module serves both catalogues.
 */
#include "cataloguewindows.h"

#include "asortdialogs.h"

#include "customers/dmfkontrahenci.h"

#include <QPushButton>

namespace garo {

namespace {

const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
const QString kSearchHint = QStringLiteral("Szukaj wg zadanej frazy");

const QStringList kToolbar = kNavigationNames
    + QStringList {"-", "actDodaj", "actPopraw", "DataSetDelete1", "DataSetRefresh1",
                   "-", "actSearch"};
// Add, edit, delete, post, cancel and refresh: the lower part of every catalogue menu.
const QStringList kEditItems = {"actDodaj",     "actPopraw",      "DataSetDelete1",
                                "DataSetPost1", "DataSetCancel1", "DataSetRefresh1"};
// The menu puts navigation first, then search, then the edit items.
const QStringList kMenu = kNavigationNames + QStringList {"-", "actSearch", "-"} + kEditItems;

// Services add up to 115 + 420 + 75 + 80 + 55 + 50 = 795 px. Materials narrow the name to 265 but
// add 95 + 80 + 100, for 915 px.
QList<GridColumn> catalogueColumns(AsortKind kind)
{
    // Without suppliers and producers the names get their room.
    const bool materials = kind == AsortKind::MaterialOrPart;
    QList<GridColumn> columns = {
        {.title = "Kod", .field = "A_KOD", .width = 115},
        {.title = "Nazwa", .field = "A_NAZWA", .width = materials ? 265 : 420},
        {.title = "Cena", .field = "A_CENA", .alignment = kRight, .width = 75},
        {.title = "Jedn. miary", .field = "JM_SKROT", .width = 80},
        {.title = "St. VAT", .field = "SVAT_KOD", .alignment = kRight, .width = 55},
    };
    if (materials) {
        columns << GridColumn {.title = "Dostawca", .field = "K_NAZWA_DOST", .width = 95}
                << GridColumn {.title = "Producent", .field = "K_NAZWA_PROD", .width = 80}
                << GridColumn {.title = "EAN 13", .field = "A_EAN13", .width = 100};
    }
    // The system number column is appended after the kind-specific ones, so it is always the last.
    columns << GridColumn {.title = "Nr sys.", .field = "A_ID", .alignment = kRight, .width = 50};
    return columns;
}

// This is the part shared by both catalogues. Menu, actions and editor are left to materialsDecl
// and servicesDecl.
RegisterDecl catalogueDecl(AsortKind kind, const QString &objectName, const QString &caption)
{
    RegisterDecl d;
    d.objectName = objectName;
    d.caption = caption;
    d.clientSize = QSize(760, 420);
    d.keyField = "A_ID";
    d.columns = catalogueColumns(kind);
    d.menuGroup = 10;
    d.toolbar = kToolbar;
    return d;
}

// The standard set under the catalogue's names; empty captions take the standard ones. Where
// nothing can be posted or cancelled, the two stand in the menu for show only, without a
// shortcut.
QList<ActionDecl> catalogueActions(bool canPost, const QString &addCaption = {},
                                   const QString &refreshCaption = {},
                                   const QString &searchCaption = {})
{
    return {
        {ActionKind::First},
        {ActionKind::Prior},
        {ActionKind::Next},
        {ActionKind::Last},
        {ActionKind::Add, "actDodaj", addCaption},
        {ActionKind::Edit, "actPopraw"},
        {ActionKind::Delete},
        {ActionKind::Post, {}, {}, {}, {}, !canPost},
        {ActionKind::Cancel, {}, {}, {}, {}, !canPost},
        {ActionKind::Refresh, {}, refreshCaption},
        {ActionKind::Search, {}, searchCaption, kSearchHint},
    };
}

// The register and the lookup of materials share their actions and menu.
RegisterDecl materialsDecl(const QString &objectName, const QString &caption, TdmfAsortyment *dmf,
                           TdmfKontrahenci *kontrahenci)
{
    // canPost is true, so post and cancel work in both the materials register and its lookup.
    RegisterDecl d = catalogueDecl(AsortKind::MaterialOrPart, objectName, caption);
    d.menuTitle = "M&ateriały i części";
    d.actions = catalogueActions(true);
    d.menu = kMenu;
    // The dialog is built afresh on each call, so it shows whatever row the view stands on. The
    // captured modules must outlive the window.
    d.editor = [dmf, kontrahenci](RegisterView &view) {
        TPozAsortMiC dialog(dmf, kontrahenci, &view);
        dialog.exec();
    };
    return d;
}

RegisterDecl servicesDecl(const QString &objectName, bool lookup, TdmfAsortyment *dmf)
{
    RegisterDecl d = catalogueDecl(AsortKind::Service, objectName, "Czynności obsługowe");
    d.menuTitle = "&Czynności obsługowe";
    // The lookup keeps the standard captions. The register gives add, refresh and search captions
    // of its own.
    d.actions = lookup ? catalogueActions(false)
                       : catalogueActions(false, "Dod&aj", "Odś&wież", "Szukaj");
    // The lookup's menu has no search entry and disables delete, post, cancel and refresh. The
    // register disables only post and cancel.
    if (lookup) {
        d.menu = kNavigationNames + QStringList {"-"} + kEditItems;
        d.menuDisabled = {"DataSetDelete1", "DataSetPost1", "DataSetCancel1", "DataSetRefresh1"};
    } else {
        d.menu = kMenu;
        d.menuDisabled = {"DataSetPost1", "DataSetCancel1"};
    }
    d.editor = [dmf](RegisterView &view) {
        TPozAsortCO dialog(dmf, &view);
        dialog.exec();
    };
    return d;
}

// The catalogue lookups' buttons carry their own names and accelerators.
void nameLookupButtons(LookupWindow *window)
{
    window->chooseButton()->setObjectName("btnSelectAndClose");
    window->cancelButton()->setObjectName("btnCancelAndClose");
    window->view()->grid()->setFocus();
}

} // namespace

// Both entries sit under "Kartoteki". Each create builds a register with fresh modules from the
// context's database and config.
QList<MenuEntry> catalogueMenuEntries()
{
    return {
        {.menu = "Kartoteki",
         .name = "actMaterialyICzesci",
         .caption = "M&ateriały i części",
         .create = [](const WindowContext &c) { return new TMatCze(c.db, c.config); }},
        {.menu = "Kartoteki",
         .name = "actCzynnosciObslugowe",
         .caption = "&Czynności obsługowe",
         .create = [](const WindowContext &c) { return new TCO(c.db, c.config); }},
    };
}

TMatCze::TMatCze(const QSqlDatabase &db, const Config &config, QWidget *parent)
    : TMatCze(new TdmfAsortyment(db, config), new TdmfKontrahenci(db, config), parent)
{
}

// Only kontrahenci is reparented to this window; dmf is handed to RegisterView together with its
// query.
TMatCze::TMatCze(TdmfAsortyment *dmf, TdmfKontrahenci *kontrahenci, QWidget *parent)
    : RegisterView(materialsDecl("MatCze", "Materiały i części", dmf, kontrahenci),
                   dmf->qryAsortyment(), dmf, parent)
    , m_dmf(dmf)
    , m_kontrahenci(kontrahenci)
{
    kontrahenci->setParent(this);
    // This has to run after RegisterView is built; otherwise the query would list whichever kind
    // it held before.
    dmf->showKind(AsortKind::MaterialOrPart);
}

TMatCzeLW::TMatCzeLW(TdmfAsortyment *dmf, TdmfKontrahenci *kontrahenci, QWidget *parent)
    : LookupWindow(materialsDecl("MatCzeLW", "Materiały i części ", dmf, kontrahenci),
                   dmf->qryAsortyment(), parent, "&Wybierz", "&Anuluj")
{
    // The caller's module may have been listing service activities.
    dmf->showKind(AsortKind::MaterialOrPart);
    // The buttons exist only once LookupWindow is constructed, so they are renamed here.
    nameLookupButtons(this);
}

TCO::TCO(const QSqlDatabase &db, const Config &config, QWidget *parent)
    : TCO(new TdmfAsortyment(db, config), parent)
{
}

// Services have no supplier or producer, so no customer module is made.
TCO::TCO(TdmfAsortyment *dmf, QWidget *parent)
    : RegisterView(servicesDecl("CO", false, dmf), dmf->qryAsortyment(), dmf, parent)
    , m_dmf(dmf)
{
    dmf->showKind(AsortKind::Service);
}

TCoLW::TCoLW(TdmfAsortyment *dmf, QWidget *parent)
    : LookupWindow(servicesDecl("CoLW", true, dmf), dmf->qryAsortyment(), parent, "&Wybierz",
                   "&Anuluj")
{
    // The caller's module may have been listing materials.
    dmf->showKind(AsortKind::Service);
    nameLookupButtons(this);
}

} // namespace garo
