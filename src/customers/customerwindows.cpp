/*
 * Builds the customer windows: the customer register and its lookup, the customer edit dialog, the
 * menu entries for the vehicle and customer registers, and pickCustomer. customersDecl builds one
 * declaration for both list windows, and they differ in object name, one search hint and the
 * vehicles action. All of them work on TdmfKontrahenci's qryKontrah. The register opens it, the
 * lookup opens it only when closed and does not jump to the first row, and pickCustomer relies on
 * that to keep the row it located.
 */
#include "customerwindows.h"

#include "dmfkontrahenci.h"
#include "pickcustomer.h"
#include "vehiclewindows.h"

#include "ui/binder.h"

#include <QLineEdit>

namespace garo {

// The register and the lookup show the same list with the same actions; the lookup has no
// "Po&jazdy klienta" and keeps post and cancel off its toolbar.
static RegisterDecl customersDecl(TdmfKontrahenci *dmf, bool lookup)
{
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment centred = Qt::AlignCenter;
    RegisterDecl d;
    d.objectName = lookup ? "KontrahenciLW" : "Kontrahenci";
    d.caption = "Kontrahenci";
    d.clientSize = QSize(880, 460);
    d.keyField = "K_ID";
    d.gridName = "grdKontrahenci";
    // The four role flags come from clc_ fields and are centred in both positions; the other
    // columns are left-aligned.
    d.columns = {
        {"Skrót", "K_NAZWA", left, false, {}, left, 170},
        {"Imię", "K_IMIE", left, false, {}, left, 90},
        {"Nazwisko", "K_NAZWISKO", left, false, {}, left, 110},
        {"Przedsiębiorca", "clc_f_przedsiebiorca", centred, false, {}, centred, 95},
        {"Klient", "clc_f_klient", centred, false, {}, centred, 95},
        {"Dostawca", "clc_f_dostawca", centred, false, {}, centred, 95},
        {"Producent", "clc_f_producent", centred, false, {}, centred, 95},
        {"Firma", "K_FIRMA", left, false, {}, left, 300},
        {"Nr sys.", "K_ID", Qt::AlignRight | Qt::AlignVCenter, false, {}, left, 60},
    };
    d.menuTitle = "&Kontrahenci";
    // The fourth item of each action is its hint. Only Next and Search get a caption or hint
    // different from the other windows.
    d.actions = {
        {ActionKind::First, {}, {}, "Pierwszy"},
        {ActionKind::Prior, {}, {}, "Poprzedni"},
        {ActionKind::Next, {}, "Napstępny", "Następny"},
        {ActionKind::Last, {}, {}, "Ostatni"},
        {ActionKind::Add, "actKontrahDodaj", {}, "Dodaj kontrahenta"},
        {ActionKind::Edit, "actKontrahentaPopraw", {}, "Popraw dane kontrahenta"},
        {ActionKind::Delete, "actKontrahUsun", {}, "Usuń kontrahenta"},
        {ActionKind::Post, {}, {}, "Zapisz do bazy danych"},
        {ActionKind::Cancel, {}, {}, "Anuluj zmiany"},
        {ActionKind::Refresh, {}, {}, "Odśwież"},
        {ActionKind::Search, {}, {}, lookup ? "Szukaj zadanej frazy" : "Shukaj wybranej frazy"},
    };
    // The toolbar carries delete but not post or cancel. The menu carries post and cancel.
    d.toolbar = kNavigationNames
        + QStringList {
            "-", "actKontrahDodaj", "actKontrahentaPopraw", "actKontrahUsun", "DataSetRefresh1",
            "-", "actSearch"};
    d.menu = kNavigationNames
        + QStringList {"-",
                       "actSearch",
                       "-",
                       "actKontrahDodaj",
                       "actKontrahentaPopraw",
                       "DataSetPost1",
                       "DataSetCancel1",
                       "DataSetRefresh1"};
    // Only the register gets this action. Ctrl+J opens the vehicles of the current customer on the
    // same module.
    if (!lookup) {
        d.actions.append({ActionKind::Custom, "actPojazdyKlienta", "Po&jazdy klienta",
                          "Pojazdy klienta", QKeySequence("Ctrl+J"), false,
                          [dmf](RegisterView &view) {
                              ShowCustomerVehicles(&view, dmf);
                          }});
        d.toolbar << "-"
                  << "actPojazdyKlienta";
        d.menu << "-"
               << "actPojazdyKlienta";
    }
    // The dialog is modal and built on each call, so it edits the row the view stands on.
    d.editor = [dmf](RegisterView &view) {
        TKontrahent dialog(dmf, &view);
        dialog.exec();
    };
    return d;
}

TKontrahenci::TKontrahenci(const QSqlDatabase &db, const Config &config, QWidget *parent)
    : TKontrahenci(new TdmfKontrahenci(db, config), parent)
{
}

TKontrahenci::TKontrahenci(TdmfKontrahenci *dmf, QWidget *parent)
    : RegisterView(customersDecl(dmf, false), dmf->qryKontrah(), dmf, parent)
    , m_dmf(dmf)
{
    // The register opens the list itself, while the lookup opens it only when closed.
    dmf->qryKontrah()->open();
}

// The Break entry sits between the postal address and the contact and bank fields.
TKontrahent::TKontrahent(TdmfKontrahenci *dmf, QWidget *parent)
    : EditDialog(dmf->qryKontrah(), "Kontrahent", "Kontrahent",
                 {
                     {EditField::Line, "Firma:", "K_FIRMA", "edtFirma"},
                     {EditField::Line, "Skrót:", "K_NAZWA", "edtNazwa"},
                     {EditField::Line, "Imię:", "K_IMIE", "edtImie"},
                     {EditField::Line, "Nazwisko:", "K_NAZWISKO", "edtNazwisko"},
                     {EditField::Line, "PESEL:", "K_PESEL", "edtPesel"},
                     {EditField::Line, "NIP:", "K_NIP", "edtNip"},
                     {EditField::Line, "NIP UE:", "K_NIP_UE", "edtNipUe"},
                     {EditField::Line, "Miejscowość:", "K_MIEJSCOWOSC", "edtMiejscowosc"},
                     {EditField::Line, "Ulica:", "K_ULICA", "edtUlica"},
                     {EditField::Line, "Nr budynku:", "K_NR_DOMU", "edtNrDomu"},
                     {EditField::Line, "Nr lokalu:", "K_NR_LOKALU", "edtNrLokalu"},
                     {EditField::Line, "Kod pocztowy:", "K_KOD_POCZTOWY", "edtKodPocztowy"},
                     {EditField::Line, "Poczta:", "K_POCZTA", "edtPoczta"},
                     {EditField::Break},
                     {EditField::Line, "Telefon:", "K_TEL", "edtTelefon"},
                     {EditField::Line, "Telefon kom.:", "K_TEL_KOM", "edtTelKom"},
                     {EditField::Line, "Faks:", "K_FAX", "edtFax"},
                     {EditField::Line, "E-mail:", "K_EMAIL", "edtEmail"},
                     {EditField::Line, "Strona WWW:", "K_WWW", "edtWWW"},
                     {EditField::Line, "Bank:", "K_BANK", "edtBankNazwa"},
                     {EditField::Line, "Rachunek bankowy:", "K_BANK_RACHUNEK", "edtBankRachunek"},
                     {EditField::Check, "Przedsiębiorca", "K_F_PRZEDSIEBIORCA", "chkFirma"},
                     {EditField::Check, "Klient", "K_F_KLIENT", "chkKlient"},
                     {EditField::Check, "Dostawca", "K_F_DOSTAWCA", "chkDostawca"},
                     {EditField::Check, "Producent", "K_F_PRODUCENT", "chkProducent"},
                     {EditField::Line, "Rabat:", "K_RABAT_PROCENT", "edtRabatProcent", {}, "%"},
                 },
                 parent)
{
    // Names, addresses and account numbers are long: the boxes show them whole.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->setMinimumWidth(230);
    // These run after the loop above, so their widths replace the 230 it set for these boxes.
    control("edtFirma")->setMinimumWidth(330);
    for (const char *name : {"edtNrDomu", "edtNrLokalu", "edtKodPocztowy", "edtRabatProcent"})
        control(QString::fromLatin1(name))->setMinimumWidth(80);
    // The discount box is also capped, so it stays 80 px wide while the form grows.
    control("edtRabatProcent")->setMaximumWidth(80);
}

// The four role check boxes and the discount become read-only through the binder, and the discount
// is drawn in the info colour.
void TKontrahent::lockRolesAndDiscount()
{
    for (const char *name :
         {"chkFirma", "chkKlient", "chkDostawca", "chkProducent", "edtRabatProcent"})
        binder()->setReadOnly(control(QString::fromLatin1(name)), true);
    setInfoColour(control("edtRabatProcent"));
}

// An open list keeps its position. With move-to-first off, a row placed with locate before exec is
// still current when the window shows.
TKontrahenciLW::TKontrahenciLW(TdmfKontrahenci *dmf, QWidget *parent)
    : LookupWindow(customersDecl(dmf, true), dmf->qryKontrah(), parent)
{
    openIfClosed(*dmf->qryKontrah());
    view()->setMoveToFirstOnShow(false);
}

// The vehicle register is listed here too and gets its own customer module from the context.
QList<MenuEntry> customerMenuEntries()
{
    return {
        {.menu = "Kartoteki",
         .name = "actPojazdy",
         .caption = "&Pojazdy",
         .create = [](const WindowContext &c) { return new TPojazdy(c.db, c.config); }},
        {.menu = "Kartoteki",
         .name = "actKontrahenci",
         .caption = "&Kontrahenci",
         .hint = "Kontrahenci jednostki",
         .create = [](const WindowContext &c) { return new TKontrahenci(c.db, c.config); }},
    };
}

std::optional<PickedCustomer> pickCustomer(QWidget *owner, TdmfKontrahenci &dmf,
                                           const QVariant &openOnKey)
{
    // The lookup is built first because its constructor opens the list when closed; the locate
    // below needs an open list.
    TKontrahenciLW lookup(&dmf, owner);
    Dataset &list = *dmf.qryKontrah();
    // A null or empty key skips the locate and leaves the list where it stood. With key 17 the
    // list moves to K_ID 17, and accepting without moving returns key 17 with that row's K_NAZWA.
    if (!openOnKey.isNull() && !openOnKey.toString().isEmpty())
        list.locate("K_ID", openOnKey);
    // Nothing is returned on cancel, and also when the current row has no K_ID, for example when
    // the list is empty.
    if (lookup.exec() != QDialog::Accepted || list.isNull("K_ID"))
        return std::nullopt;
    return PickedCustomer {list.value("K_ID").toInt(), list.text("K_NAZWA")};
}

} // namespace garo
