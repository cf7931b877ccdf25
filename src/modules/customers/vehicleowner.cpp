/*
 * Describes a vehicle owner's customer columns once and builds from them a read-only dataset that
 * follows the current vehicle of another dataset. ownerColumns() exposes the same table so other
 * lists can join the same columns. makeVehicleOwner adds the display name and the street line as
 * calculated fields.
 */
#include "vehicleowner.h"

#include "data/rules.h"

namespace garo {

namespace {

// The select list has the same sixteen columns as kOwnerColumns, in another order; a column added
// to one must be added to the other.
const char *const kOwnerSql
    = "SELECT k_id, k_firma, k_nazwa, k_imie, k_nazwisko, k_nip, k_miejscowosc, k_ulica,"
      " k_nr_domu, k_nr_lokalu, k_rabat_procent, k_kod_pocztowy, k_poczta, k_nip_ue, k_kraj,"
      " k_f_przedsiebiorca FROM kontrahenci WHERE k_id = :p_k_id";

const FieldDecl kOwnerColumns[] = {
    {.name = "K_ID", .label = "Nr sys."},
    {.name = "K_NAZWA", .label = "Skrót"},
    {.name = "K_FIRMA", .label = "Firma"},
    {.name = "K_IMIE", .label = "Imię"},
    {.name = "K_NAZWISKO", .label = "Nazwisko"},
    {.name = "K_NIP", .label = "NIP"},
    {.name = "K_MIEJSCOWOSC", .label = "Miejscowość"},
    {.name = "K_ULICA", .label = "Ulica"},
    {.name = "K_NR_DOMU", .label = "Nr domu"},
    {.name = "K_NR_LOKALU", .label = "Nr lokalu"},
    {.name = "K_KOD_POCZTOWY", .label = "Kod pocztowy"},
    {.name = "K_POCZTA", .label = "Poczta"},
    {.name = "K_RABAT_PROCENT", .label = "Rabat", .format = "0.00"},
    {.name = "K_NIP_UE", .label = "NIP UE"},
    {.name = "K_KRAJ", .label = "Kraj"},
    {.name = "K_F_PRZEDSIEBIORCA", .label = "Przedsiębiorca"},
};

} // namespace

std::span<const FieldDecl> ownerColumns()
{
    return kOwnerColumns;
}

Dataset *makeVehicleOwner(const QSqlDatabase &db, Dataset *vehicle, QObject *parent)
{
    auto *owner = new Dataset(db, QString::fromLatin1(kOwnerSql), parent);
    // Same object name as the customer module's main query.
    owner->setObjectName("qryKontrah");
    declareFields(*owner, kOwnerColumns);
    owner->addCalculatedField("clc_klient", FieldType::Text, 40).setLabel("Klient");
    owner->addCalculatedField("clc_kl_adres", FieldType::Text, 80).setLabel("Adres");
    owner->setCalcHandler([](CalcRow &row) {
        setCustomerName(row);
        row.setValue(
            "clc_kl_adres",
            streetLine(row.text("K_ULICA"), row.text("K_NR_DOMU"), row.text("K_NR_LOKALU")));
    });
    owner->setMaster(vehicle, "P_K_ID", "K_ID");
    return owner;
}

} // namespace garo
