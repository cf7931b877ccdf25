#pragma once

#include "ksefrules.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// A stored invoice as the structured-invoice export reads it: the snapshot made when the
// invoice was created, never recomputed.
namespace garo {

// One row of fv_pozycje.
struct KsefPosition
{
    int lp = 0; // FVP_LP
    QString code; // FVP_KOD_TOW_US
    QString name; // FVP_NAZ_TOW_US
    double price = 0; // FVP_CENA, unit net price
    double quantity = 0; // FVP_ILOSC
    QString unit; // FVP_JM
    double net = 0; // FVP_NETTO, before the discount
    double netDiscounted = 0; // FVP_NETTO_R
    QString rateText; // FVP_STAWKA_VAT_STR
    double rateFraction = 0; // FVP_STAWKA_VAT_FRAC
    double vat = 0; // FVP_KWOTA_VAT
    double gross = 0; // FVP_BRUTTO
    std::optional<bool> service; // FVP_F_USLUGA; unknown on invoices made before it was kept
};

// What a correction invoice adds: the invoice it corrects and the state before it.
struct KsefCorrection
{
    int correctedKey = 0; // FV_KOR_FV_ID
    QString correctedNumber = {}; // FV_NR of the corrected invoice
    QDate correctedDate = {}; // its FV_DATA
    QString correctedKsefNumber = {}; // its KSeF number; empty while KSeF has not accepted it
    QString reason = {}; // FV_KOR_PRZYCZYNA
    int type = 2; // FV_KOR_TYP
    QList<KsefPosition> before = {}; // the positions before the correction (FVP_F_PRZED = 1)
    // The buyer as the state before the correction names it.
    QString buyerName = {};
    QString buyerAddress = {};
    QString buyerPostcodeLine = {};
};

// One row of faktury with its positions.
struct KsefInvoice
{
    int key = 0; // FV_ID
    int orderKey = 0; // FV_ZW_ID
    QString number; // FV_NR
    QDate date; // FV_DATA
    QDate saleDate; // FV_DATA_SPRZEDAZY; null on invoices made before it was kept
    QDate dueDate; // FV_DATA_PLATN
    QString paymentForm; // FV_FORMA_PLATN: "gotówka", "karta" or "przelew"
    // The day the invoice was paid in full, when that was by its issue date; null otherwise.
    QDate paidOn;
    QString bank; // FV_BANK
    QString bankAccount; // FV_BANK_RACHUNEK
    QString sellerName; // FV_SP_NAZWA
    QString sellerAddress; // FV_SP_ADRES: street line
    QString sellerPostcodeLine; // FV_SP_KOD_POCZTA
    QString sellerNip; // FV_SP_NIP
    QString buyerName; // FV_NAB_NAZWA
    QString buyerAddress; // FV_NAB_ADRES
    QString buyerPostcodeLine; // FV_NAB_KOD_POCZTA
    QString buyerNip; // FV_NAB_NIP: a Polish NIP, a foreign tax number, or empty
    QString buyerCountry; // FV_NAB_KRAJ: ISO code; empty on invoices made before it was kept
    QString buyerEuVatNumber; // FV_NAB_NIP_UE
    double netDiscounted = 0; // FV_NETTO_R
    double vat = 0; // FV_KWOTA_VAT
    double gross = 0; // FV_BRUTTO
    QList<KsefPosition> positions; // by FVP_LP
    bool splitPayment = false; // FV_F_MPP, decided when the invoice was made
    QString exemptionBasis; // FV_PODSTAWA_ZW
    // Set for a correction invoice, whose positions are then the state after it and whose
    // amounts (netDiscounted, vat, gross) are the differences.
    std::optional<KsefCorrection> correction = {};
};

// The stored invoice whose FV_ID is `invoiceKey` and its positions in the order of their
// numbers; nullopt when there is no such invoice. Raises DbError when the database refuses a
// statement.
std::optional<KsefInvoice> readKsefInvoice(const QSqlDatabase &db, int invoiceKey);
// The positions of invoice `invoiceKey` by their numbers: of a correction, those of the state
// before it (`before`) or after it.
QList<KsefPosition> readKsefPositions(const QSqlDatabase &db, int invoiceKey, bool before = false);
// The key of the document that left the state a correction `correctionKey` of invoice
// `invoiceKey` starts from: the correction before it, or the invoice.
int previousStateKey(const QSqlDatabase &db, int invoiceKey, int correctionKey);

// The buyer is a business of another EU country (an EU country, not Poland, with an EU VAT
// number): its services at "np" it taxes itself.
bool isEuBusinessBuyer(const KsefInvoice &invoice);
// The schema's rate of a position of `invoice`, in the invoice's context (ksefRate()).
std::optional<KsefRate> ksefRateOf(const KsefInvoice &invoice, const KsefPosition &position);

} // namespace garo
