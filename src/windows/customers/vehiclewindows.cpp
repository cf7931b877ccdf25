/*
 * Builds the vehicle windows on one TdmfKontrahenci module: the register, the list of one
 * customer's vehicles, the two edit dialogs and the lookup. vehiclesDecl describes all three lists
 * from one enum, so they differ only in captions, columns, actions and which edit dialog opens,
 * while vehicleFields gives both edit dialogs the same controls. The register, TPojazd and the
 * lookup work on qryPojazdy, with qryKontrahPojazdow supplying the owner's name; the customer's
 * list and TPojazdKlienta work on qryPojazdyKontrah. After a save, or a close that ends an edit,
 * VehicleDialog reads its list again and returns to the same P_ID. PickVehicle reads the choice
 * from qryPojazdy once its lookup closes.
 */
#include "vehiclewindows.h"

#include "modules/customers/dmfkontrahenci.h"
#include "pickers.h"
#include "viewcarinfo.h"

#include "data/messages.h"
#include "ui/binder.h"
#include "ui/dialogbuttons.h"
#include "ui/pickerrow.h"

#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace garo {

namespace {

// The three lists vehiclesDecl can describe: the whole register, the vehicles of one customer, and
// the lookup.
enum class VehicleList { Register, CustomerVehicles, Lookup };

// The customer's own list has no "Klient" column, so it gets nine columns while the register and
// the lookup get ten.
QList<GridColumn> vehicleColumns(VehicleList kind)
{
    // The kind changes only captions here: the register uses the short titles "Nr rej." and
    // "Ciężarowy", the other two the longer ones.
    const bool reg = kind == VehicleList::Register;
    QList<GridColumn> columns = {
        {.title = reg ? "Nr rej." : "Nr rejestracyjny", .field = "P_NR_REJ", .width = 110},
    };
    if (kind != VehicleList::CustomerVehicles)
        columns << GridColumn {.title = "Klient", .field = "clc_klient", .width = 170};
    columns << QList<GridColumn> {
        {.title = "Marka", .field = "M_NAZWA", .width = 110},
        {.title = "Model", .field = "P_MODEL", .width = 110},
        {.title = "Rok prod.", .field = "P_ROK_PROD", .alignment = kAlignRight, .width = 70},
        {.title = "Poj. silnika", .field = "P_SILNIK", .width = 100},
        {.title = "Nr nadwozia", .field = "P_NR_NADWOZIA", .width = 170},
        {.title = "Nr silnika", .field = "P_NR_SILNIKA", .width = 130},
        {.title = reg ? "Ciężarowy" : "Sam. ciężarowy",
         .field = "clc_f_ciezarowy",
         .alignment = kAlignCentre,
         .titleAlignment = kAlignCentre,
         .width = 115},
        {.title = "Nr sys.", .field = "P_ID", .alignment = kAlignRight, .width = 60},
    };
    return columns;
}

// The register keeps its own action names (actPojazdDodaj, actPojazdPopraw, actKontrahUsun), and
// the toolbar refers to add and edit by those names, so renaming one means changing both places.
RegisterDecl vehiclesDecl(TdmfKontrahenci *dmf, VehicleList kind)
{
    const bool reg = kind == VehicleList::Register;
    const QString add = reg ? "actPojazdDodaj" : "actDodaj";
    const QString edit = reg ? "actPojazdPopraw" : "actPopraw";
    // The register's delete keeps the name it has always had; the others the standard one.
    const QString removeName = reg ? "actKontrahUsun" : "";
    RegisterDecl d {
        .keyField = "P_ID",
        .columns = vehicleColumns(kind),
        .actions = {
            {.kind = ActionKind::First, .hint = "Pierwszy"},
            {.kind = ActionKind::Prior, .hint = "Poprzedni"},
            // "Napstępny" is the register's own caption: kept on purpose, not a typing error.
            {.kind = ActionKind::Next, .caption = reg ? "Napstępny" : "", .hint = "Następny"},
            {.kind = ActionKind::Last, .hint = "Ostatni"},
            {.kind = ActionKind::Add, .name = add, .hint = "Dodaj pojazd"},
            {.kind = ActionKind::Edit, .name = edit, .hint = "Popraw dane pojazdu"},
            {.kind = ActionKind::Delete, .name = removeName, .hint = "Usuń pojazd"},
            {.kind = ActionKind::Post, .hint = "Zapisz do bazy danych"},
            {.kind = ActionKind::Cancel, .hint = "Anuluj zmiany"},
            {.kind = ActionKind::Refresh, .hint = "Odśwież"},
        },
        .toolbar = kNavigation + ActionList {"-", add, edit, ActionKind::Delete, ActionKind::Refresh},
    };
    // Searching exists on the register and the lookup only; the customer's list gets neither the
    // action nor its toolbar button.
    if (kind != VehicleList::CustomerVehicles) {
        d.actions.append({.kind = ActionKind::Search, .hint = "Szukaj zadanej frazy"});
        d.toolbar << "-" << ActionKind::Search;
    }
    switch (kind) {
    case VehicleList::Register:
        d.objectName = "Pojazdy";
        d.caption = "Pojazdy";
        d.gridName = "grdKontrahenci";
        d.menuTitle = "&Pojazdy";
        // Ctrl+V opens the vehicle's data and history modally, on the register's current vehicle,
        // since TViewCarInfo reads qryPojazdy of the same module.
        d.actions.append({.kind = ActionKind::Custom,
                          .name = "actViewCar",
                          .caption = "Da&ne pojazdu",
                          .hint = "Historia obsługi pojazdu",
                          .shortcut = QKeySequence("Ctrl+V"),
                          .run = [dmf](RegisterView &view) {
                              TViewCarInfo window(dmf, &view);
                              window.exec();
                          }});
        d.toolbar << "-"
                  << "actViewCar";
        // The register's menu has no delete item, so deleting a vehicle there is done from the
        // toolbar.
        d.menu = kNavigation + ActionList {"-",
                                           ActionKind::Search,
                                           "-",
                                           add,
                                           edit,
                                           ActionKind::Post,
                                           ActionKind::Cancel,
                                           ActionKind::Refresh};
        break;
    case VehicleList::CustomerVehicles:
        d.objectName = "PojazdyKlienta";
        d.caption = "Pojazdy klienta";
        // Only the two dialog lists set a client size; the register keeps whatever size
        // RegisterView gives it by default.
        d.clientSize = QSize(990, 320);
        break;
    case VehicleList::Lookup:
        d.objectName = "PojazdyKlientaLW";
        d.caption = "Pojazdy";
        d.clientSize = QSize(1000, 440);
        break;
    }
    // The customer's list edits through TPojazdKlienta on qryPojazdyKontrah, the register and the
    // lookup through TPojazd on qryPojazdy; either dialog runs modally and is destroyed when the
    // lambda returns.
    if (kind == VehicleList::CustomerVehicles) {
        d.editor = [dmf](RegisterView &view) {
            TPojazdKlienta dialog(dmf, &view);
            dialog.exec();
        };
    } else {
        d.editor = [dmf](RegisterView &view) {
            TPojazd dialog(dmf, &view);
            dialog.exec();
        };
    }
    return d;
}

// The controls of both vehicle dialogs, in their tab order.
QList<EditField> vehicleFields(TdmfKontrahenci *dmf)
{
    // The brand is chosen by name from qryMarki and stored as its M_ID in P_M_ID, which is why
    // both dialogs open qryMarki.
    return {
        {.kind = EditField::Lookup,
         .label = "Marka:",
         .field = "P_M_ID",
         .objectName = "lcmbxMarka",
         .list = dmf->qryMarki(),
         .listField = "M_NAZWA",
         .keyField = "M_ID"},
        {.label = "Model:", .field = "P_MODEL", .objectName = "edtModel"},
        {.label = "Rok produkcji:", .field = "P_ROK_PROD", .objectName = "edtRokProd"},
        {.label = "Pojemność silnika:", .field = "P_SILNIK", .objectName = "edtPojemnoscSilnika"},
        {.label = "Nr rejestracyjny:", .field = "P_NR_REJ", .objectName = "edtNrRejestracyjny"},
        {.label = "Nr silnika:", .field = "P_NR_SILNIKA", .objectName = "edtNrSilnika"},
        // "Nadwizia" is the box's own object name: kept on purpose.
        {.label = "Nr nadwozia:", .field = "P_NR_NADWOZIA", .objectName = "edtNrNadwizia"},
        {.kind = EditField::Check,
         .label = "Samochód ciężarowy",
         .field = "P_F_CIEZAROWY",
         .objectName = "chkSamCiezarowy"},
    };
}

} // namespace

// Builds its own module on the database and passes it on to the constructor that does the work.
TPojazdy::TPojazdy(const QSqlDatabase &db, const Config &config, QWidget *parent)
    : TPojazdy(new TdmfKontrahenci(db, config), parent)
{
}

TPojazdy::TPojazdy(TdmfKontrahenci *dmf, QWidget *parent)
    : RegisterView(vehiclesDecl(dmf, VehicleList::Register), dmf->qryPojazdy(), dmf, parent)
    , m_dmf(dmf)
{
    // Both lists are opened once RegisterView is built, because the register shows them
    // immediately.
    dmf->qryPojazdy()->open();
    dmf->qryKontrahPojazdow()->open();
}

VehicleDialog::VehicleDialog(Dataset *vehicles, const EditDialogDecl &decl, QWidget *parent)
    : EditDialog(vehicles, decl, parent)
{
    // Runs after EditDialog has created the fields, so it reaches every line edit the declaration
    // produced.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->setMinimumWidth(220);
    // The lambda captures the dataset pointer itself; after a save the list is read again and
    // placed back on the same P_ID.
    setAfterSave([vehicles] { refreshAndRelocate(*vehicles, "P_ID"); });
}

// The edit state has to be read before EditDialog::done runs, because it is what shows whether the
// close ended an edit; with no edit pending, the list is left as it is.
void VehicleDialog::done(int result)
{
    Dataset &vehicles = *dataset();
    const bool dropsEdit = vehicles.isEditing();
    EditDialog::done(result);
    if (!dropsEdit)
        return;
    // An error from the re-read is reported here instead of escaping from done.
    try {
        refreshAndRelocate(vehicles, "P_ID");
    } catch (...) {
        reportException(std::current_exception());
    }
}

TPojazd::TPojazd(TdmfKontrahenci *dmf, QWidget *parent)
    : VehicleDialog(dmf->qryPojazdy(),
                    {.objectName = "Pojazd", .caption = "Pojazd", .fields = vehicleFields(dmf)},
                    parent)
    , m_dmf(dmf)
    , m_ownerBinder(new Binder(dmf->qryKontrahPojazdow(), this))
{
    // Opens each of the three lists the dialog reads (the vehicle, its owner's name and the
    // brands) only when it is not already open.
    openIfClosed(*dmf->qryPojazdy());
    openIfClosed(*dmf->qryKontrahPojazdow());
    openIfClosed(*dmf->qryMarki());

    // The owner is shown by name and changed only through the lookup.
    PickerRow *owner = addPickerRow(formLayout(),
                                    {.label = "Klient:",
                                     .boxName = "edtKlient",
                                     .buttonName = "btnKlienci",
                                     .hint = "Wybierz klienta"});
    // The owner box reads clc_klient from qryKontrahPojazdow, not from the vehicle, so it changes
    // only after that list is refreshed in chooseOwner.
    m_ownerBinder->bind(owner->box(), "clc_klient");
    connect(owner, &PickerRow::pickRequested, this, &TPojazd::chooseOwner);
    // Unlike the other dialogs this one may be made larger.
    layout()->setSizeConstraint(QLayout::SetMinimumSize);
}

void TPojazd::chooseOwner()
{
    Dataset &vehicle = *m_dmf->qryPojazdy();
    try {
        // Puts the vehicle into edit mode and sets only P_K_ID; nothing is posted here, so the
        // dialog's save or cancel decides whether the new owner is kept.
        if (const auto chosen = pickCustomer(this, *m_dmf, vehicle.value("P_K_ID"))) {
            vehicle.edit();
            vehicle.setValue("P_K_ID", chosen->key);
        }
        // Refreshed whether or not a customer was chosen, so the owner box follows the list.
        m_dmf->qryKontrahPojazdow()->refresh();
    } catch (...) {
        reportException(std::current_exception());
    }
}

// Only the brand list is opened here; qryPojazdyKontrah is opened by TPojazdyKlienta, which shows
// this dialog.
TPojazdKlienta::TPojazdKlienta(TdmfKontrahenci *dmf, QWidget *parent)
    : VehicleDialog(
        dmf->qryPojazdyKontrah(),
        {.objectName = "PojazdKlienta", .caption = "Pojazd klienta", .fields = vehicleFields(dmf)},
        parent)
{
    openIfClosed(*dmf->qryMarki());
}

// A plain dialog around a RegisterView on qryPojazdyKontrah, with one "&Zamknij" button in the
// reject role, sized from the declaration's 990×320.
TPojazdyKlienta::TPojazdyKlienta(TdmfKontrahenci *dmf, QWidget *parent)
    : QDialog(parent)
{
    setObjectName("PojazdyKlienta");
    setWindowTitle("Pojazdy klienta");
    setWindowFlags(kModalWindowFlags);
    openIfClosed(*dmf->qryPojazdyKontrah());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    m_view = new RegisterView(vehiclesDecl(dmf, VehicleList::CustomerVehicles),
                              dmf->qryPojazdyKontrah(), nullptr, this);
    layout->addWidget(m_view);
    auto *buttons = new QDialogButtonBox(this);
    buttons->setContentsMargins(0, 0, 6, 0);
    addDialogButton(
        buttons,
        {.caption = "&Zamknij", .objectName = "btnZamknij", .role = QDialogButtonBox::RejectRole});
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(m_view->decl().clientSize);
}

// A lookup on qryPojazdy with select and close buttons; the owner list is opened as well, because
// the "Klient" column needs it.
TPojazdyKlientaLW::TPojazdyKlientaLW(TdmfKontrahenci *dmf, QWidget *parent)
    : LookupWindow(vehiclesDecl(dmf, VehicleList::Lookup), dmf->qryPojazdy(), parent,
                   kSelectAndCloseButtons)
{
    openIfClosed(*dmf->qryPojazdy());
    openIfClosed(*dmf->qryKontrahPojazdow());
}

// Key 0 sets move-to-first-on-show and does not search; any other key is searched for with locate
// on P_ID before the lookup is shown.
void TPojazdyKlientaLW::preselectVehicle(int key)
{
    view()->setMoveToFirstOnShow(key == 0);
    if (key != 0)
        view()->dataset()->locate("P_ID", key);
}

void ShowCustomerVehicles(QWidget *caller, TdmfKontrahenci *dmf)
{
    TPojazdyKlienta window(dmf, caller);
    window.exec();
}

// The lookup is created, placed on the vehicle and centred before exec, so it already stands on
// the right row when it first appears.
std::optional<PickedVehicle> PickVehicle(QWidget *caller, TdmfKontrahenci *dmf, int vehicleKey)
{
    TPojazdyKlientaLW lookup(dmf, caller);
    lookup.preselectVehicle(vehicleKey);
    // The pick is wider than the windows it serves: it opens in the middle of the screen.
    if (const QScreen *screen = lookup.screen())
        lookup.move(screen->availableGeometry().center() - lookup.rect().center());
    const Dataset &vehicles = *dmf->qryPojazdy();
    // A null P_ID after an accept means the list had no row to choose, and that is reported as
    // nothing; otherwise all three values come from qryPojazdy's current row.
    if (lookup.exec() != QDialog::Accepted || vehicles.isNull("P_ID"))
        return std::nullopt;
    return PickedVehicle {.key = vehicles.value("P_ID").toInt(),
                          .plateNumber = vehicles.text("P_NR_REJ"),
                          .ownerKey = vehicles.value("P_K_ID").toInt()};
}

} // namespace garo
