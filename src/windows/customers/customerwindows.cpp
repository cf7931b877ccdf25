/*
 * Declares the customers register, its lookup and the customer edit dialog, all working on
 * qryKontrah of a TdmfKontrahenci. customersDecl gives both windows one grid and one action set;
 * the register also gets a customer's-vehicles action. TKontrahent lays the customer's fields out
 * as an EditDialog and adds a read-only balance for a saved customer. addExemptionBasis adds a VAT
 * exemption text kept as a database setting, and lockRolesAndDiscount makes the role flags and the
 * discount read-only. pickCustomer runs the lookup on the list, positioned on a given key, and
 * returns the chosen key and short name.
 */
#include "customerwindows.h"

#include "modules/customers/dmfkontrahenci.h"
#include "pickers.h"
#include "vehiclewindows.h"

#include "ui/binder.h"

#include "data/messages.h"
#include "data/rules.h"
#include "data/settings.h"
#include "modules/workorders/payments.h"

#include <QFormLayout>
#include <QLineEdit>

namespace garo {

// The register and the lookup show the same list with the same actions; the lookup has no
// "Po&jazdy klienta" and keeps post and cancel off its toolbar.
static RegisterDecl customersDecl(TdmfKontrahenci *dmf, bool lookup)
{
    // Builds the 95 px centred column used for each of the four clc_f_* role flags.
    const auto flag = [](const QString &title, const QString &field) {
        return GridColumn {.title = title,
                           .field = field,
                           .alignment = kAlignCentre,
                           .titleAlignment = kAlignCentre,
                           .width = 95};
    };
    // Only the object name and the search hint differ between register and lookup. Both share the
    // same columns, toolbar, menu and editor.
    RegisterDecl d {
        .objectName = lookup ? "KontrahenciLW" : "Kontrahenci",
        .caption = "Kontrahenci",
        .clientSize = QSize(880, 460),
        .keyField = "K_ID",
        .gridName = "grdKontrahenci",
        .columns = {
            {.title = "Skrót", .field = "K_NAZWA", .width = 170},
            {.title = "Imię", .field = "K_IMIE", .width = 90},
            {.title = "Nazwisko", .field = "K_NAZWISKO", .width = 110},
            flag("Przedsiębiorca", "clc_f_przedsiebiorca"),
            flag("Klient", "clc_f_klient"),
            flag("Dostawca", "clc_f_dostawca"),
            flag("Producent", "clc_f_producent"),
            {.title = "Firma", .field = "K_FIRMA", .width = 300},
            {.title = "Nr sys.", .field = "K_ID", .alignment = kAlignRight, .width = 60},
        },
        .menuTitle = "&Kontrahenci",
        .actions = {
            {.kind = ActionKind::First, .hint = "Pierwszy"},
            {.kind = ActionKind::Prior, .hint = "Poprzedni"},
            // "Napstępny" is the register's own caption: kept on purpose, not a typing error.
            {.kind = ActionKind::Next, .caption = "Napstępny", .hint = "Następny"},
            {.kind = ActionKind::Last, .hint = "Ostatni"},
            {.kind = ActionKind::Add, .name = "actKontrahDodaj", .hint = "Dodaj kontrahenta"},
            {.kind = ActionKind::Edit,
             .name = "actKontrahentaPopraw",
             .hint = "Popraw dane kontrahenta"},
            {.kind = ActionKind::Delete, .name = "actKontrahUsun", .hint = "Usuń kontrahenta"},
            {.kind = ActionKind::Post, .hint = "Zapisz do bazy danych"},
            {.kind = ActionKind::Cancel, .hint = "Anuluj zmiany"},
            {.kind = ActionKind::Refresh, .hint = "Odśwież"},
            // "Shukaj" is the register's own hint: kept on purpose, not a typing error.
            {.kind = ActionKind::Search,
             .hint = lookup ? "Szukaj zadanej frazy" : "Shukaj wybranej frazy"},
        },
        .toolbar = kNavigation
                   + ActionList {"-", "actKontrahDodaj", "actKontrahentaPopraw", "actKontrahUsun",
                                  ActionKind::Refresh, "-", ActionKind::Search},
        .menu = kNavigation
                + ActionList {"-", ActionKind::Search, "-", "actKontrahDodaj", "actKontrahentaPopraw",
                               ActionKind::Post, ActionKind::Cancel, ActionKind::Refresh},
        .editor =
            [dmf](RegisterView &view) {
                // The editor opens TKontrahent modally on the dataset's current row.
                TKontrahent dialog(dmf, &view);
                dialog.exec();
            },
    };
    // Only the register gets the vehicles action (Ctrl+J). It is appended after a separator at the
    // end of both the toolbar and the menu.
    if (!lookup) {
        d.actions.append({.kind = ActionKind::Custom,
                          .name = "actPojazdyKlienta",
                          .caption = "Po&jazdy klienta",
                          .hint = "Pojazdy klienta",
                          .shortcut = QKeySequence("Ctrl+J"),
                          .run = [dmf](RegisterView &view) {
                              // The action receives the view as parent and the same customers
                              // module the list uses.
                              ShowCustomerVehicles(&view, dmf);
                          }});
        d.toolbar << "-"
                  << "actPojazdyKlienta";
        d.menu << "-"
               << "actPojazdyKlienta";
    }
    return d;
}

// Delegating creates the module before RegisterView, which needs its query, is built.
TKontrahenci::TKontrahenci(const QSqlDatabase &db, const Config &config, QWidget *parent)
    : TKontrahenci(new TdmfKontrahenci(db, config), parent)
{
}

TKontrahenci::TKontrahenci(TdmfKontrahenci *dmf, QWidget *parent)
    : RegisterView(customersDecl(dmf, false), dmf->qryKontrah(), dmf, parent)
    , m_dmf(dmf)
{
    // The register always calls open(), unlike the lookup, which opens the list only if it is
    // closed.
    dmf->qryKontrah()->open();
}

TKontrahent::TKontrahent(TdmfKontrahenci *dmf, QWidget *parent)
    : EditDialog(
        dmf->qryKontrah(),
        {
            .objectName = "Kontrahent",
            .caption = "Kontrahent",
            .fields = {
                {.label = "Firma:", .field = "K_FIRMA", .objectName = "edtFirma"},
                {.label = "Skrót:", .field = "K_NAZWA", .objectName = "edtNazwa"},
                {.label = "Imię:", .field = "K_IMIE", .objectName = "edtImie"},
                {.label = "Nazwisko:", .field = "K_NAZWISKO", .objectName = "edtNazwisko"},
                {.label = "PESEL:", .field = "K_PESEL", .objectName = "edtPesel"},
                {.label = "NIP:", .field = "K_NIP", .objectName = "edtNip"},
                {.label = "NIP UE:", .field = "K_NIP_UE", .objectName = "edtNipUe"},
                {.label = "Miejscowość:",
                 .field = "K_MIEJSCOWOSC",
                 .objectName = "edtMiejscowosc"},
                {.label = "Ulica:", .field = "K_ULICA", .objectName = "edtUlica"},
                {.label = "Nr budynku:", .field = "K_NR_DOMU", .objectName = "edtNrDomu"},
                {.label = "Nr lokalu:", .field = "K_NR_LOKALU", .objectName = "edtNrLokalu"},
                {.label = "Kod pocztowy:",
                 .field = "K_KOD_POCZTOWY",
                 .objectName = "edtKodPocztowy"},
                {.label = "Poczta:", .field = "K_POCZTA", .objectName = "edtPoczta"},
                {.label = "Kraj:",
                 .field = "K_KRAJ",
                 .objectName = "edtKraj",
                 .hint = "Kod kraju ISO: PL, DE, CZ..."},
                {.kind = EditField::Break},
                {.label = "Telefon:", .field = "K_TEL", .objectName = "edtTelefon"},
                {.label = "Telefon kom.:", .field = "K_TEL_KOM", .objectName = "edtTelKom"},
                {.label = "Faks:", .field = "K_FAX", .objectName = "edtFax"},
                {.label = "E-mail:", .field = "K_EMAIL", .objectName = "edtEmail"},
                {.label = "Strona WWW:", .field = "K_WWW", .objectName = "edtWWW"},
                {.label = "Bank:", .field = "K_BANK", .objectName = "edtBankNazwa"},
                {.label = "Rachunek bankowy:",
                 .field = "K_BANK_RACHUNEK",
                 .objectName = "edtBankRachunek"},
                {.kind = EditField::Check,
                 .label = "Przedsiębiorca",
                 .field = "K_F_PRZEDSIEBIORCA",
                 .objectName = "chkFirma"},
                {.kind = EditField::Check,
                 .label = "Klient",
                 .field = "K_F_KLIENT",
                 .objectName = "chkKlient"},
                {.kind = EditField::Check,
                 .label = "Dostawca",
                 .field = "K_F_DOSTAWCA",
                 .objectName = "chkDostawca"},
                {.kind = EditField::Check,
                 .label = "Producent",
                 .field = "K_F_PRODUCENT",
                 .objectName = "chkProducent"},
                {.label = "Rabat:",
                 .field = "K_RABAT_PROCENT",
                 .objectName = "edtRabatProcent",
                 .suffix = "%"},
            },
        },
        parent)
{
    // Names, addresses and account numbers are long: the boxes show them whole.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->setMinimumWidth(230);
    // The loop above sets every line edit that exists now to 230 px, and the lines below then
    // override some of them. The balance box added afterwards is created later, so it is not
    // widened and keeps its own 120 px limit.
    control("edtFirma")->setMinimumWidth(330);
    // These fields narrow to 80 px. They must come after the loop, which would otherwise set them
    // back to 230.
    for (const char *name :
         {"edtNrDomu", "edtNrLokalu", "edtKodPocztowy", "edtKraj", "edtRabatProcent"})
        control(QString::fromLatin1(name))->setMinimumWidth(80);
    control("edtRabatProcent")->setMaximumWidth(80);
    addBalance();
}

void TKontrahent::addBalance()
{
    const Dataset &customer = *dataset();
    // A new row, or one without K_ID yet, has no invoices, so no balance row is added.
    if (customer.state() == Dataset::State::Insert || customer.isNull("K_ID"))
        return;
    auto *balance = new QLineEdit(this);
    balance->setObjectName("edtSaldo");
    balance->setReadOnly(true);
    balance->setAlignment(Qt::AlignRight);
    balance->setMaximumWidth(120);
    balance->setToolTip("Ile klient jest winien za wszystkie swoje faktury (ujemne: nadpłata)");
    setInfoColour(balance);
    // If the balance cannot be read, the error is reported and the box stays empty, but its row is
    // still added.
    try {
        balance->setText(
            moneyText(customerBalance(customer.database(), customer.value("K_ID").toInt())));
    } catch (...) {
        reportException(std::current_exception());
    }
    formLayout()->addRow("Saldo należności [zł]:", balance);
}

// The text is a database setting rather than a field of the customer, so it is read and written
// directly through the connection.
void TKontrahent::addExemptionBasis()
{
    const QSqlDatabase db = dataset()->database();
    auto *basis = new QLineEdit(this);
    basis->setObjectName("edtPodstawaZwolnienia");
    basis->setMaxLength(256);
    basis->setMinimumWidth(330);
    basis->setToolTip("Przepis, na podstawie którego pozycje ze stawką „zw” są zwolnione z VAT;"
                      " drukowany na fakturze i przekazywany do KSeF");
    // When no setting is stored, the box is empty and the placeholder shows the default basis.
    basis->setPlaceholderText(kDefaultExemptionBasis);
    try {
        basis->setText(readSetting(db, kExemptionBasisSetting));
    } catch (...) {
        reportException(std::current_exception());
    }
    formLayout()->addRow("Podstawa zwolnienia z VAT:", basis);
    // The setting is written after a save of the dialog, and a failure here is only reported. `db`
    // is captured by copy; `basis` is owned by the dialog.
    setAfterSave([db, basis] {
        try {
            // simplified() trims the ends and collapses inner runs of whitespace. For example, "
            // art. 43  ust. 1 " becomes "art. 43 ust. 1".
            const QString text = basis->text().simplified();
            // A box left blank or holding only spaces removes the setting instead of storing an
            // empty text.
            if (text.isEmpty())
                removeSetting(db, kExemptionBasisSetting);
            else
                writeSetting(db, kExemptionBasisSetting, text);
        } catch (...) {
            reportException(std::current_exception());
        }
    });
}

// The binder marks the four role check boxes and the discount read-only. The info colour shows the
// discount as display-only.
void TKontrahent::lockRolesAndDiscount()
{
    for (const char *name :
         {"chkFirma", "chkKlient", "chkDostawca", "chkProducent", "edtRabatProcent"})
        binder()->setReadOnly(control(QString::fromLatin1(name)), true);
    setInfoColour(control("edtRabatProcent"));
}

TKontrahenciLW::TKontrahenciLW(TdmfKontrahenci *dmf, QWidget *parent)
    : LookupWindow(customersDecl(dmf, true), dmf->qryKontrah(), parent)
{
    // An already open list is left as it is, together with its current row.
    openIfClosed(*dmf->qryKontrah());
    // The grid does not jump to the first row on show, so a row located before exec() stays
    // current.
    view()->setMoveToFirstOnShow(false);
}

// The factories build the vehicles and customers registers from the window context.
QList<MenuEntry> customerMenuEntries()
{
    return {
        {.menu = "Kartoteki",
         .name = "actPojazdy",
         .caption = "&Pojazdy",
         .create =
             [](const WindowContext &c) {
                 return new TPojazdy(c.db, c.config);
             }},
        {.menu = "Kartoteki",
         .name = "actKontrahenci",
         .caption = "&Kontrahenci",
         .hint = "Kontrahenci jednostki",
         .create =
             [](const WindowContext &c) {
                 return new TKontrahenci(c.db, c.config);
             }},
    };
}

std::optional<PickedCustomer> pickCustomer(QWidget *owner, TdmfKontrahenci &dmf,
                                           const QVariant &openOnKey)
{
    // The lookup is built first because its constructor opens the list. Only then can locate()
    // move within that list.
    TKontrahenciLW lookup(&dmf, owner);
    Dataset &list = *dmf.qryKontrah();
    // A null or empty key skips locate(), and the list stays on whatever row it had.
    if (!openOnKey.isNull() && !openOnKey.toString().isEmpty())
        list.locate("K_ID", openOnKey);
    // Rejecting the lookup, or accepting it on an empty list (null K_ID), gives no choice.
    if (lookup.exec() != QDialog::Accepted || list.isNull("K_ID"))
        return std::nullopt;
    // The chosen row's K_ID becomes the key and its K_NAZWA the short name shown in the caller's
    // box.
    return PickedCustomer {.key = list.value("K_ID").toInt(), .shortName = list.text("K_NAZWA")};
}

} // namespace garo
