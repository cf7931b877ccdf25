/*
 * Builds the read-only datasets behind the printed work order and the printed invoice. Each holder
 * creates its Dataset objects from fixed SQL once, in its constructor, and binds the document's
 * key only in open. WorkOrderPrintData declares text fields on the order dataset and sets
 * calcOrder as its handler, which fills them from the row's stored columns; InvoicePrintData does
 * the same for each position's rate label. open always closes first, then binds the key and opens
 * the datasets in a fixed order; close goes through closeIfOpen, so either can be called again.
 */
#include "printqueries.h"

#include "data/format.h"
#include "data/rules.h"
#include "modules/workorders/paymentrules.h"

namespace garo {

namespace {

// The order as the work-order list reads it, for one key: orders without vehicle, mechanic or
// invoice included.
const char *const kOrderSql
    = "SELECT zw.*, p.p_id, p.p_nr_rej, p.p_model, p.p_nr_nadwozia, p.p_nr_silnika, m.m_nazwa, "
      "k.k_id, k.k_nazwa, k.k_firma, k.k_imie, k.k_nazwisko, k.k_nip, k.k_miejscowosc, "
      "k.k_ulica, k.k_nr_domu, k.k_nr_lokalu, k.k_kod_pocztowy, k.k_poczta, k.k_rabat_procent, "
      "mch.mch_imie, mch.mch_nazwisko, fv.fv_id, fv.fv_nr "
      "FROM zlecenia_warsztatowe zw "
      "LEFT JOIN pojazdy p ON zw.zw_p_id = p.p_id "
      "LEFT JOIN marki m ON p.p_m_id = m.m_id "
      "LEFT JOIN kontrahenci k ON k.k_id = p.p_k_id "
      "LEFT JOIN mechanicy mch ON zw.zw_mch_id = mch.mch_id "
      "LEFT JOIN faktury fv ON zw.zw_id = fv.fv_zw_id "
      "WHERE zw.zw_id = :zw_id";

// Positions print in the order they were added (their ordinals grow with every position).
const char *const kServicesSql = "SELECT * FROM zw_pozycje WHERE zwp_zw_id = :zw_id "
                                 "AND zwp_f_usluga = 1 ORDER BY zwp_lp, zwp_id";
// The same statement as the service list except that it takes positions whose zwp_f_usluga is 0.
const char *const kPartsSql = "SELECT * FROM zw_pozycje WHERE zwp_zw_id = :zw_id "
                              "AND zwp_f_usluga = 0 ORDER BY zwp_lp, zwp_id";

// VAT is summed per position as the rate percentage times the rounded net, without rounding: net
// 100.00 at 23 gives 23.0. GROUP BY gives no row for an order with no positions.
const char *const kSumSql
    = "SELECT zwp_zw_id, SUM(zwp_wartosc_netto_r) AS zw_sum_netto_r, "
      "SUM(0.01 * zwp_vat_procent * zwp_wartosc_netto_r) AS zw_sum_vat, "
      "SUM(zwp_wartosc_netto_r + 0.01 * zwp_vat_procent * zwp_wartosc_netto_r) AS zw_sum_brutto "
      "FROM zw_pozycje WHERE zwp_zw_id = :zw_id GROUP BY zwp_zw_id";

// Bound to :k_id, not to the order key; open passes workshopKey, which defaults to 0.
const char *const kWorkshopSql
    = "SELECT k_firma, k_ulica, k_nr_domu, k_nr_lokalu, k_miejscowosc, k_kod_pocztowy, "
      "k_poczta, k_nip, k_tel, k_tel_kom FROM kontrahenci WHERE k_id = :k_id";

// A correction has no order of its own (the printout reads its rows through the data module).
// With what the invoice is due and has had now (%1, %2), for a settlement printed later.
const char *const kInvoiceSql
    = "SELECT fv.*, zw.zw_nr, %1 AS prt_nalezne, %2 AS prt_zaplacono "
      "FROM faktury fv LEFT JOIN zlecenia_warsztatowe zw ON zw.zw_id = fv.fv_zw_id "
      "WHERE fv.fv_id = :fv_id";

// Only rows with fvp_f_przed = 0 are listed; the VAT summary uses the same filter, so its sums
// match the listed positions.
const char *const kInvoicePositionsSql
    = "SELECT * FROM fv_pozycje WHERE fvp_fv_id = :fv_id AND fvp_f_przed = 0 ORDER BY fvp_lp";

// The VAT already rounded per position is added up; nothing is recomputed from the net.
const char *const kVatSummarySql
    = "SELECT fvp_fv_id AS sum_fvp_fv_id, fvp_stawka_vat_str AS sum_fvp_stawka_vat_str, "
      "SUM(fvp_netto_r) AS sum_netto_r, SUM(fvp_kwota_vat) AS sum_kwota_vat, "
      "SUM(fvp_brutto) AS sum_brutto FROM fv_pozycje WHERE fvp_fv_id = :fv_id AND fvp_f_przed = 0 "
      "GROUP BY fvp_fv_id, fvp_stawka_vat_str ORDER BY fvp_fv_id, fvp_stawka_vat_str";

// The object name is the qryPrt... name that the matching accessor also carries.
std::unique_ptr<Dataset> query(const QSqlDatabase &db, const char *name, const char *sql)
{
    auto q = std::make_unique<Dataset>(db, QString::fromUtf8(sql));
    q->setObjectName(QString::fromLatin1(name));
    return q;
}

// "-" for an empty text, else the text trimmed.
QString orDash(bool empty, const QString &text)
{
    // Only `empty` decides the dash; the text is trimmed but not tested, so each caller passes its
    // own test, such as the absence of an invoice.
    return empty ? QStringLiteral("-") : text.trimmed();
}

// Fills the clc_ fields declared in the WorkOrderPrintData constructor from the row's stored
// columns; each name set here is one of those declarations.
void calcOrder(CalcRow &row)
{
    struct Flag
    {
        const char *calc, *field;
    };
    // Each pair maps a yes/no text field to the numeric flag column it is read from.
    static const Flag flags[] = {
        {"clc_f_zakonczone", "ZW_F_ZAKONCZONE"},   {"clc_f_czeka_na_cze", "ZW_F_CZEKA_NA_CZE"},
        {"clc_f_gwarancyjne", "ZW_F_GWARANCYJNE"}, {"clc_f_jazda_pr", "ZW_F_JAZDA_PR"},
        {"clc_f_niezgl", "ZW_F_NIEZGL"},           {"clc_f_zaplacono", "ZW_F_ZAPLACONO"},
    };
    for (const Flag &f : flags)
        row.setValue(QString::fromLatin1(f.calc),
                     yesNoText(row.value(QString::fromLatin1(f.field)).toInt()));
    // Stored as the text "1" or "0".
    row.setValue("clc_f_przeglad", yesNoText(row.text("ZW_F_PRZEGLAD").trimmed().toInt()));
    row.setValue("clc_mechanik", surnameAndInitial(row.text("MCH_IMIE"), row.text("MCH_NAZWISKO")));
    setCustomerName(row);
    // Cut to 40 characters, the size declared for clc_kl_adres.
    row.setValue(
        "clc_kl_adres",
        streetLine(row.text("K_ULICA"), row.text("K_NR_DOMU"), row.text("K_NR_LOKALU")).left(40));
    // The LEFT JOIN leaves FV_ID null when no invoice matches; that also decides the dash for the
    // invoice's number and date.
    const bool invoiced = !row.isNull("FV_ID");
    row.setValue("clc_jest_faktura", yesNoText(invoiced ? 1 : 0));
    // "Gotówka", "Karta", "Przelew".
    const QString form = row.text("ZW_FORMA_PLATN");
    // Only the first letter is raised, the rest stays as stored: "przelew" prints as "Przelew",
    // and an empty form stays empty.
    row.setValue("clc_forma_platn", form.left(1).toUpper() + form.mid(1));
    row.setValue("clc_fakt_nr", orDash(!invoiced, row.text("FV_NR")));
    row.setValue("clc_fakt_data",
                 orDash(!invoiced, formatDate(row.value("ZW_FAKT_DATA").toDate())));
    // The payment date shows only when the paid flag is set, whatever ZW_DATA_ZAPLATY holds.
    row.setValue("clc_data_zaplaty",
                 orDash(row.value("ZW_F_ZAPLACONO").toInt() == 0,
                        formatDate(row.value("ZW_DATA_ZAPLATY").toDate())));
    const QString breakdown = row.text("ZW_AWARIA").trimmed();
    row.setValue("clc_awaria", orDash(breakdown.isEmpty(), breakdown));
}

} // namespace

WorkOrderPrintData::WorkOrderPrintData(const QSqlDatabase &db)
    : m_zw(query(db, "qryPrtZW", kOrderSql))
    , m_services(query(db, "qryPrtZwPozUs", kServicesSql))
    , m_parts(query(db, "qryPrtZwPozCiM", kPartsSql))
    , m_sum(query(db, "qryPrtZwSum", kSumSql))
    , m_workshop(query(db, "qryPrtWarsztat", kWorkshopSql))
{
    // The names and sizes here must match the fields that calcOrder sets.
    struct Calculated
    {
        const char *name;
        int size;
    };
    static const Calculated calculated[] = {
        {"clc_f_zakonczone", 3}, {"clc_f_czeka_na_cze", 3}, {"clc_f_gwarancyjne", 3},
        {"clc_f_jazda_pr", 3},   {"clc_f_niezgl", 3},       {"clc_f_zaplacono", 3},
        {"clc_f_przeglad", 3},   {"clc_mechanik", 40},      {"clc_klient", 40},
        {"clc_kl_adres", 40},    {"clc_jest_faktura", 3},   {"clc_forma_platn", 16},
        {"clc_fakt_nr", 16},     {"clc_fakt_data", 10},     {"clc_data_zaplaty", 10},
        {"clc_awaria", 32},
    };
    for (const Calculated &c : calculated)
        m_zw->addCalculatedField(QString::fromLatin1(c.name), FieldType::Text, c.size);
    m_zw->setCalcHandler(calcOrder);
}

WorkOrderPrintData::~WorkOrderPrintData() = default;

void WorkOrderPrintData::open(int zwId, int workshopKey)
{
    close();
    // Every order statement binds the same :zw_id; the workshop dataset follows with its own key.
    for (Dataset *q : {m_zw.get(), m_services.get(), m_parts.get(), m_sum.get()}) {
        q->setParam("zw_id", zwId);
        q->open();
    }
    m_workshop->setParam("k_id", workshopKey);
    m_workshop->open();
}

void WorkOrderPrintData::close()
{
    for (Dataset *q : {m_zw.get(), m_services.get(), m_parts.get(), m_sum.get(), m_workshop.get()})
        closeIfOpen(*q);
}

// Only the four order statements are returned; the workshop statement is left out.
QStringList WorkOrderPrintData::statements()
{
    return {kOrderSql, kServicesSql, kPartsSql, kSumSql};
}

// The due and paid expressions for alias fv fill %1 and %2 before the Dataset is made; the UTF-8
// buffer lives until the end of this expression, after query has copied it into a QString.
InvoicePrintData::InvoicePrintData(const QSqlDatabase &db)
    : m_fv(query(
        db, "qryPrtFV",
        QString::fromLatin1(kInvoiceSql)
            .arg(invoiceDueColumn(QStringLiteral("fv")), invoicePaidColumn(QStringLiteral("fv")))
            .toUtf8()
            .constData()))
    , m_positions(query(db, "qryPrtFVP", kInvoicePositionsSql))
    , m_summary(query(db, "qryPrtFvKwWgStVAT", kVatSummarySql))
{
    m_positions->addCalculatedField("clc_st_vat_skrot", FieldType::Text, 16);
    // The short label is derived, row by row, from the rate text FVP_STAWKA_VAT_STR.
    m_positions->setCalcHandler([](CalcRow &row) {
        row.setValue("clc_st_vat_skrot", VatRateLabel(row.text("FVP_STAWKA_VAT_STR")));
    });
}

InvoicePrintData::~InvoicePrintData() = default;

void InvoicePrintData::open(int fvId)
{
    close();
    // All three statements bind the same :fv_id: the header, then the positions, then the VAT
    // summary.
    for (Dataset *q : {m_fv.get(), m_positions.get(), m_summary.get()}) {
        q->setParam("fv_id", fvId);
        q->open();
    }
}

void InvoicePrintData::close()
{
    for (Dataset *q : {m_fv.get(), m_positions.get(), m_summary.get()})
        closeIfOpen(*q);
}

} // namespace garo
