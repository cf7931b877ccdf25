#include "workorderdetail.h"

#include "gridcolumns.h"
#include "positionpickers.h"

#include "data/dataset.h"
#include "data/messages.h"
#include "modules/customers/dmfkontrahenci.h"
#include "modules/invoicing/invoicecreation.h"
#include "modules/workorders/dmfzw.h"
#include "reports/workorderprint.h"
#include "ui/binder.h"
#include "ui/editdialog.h"
#include "ui/fieldrows.h"
#include "ui/pickerrow.h"
#include "ui/registerview.h"
#include "windows/customers/pickers.h"
#include "windows/invoicing/invoicewindows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace garo {

namespace {

const QString kInvoiceErrorCaption = QStringLiteral("Błąd tworzenie faktury");

QList<GridColumn> positionColumns(const QString &nameTitle)
{
    return {
        centredTitleColumn("Kod", "ZWP_A_KOD", 95),
        centredTitleColumn(nameTitle, "ZWP_A_NAZWA", 175),
        centredTitleColumn("Ilość", "ZWP_ILOSC", 45, kAlignRight),
        centredTitleColumn("J. m.", "ZWA_JM_SKROT", 40),
        centredTitleColumn("Cena", "ZWP_CENA", 75, kAlignRight),
        centredTitleColumn("% VAT", "ZWP_VAT_PROCENT", 45, kAlignRight),
        centredTitleColumn("Wartość netto", "ZWP_WARTOSC_NETTO_R", 85, kAlignRight),
        centredTitleColumn("Opis", "ZWP_OPIS", 100),
        centredTitleColumn("Nr sys.", "ZWP_ID", 50, kAlignRight),
    };
}

// The texts that tell the two position grids apart.
struct PositionGrid
{
    QString objectName;
    QString caption;
    QString nameTitle;
    QString add, edit, remove; // action names
    QString addHint, editHint;
    QKeySequence addKey, editKey, removeKey;
};

const PositionGrid kServices = {
    .objectName = "ZwPozUs",
    .caption = "Czynności obsługowe",
    .nameTitle = "Czynność obsługowa",
    .add = "actUsDodaj",
    .edit = "actUsPopraw",
    .remove = "actUsUsun",
    .addHint = "Dodaj",
    .editHint = "Edit",
    .addKey = QKeySequence("Ctrl+D"),
    .editKey = QKeySequence("Ctrl+P"),
    .removeKey = QKeySequence("Ctrl+U"),
};

// "Materiały i części " and "Część/matriał" are the window's own texts, the blank and the
// missing letter included.
const PositionGrid kParts = {
    .objectName = "ZwPozCiM",
    .caption = "Materiały i części ",
    .nameTitle = "Część/matriał",
    .add = "actCiMDodaj",
    .edit = "actCiMPopraw",
    .remove = "actCiMUsun",
    .addHint = "Dodaj część lub materiał",
    .editHint = "Popraw",
    .addKey = QKeySequence("Ctrl+E"),
    .editKey = QKeySequence("Ctrl+Q"),
    .removeKey = QKeySequence("Ctrl+V"),
};

RegisterDecl positionsDecl(const PositionGrid &g, std::function<void(RegisterView &)> picker)
{
    return {
        .objectName = g.objectName,
        .caption = g.caption,
        .keyField = "ZWP_ID",
        .gridName = "grd" + g.objectName,
        .columns = positionColumns(g.nameTitle),
        .actions = {
            {.kind = ActionKind::First},
            {.kind = ActionKind::Prior},
            {.kind = ActionKind::Next},
            {.kind = ActionKind::Last},
            {.kind = ActionKind::Add, .name = g.add, .hint = g.addHint, .shortcut = g.addKey},
            {.kind = ActionKind::Edit, .name = g.edit, .hint = g.editHint, .shortcut = g.editKey},
            {.kind = ActionKind::Delete, .name = g.remove, .hint = "Usuń", .shortcut = g.removeKey},
        },
        .toolbar = kNavigationNames + QStringList {"-", g.add, g.edit, g.remove},
        .menu = {g.add, g.edit, g.remove},
        .editor = std::move(picker),
    };
}

// A check box followed by the control it switches, on one line of a grid.
QWidget *line(QWidget *parent, std::initializer_list<QWidget *> controls, const QString &tail = {})
{
    auto *widget = new QWidget(parent);
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *control : controls)
        layout->addWidget(control);
    if (!tail.isEmpty())
        layout->addWidget(new QLabel(tail, widget));
    layout->addStretch();
    return widget;
}

} // namespace

TZWszczeg::TZWszczeg(TdmfZW *dmf, TdmfKontrahenci *kontrahenci, TdmfAsortyment *asortyment,
                     int newId, bool deleteUnsaved, QWidget *parent)
    : QDialog(parent)
    , m_dmf(dmf)
    , m_kontrahenci(kontrahenci)
    , m_asortyment(asortyment)
    , m_newId(newId)
    , m_deleteUnsaved(deleteUnsaved)
    , m_order(new Binder(dmf->qryZW(), this))
    , m_vehicle(new Binder(dmf->qryPojazd(), this))
    , m_customer(new Binder(dmf->qryKontrah(), this))
    , m_totals(new Binder(dmf->qryZwSum(), this))
{
    setObjectName("ZWszczeg");
    setWindowTitle("Szczegóły zlecenia");
    setWindowFlags(kModalWindowFlags);

    // What the window shows, read afresh: a mechanic or a vehicle may have changed since the
    // list read them.
    for (Dataset *q : {dmf->qryZW(), dmf->qryZwSum(), dmf->qryZwPozUs(), dmf->qryZwPozCiM(),
                       dmf->qryFV(), dmf->qryPojazd(), dmf->qryMechanicy(), dmf->qryKontrah()})
        openIfClosed(*q);
    for (Dataset *q : {dmf->qryMechanicy(), dmf->qryPojazd(), dmf->qryKontrah(), dmf->qryZwPozUs(),
                       dmf->qryZwPozCiM(), dmf->qryZwSum(), dmf->qryFV()})
        q->refresh();

    auto *actFaktura = new QAction(this);
    actFaktura->setObjectName("actFaktura");
    connect(actFaktura, &QAction::triggered, this, [this] { guarded([this] { invoice(); }); });
    auto *actDrkZlecenie = new QAction("Drukuj zlecenie", this);
    actDrkZlecenie->setObjectName("actDrkZlecenie");
    actDrkZlecenie->setToolTip("Drukuj zlecenie warsztatowe");
    connect(actDrkZlecenie, &QAction::triggered, this, [this] { guarded([this] { print(); }); });
    auto *actGenNrFakt = new QAction(style()->standardIcon(QStyle::SP_BrowserReload),
                                     "Generuj numer faktury", this);
    actGenNrFakt->setObjectName("actGenNrFakt");
    actGenNrFakt->setToolTip("Generuj numer faktury na podstawie daty wystawienia faktury");
    connect(actGenNrFakt, &QAction::triggered, this,
            [this] { guarded([this] { generateInvoiceNumber(); }); });
    addActions({actFaktura, actDrkZlecenie, actGenNrFakt});

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName("splitter");
    splitter->setChildrenCollapsible(false);
    auto *scroll = new QScrollArea(splitter);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(makeOrderColumn());
    splitter->addWidget(scroll);
    splitter->addWidget(makeWorkPart());
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    layout->addWidget(makeButtons());

    Dataset *zw = dmf->qryZW();
    for (auto signal : {&Dataset::rowDataChanged, &Dataset::currentRowChanged})
        connect(zw, signal, this, &TZWszczeg::updateInvoiceControls);
    connect(zw, &Dataset::rowsReset, this, &TZWszczeg::updateInvoiceControls);
    connect(zw, &Dataset::stateChanged, this, &TZWszczeg::updateInvoiceControls);
    for (Dataset *positions : {dmf->qryZwPozUs(), dmf->qryZwPozCiM()}) {
        connect(positions, &Dataset::currentRowChanged, this, &TZWszczeg::readTotals);
        connect(positions, &Dataset::rowRemoved, this, &TZWszczeg::readTotals);
        connect(positions, &Dataset::rowsReset, this, &TZWszczeg::readTotals);
        connect(positions, &Dataset::stateChanged, this, &TZWszczeg::readTotals);
    }
    updateInvoiceControls();

    // Large enough for both grids, never larger than the screen it opens on.
    QSize size(1000, 700);
    if (const QScreen *screen = parent ? parent->screen() : QApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() - QSize(20, 40));
    resize(size);
}

TZWszczeg::~TZWszczeg()
{
    // The lists outlive the window; what they report while its children go is not for it.
    for (Dataset *q : {m_dmf->qryZW(), m_dmf->qryZwPozUs(), m_dmf->qryZwPozCiM()})
        q->disconnect(this);
}

QWidget *TZWszczeg::makeOrderColumn()
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 4, 0);
    auto *header = new QFormLayout;
    layout->addLayout(header);
    addFieldRow(header,
                {.label = "Nr:",
                 .field = "ZW_NR",
                 .objectName = "edtNrZW",
                 .hint = "Numer zlecenia warsztatowego",
                 .readOnly = true},
                m_order);
    addFieldRow(header,
                {.kind = EditField::Date,
                 .label = "Data zlecenia:",
                 .field = "ZW_DATA",
                 .objectName = "dtpkrDataZlecenia",
                 .hint = "Data zlecenia"},
                m_order);
    addFieldRow(header,
                {.kind = EditField::Date,
                 .label = "Termin realizacji:",
                 .field = "ZW_TERM_REALIZ",
                 .objectName = "dtpkrTermRealiz",
                 .hint = "Termin realizacji"},
                m_order);
    addFieldRow(header,
                {.kind = EditField::Check,
                 .label = "Zakończone",
                 .field = "ZW_F_ZAKONCZONE",
                 .objectName = "chkZakonczone",
                 .hint = "Zlecenie zostało zakończone"},
                m_order);
    addFieldRow(header,
                {.kind = EditField::Check,
                 .label = "Czeka na części",
                 .field = "ZW_F_CZEKA_NA_CZE",
                 .objectName = "chkCzekaNaCze",
                 .hint = "Realizacja zlecenia zawieszona ze względu na oczekiwanie na części"},
                m_order);
    QWidget *mechanic = addFieldRow(header,
                                    {.kind = EditField::Lookup,
                                     .label = "Mechanik:",
                                     .field = "ZW_MCH_ID",
                                     .objectName = "lcmbxMechanik",
                                     .hint = "Mechanik odpowiedzialny za realizację zlecenia",
                                     .list = m_dmf->qryMechanicy(),
                                     .listField = "clc_mechanik",
                                     .keyField = "MCH_ID"},
                                    m_order);
    setInfoColour(mechanic);
    // A closed drop-down list paints its face in the button colour.
    QPalette palette = mechanic->palette();
    palette.setColor(QPalette::Button, palette.color(QPalette::ToolTipBase));
    mechanic->setPalette(palette);

    auto *vehicle = new QGroupBox("Pojazd", column);
    vehicle->setObjectName("grpPojazd");
    layout->addWidget(vehicle);
    auto *vehicleRows = new QFormLayout(vehicle);
    PickerRow *plate = addPickerRow(vehicleRows,
                                    {.label = "Nr rejestracyjny:",
                                     .boxName = "edtNrRej",
                                     .buttonName = "btnPojazd",
                                     .hint = "Dodaj opis pojazdu"});
    m_vehicle->bind(plate->box(), "P_NR_REJ");
    m_vehicle->setReadOnly(plate->box(), true);
    connect(plate, &PickerRow::pickRequested, this,
            [this] { guarded([this] { chooseVehicle(); }); });
    addFieldRow(vehicleRows,
                {.label = "Stan licznika:",
                 .field = "ZW_STAN_LICZNIKA",
                 .objectName = "edtStanLicznika",
                 .hint = "Stan licznika"},
                m_order);
    const EditField vehicleFields[] = {
        {.label = "Nr silnika:", .field = "P_NR_SILNIKA", .objectName = "edtNrSilnika"},
        {.label = "Nr nadwozia:", .field = "P_NR_NADWOZIA", .objectName = "edtNrNadwozia"},
        {.label = "Marka:", .field = "M_NAZWA", .objectName = "edtMarka"},
        {.label = "Model:", .field = "P_MODEL", .objectName = "edtModel"},
    };
    for (EditField f : vehicleFields) {
        f.readOnly = true;
        addFieldRow(vehicleRows, f, m_vehicle);
    }

    // The customer is the vehicle's owner, changed in the customer register only.
    auto *customer = new QGroupBox("Klient", column);
    customer->setObjectName("grpKlient");
    customer->setToolTip("Dane klienta");
    layout->addWidget(customer);
    auto *customerRows = new QFormLayout(customer);
    const EditField customerFields[] = {
        {.label = "Nazwa:",
         .field = "clc_klient",
         .objectName = "edtKlient",
         .hint = "Nazwa klienta"},
        {.label = "NIP:",
         .field = "K_NIP",
         .objectName = "edtNIP",
         .hint = "Numer Identyfikacji Podatkowej"},
        {.label = "Rabat:",
         .field = "K_RABAT_PROCENT",
         .objectName = "edtKlientRabat",
         .hint = "Rabat przyznany klientowi",
         .suffix = "%"},
        {.label = "Miejscowość:",
         .field = "K_MIEJSCOWOSC",
         .objectName = "edtMiejscowosc",
         .hint = "Miejscowość klienta"},
        {.label = "Adres:", .field = "clc_kl_adres", .objectName = "edtAdres"},
    };
    for (EditField f : customerFields) {
        f.readOnly = true;
        addFieldRow(customerRows, f, m_customer);
    }
    layout->addStretch();
    return column;
}

QWidget *TZWszczeg::makeWorkPart()
{
    auto *part = new QWidget;
    auto *layout = new QVBoxLayout(part);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(makeDescription());
    auto *grids = new QSplitter(Qt::Vertical, part);
    grids->setObjectName("splitterPozycje");
    grids->setChildrenCollapsible(false);
    m_services = makePositions(true);
    m_parts = makePositions(false);
    for (RegisterView *view : {m_services, m_parts}) {
        auto *panel = new QWidget(grids);
        auto *rows = new QVBoxLayout(panel);
        rows->setContentsMargins(0, 4, 0, 0);
        rows->setSpacing(2);
        auto *caption = new QLabel(view->windowTitle(), panel);
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        rows->addWidget(caption);
        view->setParent(panel);
        rows->addWidget(view);
        grids->addWidget(panel);
    }
    layout->addWidget(grids, 1);
    layout->addWidget(makeTotalsAndPayment());
    return part;
}

QWidget *TZWszczeg::makeDescription()
{
    auto *box = new QWidget;
    auto *columns = new QHBoxLayout(box);
    columns->setContentsMargins(0, 0, 0, 0);
    auto *grid = new QGridLayout;
    columns->addLayout(grid);
    const auto control = [this, box](const EditField &f) {
        return makeFieldControl(f, box, m_order);
    };
    // Made in the order the tab key goes through them.
    QWidget *warranty = control({.kind = EditField::Check,
                                 .label = "Usługa gwarancyjna",
                                 .field = "ZW_F_GWARANCYJNE",
                                 .objectName = "chkGwarancyjne",
                                 .hint = "Usługa wykonywana w ramach zlecenia jest usługą "
                                         "gwarancyjna"});
    m_inspection = static_cast<QCheckBox *>(control({.kind = EditField::Check,
                                                     .label = "Przegląd",
                                                     .field = "ZW_F_PRZEGLAD",
                                                     .objectName = "chkPrzeglad",
                                                     .hint = "Usługa jest przeglądem pojazdu"}));
    auto *inspectionText = static_cast<QLineEdit *>(control({.label = "Przegląd",
                                                             .field = "ZW_PRZEGLAD",
                                                             .objectName = "edtPrzeglad",
                                                             .hint = "Opis przeglądu"}));
    connect(inspectionText, &QLineEdit::textChanged, this, &TZWszczeg::followInspectionText);
    QWidget *breakdown = control({.label = "Awaria:",
                                  .field = "ZW_AWARIA",
                                  .objectName = "edtAwaria",
                                  .hint = "Zlecenie dotyczy naprawy pojazdu po awarii"});
    // "Przywidywany" is the box's own hint: kept on purpose.
    QWidget *estimate = control({.label = "Koszt przewidywany:",
                                 .field = "ZW_KOSZT_SZAC",
                                 .objectName = "edtKosztSzac",
                                 .hint = "Przywidywany koszt naprawy"});
    QWidget *maximum = control({.label = "Koszt maks.:",
                                .field = "ZW_KOSZT_MAX",
                                .objectName = "edtKosztMax",
                                .hint = "Maksymalny koszt naprawy"});
    QWidget *unreported = control({.kind = EditField::Check,
                                   .label = "Uszkodzenia niezgłoszone",
                                   .field = "ZW_F_NIEZGL",
                                   .objectName = "chkNiezgl",
                                   .hint = "Można dokonać naprawy uszkodzeń niezgłoszonych"});
    QWidget *testDrive = control({.kind = EditField::Check,
                                  .label = "Jazda próbna",
                                  .field = "ZW_F_JAZDA_PR",
                                  .objectName = "chkJazdaPr",
                                  .hint = "Klient wyraził zgodę na jazdę próbną"});
    for (QWidget *money : {estimate, maximum})
        money->setMaximumWidth(90);
    grid->addWidget(warranty, 0, 0, 1, 2);
    grid->addWidget(line(box, {unreported, testDrive}), 0, 2, 1, 2);
    grid->addWidget(m_inspection, 1, 0);
    grid->addWidget(inspectionText, 1, 1, 1, 3);
    grid->addWidget(new QLabel("Awaria:", box), 2, 0);
    grid->addWidget(breakdown, 2, 1, 1, 3);
    grid->addWidget(new QLabel("Koszt przewidywany:", box), 3, 0);
    grid->addWidget(line(box, {estimate}, "zł"), 3, 1);
    grid->addWidget(new QLabel("Koszt maks.:", box), 3, 2, Qt::AlignRight);
    grid->addWidget(line(box, {maximum}, "zł"), 3, 3);

    auto *memos = new QFormLayout;
    memos->setRowWrapPolicy(QFormLayout::WrapAllRows);
    memos->setVerticalSpacing(2);
    columns->addLayout(memos, 1);
    for (const EditField &f : {EditField {.kind = EditField::Memo,
                                         .label = "Opis usługi:",
                                         .field = "ZW_OPIS_CZYN",
                                         .objectName = "memOpisCzyn",
                                         .hint = "Co należy wykonać w ramach zlecenia"},
                               EditField {.kind = EditField::Memo,
                                         .label = "Uwagi:",
                                         .field = "ZW_UWAGI",
                                         .objectName = "memUwagi",
                                         .hint = "Dodatkowe czynniki, które należy uwzględnić "
                                                 "podczas realizacji zlecenia"}}) {
        QWidget *memo = addFieldRow(memos, f, m_order);
        memo->setFixedHeight(44);
    }
    return box;
}

RegisterView *TZWszczeg::makePositions(bool services)
{
    const PositionGrid &g = services ? kServices : kParts;
    auto picker = [this, services](RegisterView &) {
        if (services) {
            TZwCzynObs dialog(m_dmf, m_asortyment, this);
            dialog.exec();
        } else {
            TZwCiM dialog(m_dmf, m_asortyment, m_kontrahenci, this);
            dialog.exec();
        }
    };
    Dataset *positions = services ? m_dmf->qryZwPozUs() : m_dmf->qryZwPozCiM();
    auto *view = new RegisterView(positionsDecl(g, picker), positions, nullptr, this);
    // The positions stay with the list's module when the window goes.
    view->setClosesDataset(false);
    setInfoColour(view->grid());
    view->grid()->setMinimumHeight(70);
    // The grid's commands work anywhere in the window, and pop up over the grid.
    for (const QString &name : {g.add, g.edit, g.remove})
        view->action(name)->setShortcutContext(Qt::WindowShortcut);
    view->grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view->grid(), &QWidget::customContextMenuRequested, view, [view](const QPoint &at) {
        view->windowMenu()->popup(view->grid()->viewport()->mapToGlobal(at));
    });
    return view;
}

QWidget *TZWszczeg::makeTotalsAndPayment()
{
    auto *box = new QWidget;
    auto *columns = new QHBoxLayout(box);
    columns->setContentsMargins(0, 4, 0, 0);
    auto *totals = new QFormLayout;
    columns->addLayout(totals);
    QWidget *discount = addFieldRow(totals,
                                    {.label = "Rabat:",
                                     .field = "ZW_RABAT_PROCENT",
                                     .objectName = "edtRabat",
                                     .hint = "Rabat przyznany klientowi na dane zlecenie "
                                             "warsztatowe",
                                     .suffix = "%"},
                                    m_order);
    discount->setMaximumWidth(70);
    // "Wartość netto zlecenia " ends in a blank: the box's own hint.
    const EditField sums[] = {
        {.label = "Wartość netto:",
         .field = "clc_sum_netto",
         .objectName = "edtSumNetto",
         .hint = "Wartość netto zlecenia "},
        {.label = "Kwota VAT:",
         .field = "clc_sum_vat",
         .objectName = "edtSumVat",
         .hint = "Kwota podatku VAT zlecenia"},
        {.label = "Wartość brutto:",
         .field = "clc_sum_brutto",
         .objectName = "edtSumBrutto",
         .hint = "Kwota brutto zlecenia"},
    };
    for (EditField f : sums) {
        f.readOnly = true;
        auto *sum = static_cast<QLineEdit *>(addFieldRow(totals, f, m_totals));
        sum->setAlignment(Qt::AlignRight);
        sum->setMaximumWidth(110);
    }
    columns->addSpacing(16);

    auto *payment = new QGridLayout;
    columns->addLayout(payment);
    columns->addStretch();
    const auto control = [this, box](const EditField &f) {
        return makeFieldControl(f, box, m_order);
    };
    // Made in the order the tab key goes through them.
    QWidget *paid = control({.kind = EditField::Check,
                             .label = "Zapłacono:",
                             .field = "ZW_F_ZAPLACONO",
                             .objectName = "chkZaplacono"});
    QWidget *paidOn = control({.kind = EditField::Date,
                               .label = "Zapłacono:",
                               .field = "ZW_DATA_ZAPLATY",
                               .objectName = "dtpkrDataZaplaty"});
    auto *invoiced = new QCheckBox("Wystawiono fakturę:", box);
    invoiced->setObjectName("chkJestFaktura");
    invoiced->setFocusPolicy(Qt::NoFocus);
    m_order->bind(invoiced, "clc_jest_faktura");
    m_invoiceNumber = static_cast<QLineEdit *>(
        control({.label = "Nr faktury:",
                 .field = "ZW_FAKT_NR",
                 .objectName = "edtNrFaktury",
                 .hint = "Numer faktury odpowiadającej temu zleceniu warsztatowemu"}));
    auto *generate = new QToolButton(box);
    generate->setObjectName("btnGenNrFakt");
    generate->setDefaultAction(findChild<QAction *>("actGenNrFakt"));
    m_invoiceDate = static_cast<QDateTimeEdit *>(control({.kind = EditField::Date,
                                                          .label = "Data faktury:",
                                                          .field = "ZW_FAKT_DATA",
                                                          .objectName = "dtpkrFaktData",
                                                          .hint = "Data wystawienia faktury"}));
    m_transfer = static_cast<QCheckBox *>(control({.kind = EditField::Check,
                                                   .label = "Płatność przelewem do:",
                                                   .field = "ZW_F_PLA_PRZEL",
                                                   .objectName = "chkPlaPrzel"}));
    m_dueDate = static_cast<QDateTimeEdit *>(control({.kind = EditField::Date,
                                                      .label = "Płatność przelewem do:",
                                                      .field = "ZW_PLA_TERMIN",
                                                      .objectName = "dtpkrPlaTermin"}));
    payment->addWidget(paid, 0, 0);
    payment->addWidget(paidOn, 0, 1);
    payment->addWidget(m_transfer, 1, 0);
    payment->addWidget(m_dueDate, 1, 1);
    payment->setColumnMinimumWidth(2, 12);
    payment->addWidget(invoiced, 0, 3, 1, 2);
    payment->addWidget(line(box, {m_invoiceNumber, generate}), 1, 3, 1, 2);
    payment->addWidget(new QLabel("Data faktury:", box), 2, 3);
    payment->addWidget(m_invoiceDate, 2, 4);
    return box;
}

QWidget *TZWszczeg::makeButtons()
{
    auto *bar = new QWidget;
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto button = [bar, layout](const char *caption, const char *name) {
        auto *b = new QPushButton(QString::fromUtf8(caption), bar);
        b->setObjectName(QString::fromLatin1(name));
        // Enter in a box only hands its text to the order; it presses nothing.
        b->setAutoDefault(false);
        layout->addWidget(b);
        return b;
    };
    m_invoiceButton = button("Tworzenie faktury", "btnFaktura");
    connect(m_invoiceButton, &QPushButton::clicked, findChild<QAction *>("actFaktura"),
            &QAction::trigger);
    QPushButton *print = button("Drukuj zlecenie", "btnDrukuj");
    auto *actDrkZlecenie = findChild<QAction *>("actDrkZlecenie");
    print->setToolTip(actDrkZlecenie->toolTip());
    connect(print, &QPushButton::clicked, actDrkZlecenie, &QAction::trigger);
    layout->addStretch();
    QPushButton *saveButton = button("Zapisz", "btnZapisz");
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    QPushButton *cancel = button("Anuluj", "btnAnuluj");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return bar;
}

void TZWszczeg::updateInvoiceControls()
{
    const Dataset &zw = *m_dmf->qryZW();
    const bool invoiced = zw.value("clc_jest_faktura").toBool();
    setShownOnly(m_order, m_invoiceNumber, invoiced);
    m_invoiceDate->setEnabled(!invoiced);
    m_dueDate->setEnabled(!invoiced);
    m_order->setReadOnly(m_transfer, invoiced);
    auto *actFaktura = findChild<QAction *>("actFaktura");
    actFaktura->setText(invoiced ? "Przegląd faktury" : "Tworzenie faktury");
    actFaktura->setToolTip(invoiced ? "Przeglądaj fakturę utworzoną do tego zlecenia"
                                    : "Utwórz fakturę do tego zlecenia");
    m_invoiceButton->setText(actFaktura->text());
    m_invoiceButton->setToolTip(actFaktura->toolTip());
}

void TZWszczeg::followInspectionText(const QString &text)
{
    const bool described = !text.trimmed().isEmpty();
    m_inspection->setChecked(described);
    Dataset &zw = *m_dmf->qryZW();
    const QString flag = described ? QStringLiteral("1") : QStringLiteral("0");
    if (!zw.isOpen() || zw.currentRow() < 0 || zw.text("ZW_F_PRZEGLAD").trimmed() == flag)
        return;
    guarded([&] {
        if (!zw.isEditing())
            zw.edit();
        zw.setValue("ZW_F_PRZEGLAD", flag);
    });
}

void TZWszczeg::readTotals()
{
    guarded([this] {
        if (m_dmf->qryZwSum()->isOpen())
            m_dmf->qryZwSum()->refresh();
    });
}

void TZWszczeg::chooseVehicle()
{
    Dataset &zw = *m_dmf->qryZW();
    const auto chosen = PickVehicle(this, m_kontrahenci, m_dmf->qryPojazd()->value("P_ID").toInt());
    if (!chosen || chosen->key == 0)
        return;
    // After printing or making the invoice the order is saved and no longer being edited.
    if (!zw.isEditing())
        zw.edit();
    zw.setValue("ZW_P_ID", chosen->key);
    // An owner without a discount gives none; the order's discount is never empty.
    const QVariant discount = m_kontrahenci->qryKontrahPojazdow()->value("K_RABAT_PROCENT");
    zw.setValue("ZW_RABAT_PROCENT", discount.isNull() ? 0.0 : discount.toDouble());
    m_dmf->qryPojazd()->refresh();
    m_dmf->qryKontrah()->refresh();
}

void TZWszczeg::generateInvoiceNumber()
{
    // A number typed and not yet handed to the order counts as the order's number.
    if (!m_order->commit())
        return;
    const Dataset &zw = *m_dmf->qryZW();
    if (!zw.text("ZW_FAKT_NR").trimmed().isEmpty()
        && !messages().ask("Pole Nr faktury nie jest puste. \n"
                           "Czy zastąpić obecny numer faktury nowym?"))
        return;
    m_dmf->GenerateInvoiceNumber();
}

bool TZWszczeg::checkInvoicePreconditions()
{
    const Dataset &zw = *m_dmf->qryZW();
    const Dataset &customer = *m_dmf->qryKontrah();
    QString reason;
    if (zw.isNull("ZW_ID"))
        reason = "identyfikator zlecenia jest pusty.";
    else if (customer.text("K_FIRMA").trimmed().isEmpty())
        reason = "nazwa klienta jest pusta.";
    else if (customer.text("K_NIP").trimmed().isEmpty())
        reason = "NIP klienta jest pusty.";
    else if (CountPositions(*m_dmf, zw.value("ZW_ID").toInt()) == 0)
        reason = "zlecenie nie posiada pozycji.";
    if (reason.isEmpty())
        return true;
    messages().errorWithCaption(kCannotInvoice + reason, kInvoiceErrorCaption);
    return false;
}

void TZWszczeg::invoice()
{
    if (!m_order->commit())
        return;
    Dataset &zw = *m_dmf->qryZW();
    if (zw.value("clc_jest_faktura").toBool()) {
        ShowInvoice(this, m_dmf);
        return;
    }
    if (!checkInvoicePreconditions())
        return;
    // An order with an invoice is never deleted on closing.
    m_deleteUnsaved = false;
    if (zw.text("ZW_FAKT_NR").trimmed().isEmpty())
        m_dmf->GenerateInvoiceNumber();
    CreateInvoice(*m_dmf, zw.value("ZW_ID").toInt());
    refreshAndRelocate(zw, "ZW_ID");
    messages().inform("Faktura do tego zlecenia została utworzona.");
    ShowInvoice(this, m_dmf);
}

void TZWszczeg::print()
{
    for (Dataset *q : {m_dmf->qryZW(), m_dmf->qryZwPozUs(), m_dmf->qryZwPozCiM()}) {
        if (!postIfEditing(*q))
            return;
    }
    previewWorkOrder(this, m_dmf->database(), m_dmf->qryZW()->value("ZW_ID").toInt());
}

bool TZWszczeg::save()
{
    Dataset &zw = *m_dmf->qryZW();
    try {
        if (!postIfEditing(zw))
            return false;
        m_deleteUnsaved = false;
        refreshAndRelocate(zw, "ZW_ID");
    } catch (...) {
        reportException(std::current_exception());
        return false;
    }
    accept();
    return true;
}

void TZWszczeg::dropOrderEdits()
{
    Dataset &zw = *m_dmf->qryZW();
    if (!zw.isEditing())
        return;
    const bool discountDropped
        = zw.value("ZW_RABAT_PROCENT").toDouble() != zw.oldValue("ZW_RABAT_PROCENT").toDouble();
    zw.cancel();
    // The positions were saved with the discount being dropped.
    if (discountDropped) {
        m_dmf->RecalcAllPositions();
        readTotals();
    }
}

void TZWszczeg::done(int result)
{
    Dataset &zw = *m_dmf->qryZW();
    try {
        if (m_deleteUnsaved && m_newId != 0 && zw.value("ZW_ID").toInt() == m_newId) {
            // The new order is abandoned; its number stays used. A refused delete keeps the
            // window open, so that "Zapisz" can still keep the order.
            if (!zw.remove())
                return;
        } else {
            dropOrderEdits();
        }
    } catch (...) {
        reportException(std::current_exception());
    }
    // The next window reads the mechanics again.
    closeIfOpen(*m_dmf->qryMechanicy());
    QDialog::done(result);
}

int OpenWorkOrderDetails(QWidget *owner, TdmfZW *dmf, TdmfKontrahenci *kontrahenci, int newId,
                         bool deleteUnsaved, TdmfAsortyment *asortyment)
{
    TZWszczeg window(dmf, kontrahenci, asortyment, newId, deleteUnsaved, owner);
    return window.exec();
}

} // namespace garo
