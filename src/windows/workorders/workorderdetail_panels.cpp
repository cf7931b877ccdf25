/*
 * Builds the order window's widgets in three pieces. The left column holds the order header,
 * vehicle and customer; the work part holds the description, the two position grids and the totals
 * and payment rows; the last piece is a bar of buttons. Each field is bound through one of four
 * binders: m_order for the order's own fields, and m_vehicle, m_customer and m_totals for
 * read-only ones. The controls kept in members, and the object names given here, are what
 * updateInvoiceControls later locks by member or finds by name. makeTotalsAndPayment and
 * makeButtons look up actGenNrFakt, actFaktura and actDrkZlecenie by name, so those actions must
 * exist before they run.
 */
#include "workorderdetail.h"

#include "data/dataset.h"
#include "data/messages.h"
#include "modules/workorders/dmfzw.h"
#include "ui/binder.h"
#include "ui/editdialog.h"
#include "ui/fieldrows.h"
#include "ui/pickerrow.h"
#include "ui/registerview.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace garo {

namespace {

// A check box followed by the control it switches, on one line of a grid.
QWidget *line(QWidget *parent, std::initializer_list<QWidget *> controls, const QString &tail = {})
{
    // Zero margins let the line sit flush in its grid cell, and the closing stretch keeps the
    // controls packed to the left. With a tail such as "zł", a label follows the last control.
    auto *widget = new QWidget(parent);
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *control : controls)
        layout->addWidget(control);
    // An empty tail adds no label.
    if (!tail.isEmpty())
        layout->addWidget(new QLabel(tail, widget));
    layout->addStretch();
    return widget;
}

} // namespace

// Stacks the header fields, the vehicle box and the customer box, with a closing stretch so spare
// height falls below them.
QWidget *TZWszczeg::makeOrderColumn()
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    // The 4 px right margin matches the 4 px left margin set in makeWorkPart.
    layout->setContentsMargins(0, 0, 4, 0);
    auto *header = new QFormLayout;
    layout->addLayout(header);
    // The order number is only shown; nothing here writes ZW_NR.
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
    // The list shows clc_mechanik from qryMechanicy and writes the chosen row's MCH_ID into
    // ZW_MCH_ID.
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
    // The plate box is bound to the vehicle, not the order, and cannot be typed into. The vehicle
    // changes only through btnPojazd: its pickRequested runs chooseVehicle, and
    // updateInvoiceControls disables it once the order is invoiced.
    PickerRow *plate = addPickerRow(vehicleRows,
                                    {.label = "Nr rejestracyjny:",
                                     .boxName = "edtNrRej",
                                     .buttonName = "btnPojazd",
                                     .hint = "Dodaj opis pojazdu"});
    m_vehicle->bind(plate->box(), "P_NR_REJ");
    m_vehicle->setReadOnly(plate->box(), true);
    connect(plate, &PickerRow::pickRequested, this,
            [this] { guarded([this] { chooseVehicle(); }); });
    // The meter reading is an order field, so it binds to m_order even though it sits in the
    // vehicle box.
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
    // Each entry is copied, so setting readOnly leaves the const array as written.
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
    // These are bound to m_customer and all made read-only by the loop below.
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

// Puts the description on top, the two position grids in a vertical splitter that takes the spare
// height, and the totals and payment at the bottom.
QWidget *TZWszczeg::makeWorkPart()
{
    auto *part = new QWidget;
    auto *layout = new QVBoxLayout(part);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(makeDescription());
    auto *grids = new QSplitter(Qt::Vertical, part);
    grids->setObjectName("splitterPozycje");
    // Neither grid can be dragged shut; together with the 70 px minimum set in makePositions, each
    // keeps some rows visible.
    grids->setChildrenCollapsible(false);
    // The views are created here, services first, so code that runs before this must not rely on
    // m_services or m_parts.
    m_services = makePositions(true);
    m_parts = makePositions(false);
    for (RegisterView *view : {m_services, m_parts}) {
        auto *panel = new QWidget(grids);
        auto *rows = new QVBoxLayout(panel);
        rows->setContentsMargins(0, 4, 0, 0);
        rows->setSpacing(2);
        // The caption repeats the view's window title in bold above its grid.
        auto *caption = new QLabel(view->windowTitle(), panel);
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        rows->addWidget(caption);
        // The view is moved from the window into its panel before it is laid out.
        view->setParent(panel);
        rows->addWidget(view);
        grids->addWidget(panel);
    }
    layout->addWidget(grids, 1);
    layout->addWidget(makeTotalsAndPayment());
    return part;
}

// A grid of flags, texts and costs on the left and the two memos on the right, all bound to
// m_order.
QWidget *TZWszczeg::makeDescription()
{
    auto *box = new QWidget;
    auto *columns = new QHBoxLayout(box);
    columns->setContentsMargins(0, 0, 0, 0);
    auto *grid = new QGridLayout;
    columns->addLayout(grid);
    // Makes a bound control parented to box but placed in no layout; the grid positions it later.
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
    // The casts rely on makeFieldControl returning a QCheckBox for Check fields and a QLineEdit
    // for plain ones. m_inspection is kept for followInspectionText.
    m_inspection = static_cast<QCheckBox *>(control({.kind = EditField::Check,
                                                     .label = "Przegląd",
                                                     .field = "ZW_F_PRZEGLAD",
                                                     .objectName = "chkPrzeglad",
                                                     .hint = "Usługa jest przeglądem pojazdu"}));
    auto *inspectionText = static_cast<QLineEdit *>(control({.label = "Przegląd",
                                                             .field = "ZW_PRZEGLAD",
                                                             .objectName = "edtPrzeglad",
                                                             .hint = "Opis przeglądu"}));
    // Typing text ticks the box and sets ZW_F_PRZEGLAD to "1". Clearing the text, or leaving only
    // blanks, unticks it and sets "0".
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
    // Row 0 holds the warranty flag over columns 0-1 and the other two flags over 2-3. Row 1 holds
    // the inspection flag and its text, row 2 the breakdown, and row 3 both costs, each followed
    // by "zł".
    grid->addWidget(warranty, 0, 0, 1, 2);
    grid->addWidget(line(box, {unreported, testDrive}), 0, 2, 1, 2);
    grid->addWidget(m_inspection, 1, 0);
    grid->addWidget(inspectionText, 1, 1, 1, 3);
    // control() makes only the control, so each text and cost row gets its own label.
    grid->addWidget(new QLabel("Awaria:", box), 2, 0);
    grid->addWidget(breakdown, 2, 1, 1, 3);
    grid->addWidget(new QLabel("Koszt przewidywany:", box), 3, 0);
    grid->addWidget(line(box, {estimate}, "zł"), 3, 1);
    grid->addWidget(new QLabel("Koszt maks.:", box), 3, 2, Qt::AlignRight);
    grid->addWidget(line(box, {maximum}, "zł"), 3, 3);

    auto *memos = new QFormLayout;
    // Each memo's label goes above it, which leaves the memo the full width.
    memos->setRowWrapPolicy(QFormLayout::WrapAllRows);
    memos->setVerticalSpacing(2);
    // Stretch 1 gives the memos the width the grid does not need.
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
        // Both memos get the same fixed height of 44 px.
        memo->setFixedHeight(44);
    }
    return box;
}

// Lays out the discount and read-only sums on the left, a 16 px gap, then a grid of payment and
// invoice controls, pushed left by a stretch.
QWidget *TZWszczeg::makeTotalsAndPayment()
{
    auto *box = new QWidget;
    auto *columns = new QHBoxLayout(box);
    columns->setContentsMargins(0, 4, 0, 0);
    auto *totals = new QFormLayout;
    columns->addLayout(totals);
    // updateInvoiceControls finds this box by its name edtRabat to lock it once the order is
    // invoiced.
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
    // The sums are bound to m_totals, which readTotals refreshes. Each entry is copied so readOnly
    // can be set on it.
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
    // Shows clc_jest_faktura, the flag every invoice check reads. NoFocus keeps the tab key from
    // stopping on it.
    auto *invoiced = new QCheckBox("Wystawiono fakturę:", box);
    invoiced->setObjectName("chkJestFaktura");
    invoiced->setFocusPolicy(Qt::NoFocus);
    m_order->bind(invoiced, "clc_jest_faktura");
    m_invoiceNumber = static_cast<QLineEdit *>(
        control({.label = "Nr faktury:",
                 .field = "ZW_FAKT_NR",
                 .objectName = "edtNrFaktury",
                 .hint = "Numer faktury odpowiadającej temu zleceniu warsztatowemu"}));
    // The button takes its text, icon and command from actGenNrFakt, so that action must already
    // exist.
    auto *generate = new QToolButton(box);
    generate->setObjectName("btnGenNrFakt");
    generate->setDefaultAction(findChild<QAction *>("actGenNrFakt"));
    // The invoice date, sale date, payment form and due date are kept in members so
    // updateInvoiceControls can lock them.
    m_invoiceDate = static_cast<QDateTimeEdit *>(control({.kind = EditField::Date,
                                                          .label = "Data faktury:",
                                                          .field = "ZW_FAKT_DATA",
                                                          .objectName = "dtpkrFaktData",
                                                          .hint = "Data wystawienia faktury"}));
    m_saleDate = static_cast<QDateTimeEdit *>(control({.kind = EditField::Date,
                                                       .label = "Data sprzedaży:",
                                                       .field = "ZW_DATA_SPRZEDAZY",
                                                       .objectName = "dtpkrDataSprzedazy",
                                                       .hint = "Data wykonania usługi lub"
                                                               " dostawy części"}));
    // listField and keyField are both FORMA, so the text shown is the value stored.
    m_paymentForm = static_cast<QComboBox *>(control({.kind = EditField::Lookup,
                                                      .label = "Forma płatności:",
                                                      .field = "ZW_FORMA_PLATN",
                                                      .objectName = "lcmbxFormaPlatn",
                                                      .hint = "Gotówka, karta lub przelew",
                                                      .list = m_dmf->qryFormyPlatn(),
                                                      .listField = "FORMA",
                                                      .keyField = "FORMA"}));
    m_dueDate = static_cast<QDateTimeEdit *>(control({.kind = EditField::Date,
                                                      .label = "Termin płatności:",
                                                      .field = "ZW_PLA_TERMIN",
                                                      .objectName = "dtpkrPlaTermin"}));
    // Columns 0-1 hold payment, column 2 is a 12 px gap, and columns 3-4 hold the invoice flag,
    // the number with its button, and the two invoice dates.
    payment->addWidget(paid, 0, 0);
    payment->addWidget(paidOn, 0, 1);
    payment->addWidget(m_paymentForm, 1, 0);
    payment->addWidget(m_dueDate, 1, 1);
    payment->setColumnMinimumWidth(2, 12);
    payment->addWidget(invoiced, 0, 3, 1, 2);
    payment->addWidget(line(box, {m_invoiceNumber, generate}), 1, 3, 1, 2);
    payment->addWidget(new QLabel("Data faktury:", box), 2, 3);
    payment->addWidget(m_invoiceDate, 2, 4);
    payment->addWidget(new QLabel("Data sprzedaży:", box), 3, 3);
    payment->addWidget(m_saleDate, 3, 4);
    return box;
}

// The invoice and print buttons sit on the left; the stretch pushes save and cancel to the right.
QWidget *TZWszczeg::makeButtons()
{
    auto *bar = new QWidget;
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    // Captions are read as UTF-8 for the Polish letters; object names are plain Latin-1.
    const auto button = [bar, layout](const char *caption, const char *name) {
        auto *b = new QPushButton(QString::fromUtf8(caption), bar);
        b->setObjectName(QString::fromLatin1(name));
        // Enter in a box only hands its text to the order; it presses nothing.
        b->setAutoDefault(false);
        layout->addWidget(b);
        return b;
    };
    m_invoiceButton = button("Tworzenie faktury", "btnFaktura");
    // The button only triggers actFaktura; updateInvoiceControls copies that action's caption and
    // hint onto it.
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
    // Cancel closes the dialog through reject.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return bar;
}

} // namespace garo
