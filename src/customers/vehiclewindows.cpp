/*
 * Builds the vehicle windows: the register of all vehicles, a dialog with one customer's vehicles,
 * a vehicle lookup, and two edit dialogs. vehiclesDecl and vehicleColumns shape one declaration
 * per VehicleList kind; the customer's list has no owner column and no search. VehicleDialog
 * refreshes its query and returns to the P_ID row after a save, and again when the dialog closes
 * while the row was in edit. TPojazd edits qryPojazdy and takes its owner from pickCustomer,
 * showing the name from qryKontrahPojazdow. TPojazdKlienta edits qryPojazdyKontrah.
 */
#include "vehiclewindows.h"

#include "dmfkontrahenci.h"
#include "pickcustomer.h"
#include "viewcarinfo.h"

#include "ui/binder.h"
#include "data/messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace garo {

namespace {

// Register lists all vehicles, CustomerVehicles one customer's, and Lookup is the pick window used
// by PickVehicle.
enum class VehicleList { Register, CustomerVehicles, Lookup };

QList<GridColumn> vehicleColumns(VehicleList kind)
{
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const bool reg = kind == VehicleList::Register;
    QList<GridColumn> columns;
    // Only the register uses the short title for the registration number.
    columns.append({reg ? "Nr rej." : "Nr rejestracyjny", "P_NR_REJ", left, false, {}, left, 110});
    if (kind != VehicleList::CustomerVehicles)
        columns.append({"Klient", "clc_klient", left, false, {}, left, 170});
    columns.append({
        {"Marka", "M_NAZWA", left, false, {}, left, 110},
        {"Model", "P_MODEL", left, false, {}, left, 110},
        {"Rok prod.", "P_ROK_PROD", right, false, {}, left, 70},
        {"Poj. silnika", "P_SILNIK", left, false, {}, left, 100},
        {"Nr nadwozia", "P_NR_NADWOZIA", left, false, {}, left, 170},
        {"Nr silnika", "P_NR_SILNIKA", left, false, {}, left, 130},
        {reg ? "Ciężarowy" : "Sam. ciężarowy",
         "clc_f_ciezarowy",
         Qt::AlignCenter,
         false,
         {},
         Qt::AlignCenter,
         115},
        {"Nr sys.", "P_ID", right, false, {}, left, 60},
    });
    return columns;
}

RegisterDecl vehiclesDecl(TdmfKontrahenci *dmf, VehicleList kind)
{
    const bool reg = kind == VehicleList::Register;
    RegisterDecl d;
    d.keyField = "P_ID";
    d.columns = vehicleColumns(kind);
    // The register uses action names of its own; the other two lists use the standard names.
    const QString add = reg ? "actPojazdDodaj" : "actDodaj";
    const QString edit = reg ? "actPojazdPopraw" : "actPopraw";
    const QString remove = reg ? "actKontrahUsun" : "DataSetDelete1";
    d.actions = {
        {ActionKind::First, {}, {}, "Pierwszy"},
        {ActionKind::Prior, {}, {}, "Poprzedni"},
        {ActionKind::Next, {}, reg ? "Napstępny" : "", "Następny"},
        {ActionKind::Last, {}, {}, "Ostatni"},
        {ActionKind::Add, add, {}, "Dodaj pojazd"},
        {ActionKind::Edit, edit, {}, "Popraw dane pojazdu"},
        {ActionKind::Delete, remove, {}, "Usuń pojazd"},
        {ActionKind::Post, {}, {}, "Zapisz do bazy danych"},
        {ActionKind::Cancel, {}, {}, "Anuluj zmiany"},
        {ActionKind::Refresh, {}, {}, "Odśwież"},
    };
    d.toolbar = kNavigationNames + QStringList {"-", add, edit, remove, "DataSetRefresh1"};
    if (kind != VehicleList::CustomerVehicles) {
        d.actions.append({ActionKind::Search, {}, {}, "Szukaj zadanej frazy"});
        d.toolbar << "-"
                  << "actSearch";
    }
    // Only the register gets a menu title, a menu and the Ctrl+V action, which opens TViewCarInfo
    // on the same module. Only the other two lists set a client size.
    switch (kind) {
    case VehicleList::Register:
        d.objectName = "Pojazdy";
        d.caption = "Pojazdy";
        d.gridName = "grdKontrahenci";
        d.menuTitle = "&Pojazdy";
        d.actions.append({ActionKind::Custom, "actViewCar", "Da&ne pojazdu",
                          "Historia obsługi pojazdu", QKeySequence("Ctrl+V"), false,
                          [dmf](RegisterView &view) {
                              TViewCarInfo window(dmf, &view);
                              window.exec();
                          }});
        d.toolbar << "-"
                  << "actViewCar";
        d.menu = kNavigationNames + QStringList {"-",
                                                 "actSearch",
                                                 "-",
                                                 add,
                                                 edit,
                                                 "DataSetPost1",
                                                 "DataSetCancel1",
                                                 "DataSetRefresh1"};
        break;
    case VehicleList::CustomerVehicles:
        d.objectName = "PojazdyKlienta";
        d.caption = "Pojazdy klienta";
        d.clientSize = QSize(990, 320);
        break;
    case VehicleList::Lookup:
        d.objectName = "PojazdyKlientaLW";
        d.caption = "Pojazdy";
        d.clientSize = QSize(1000, 440);
        break;
    }
    // The customer's list edits through TPojazdKlienta on qryPojazdyKontrah. The register and the
    // lookup edit through TPojazd on qryPojazdy.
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
    return {
        {EditField::Lookup,
         "Marka:",
         "P_M_ID",
         "lcmbxMarka",
         {},
         {},
         dmf->qryMarki(),
         "M_NAZWA",
         "M_ID"},
        {EditField::Line, "Model:", "P_MODEL", "edtModel"},
        {EditField::Line, "Rok produkcji:", "P_ROK_PROD", "edtRokProd"},
        {EditField::Line, "Pojemność silnika:", "P_SILNIK", "edtPojemnoscSilnika"},
        {EditField::Line, "Nr rejestracyjny:", "P_NR_REJ", "edtNrRejestracyjny"},
        {EditField::Line, "Nr silnika:", "P_NR_SILNIKA", "edtNrSilnika"},
        {EditField::Line, "Nr nadwozia:", "P_NR_NADWOZIA", "edtNrNadwizia"},
        {EditField::Check, "Samochód ciężarowy", "P_F_CIEZAROWY", "chkSamCiezarowy"},
    };
}

} // namespace

TPojazdy::TPojazdy(const QSqlDatabase &db, const Config &config, QWidget *parent)
    : TPojazdy(new TdmfKontrahenci(db, config), parent)
{
}

TPojazdy::TPojazdy(TdmfKontrahenci *dmf, QWidget *parent)
    : RegisterView(vehiclesDecl(dmf, VehicleList::Register), dmf->qryPojazdy(), dmf, parent)
    , m_dmf(dmf)
{
    // The owners' query is opened together with the vehicles.
    dmf->qryPojazdy()->open();
    dmf->qryKontrahPojazdow()->open();
}

VehicleDialog::VehicleDialog(Dataset *vehicles, const QString &objectName, const QString &caption,
                             const QList<EditField> &fields, QWidget *parent)
    : EditDialog(vehicles, objectName, caption, fields, parent)
{
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->setMinimumWidth(220);
    setAfterSave([vehicles] { refreshAndRelocate(*vehicles, "P_ID"); });
}

// isEditing is read before EditDialog::done runs. Only when the row was in edit at that point is
// the query refreshed and put back on its P_ID. A failing refresh is reported rather than thrown
// out of done.
void VehicleDialog::done(int result)
{
    Dataset &vehicles = *dataset();
    const bool dropsEdit = vehicles.isEditing();
    EditDialog::done(result);
    if (!dropsEdit)
        return;
    try {
        refreshAndRelocate(vehicles, "P_ID");
    } catch (...) {
        reportException(std::current_exception());
    }
}

// A second binder on the owners' query feeds the owner box, apart from the dialog's own binding on
// qryPojazdy.
TPojazd::TPojazd(TdmfKontrahenci *dmf, QWidget *parent)
    : VehicleDialog(dmf->qryPojazdy(), "Pojazd", "Pojazd", vehicleFields(dmf), parent)
    , m_dmf(dmf)
    , m_ownerBinder(new Binder(dmf->qryKontrahPojazdow(), this))
{
    // All three queries must be open: the vehicle row, the owner name and the makes for the lookup
    // box.
    openIfClosed(*dmf->qryPojazdy());
    openIfClosed(*dmf->qryKontrahPojazdow());
    openIfClosed(*dmf->qryMarki());

    // The owner is shown by name and changed only through the lookup.
    auto *row = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto *owner = new QLineEdit(row);
    owner->setObjectName("edtKlient");
    // Tab skips the box but a click can still focus it. The label's buddy is the button, not the
    // box.
    owner->setFocusPolicy(Qt::ClickFocus);
    m_ownerBinder->bind(owner, "clc_klient");
    setInfoColour(owner);
    auto *choose = new QToolButton(row);
    choose->setObjectName("btnKlienci");
    choose->setText("...");
    choose->setToolTip("Wybierz klienta");
    rowLayout->addWidget(owner);
    rowLayout->addWidget(choose);
    auto *label = new QLabel("Klient:", this);
    label->setBuddy(choose);
    formLayout()->addRow(label, row);
    connect(choose, &QToolButton::clicked, this, &TPojazd::chooseOwner);
    // Unlike the other dialogs this one may be made larger.
    layout()->setSizeConstraint(QLayout::SetMinimumSize);
}

// The lookup opens on the current P_K_ID. When a customer is chosen, the row is put into edit and
// the key is written.
void TPojazd::chooseOwner()
{
    Dataset &vehicle = *m_dmf->qryPojazdy();
    try {
        if (const auto chosen = pickCustomer(this, *m_dmf, vehicle.value("P_K_ID"))) {
            vehicle.edit();
            vehicle.setValue("P_K_ID", chosen->key);
        }
        // The owners' query is refreshed after a cancel as well as after a pick.
        m_dmf->qryKontrahPojazdow()->refresh();
    } catch (...) {
        reportException(std::current_exception());
    }
}

TPojazdKlienta::TPojazdKlienta(TdmfKontrahenci *dmf, QWidget *parent)
    : VehicleDialog(dmf->qryPojazdyKontrah(), "PojazdKlienta", "Pojazd klienta", vehicleFields(dmf),
                    parent)
{
    // This dialog has no owner row, so only the makes are needed.
    openIfClosed(*dmf->qryMarki());
}

// A plain dialog around a RegisterView on qryPojazdyKontrah, given no module. Close rejects, and
// the window takes the declared 990 x 320.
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
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = new QPushButton("&Zamknij", this);
    close->setObjectName("btnZamknij");
    buttons->addWidget(close);
    buttons->addSpacing(6);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(m_view->decl().clientSize);
}

TPojazdyKlientaLW::TPojazdyKlientaLW(TdmfKontrahenci *dmf, QWidget *parent)
    : LookupWindow(vehiclesDecl(dmf, VehicleList::Lookup), dmf->qryPojazdy(), parent, "&Wybierz",
                   "&Anuluj")
{
    // The button names are set here rather than through nameLookupButtons, and the grid is not
    // focused.
    chooseButton()->setObjectName("btnSelectAndClose");
    cancelButton()->setObjectName("btnCancelAndClose");
    openIfClosed(*dmf->qryPojazdy());
    openIfClosed(*dmf->qryKontrahPojazdow());
}

// Key 0 means no vehicle: the view then moves to the first row on show. Any other key locates that
// P_ID and keeps the row. This must be called before exec.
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

// Returns true only when the user accepted; the chosen vehicle is then the current row of
// qryPojazdy.
bool PickVehicle(QWidget *caller, TdmfKontrahenci *dmf, int vehicleKey)
{
    TPojazdyKlientaLW lookup(dmf, caller);
    lookup.preselectVehicle(vehicleKey);
    // The pick is wider than the windows it serves: it opens in the middle of the screen.
    if (const QScreen *screen = lookup.screen())
        lookup.move(screen->availableGeometry().center() - lookup.rect().center());
    return lookup.exec() == QDialog::Accepted;
}

} // namespace garo
