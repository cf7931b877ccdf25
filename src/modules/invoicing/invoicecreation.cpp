#include "invoicecreation.h"

#include "invoicerows.h"
#include "ksefrecord.h"

#include "data/connection.h"
#include "data/errors.h"
#include "data/rules.h"
#include "data/settings.h"
#include "data/transaction.h"
#include "ksefrules.h"
#include "modules/workorders/payments.h"
#include "textnum.h"

#include <QSqlQuery>
#include <QStringList>

#include <vector>

namespace garo {

namespace {

const char *const kSellerSql
    = "SELECT k_imie, k_nazwisko, k_firma, k_ulica, k_nr_domu, k_nr_lokalu, k_miejscowosc,"
      " k_poczta, k_kod_pocztowy, k_bank, k_bank_rachunek, k_nip FROM kontrahenci"
      " WHERE k_id = :k_id";

// In the order of their keys, so the invoice numbers them as they were added.
const char *const kPositionsSql
    = "SELECT zwp_id, zwp_f_usluga, zwp_zw_id, zwp_a_id, zwp_a_kod, zwp_a_nazwa, zwp_ilosc,"
      " zwa_jm_skrot, zwp_cena, zwp_svat_id, zwp_vat_procent, zwp_wartosc_netto,"
      " zwp_wartosc_netto_r, zwp_opis, svat_kod, a_f_gtu07"
      " FROM zw_pozycje INNER JOIN stawki_vat ON zwp_svat_id = svat_id"
      " LEFT JOIN asortyment ON zwp_a_id = a_id"
      " WHERE zwp_zw_id = :zw_id ORDER BY zwp_id";

// The header columns a saved invoice cannot do without, as the invoice dataset requires them.
const QStringList kRequiredHeader = {"FV_ID",
                                     "FV_ZW_ID",
                                     "FV_NR",
                                     "FV_DATA",
                                     "FV_TERM_PLATN_DN",
                                     "FV_DATA_PLATN",
                                     "FV_SP_NAZWA",
                                     "FV_SP_ADRES",
                                     "FV_SP_KOD_POCZTA",
                                     "FV_SP_NIP",
                                     "FV_NAB_NAZWA",
                                     "FV_NAB_ADRES",
                                     "FV_NAB_KOD_POCZTA",
                                     "FV_RABAT_PROCENT"};

bool isEmptyValue(const QVariant &value)
{
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

// The refusal the dataset layer gives an empty required field, with the invoice field's label.
void requireValues(const Dataset &dataset, const RowValues &row, const QStringList &columns)
{
    for (const QString &column : columns) {
        if (isEmptyValue(row.value(column)))
            throw Error(
                QStringLiteral("Pole '%1' musi mieć wartość.").arg(dataset.field(column).label()));
    }
}

// What the invoice learns from its positions besides their amounts.
struct PositionFacts
{
    AmountTotals totals;
    bool hasParts = false;
    bool hasServices = false;
    bool hasVehicleParts = false; // items flagged GTU_07
    bool hasExempt = false;
    bool reverseCharge = false;
};

// The invoice positions made from the order's positions (services and parts alike), with
// their sums. `euBusiness`: the buyer is a business of another EU country, whose services at
// "np" it taxes itself.
std::vector<RowValues> readPositions(TdmfZW &dm, int zwId, int fvId, bool euBusiness,
                                     PositionFacts &facts)
{
    ScratchQuery q(*dm.qryCmn(), QString::fromLatin1(kPositionsSql), {{"zw_id", zwId}});
    std::vector<RowValues> positions;
    positions.reserve(size_t(q->rowCount()));
    for (int row = 0; row < q->rowCount(); ++row) {
        const auto source = [&q, row](const char *column) {
            return q->value(row, q->fieldIndex(QString::fromLatin1(column)));
        };
        const double percent = source("ZWP_VAT_PROCENT").toDouble();
        const PositionAmounts amounts
            = positionAmounts(source("ZWP_WARTOSC_NETTO").toDouble(),
                              source("ZWP_WARTOSC_NETTO_R").toDouble(), percent);
        const bool service = source("ZWP_F_USLUGA").toInt() == 1;
        const QString rateText = source("SVAT_KOD").toString();
        RowValues p;
        p.set("FVP_FV_ID", fvId);
        p.set("FVP_LP", row + 1);
        p.set("FVP_KOD_TOW_US", source("ZWP_A_KOD"));
        p.set("FVP_NAZ_TOW_US", source("ZWP_A_NAZWA"));
        p.set("FVP_CENA", source("ZWP_CENA"));
        p.set("FVP_ILOSC", source("ZWP_ILOSC"));
        p.set("FVP_JM", source("ZWA_JM_SKROT"));
        p.set("FVP_NETTO", amounts.net.toDouble());
        p.set("FVP_NETTO_R", amounts.netDiscounted.toDouble());
        p.set("FVP_STAWKA_VAT_STR", rateText);
        p.set("FVP_STAWKA_VAT_FRAC", Decimal::fromDouble(percent).scaled(-2).toDouble());
        p.set("FVP_KWOTA_VAT", amounts.vat.toDouble());
        p.set("FVP_BRUTTO", amounts.gross.toDouble());
        p.set("FVP_F_USLUGA", service ? 1 : 0);
        requireValues(*dm.qryFVP(), p, p.columns());
        facts.totals.add(amounts);
        facts.hasParts = facts.hasParts || !service;
        facts.hasServices = facts.hasServices || service;
        facts.hasVehicleParts
            = facts.hasVehicleParts || (!service && source("A_F_GTU07").toInt() == 1);
        const std::optional<KsefRate> rate = ksefRate(rateText, euBusiness && service);
        facts.hasExempt = facts.hasExempt || (rate && rate->bucket == KsefRateBucket::Exempt);
        facts.reverseCharge = facts.reverseCharge || (rate && isReverseCharge(*rate));
        positions.push_back(std::move(p));
    }
    return positions;
}

// The seller's columns of the header from the customer record `sellerKey`; empty values when
// there is no such record.
void setSeller(TdmfZW &dm, int sellerKey, RowValues &h)
{
    ScratchQuery seller(*dm.qryCmn(), QString::fromLatin1(kSellerSql), {{"k_id", sellerKey}});
    const auto text = [&seller](const char *name) {
        return seller->text(QString::fromLatin1(name));
    };
    h.set("FV_OSB_WYSTAWCA", fullName(text("K_IMIE"), text("K_NAZWISKO")));
    h.set("FV_SP_NAZWA", seller->value("K_FIRMA"));
    h.set("FV_SP_ADRES",
          addressLine(text("K_ULICA"), text("K_NR_DOMU"), text("K_NR_LOKALU"),
                      text("K_MIEJSCOWOSC")));
    h.set("FV_SP_KOD_POCZTA", postcodeLine(text("K_KOD_POCZTOWY"), text("K_POCZTA")));
    h.set("FV_SP_NIP", seller->value("K_NIP"));
    // A cash invoice carries them too: the printout shows what is stored.
    h.set("FV_BANK", seller->value("K_BANK"));
    h.set("FV_BANK_RACHUNEK", seller->value("K_BANK_RACHUNEK"));
}

// The invoice datasets read again as the database has them, open or closed as they were: after
// a failed creation. The error that failed the creation is on its way to the user; one met
// here (most often the same lost connection again) would replace it with a less telling one,
// and the datasets are read afresh by the next window that opens them. So it is logged only.
void restoreInvoiceDatasets(Dataset &fv, bool fvOpen, Dataset &fvp, bool fvpOpen)
{
    try {
        if (fvOpen)
            fv.refresh();
        else
            fv.close();
        if (fvpOpen)
            openIfClosed(fvp);
        else
            fvp.close();
    } catch (const Error &error) {
        qWarning("Invoice lists not read again after a failed invoice creation: %s", error.what());
    }
}

} // namespace

QString invoiceBuyerProblem(const Dataset &customer)
{
    if (customer.text("K_FIRMA").trimmed().isEmpty())
        return QStringLiteral("nazwa klienta jest pusta.");
    // A private person may be invoiced without a number (art. 106b ust. 3); a business never.
    if (customer.value("K_F_PRZEDSIEBIORCA").toInt() != 1)
        return {};
    const bool hasNip = !customer.text("K_NIP").trimmed().isEmpty();
    const QString country = countryCode(customer.text("K_KRAJ"));
    const bool hasEuNumber = country != kHomeCountry && isEuCountry(country)
        && !customer.text("K_NIP_UE").trimmed().isEmpty();
    if (hasNip || hasEuNumber)
        return {};
    return QStringLiteral("NIP klienta jest pusty.");
}

bool InvoiceExists(TdmfZW &dm, int zwId)
{
    ScratchQuery q(*dm.qryCmn(),
                   QStringLiteral("SELECT fv_id FROM faktury WHERE fv_zw_id = :zw_id"),
                   {{"zw_id", zwId}});
    return !q->isEmpty();
}

int CountPositions(TdmfZW &dm, int zwId)
{
    ScratchQuery q(
        *dm.qryCmn(),
        QStringLiteral("SELECT COUNT(*) licznik FROM zw_pozycje WHERE zwp_zw_id = :zw_id"),
        {{"zw_id", zwId}});
    return q->value("LICZNIK").toInt();
}

bool CreateInvoice(TdmfZW &dm, int zwId)
{
    Dataset &zw = *dm.qryZW();
    // The order's pending edits are its own save, before the invoice's transaction, so that
    // a failed creation does not take them back with it.
    if (zw.isEditing()) {
        if (InvoiceExists(dm, zwId))
            return true;
        if (!zw.post()) {
            throw Error(QStringLiteral("Faktury nie utworzono, ponieważ nie zapisano zmian "
                                       "zlecenia warsztatowego."));
        }
    }
    const QSqlDatabase db = dm.database();
    Transaction transaction(db, Transaction::Begin);
    // Left without a commit, the transaction is rolled back: nothing is written.
    if (InvoiceExists(dm, zwId))
        return true;
    if (!zw.isOpen() || !zw.locate("ZW_ID", zwId))
        return false;
    const Dataset &buyer = *dm.qryKontrah();
    const QString buyerProblem = invoiceBuyerProblem(buyer);
    if (!buyerProblem.isEmpty())
        throw Error(kCannotInvoice + buyerProblem);
    const int sellerKey = dm.config().userRecordKey();
    const int fvId = nextKey(QStringLiteral("g_faktury"), db);
    const QString country = countryCode(buyer.text("K_KRAJ"));
    const bool domestic = country == kHomeCountry;
    const QString vatNumber = normalizedVatNumber(buyer.text("K_NIP_UE"));
    const QString nip
        = domestic ? normalizedNip(buyer.text("K_NIP")) : buyer.text("K_NIP").trimmed();
    const bool euBusiness = !domestic && isEuCountry(country) && !vatNumber.isEmpty();
    PositionFacts facts;
    const std::vector<RowValues> positions = readPositions(dm, zwId, fvId, euBusiness, facts);
    // The header holds the plain sums of the stored position amounts.
    const Decimal gross = facts.totals.gross;
    const QString form = zw.text("ZW_FORMA_PLATN");
    const bool transfer = !isPaidAtIssue(form);
    const QDate invoiceDate = zw.value("ZW_FAKT_DATA").toDate();
    const QVariant due = zw.value("ZW_PLA_TERMIN");
    const QVariant saleDate
        = zw.isNull("ZW_DATA_SPRZEDAZY") ? zw.value("ZW_FAKT_DATA") : zw.value("ZW_DATA_SPRZEDAZY");

    RowValues h;
    h.set("FV_ID", fvId);
    h.set("FV_ZW_ID", zwId);
    h.set("FV_NR", zw.value("ZW_FAKT_NR"));
    h.set("FV_DATA", zw.value("ZW_FAKT_DATA"));
    h.set("FV_DATA_SPRZEDAZY", saleDate);
    h.set("FV_FORMA_PLATN", form);
    h.set("FV_TERM_PLATN_DN", transfer ? invoiceDate.daysTo(due.toDate()) : 0);
    h.set("FV_DATA_PLATN", due);
    h.set("FV_RABAT_PROCENT", zw.value("ZW_RABAT_PROCENT"));
    setSeller(dm, sellerKey, h);
    h.set("FV_K_ID", buyer.value("K_ID"));
    h.set("FV_NAB_NAZWA", buyer.value("K_FIRMA"));
    // Abroad a street goes without the Polish "ul.": "Hauptstraße 5".
    const QString street = buyer.text("K_ULICA").trimmed();
    const bool plainStreet = !domestic && !street.isEmpty();
    h.set("FV_NAB_ADRES",
          addressLine(plainStreet ? QString() : street, buyer.text("K_NR_DOMU"),
                      buyer.text("K_NR_LOKALU"),
                      plainStreet ? street : buyer.text("K_MIEJSCOWOSC")));
    h.set("FV_NAB_KOD_POCZTA", postcodeLine(buyer.text("K_KOD_POCZTOWY"), buyer.text("K_POCZTA")));
    // A private person without a number: the column holds the empty text.
    h.set("FV_NAB_NIP", nip);
    h.set("FV_NAB_KRAJ", country);
    h.set("FV_NAB_NIP_UE", vatNumber.isEmpty() ? nullText() : QVariant(vatNumber));
    h.set("FV_NETTO", facts.totals.net.toDouble());
    h.set("FV_NETTO_R", facts.totals.netDiscounted.toDouble());
    h.set("FV_KWOTA_VAT", facts.totals.vat.toDouble());
    h.set("FV_BRUTTO", gross.toDouble());
    h.set("FV_BRUTTO_SLOWNIE", AmountInWords(gross.toDouble()));
    // Split payment and reverse charge are decided now, from the positions as copied: the
    // order stays editable for its notes, the invoice does not change with it.
    h.set("FV_F_MPP",
          splitPaymentRequired(gross, facts.hasParts, domestic && !nip.isEmpty()) ? 1 : 0);
    h.set("FV_F_OO", facts.reverseCharge ? 1 : 0);
    // GTU_07 marks vehicle parts sold on their own: a repair that fits them is a service.
    h.set("FV_F_GTU07", facts.hasVehicleParts && !facts.hasServices ? 1 : 0);
    if (facts.hasExempt) {
        const QString basis = readSetting(db, kExemptionBasisSetting).simplified();
        h.set("FV_PODSTAWA_ZW", basis.isEmpty() ? kDefaultExemptionBasis : basis);
    }
    requireValues(*dm.qryFV(), h, kRequiredHeader);

    // A value longer than its column is refused by the database, never cut.
    {
        QSqlQuery header = prepareInsert(db, QStringLiteral("faktury"), h);
        executeInsert(header, h);
        if (!positions.empty()) {
            QSqlQuery insert
                = prepareInsert(db, QStringLiteral("fv_pozycje"), positions.front(),
                                QStringLiteral("FVP_ID"), QStringLiteral("g_fv_pozycje"));
            for (const RowValues &p : positions)
                executeInsert(insert, p);
        }
    }
    // Cash and card are paid over the counter when the invoice is handed over: the payment
    // is part of the invoice, so that its KSeF document says it is paid.
    if (!transfer && gross.sign() > 0) {
        bookPayment(db,
                    InvoicePayment {.invoiceKey = fvId,
                                    .date = invoiceDate,
                                    .amount = grosze(gross.toDouble()),
                                    .form = form});
    }

    // The invoice datasets read the new invoice inside the transaction, so the commit is the
    // last step; should anything fail from here on, they are read again as they were.
    Dataset &fv = *dm.qryFV();
    Dataset &fvp = *dm.qryFVP();
    const bool fvOpen = fv.isOpen();
    const bool fvpOpen = fvp.isOpen();
    try {
        if (fvOpen)
            fv.refresh();
        else
            fv.open();
        fv.locate("FV_ID", fvId);
        openIfClosed(fvp);
        transaction.commit();
    } catch (...) {
        transaction.rollback();
        restoreInvoiceDatasets(fv, fvOpen, fvp, fvpOpen);
        throw;
    }
    // The KSeF document is made once, now, from what was just saved; should that fail, the
    // invoice stands and the first send or print makes it.
    try {
        recordIssuedInvoice(db, fvId);
    } catch (const Error &) {
    }
    return false;
}

} // namespace garo
