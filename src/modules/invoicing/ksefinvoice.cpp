/*
 * Reads a stored invoice, its positions and, for a correction, the state it starts from, out of
 * faktury, fv_pozycje, wplaty and ksef_faktury into a KsefInvoice, taking every amount as stored.
 * readKsefInvoice runs the header statement and fills the fields by column name, then loads the
 * positions. When fv_kor_fv_id is set it adds a KsefCorrection through readCorrection. Otherwise
 * it sets paidOn from the payments made by the issue date. isEuBusinessBuyer and ksefRateOf then
 * choose a position's schema rate from the buyer and the position's service flag.
 */
#include "ksefinvoice.h"

#include "invoicerows.h"

#include "data/connection.h"
#include "modules/workorders/paymentrules.h"

#include <QSqlQuery>
#include <QVariant>

namespace garo {

namespace {

// Columns are read by name in readKsefInvoice and readCorrection, so a column renamed here must be
// renamed there; a NULL fv_kor_fv_id is what marks an invoice that is no correction.
const QString kHeaderStatement = QStringLiteral(
    "SELECT fv_id, fv_zw_id, fv_nr, fv_data, fv_data_platn, fv_forma_platn, fv_bank,"
    " fv_bank_rachunek, fv_sp_nazwa, fv_sp_adres, fv_sp_kod_poczta, fv_sp_nip, fv_nab_nazwa,"
    " fv_nab_adres, fv_nab_kod_poczta, fv_nab_nip, fv_netto_r, fv_kwota_vat, fv_brutto,"
    " fv_data_sprzedazy, fv_nab_kraj, fv_nab_nip_ue, fv_f_mpp, fv_podstawa_zw, fv_kor_fv_id,"
    " fv_kor_przyczyna, fv_kor_typ FROM faktury WHERE fv_id = ?");

// The second parameter picks a correction's rows before it (fvp_f_przed = 1) or after it (0);
// fvp_id keeps the order fixed between rows with the same fvp_lp.
const QString kPositionsStatement = QStringLiteral(
    "SELECT fvp_lp, fvp_kod_tow_us, fvp_naz_tow_us, fvp_cena, fvp_ilosc, fvp_jm, fvp_netto,"
    " fvp_netto_r, fvp_stawka_vat_str, fvp_stawka_vat_frac, fvp_kwota_vat, fvp_brutto,"
    " fvp_f_usluga"
    " FROM fv_pozycje WHERE fvp_fv_id = ? AND fvp_f_przed = ? ORDER BY fvp_lp, fvp_id");

// The corrected invoice with its KSeF number once accepted.
const QString kCorrectedStatement = QStringLiteral(
    "SELECT fv_nr, fv_data, kf_nr_ksef FROM faktury"
    " LEFT JOIN ksef_faktury ON kf_fv_id = fv_id AND kf_status = 2 WHERE fv_id = ?");

// Only what was paid by the issue date: the document says what was so when it was issued.
const QString kPaidAtIssueStatement = QStringLiteral(
    "SELECT SUM(wpl_kwota), MAX(wpl_data) FROM wplaty INNER JOIN faktury ON fv_id = wpl_fv_id"
    " WHERE wpl_fv_id = ? AND wpl_data <= fv_data");

// Run with the key from previousStateKey, so the buyer is the one named by the document the
// correction starts from.
const QString kBuyerStatement = QStringLiteral(
    "SELECT fv_nab_nazwa, fv_nab_adres, fv_nab_kod_poczta FROM faktury WHERE fv_id = ?");

// Builds the correction part of correction `key` from its header row: its own reason, type and
// before-positions, plus the number, date and accepted KSeF number of the invoice it corrects.
// With no row for the corrected key those three stay empty.
KsefCorrection readCorrection(const QSqlDatabase &db, const QSqlQuery &header, int key)
{
    const int corrected = header.value(QStringLiteral("fv_kor_fv_id")).toInt();
    KsefCorrection correction {
        .correctedKey = corrected,
        .reason = header.value(QStringLiteral("fv_kor_przyczyna")).toString(),
        .type = header.value(QStringLiteral("fv_kor_typ")).toInt(),
        .before = readKsefPositions(db, key, true),
    };
    // The LEFT JOIN keeps the corrected invoice before KSeF accepts it; its KSeF number then reads
    // as an empty string.
    QSqlQuery invoice = runStatement(db, kCorrectedStatement, {corrected});
    if (invoice.next()) {
        correction.correctedNumber = invoice.value(0).toString();
        correction.correctedDate = invoice.value(1).toDate();
        correction.correctedKsefNumber = invoice.value(2).toString();
    }
    // E.g. invoice 10 with corrections 12 and 15: for correction 15 the buyer comes from
    // correction 12, for correction 12 from invoice 10.
    QSqlQuery buyer = runStatement(db, kBuyerStatement, {previousStateKey(db, corrected, key)});
    if (buyer.next()) {
        correction.buyerName = buyer.value(0).toString();
        correction.buyerAddress = buyer.value(1).toString();
        correction.buyerPostcodeLine = buyer.value(2).toString();
    }
    return correction;
}

} // namespace

std::optional<KsefInvoice> readKsefInvoice(const QSqlDatabase &db, int invoiceKey)
{
    QSqlQuery header = runStatement(db, kHeaderStatement, {invoiceKey});
    if (!header.next())
        return std::nullopt;
    // Reads a header column by name as text; a NULL column gives an empty string.
    const auto text = [&header](const char *field) {
        return header.value(QLatin1String(field)).toString();
    };
    KsefInvoice invoice {
        .key = header.value(QStringLiteral("fv_id")).toInt(),
        .orderKey = header.value(QStringLiteral("fv_zw_id")).toInt(),
        .number = text("fv_nr"),
        .date = header.value(QStringLiteral("fv_data")).toDate(),
        .saleDate = header.value(QStringLiteral("fv_data_sprzedazy")).toDate(),
        .dueDate = header.value(QStringLiteral("fv_data_platn")).toDate(),
        .paymentForm = text("fv_forma_platn"),
        .bank = text("fv_bank"),
        .bankAccount = text("fv_bank_rachunek"),
        .sellerName = text("fv_sp_nazwa"),
        .sellerAddress = text("fv_sp_adres"),
        .sellerPostcodeLine = text("fv_sp_kod_poczta"),
        .sellerNip = text("fv_sp_nip"),
        .buyerName = text("fv_nab_nazwa"),
        .buyerAddress = text("fv_nab_adres"),
        .buyerPostcodeLine = text("fv_nab_kod_poczta"),
        .buyerNip = text("fv_nab_nip"),
        .buyerCountry = text("fv_nab_kraj"),
        .buyerEuVatNumber = text("fv_nab_nip_ue"),
        .netDiscounted = header.value(QStringLiteral("fv_netto_r")).toDouble(),
        .vat = header.value(QStringLiteral("fv_kwota_vat")).toDouble(),
        .gross = header.value(QStringLiteral("fv_brutto")).toDouble(),
        .positions = {},
        .splitPayment = header.value(QStringLiteral("fv_f_mpp")).toInt() == 1,
        .exemptionBasis = text("fv_podstawa_zw"),
    };
    invoice.positions = readKsefPositions(db, invoiceKey);
    // Tested on the column itself: a stored 0 would still count as a correction, while a NULL does
    // not.
    if (!header.isNull(QStringLiteral("fv_kor_fv_id"))) {
        invoice.correction = readCorrection(db, header, invoiceKey);
    } else {
        // MAX(wpl_data) is the latest payment dated no later than fv_data, so paidOn is the day
        // those payments reached the gross. No payment (SUM is NULL) or a gross of zero or less
        // leaves it null; both sides go through grosze() before they are compared.
        QSqlQuery paid = runStatement(db, kPaidAtIssueStatement, {invoiceKey});
        if (paid.next() && !paid.isNull(0) && invoice.gross > 0
            && grosze(paid.value(0).toDouble()) >= grosze(invoice.gross))
            invoice.paidOn = paid.value(1).toDate();
    }
    return invoice;
}

// The highest fv_id below `correctionKey` that is the invoice or one of its corrections; when MAX
// finds nothing it falls back to `invoiceKey`.
int previousStateKey(const QSqlDatabase &db, int invoiceKey, int correctionKey)
{
    QSqlQuery q = runStatement(db,
                               QStringLiteral("SELECT MAX(fv_id) FROM faktury WHERE (fv_id = ?"
                                              " OR fv_kor_fv_id = ?) AND fv_id < ?"),
                               {invoiceKey, invoiceKey, correctionKey});
    return q.next() && !q.isNull(0) ? q.value(0).toInt() : invoiceKey;
}

// A NULL fvp_f_usluga stays nullopt, 1 gives true and any other value false; NULL amounts read as
// 0.
QList<KsefPosition> readKsefPositions(const QSqlDatabase &db, int invoiceKey, bool before)
{
    QList<KsefPosition> positions;
    QSqlQuery rows = runStatement(db, kPositionsStatement, {invoiceKey, before ? 1 : 0});
    while (rows.next()) {
        const auto number = [&rows](const char *field) {
            return rows.value(QLatin1String(field)).toDouble();
        };
        positions.append(KsefPosition {
            .lp = rows.value(QStringLiteral("fvp_lp")).toInt(),
            .code = rows.value(QStringLiteral("fvp_kod_tow_us")).toString(),
            .name = rows.value(QStringLiteral("fvp_naz_tow_us")).toString(),
            .price = number("fvp_cena"),
            .quantity = number("fvp_ilosc"),
            .unit = rows.value(QStringLiteral("fvp_jm")).toString(),
            .net = number("fvp_netto"),
            .netDiscounted = number("fvp_netto_r"),
            .rateText = rows.value(QStringLiteral("fvp_stawka_vat_str")).toString(),
            .rateFraction = number("fvp_stawka_vat_frac"),
            .vat = number("fvp_kwota_vat"),
            .gross = number("fvp_brutto"),
            .service = rows.isNull(QStringLiteral("fvp_f_usluga"))
                ? std::nullopt
                : std::optional<bool>(rows.value(QStringLiteral("fvp_f_usluga")).toInt() == 1),
        });
    }
    return positions;
}

// The country goes through countryCode() first; Poland never counts, and an EU VAT number of
// blanks only counts as none.
bool isEuBusinessBuyer(const KsefInvoice &invoice)
{
    const QString country = countryCode(invoice.buyerCountry);
    return country != kHomeCountry && isEuCountry(country)
        && !invoice.buyerEuVatNumber.trimmed().isEmpty();
}

// `service == true` treats an unknown flag like a good, so such a position gets the rate its text
// gives without the EU-service context.
std::optional<KsefRate> ksefRateOf(const KsefInvoice &invoice, const KsefPosition &position)
{
    return ksefRate(position.rateText, isEuBusinessBuyer(invoice) && position.service == true);
}

} // namespace garo
