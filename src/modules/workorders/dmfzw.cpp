/*
 * Backs the workshop order windows with a set of Dataset queries: orders, their service and part
 * positions, totals, vehicle, owner and mechanics, plus payment forms, invoices, invoice positions
 * and payments, all built and wired in the TdmfZW constructor. Master links tie positions, totals
 * and vehicle to the current order, and invoice positions and payments to the current invoice;
 * invoices follow the order only while the order list is open. The order's discount drives
 * pricing: a change reprices the shown positions at once, and each save of an order or position
 * rewrites the stored positions with the discount the database holds, under a row lock. Once an
 * order has an invoice, its copied fields, its discount and its positions are refused any change,
 * checked against the database at every save.
 */
#include "dmfzw.h"

#include "data/connection.h"
#include "data/errorrules.h"
#include "data/format.h"
#include "data/messages.h"
#include "data/numbering.h"
#include "data/rules.h"
#include "data/transaction.h"
#include "modules/customers/vehicleowner.h"
#include "orderrules.h"
#include "paymentrules.h"
#include "payments.h"

#include <QSqlQuery>

#include <span>

namespace garo {

namespace {

// Outer joins keep an order that has no vehicle, brand, owner, mechanic or invoice; such columns
// read null. The order's own columns come first, and declareOrderFields declares them in that same
// place, because everything from P_ID on is made read-only there.
const char *const kOrdersSql
    = "SELECT zw_id, zw_nr, zw_data, zw_term_realiz, zw_f_zakonczone, zw_f_czeka_na_cze,"
      " zw_f_gwarancyjne, zw_f_jazda_pr, zw_f_faktura, zw_forma_platn, zw_przeglad, zw_awaria,"
      " zw_f_przeglad, zw_f_niezgl, zw_koszt_szac, zw_koszt_max, zw_opis_czyn, zw_uwagi,"
      " zw_mch_id, zw_stan_licznika, zw_p_id, zw_pla_termin, zw_f_zaplacono, zw_fakt_data,"
      " zw_fakt_nr, zw_data_zaplaty, zw_rabat_procent, zw_data_sprzedazy, p_id, p_nr_rej,"
      " p_model, p_nr_nadwozia, p_nr_silnika, m_nazwa, k_id, k_nazwa, k_firma, k_imie,"
      " k_nazwisko, k_nip, k_miejscowosc, k_ulica, k_nr_domu, k_nr_lokalu, k_kod_pocztowy,"
      " k_poczta, k_rabat_procent, k_nip_ue, k_kraj, k_f_przedsiebiorca, mch_imie,"
      " mch_nazwisko, fv_id, fv_nr"
      " FROM zlecenia_warsztatowe"
      " LEFT OUTER JOIN pojazdy ON zw_p_id = p_id"
      " LEFT OUTER JOIN marki ON p_m_id = m_id"
      " LEFT OUTER JOIN kontrahenci ON k_id = p_k_id"
      " LEFT OUTER JOIN mechanicy ON zw_mch_id = mch_id"
      " LEFT OUTER JOIN faktury ON zw_id = fv_zw_id";

// Ordered by key, so positions keep the order in which they were added.
const char *const kPositionsSql = "SELECT * FROM zw_pozycje"
                                  " WHERE zwp_zw_id = :zw_id AND zwp_f_usluga = %1"
                                  " ORDER BY zwp_id";

// Sums over the stored positions of one order: net after discount, VAT as the rate percent of that
// net, and gross as the two together, unrounded per position. For example, 100.00 at 23 % and
// 50.00 at 8 % give net 150.00, VAT 23.00 + 4.00 = 27.00 and gross 177.00. Because of GROUP BY, an
// order with no positions yields no row at all.
const char *const kTotalsSql
    = "SELECT zwp_zw_id, SUM(zwp_wartosc_netto_r) zw_sum_netto_r,"
      " SUM(0.01 * zwp_vat_procent * zwp_wartosc_netto_r) zw_sum_vat,"
      " SUM(zwp_wartosc_netto_r + 0.01 * zwp_vat_procent * zwp_wartosc_netto_r) zw_sum_brutto"
      " FROM zw_pozycje WHERE zwp_zw_id = :zw_id GROUP BY zwp_zw_id";

// The inner join drops a vehicle whose brand row is absent, so such a vehicle shows as none.
const char *const kVehicleSql
    = "SELECT p_id, p_k_id, p_nr_rej, p_nr_nadwozia, p_nr_silnika, m_nazwa, p_model"
      " FROM pojazdy INNER JOIN marki ON p_m_id = m_id WHERE p_id = :zw_p_id";

// Only active mechanics are offered, by surname.
const char *const kMechanicsSql = "SELECT mch_id, mch_imie, mch_nazwisko FROM mechanicy"
                                  " WHERE mch_f_aktywny = 1 ORDER BY mch_nazwisko";

// Every invoice and correction; while qryZW is open, the invoice of its current order
// (kInvoiceOfOrder). A correction has no order of its own: it shows that of the invoice it
// corrects, and that invoice's number (FV_KOR_NR).
const char *const kInvoicesSql
    = "SELECT fv_id, fv_zw_id, fv_nr, fv_data, fv_term_platn_dn, fv_data_platn, fv_forma_platn,"
      " fv_brutto_slownie, fv_osb_wystawca, fv_bank, fv_bank_rachunek, fv_sp_nazwa, fv_sp_adres,"
      " fv_sp_kod_poczta, fv_sp_nip, fv_nab_nazwa, fv_nab_adres, fv_nab_kod_poczta, fv_nab_nip,"
      " fv_rabat_procent, fv_netto, fv_netto_r, fv_kwota_vat, fv_brutto, fv_data_sprzedazy,"
      " fv_f_mpp, fv_f_oo, fv_nab_kraj, fv_nab_nip_ue, fv_podstawa_zw, fv_kor_fv_id,"
      " fv_kor_przyczyna, fv_kor_typ, fv_k_id, zw_nr,"
      // What the invoice is due and has had (NULL on a correction): its settlement.
      " IIF(fv_kor_fv_id IS NULL, %1, NULL) AS fv_nalezne,"
      " IIF(fv_kor_fv_id IS NULL, %2, NULL) AS fv_zaplacono,"
      // A correction (1) or a VAT invoice (0), for the filter by kind.
      " CASE WHEN fv_kor_fv_id IS NULL THEN 0 ELSE 1 END AS fv_korekta,"
      " (SELECT k.fv_nr FROM faktury k WHERE k.fv_id = faktury.fv_kor_fv_id) AS fv_kor_nr,"
      // The invoice's state in KSeF: accepted (1) or not (0), its status and number.
      " CASE WHEN kf_status = 2 THEN 1 ELSE 0 END AS kf_przyjeta, kf_status, kf_nr_ksef"
      " FROM faktury LEFT JOIN zlecenia_warsztatowe ON zw_id = COALESCE(faktury.fv_zw_id,"
      " (SELECT k.fv_zw_id FROM faktury k WHERE k.fv_id = faktury.fv_kor_fv_id))"
      " LEFT JOIN ksef_faktury ON kf_fv_id = fv_id";
// Appended by linkInvoicesToOrders while qryZW is open; :zw_id is then filled through the master
// link from the current order's ZW_ID.
const char *const kInvoiceOfOrder = " WHERE fv_zw_id = :zw_id";

// Payments of one invoice, oldest first; those of the same day keep the order of their keys.
const char *const kPaymentsOfInvoiceSql
    = "SELECT wpl_id, wpl_fv_id, wpl_data, wpl_kwota, wpl_forma, wpl_uwagi, wpl_wyp_id"
      " FROM wplaty WHERE wpl_fv_id = :fv_id ORDER BY wpl_data, wpl_id";

// The payment a row of qryWplaty holds.
InvoicePayment paymentOf(const Dataset &row)
{
    // The amount is turned into whole grosze by grosze(), so checks and balances compare integers
    // rather than doubles.
    return {.invoiceKey = row.value("WPL_FV_ID").toInt(),
            .date = row.value("WPL_DATA").toDate(),
            .amount = grosze(row.value("WPL_KWOTA").toDouble()),
            .form = row.text("WPL_FORMA"),
            .note = row.text("WPL_UWAGI")};
}

// %1 and %2 become the due and paid expressions of the payments module; both stay inside IIF, so a
// correction always gets NULL for them.
QString invoicesSql()
{
    return QString::fromLatin1(kInvoicesSql).arg(invoiceDueColumn(), invoicePaidColumn());
}

// By position number; within one number the row before the correction (FVP_F_PRZED = 1) comes
// before the row after it, and the key settles any remaining tie.
const char *const kInvoicePositionsSql
    = "SELECT fvp_id, fvp_fv_id, fvp_lp, fvp_kod_tow_us, fvp_naz_tow_us, fvp_cena, fvp_ilosc,"
      " fvp_jm, fvp_netto, fvp_netto_r, fvp_stawka_vat_str, fvp_stawka_vat_frac, fvp_kwota_vat,"
      " fvp_brutto, fvp_f_usluga, fvp_f_przed FROM fv_pozycje WHERE fvp_fv_id = :fv_id"
      " ORDER BY fvp_lp, fvp_f_przed DESC, fvp_id";

// The vehicle of an order and its brand, as the order list and the vehicle query show them.
const FieldDecl kVehicleColumns[] = {
    {.name = "P_ID", .label = "Nr sys."},
    {.name = "P_NR_REJ", .label = "Nr rejestracyjny"},
    {.name = "P_MODEL", .label = "Model"},
    {.name = "P_NR_NADWOZIA", .label = "Nr nadwozia"},
    {.name = "P_NR_SILNIKA", .label = "Nr silnika"},
    {.name = "M_NAZWA", .label = "Marka", .readOnly = true},
};

// Declares qryZW's columns in the order the list and form use, then adds the calculated columns
// its calc handler fills.
void declareOrderFields(Dataset &q)
{
    const FieldDecl orderColumns[] = {
        {.name = "ZW_ID", .label = "Nr sys."},
        {.name = "ZW_NR", .label = "Nr zlecenia"},
        {.name = "ZW_DATA", .label = "Data zlecenia"},
        {.name = "ZW_TERM_REALIZ", .label = "Termin realizacji"},
        {.name = "ZW_F_ZAKONCZONE", .label = "Zakończone"},
        {.name = "ZW_F_CZEKA_NA_CZE", .label = "Czeka na części"},
        {.name = "ZW_F_GWARANCYJNE", .label = "Usługa gwarancyjna"},
        {.name = "ZW_F_JAZDA_PR", .label = "Jazda próbna"},
        {.name = "ZW_F_FAKTURA", .label = "Faktura"},
        {.name = "ZW_FORMA_PLATN", .label = "Forma płatności"},
        {.name = "ZW_PRZEGLAD", .label = "Opis przeglądu"},
        {.name = "ZW_AWARIA", .label = "Awaria"},
        {.name = "ZW_F_PRZEGLAD", .label = "Przegląd"},
        {.name = "ZW_F_NIEZGL", .label = "Uszkodzenia niezgłoszone"},
        {.name = "ZW_KOSZT_SZAC", .label = "Koszt przewidywany", .format = "0.00"},
        {.name = "ZW_KOSZT_MAX", .label = "Koszt maks.", .format = "0.00"},
        {.name = "ZW_OPIS_CZYN", .label = "Opis usługi", .multiLine = true},
        {.name = "ZW_UWAGI", .label = "Uwagi", .multiLine = true},
        {.name = "ZW_MCH_ID", .label = "Mechanik"},
        {.name = "ZW_STAN_LICZNIKA", .label = "Stan licznika"},
        {.name = "ZW_P_ID", .label = "Pojazd"},
        {.name = "ZW_PLA_TERMIN", .label = "Termin płatności"},
        {.name = "ZW_F_ZAPLACONO", .label = "Zapłacono"},
        {.name = "ZW_FAKT_DATA", .label = "Data faktury"},
        {.name = "ZW_FAKT_NR", .label = "Nr faktury"},
        {.name = "ZW_DATA_ZAPLATY", .label = "Data zapłaty"},
        {.name = "ZW_RABAT_PROCENT", .label = "Rabat", .format = "0.00"},
        {.name = "ZW_DATA_SPRZEDAZY", .label = "Data sprzedaży"},
    };
    const FieldDecl joinedColumns[] = {
        {.name = "MCH_IMIE", .label = "Imię mechanika"},
        {.name = "MCH_NAZWISKO", .label = "Nazwisko mechanika"},
        {.name = "FV_ID", .label = "Nr sys. faktury"},
        {.name = "FV_NR", .label = "Nr faktury"},
    };
    // The order of these calls matters: everything declared from kVehicleColumns on, P_ID first,
    // is made read-only below. A new column of zlecenia_warsztatowe therefore belongs in
    // orderColumns and never after these lists.
    declareFields(q, orderColumns);
    declareFields(q, kVehicleColumns);
    declareFields(q, ownerColumns());
    declareFields(q, joinedColumns);
    // The joined columns are shown only; a save writes zlecenia_warsztatowe alone.
    for (int i = q.fieldIndex("P_ID"); i < q.fieldCount(); ++i)
        q.field(i).setReadOnly(true);
    // The calculated columns come after the read-only loop and are filled by qryZW's calc handler:
    // the mechanic's and the customer's names, the two flags as plus/minus text, and whether an
    // invoice row joined.
    q.addCalculatedField("clc_mechanik", FieldType::Text, 40).setLabel("Mechanik");
    q.addCalculatedField("clc_klient", FieldType::Text, 40).setLabel("Klient");
    q.addCalculatedField("clc_f_zakonczone", FieldType::Text, 1).setLabel("Zakończone");
    q.addCalculatedField("clc_f_czeka_na_cze", FieldType::Text, 1).setLabel("Czeka na cz.");
    q.addCalculatedField("clc_jest_faktura", FieldType::Boolean).setLabel("Wystawiono fakturę");
}

// Service and part positions share one field set and differ only in the label of the name column;
// both write to zw_pozycje by ZWP_ID.
void declarePositionFields(Dataset &q, const char *nameLabel)
{
    declareFields(
        q,
        {
            {.name = "ZWP_ID", .label = "Nr sys."},
            {.name = "ZWP_F_USLUGA", .label = "Usługa"},
            {.name = "ZWP_ZW_ID", .label = "Zlecenie"},
            {.name = "ZWP_LP", .label = "Lp."},
            {.name = "ZWP_A_ID", .label = "Pozycja asortymentowa"},
            {.name = "ZWP_A_KOD", .label = "Kod"},
            {.name = "ZWP_A_NAZWA", .label = nameLabel},
            {.name = "ZWP_ILOSC", .label = "Ilość"},
            {.name = "ZWA_JM_SKROT", .label = "J. m."},
            {.name = "ZWP_CENA", .label = "Cena", .format = "0.0000"},
            {.name = "ZWP_VAT_PROCENT", .label = "% VAT"},
            {.name = "ZWP_WARTOSC_NETTO", .label = "Wartość netto przed rabatem", .format = "0.00"},
            {.name = "ZWP_OPIS", .label = "Opis"},
            {.name = "ZWP_WARTOSC_NETTO_R", .label = "Wartość netto", .format = "0.00"},
            {.name = "ZWP_SVAT_ID", .label = "Stawka VAT"},
        });
    q.setUpdateTable("zw_pozycje", "ZWP_ID");
}

// Shared by qryZW and qryMechanicy, since both carry MCH_IMIE and MCH_NAZWISKO.
void setMechanicName(CalcRow &row)
{
    row.setValue("clc_mechanik", surnameAndInitial(row.text("MCH_IMIE"), row.text("MCH_NAZWISKO")));
}

// The number of the invoice made from order `zwId`, as the database has it now (another
// window or workstation may have made it); empty when the order has none.
QString invoiceNumberOf(const QSqlDatabase &db, const QVariant &zwId)
{
    // An order with no key yet can have no invoice, so no query is run.
    if (zwId.isNull())
        return {};
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare("SELECT fv_nr FROM faktury WHERE fv_zw_id = ?"))
        throwDbError(q.lastError());
    q.addBindValue(zwId);
    if (!q.exec())
        throwDbError(q.lastError());
    // Only the first invoice found is read. Trimming makes a number stored as blanks read as
    // empty, that is, as no invoice.
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

// Null is a value of its own here: it equals only another null, so clearing a field or filling an
// empty one always counts as a change.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

// An order whose invoice exists keeps what the invoice copied: a change of it is refused
// with the field named. Checked on every save, so no window can go around it.
void checkOrderAgainstInvoice(Dataset &zw)
{
    // Only an edit of an existing order is checked; an inserted order gets a fresh key that no
    // invoice can name yet.
    if (zw.state() != Dataset::State::Edit)
        return;
    const auto changedOf = [&zw](const QStringList &names) {
        QStringList changed;
        for (const QString &name : names) {
            if (!sameValue(zw.value(name), zw.oldValue(name)))
                changed << name;
        }
        return changed;
    };
    // The fields the invoice copied and the two payment fields are gathered apart so that each
    // case gets its own message.
    const QStringList changed = changedOf(invoiceCopiedOrderFields());
    const QStringList paid = changedOf({"ZW_F_ZAPLACONO", "ZW_DATA_ZAPLATY"});
    if (changed.isEmpty() && paid.isEmpty())
        return;
    // The database is asked only when something changed, so a save with no changes costs no query.
    const QString invoice = invoiceNumberOf(zw.database(), zw.value("ZW_ID"));
    if (invoice.isEmpty())
        return;
    // A copied field takes precedence over the payment fields, and the first changed one is named
    // by its label.
    if (!changed.isEmpty())
        throw Error(lockedByInvoiceMessage(invoice, zw.field(changed.first()).label()));
    throw Error(paidByPaymentsMessage(invoice));
}

// A position is refused a negative quantity or price and a blank name; one of an invoiced
// order is not changed at all (a save of unchanged values, as a repricing makes, passes).
void checkPosition(Dataset &position)
{
    // The entry problem is worked out first but thrown last, so for an invoiced order the lock
    // message wins over a bad quantity, price or name.
    const QString problem
        = positionEntryProblem({.quantity = position.value("ZWP_ILOSC").toDouble(),
                                .price = position.value("ZWP_CENA").toDouble(),
                                .name = position.text("ZWP_A_NAZWA"),
                                .nameLabel = position.field("ZWP_A_NAZWA").label()});
    // An insert always counts as a change. On an edit, any stored field that differs from its old
    // value counts; calculated fields never do. A repricing that writes the same values back is
    // therefore no change and passes the invoice check.
    bool changed = position.state() == Dataset::State::Insert;
    for (int i = 0; !changed && i < position.fieldCount(); ++i) {
        const Field &field = position.field(i);
        changed = !field.isCalculated()
            && !sameValue(position.value(field.name()), position.oldValue(field.name()));
    }
    if (changed) {
        const QString invoice = invoiceNumberOf(position.database(), position.value("ZWP_ZW_ID"));
        if (!invoice.isEmpty())
            throw Error(lockedByInvoiceMessage(invoice));
    }
    if (!problem.isEmpty())
        throw Error(problem);
}

} // namespace

// FV_NALEZNE is null only on a correction, because of the IIF in kInvoicesSql. For one, only the
// two flags are set to 0, so filters for unsettled or overdue invoices skip it. Otherwise settle
// works in grosze and the balance is shown in złoty: due 123.00 and paid 100.00 give a left of
// 2300 grosze, shown as 23.00, and clc_nierozliczona is 1.
void setSettlementColumns(CalcRow &row, const QDate &today)
{
    if (row.isNull("FV_NALEZNE")) {
        // A correction: settled on the invoice it corrects.
        row.setValue("clc_nierozliczona", 0);
        row.setValue("clc_po_terminie", 0);
        return;
    }
    const Settlement s = settle(grosze(row.value("FV_NALEZNE").toDouble()),
                                grosze(row.value("FV_ZAPLACONO").toDouble()),
                                row.value("FV_DATA_PLATN").toDate(), today);
    row.setValue("clc_pozostalo", double(s.left) / 100.0);
    row.setValue("clc_stan", settlementStateText(s));
    row.setValue("clc_dni_po_terminie", s.daysLate);
    row.setValue("clc_nierozliczona", s.left != 0 ? 1 : 0);
    row.setValue("clc_po_terminie", s.state == SettlementState::Overdue ? 1 : 0);
}

// Points the given dataset at `sql`, sets each named parameter (named without the colon) and opens
// it. Every caller here passes the one shared qryCmn, so each new ScratchQuery replaces the
// previous result, which must be read before the next one is made.
ScratchQuery::ScratchQuery(Dataset &query, const QString &sql,
                           std::initializer_list<std::pair<const char *, QVariant>> params)
    : m_query(query)
{
    m_query.setSql(sql);
    for (const auto &[name, value] : params)
        m_query.setParam(QString::fromLatin1(name), value);
    m_query.open();
}

// m_today starts as the system date; setClock can replace it, and new orders, new payments and the
// settlement columns all read it.
TdmfZW::TdmfZW(const QSqlDatabase &db, const Config &config, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_config(config)
    , m_today([] { return QDate::currentDate(); })
{
    setObjectName("dmfZW");
    // Each dataset gets this object as its parent, so it is deleted with it, and gets the name
    // given.
    auto make = [&](const char *name, const QString &sql) {
        auto *q = new Dataset(db, sql, this);
        q->setObjectName(QString::fromLatin1(name));
        return q;
    };

    m_qryZW = make("qryZW", kOrdersSql);
    Dataset &zw = *m_qryZW;
    declareOrderFields(zw);
    zw.setUpdateTable("zlecenia_warsztatowe", "ZW_ID");
    // The order list is sorted by key, which is the order in which orders were made.
    zw.setSort("ZW_ID");
    zw.setCalcHandler([](CalcRow &row) {
        setMechanicName(row);
        setCustomerName(row);
        row.setValue("clc_f_zakonczone", plusMinusText(row.value("ZW_F_ZAKONCZONE").toInt()));
        row.setValue("clc_f_czeka_na_cze", plusMinusText(row.value("ZW_F_CZEKA_NA_CZE").toInt()));
        row.setValue("clc_jest_faktura", !row.isNull("FV_ID"));
    });
    // A new order takes its key from the generator and today for every date, except the payment
    // due date, which is set seven days later: an order made on the 10th is due on the 17th. Its
    // number is made from ZW_DATA, so it must be set after that date.
    zw.setAfterInsert([this](Dataset &ds) {
        ds.setValue("ZW_ID", nextKey("g_zlecenia_warsztatowe", m_db));
        const QDate today = m_today();
        ds.setValue("ZW_DATA", today);
        ds.setValue("ZW_FORMA_PLATN", kPaymentCash);
        ds.setValue("ZW_PLA_TERMIN", today.addDays(7));
        for (const char *date :
             {"ZW_TERM_REALIZ", "ZW_FAKT_DATA", "ZW_DATA_SPRZEDAZY", "ZW_DATA_ZAPLATY"})
            ds.setValue(QString::fromLatin1(date), today);
        for (const char *flag : {"ZW_F_ZAPLACONO", "ZW_F_ZAKONCZONE", "ZW_F_CZEKA_NA_CZE",
                                 "ZW_F_GWARANCYJNE", "ZW_F_JAZDA_PR", "ZW_F_FAKTURA"})
            ds.setValue(QString::fromLatin1(flag), 0);
        ds.setValue("ZW_NR", workOrderNumber(ds.value("ZW_DATA").toDate(), m_db));
        ds.setValue("ZW_F_PRZEGLAD", QStringLiteral("0"));
        ds.setValue("ZW_F_NIEZGL", 0);
        // Both costs start at zero; a maximum of zero is what the ZW_KOSZT_SZAC handler below
        // treats as not yet set.
        ds.setValue("ZW_KOSZT_SZAC", 0.0);
        ds.setValue("ZW_KOSZT_MAX", 0.0);
    });
    // Outside 0-100 % positions and invoices would turn negative: refused before it is kept.
    // Once the order has an invoice, another discount is refused here too: assigned, it would
    // price every position anew.
    zw.field("ZW_RABAT_PROCENT").setValueCheck([this](const QVariant &percent) {
        // The range check runs first and whatever the order. Then the proposed value is compared
        // with the field's current value: typing 10 over a stored 10 passes even on an invoiced
        // order, and the database is queried only for a real change.
        checkDiscountPercent(percent);
        if (percent.toDouble() == m_qryZW->value("ZW_RABAT_PROCENT").toDouble())
            return;
        const QString invoice = invoiceNumberOf(m_db, m_qryZW->value("ZW_ID"));
        if (!invoice.isEmpty())
            throw Error(
                lockedByInvoiceMessage(invoice, m_qryZW->field("ZW_RABAT_PROCENT").label()));
    });
    // A refusal comes from checkOrderAgainstInvoice as an exception; the handler itself always
    // lets the post go on.
    zw.setBeforePost([](Dataset &ds) {
        checkOrderAgainstInvoice(ds);
        return true;
    });
    // The positions are shown priced anew at once and written with the discount at the
    // order's save, in its transaction: never one half without the other.
    zw.setFieldChangeHandler("ZW_RABAT_PROCENT",
                             [this](Dataset &, Field &) { RecalcAllPositions(); });
    // priceStoredPositions reads the discount the database holds rather than the one shown, and
    // leaves the positions alone once the order has an invoice.
    zw.setWriteStep([this](Dataset &ds) { priceStoredPositions(ds.value("ZW_ID")); });
    // The estimate is copied to the maximum only while the maximum is zero: an estimate of 500
    // with a maximum of 0 sets the maximum to 500, while a maximum of 800 stays.
    zw.setFieldChangeHandler("ZW_KOSZT_SZAC", [](Dataset &ds, Field &) {
        if (ds.value("ZW_KOSZT_MAX").toDouble() == 0)
            ds.setValue("ZW_KOSZT_MAX", ds.value("ZW_KOSZT_SZAC"));
    });
    // Database errors on save and delete are turned into messages naming the order.
    zw.setPostErrorHandler(postErrorRule("Zlecenie warsztatowe"));
    zw.setDeleteErrorHandler(deleteErrorRule("zlecenia warsztatowego"));

    // The same SQL with %1 = 1 gives the service positions and with %1 = 0 the part positions.
    m_qryZwPozUs = make("qryZwPozUs", QString::fromLatin1(kPositionsSql).arg(1));
    declarePositionFields(*m_qryZwPozUs, "Czynność obsługowa");
    m_qryZwPozCiM = make("qryZwPozCiM", QString::fromLatin1(kPositionsSql).arg(0));
    declarePositionFields(*m_qryZwPozCiM, "Część/matriał");
    // Both position queries are wired alike; only the service flag that a new position gets
    // differs.
    for (Dataset *q : {m_qryZwPozUs, m_qryZwPozCiM}) {
        const int service = q == m_qryZwPozUs ? 1 : 0;
        // Each opens for the current order: ZW_ID fills :zw_id, which is matched against
        // ZWP_ZW_ID.
        q->setMaster(m_qryZW, "ZW_ID", "ZWP_ZW_ID");
        q->setAfterInsert([this, service](Dataset &ds) { newPosition(ds, service); });
        // A change of quantity or price reprices the row with the discount the order shows, which
        // may be one still waiting to be saved.
        for (const char *field : {"ZWP_ILOSC", "ZWP_CENA"}) {
            q->setFieldChangeHandler(QString::fromLatin1(field),
                                     [this](Dataset &ds, Field &) { recalcPosition(ds); });
        }
        q->setDeleteErrorHandler(deleteErrorRule("pozycji zlecenia warsztatowego"));
        // A position of an invoiced order is a line of its invoice: not deleted either.
        q->setBeforeDelete([](Dataset &ds) {
            const QString invoice = invoiceNumberOf(ds.database(), ds.value("ZWP_ZW_ID"));
            if (!invoice.isEmpty())
                throw Error(lockedByInvoiceMessage(invoice));
        });
        // A window may show a discount another workstation has changed since: unless this
        // window is changing it, a position is priced with the one the order stores.
        q->setBeforePost([this](Dataset &ds) {
            // The checks come before pricing, so a refused position is never priced.
            checkPosition(ds);
            // While the order's discount is being changed, the row keeps the pending discount the
            // window shows, to be stored by the order's own save.
            if (!discountPending())
                priceRow(ds, storedDiscount(ds.value("ZWP_ZW_ID")));
            return true;
        });
        // Whatever the window shows, what is written is priced with the stored discount,
        // checked with the order's row held so that its discount cannot change meanwhile.
        q->setWriteStep([this](Dataset &ds) { priceStoredPositions(ds.value("ZWP_ZW_ID")); });
    }
    // A duplicate key of a part position is shown as the database reports it.
    m_qryZwPozUs->setPostErrorHandler(postErrorRule("Pozycja zlecenia warsztatowego"));

    // The totals row of the current order, as the database sums it.
    m_qryZwSum = make("qryZwSum", kTotalsSql);
    Dataset &sum = *m_qryZwSum;
    declareFields(sum,
                  {
                      {.name = "ZWP_ZW_ID"},
                      {.name = "ZW_SUM_NETTO_R", .label = "Wartość netto", .format = kAmountFormat},
                      {.name = "ZW_SUM_VAT", .label = "Kwota VAT", .format = kAmountFormat},
                      {.name = "ZW_SUM_BRUTTO", .label = "Wartość brutto", .format = kAmountFormat},
                  });
    // The calculated totals are those the invoice will state; they are shown beside the raw
    // database sums of the SQL.
    sum.addCalculatedField("clc_sum_netto", FieldType::Double)
        .setLabel("Wartość netto")
        .setDisplayFormat(kAmountFormat);
    sum.addCalculatedField("clc_sum_vat", FieldType::Double)
        .setLabel("Kwota VAT")
        .setDisplayFormat(kAmountFormat);
    sum.addCalculatedField("clc_sum_brutto", FieldType::Double)
        .setLabel("Wartość brutto")
        .setDisplayFormat(kAmountFormat);
    sum.setCalcHandler([this](CalcRow &row) {
        // The totals the invoice will state: each position rounded to grosze, then summed.
        // While a changed discount waits for the order's save, as the positions show it.
        const std::optional<AmountTotals> totals
            = discountPending() ? shownTotals() : orderTotals(m_db, row.value("ZWP_ZW_ID").toInt());
        // A pointer to a member picks which total to show; when there are no positions, every
        // total shows as null.
        const auto amount = [&totals](const Decimal AmountTotals::*part) {
            return totals ? QVariant((*totals.*part).toDouble()) : QVariant();
        };
        row.setValue("clc_sum_netto", amount(&AmountTotals::netDiscounted));
        row.setValue("clc_sum_vat", amount(&AmountTotals::vat));
        row.setValue("clc_sum_brutto", amount(&AmountTotals::gross));
    });
    // The totals follow the current order through the same key as the positions.
    sum.setMaster(m_qryZW, "ZW_ID", "ZWP_ZW_ID");

    // The vehicle of the current order, linked by ZW_P_ID, can be edited and written to pojazdy.
    m_qryPojazd = make("qryPojazd", kVehicleSql);
    declareFields(*m_qryPojazd, {{.name = "P_K_ID", .label = "Klient"}});
    declareFields(*m_qryPojazd, kVehicleColumns);
    m_qryPojazd->setUpdateTable("pojazdy", "P_ID");
    m_qryPojazd->setDeleteErrorHandler(deleteErrorRule("pojazdu"));
    m_qryPojazd->setMaster(m_qryZW, "ZW_P_ID", "P_ID");

    // The owner dataset hangs under the vehicle, so it follows whichever vehicle the order names.
    m_qryKontrah = makeVehicleOwner(db, m_qryPojazd, this);

    m_qryMechanicy = make("qryMechanicy", kMechanicsSql);
    declareFields(*m_qryMechanicy,
                  {
                      {.name = "MCH_ID", .label = "Nr sys."},
                      {.name = "MCH_IMIE", .label = "Imię"},
                      {.name = "MCH_NAZWISKO", .label = "Nazwisko"},
                  });
    // Uses the same name format as the order list's mechanic column.
    m_qryMechanicy->addCalculatedField("clc_mechanik", FieldType::Text, 32).setLabel("Mechanik");
    m_qryMechanicy->setCalcHandler(setMechanicName);

    // Has no SQL of its own; it is only used through ScratchQuery.
    m_qryCmn = make("qryCmn", QString());

    // Builds a constant list with one single-row SELECT per form from Firebird's rdb$database,
    // joined by UNION ALL. lp is the count of forms before each one (0, 1, 2, ...), so the LP sort
    // keeps the order in which paymentForms lists them.
    QStringList forms;
    for (const QString &form : paymentForms()) {
        forms << QStringLiteral("SELECT CAST('%1' AS VARCHAR(16)) forma, %2 lp FROM rdb$database")
                     .arg(form)
                     .arg(forms.size());
    }
    m_qryFormyPlatn = make("qryFormyPlatn", forms.join(QStringLiteral(" UNION ALL ")));
    declareFields(*m_qryFormyPlatn, {{.name = "FORMA", .label = "Forma płatności"}});
    m_qryFormyPlatn->setSort("LP");

    // Starts with every invoice; linkInvoicesToOrders narrows it to the current order's invoice
    // whenever qryZW is open.
    m_qryFV = make("qryFV", invoicesSql());
    Dataset &fv = *m_qryFV;
    declareFields(
        fv,
        {
            {.name = "FV_ID", .label = "Nr sys.", .required = true},
            {.name = "FV_ZW_ID", .label = "Zlecenie"},
            {.name = "FV_NR", .label = "Nr faktury", .required = true},
            {.name = "FV_DATA", .label = "Data faktury", .required = true},
            {.name = "FV_TERM_PLATN_DN", .label = "Termin płatn. [dni]", .required = true},
            {.name = "FV_DATA_PLATN", .label = "Data płatn.", .required = true},
            {.name = "FV_FORMA_PLATN", .label = "Forma płatności"},
            {.name = "FV_BRUTTO_SLOWNIE", .label = "Słownie"},
            {.name = "FV_OSB_WYSTAWCA", .label = "Wystawił"},
            {.name = "FV_BANK", .label = "Bank"},
            {.name = "FV_BANK_RACHUNEK", .label = "Rach. bank."},
            {.name = "FV_SP_NAZWA", .label = "Sprzedawca", .required = true},
            {.name = "FV_SP_ADRES", .label = "Adres sprzedawcy", .required = true},
            {.name = "FV_SP_KOD_POCZTA", .label = "Poczta sprzedawcy", .required = true},
            {.name = "FV_SP_NIP", .label = "NIP sprzedawcy", .required = true},
            {.name = "FV_NAB_NAZWA", .label = "Nabywca", .required = true},
            {.name = "FV_NAB_ADRES", .label = "Adres nabywcy", .required = true},
            {.name = "FV_NAB_KOD_POCZTA", .label = "Poczta nabywcy", .required = true},
            {.name = "FV_NAB_NIP", .label = "NIP nabywcy"},
            {.name = "FV_RABAT_PROCENT", .label = "Rabat [%]", .format = "0.00", .required = true},
            {.name = "FV_NETTO", .label = "Wart. netto przed rabatem", .format = "0.00"},
            {.name = "FV_NETTO_R", .label = "Wart. netto", .format = "0.00"},
            {.name = "FV_KWOTA_VAT", .label = "Kwota VAT", .format = "0.00"},
            {.name = "FV_BRUTTO", .label = "Wart. brutto", .format = "0.00"},
            {.name = "FV_DATA_SPRZEDAZY", .label = "Data sprzedaży"},
            {.name = "FV_F_MPP", .label = "Mechanizm podzielonej płatności"},
            {.name = "FV_F_OO", .label = "Odwrotne obciążenie"},
            {.name = "FV_NAB_KRAJ", .label = "Kraj nabywcy"},
            {.name = "FV_NAB_NIP_UE", .label = "NIP UE nabywcy"},
            {.name = "FV_PODSTAWA_ZW", .label = "Podstawa zwolnienia"},
            {.name = "FV_KOR_FV_ID", .label = "Faktura korygowana"},
            {.name = "FV_KOR_PRZYCZYNA", .label = "Przyczyna korekty"},
            {.name = "FV_KOR_TYP", .label = "Typ korekty"},
            {.name = "FV_K_ID", .label = "Klient"},
            {.name = "ZW_NR", .label = "Nr zlecenia war.", .readOnly = true},
            {.name = "FV_NALEZNE", .label = "Należne", .format = "0.00", .readOnly = true},
            {.name = "FV_ZAPLACONO", .label = "Zapłacono", .format = "0.00", .readOnly = true},
            {.name = "FV_KOR_NR", .label = "Nr faktury korygowanej", .readOnly = true},
            {.name = "FV_KOREKTA", .label = "Faktura korygująca", .readOnly = true},
            {.name = "KF_PRZYJETA", .label = "Przyjęta przez KSeF", .readOnly = true},
            {.name = "KF_STATUS", .label = "Stan w KSeF", .readOnly = true},
            {.name = "KF_NR_KSEF", .label = "Nr KSeF", .readOnly = true},
        });
    // Only faktury is written; the computed and joined columns are all read-only.
    fv.setUpdateTable("faktury", "FV_ID");
    fv.addCalculatedField("clc_pozostalo", FieldType::Double)
        .setLabel("Pozostało")
        .setDisplayFormat(kAmountFormat);
    fv.addCalculatedField("clc_stan", FieldType::Text, 40).setLabel("Stan");
    fv.addCalculatedField("clc_dni_po_terminie", FieldType::Integer).setLabel("Dni po terminie");
    fv.addCalculatedField("clc_nierozliczona", FieldType::Integer).setLabel("Nierozliczona");
    fv.addCalculatedField("clc_po_terminie", FieldType::Integer).setLabel("Po terminie");
    // The settlement columns are worked out against the injected clock, so days overdue follow
    // setClock.
    fv.setCalcHandler([this](CalcRow &row) { setSettlementColumns(row, m_today()); });
    // Payments are the record of money received: the invoice stays with them.
    fv.setBeforeDelete([](Dataset &ds) {
        // One payment row is enough to refuse the delete.
        if (execQuery(ds.database(), QStringLiteral("SELECT 1 FROM wplaty WHERE wpl_fv_id = ?"),
                      {ds.value("FV_ID")})
                .next())
            throw Error(kInvoiceHasPayments);
    });
    // The new invoice takes its key from the generator as soon as it is inserted.
    fv.setAfterInsert([this](Dataset &ds) { ds.setValue("FV_ID", nextKey("g_faktury", m_db)); });
    // An invoice that KSeF has or may have, and one that has a correction, are refused by the
    // schema (trigger faktury_bd) in their own words.
    fv.setDeleteErrorHandler(deleteErrorRule(
        "faktury", {QStringLiteral("E_FAKTURA_W_KSEF"), QStringLiteral("E_FAKTURA_SKORYGOWANA")}));
    // Any state other than Inactive counts as open, so invoices are linked to orders whenever
    // qryZW is open and unlinked once it closes.
    connect(m_qryZW, &Dataset::stateChanged, this, [this](Dataset::State state) {
        linkInvoicesToOrders(state != Dataset::State::Inactive);
    });

    // The lines of the current invoice; on a correction, the rows before and after it.
    m_qryFVP = make("qryFVP", kInvoicePositionsSql);
    Dataset &fvp = *m_qryFVP;
    declareFields(fvp,
                  {
                      {.name = "FVP_ID", .label = "Nr sys."},
                      {.name = "FVP_FV_ID", .label = "Faktura"},
                      {.name = "FVP_LP", .label = "Lp."},
                      {.name = "FVP_KOD_TOW_US", .label = "Kod tow. lub us."},
                      {.name = "FVP_NAZ_TOW_US", .label = "Towar lub usługa"},
                      {.name = "FVP_CENA", .label = "Cena", .format = "0.00"},
                      {.name = "FVP_ILOSC", .label = "Ilość"},
                      {.name = "FVP_JM", .label = "Jedn. miary"},
                      {.name = "FVP_NETTO", .label = "Wart. netto przed rabatem", .format = "0.00"},
                      {.name = "FVP_NETTO_R", .label = "Wart. netto", .format = "0.00"},
                      {.name = "FVP_STAWKA_VAT_STR", .label = "Stawka VAT"},
                      {.name = "FVP_STAWKA_VAT_FRAC", .label = "Stawka VAT (ułamek)"},
                      {.name = "FVP_KWOTA_VAT", .label = "Kwota VAT", .format = "0.00"},
                      {.name = "FVP_BRUTTO", .label = "Wart. brutto", .format = "0.00"},
                      {.name = "FVP_F_USLUGA", .label = "Usługa"},
                      {.name = "FVP_F_PRZED", .label = "Przed korektą"},
                  });
    fvp.addCalculatedField("clc_st_vat_skrot", FieldType::Text, 16).setLabel("% VAT");
    // On a correction: whether the row is the state before it or after it.
    fvp.addCalculatedField("clc_stan", FieldType::Text, 16).setLabel("Stan");
    // Turns the stored rate text into a short label and shows on each line whether it is the state
    // before the correction or after it.
    fvp.setCalcHandler([](CalcRow &row) {
        row.setValue("clc_st_vat_skrot", VatRateLabel(row.text("FVP_STAWKA_VAT_STR")));
        row.setValue("clc_stan",
                     row.value("FVP_F_PRZED").toInt() == 1 ? QStringLiteral("przed korektą")
                                                           : QStringLiteral("po korekcie"));
    });
    fvp.setUpdateTable("fv_pozycje", "FVP_ID");
    fvp.setAfterInsert(
        [this](Dataset &ds) { ds.setValue("FVP_ID", nextKey("g_fv_pozycje", m_db)); });
    fvp.setDeleteErrorHandler(deleteErrorRule("pozycji faktury"));
    // The lines follow the current invoice by its key.
    fvp.setMaster(m_qryFV, "FV_ID", "FVP_FV_ID");

    // The payments of the current invoice.
    m_qryWplaty = make("qryWplaty", kPaymentsOfInvoiceSql);
    Dataset &pay = *m_qryWplaty;
    declareFields(pay,
                  {
                      {.name = "WPL_ID", .label = "Nr sys."},
                      {.name = "WPL_FV_ID", .label = "Faktura"},
                      {.name = "WPL_DATA", .label = "Data wpłaty", .required = true},
                      {.name = "WPL_KWOTA", .label = "Kwota", .format = "0.00", .required = true},
                      {.name = "WPL_FORMA", .label = "Forma płatności", .required = true},
                      {.name = "WPL_UWAGI", .label = "Uwagi"},
                      {.name = "WPL_WYP_ID", .label = "Pozycja wyciągu", .readOnly = true},
                  });
    pay.setUpdateTable("wplaty", "WPL_ID");
    pay.setMaster(m_qryFV, "FV_ID", "WPL_FV_ID");
    // The key comes straight from the g_wplaty generator, and is null if the query returns no row.
    // The amount proposed is what is still due, never below zero: due 500.00 and paid 200.00 give
    // 300.00, and an invoice already overpaid gives 0.00. The form is the invoice's own when it is
    // one of the known forms, otherwise a transfer.
    pay.setAfterInsert([this](Dataset &ds) {
        const Dataset &invoice = *m_qryFV;
        QSqlQuery key = execQuery(m_db, "SELECT GEN_ID(g_wplaty, 1) FROM rdb$database");
        ds.setValue("WPL_ID", key.next() ? key.value(0) : QVariant());
        ds.setValue("WPL_FV_ID", invoice.value("FV_ID"));
        ds.setValue("WPL_DATA", m_today());
        const InvoiceBalance balance = readInvoiceBalance(m_db, invoice.value("FV_ID").toInt());
        ds.setValue("WPL_KWOTA", double(qMax<qint64>(balance.due - balance.paid, 0)) / 100.0);
        ds.setValue("WPL_FORMA",
                    paymentForms().contains(balance.form) ? balance.form : kPaymentTransfer);
    });
    // An entry problem is refused on every save. The question about paying more than is due is
    // asked only for a new payment; answering no returns false, which stops that post.
    pay.setBeforePost([](Dataset &ds) {
        const InvoicePayment entry = paymentOf(ds);
        const QString problem = paymentProblem(entry);
        if (!problem.isEmpty())
            throw Error(problem);
        if (ds.state() != Dataset::State::Insert)
            return true;
        const QString question = overpaymentQuestion(
            readInvoiceBalance(ds.database(), entry.invoiceKey), entry.amount);
        return question.isEmpty() || messages().ask(question);
    });
    // Runs once the payment is written, with the invoice it belongs to.
    pay.setWriteStep(
        [](Dataset &ds) { followOrderPayments(ds.database(), ds.value("WPL_FV_ID").toInt()); });
    pay.setPostErrorHandler(postErrorRule("Wpłata"));
}

// Sums the stored positions of order `zwId` one by one through positionAmounts, so each is rounded
// as the invoice will round it. An order with no positions gives no totals at all rather than
// zeros, which the totals row shows as nulls.
std::optional<AmountTotals> orderTotals(const QSqlDatabase &db, int zwId)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare("SELECT zwp_wartosc_netto, zwp_wartosc_netto_r, zwp_vat_procent"
                   " FROM zw_pozycje WHERE zwp_zw_id = ?"))
        throwDbError(q.lastError());
    q.addBindValue(zwId);
    if (!q.exec())
        throwDbError(q.lastError());
    std::optional<AmountTotals> totals;
    while (q.next()) {
        if (!totals)
            totals.emplace();
        totals->add(
            positionAmounts(q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble()));
    }
    return totals;
}

// Replaces the source of today's date used by every default and settlement in this module.
void TdmfZW::setClock(std::function<QDate()> today)
{
    m_today = std::move(today);
}

// A master already set means the query is linked, so a call asking for the state it is already in
// does nothing.
void TdmfZW::linkInvoicesToOrders(bool linked)
{
    Dataset &fv = *m_qryFV;
    if (linked == (fv.master() != nullptr))
        return;
    // Linked, the invoice is read for each order the list moves to rather than every invoice
    // at once, so making one never reads the whole table again.
    const bool open = fv.isOpen();
    // Changing the SQL and master needs a reopen; a query that was closed stays closed.
    fv.setSql(invoicesSql() + (linked ? kInvoiceOfOrder : ""));
    fv.setMaster(linked ? m_qryZW : nullptr, "ZW_ID", "FV_ZW_ID");
    if (open)
        fv.open();
}

// A new position belongs to the current order and starts as one piece at price zero, with values
// of zero and the default VAT rate until an item is chosen.
void TdmfZW::newPosition(Dataset &ds, int service)
{
    ds.setValue("ZWP_ID", nextKey("g_zw_pozycje", m_db));
    ds.setValue("ZWP_ZW_ID", m_qryZW->value("ZW_ID"));
    ds.setValue("ZWP_LP", NextPositionLp());
    ds.setValue("ZWP_F_USLUGA", service);
    ds.setValue("ZWP_ILOSC", 1.0);
    ds.setValue("ZWA_JM_SKROT", QStringLiteral("szt."));
    ds.setValue("ZWP_CENA", 0.0);
    ds.setValue("ZWP_VAT_PROCENT", defaultVatPercent());
    ds.setValue("ZWP_WARTOSC_NETTO", 0.0);
    ds.setValue("ZWP_WARTOSC_NETTO_R", 0.0);
}

// The order is put into edit mode if needed and its invoice number is made from ZW_FAKT_DATA;
// nothing is saved here.
void TdmfZW::GenerateInvoiceNumber()
{
    Dataset &zw = *m_qryZW;
    if (!zw.isEditing())
        zw.edit();
    zw.setValue("ZW_FAKT_NR", invoiceNumber(zw.value("ZW_FAKT_DATA").toDate(), m_db));
}

// Sets both values of the current row from its price and quantity: the value before the discount
// and the value after `discount`, taken as a percent.
void TdmfZW::priceRow(Dataset &position, double discount)
{
    const double quantity = position.value("ZWP_ILOSC").toDouble();
    const double price = position.value("ZWP_CENA").toDouble();
    position.setValue("ZWP_WARTOSC_NETTO", lineValue(price, quantity));
    position.setValue("ZWP_WARTOSC_NETTO_R", discountedLineValue(price, quantity, discount));
}

// Uses the discount the order shows, which may be one still waiting for the order's save.
void TdmfZW::recalcPosition(Dataset &position)
{
    priceRow(position, m_qryZW->value("ZW_RABAT_PROCENT").toDouble());
}

// Reprices the current row of the service positions.
void TdmfZW::RecalcServicePosition()
{
    recalcPosition(*m_qryZwPozUs);
}

// Reprices the current row of the part positions.
void TdmfZW::RecalcPartPosition()
{
    recalcPosition(*m_qryZwPozCiM);
}

// True only while the order is being edited and its discount differs from the value it had when
// editing began.
bool TdmfZW::discountPending() const
{
    const Dataset &zw = *m_qryZW;
    return zw.isEditing()
        && zw.value("ZW_RABAT_PROCENT").toDouble() != zw.oldValue("ZW_RABAT_PROCENT").toDouble();
}

// Does nothing unless both position queries are open. The row being edited is repriced through its
// edit buffer, so the new values are saved with it; every other row changes only what is shown.
// The totals row then shows plain sums, unrounded like kTotalsSql, as if the discount were already
// stored.
void TdmfZW::RecalcAllPositions()
{
    if (!m_qryZwPozUs->isOpen() || !m_qryZwPozCiM->isOpen())
        return;
    const double discount = m_qryZW->value("ZW_RABAT_PROCENT").toDouble();
    struct Sums
    {
        double nettoR = 0, vat = 0, brutto = 0;
    } sums;
    for (Dataset *positions : {m_qryZwPozUs, m_qryZwPozCiM}) {
        for (int row = 0; row < positions->rowCount(); ++row) {
            const bool editing = positions->isEditing() && row == positions->currentRow();
            if (editing) {
                recalcPosition(*positions);
            } else {
                const double price
                    = positions->value(row, positions->fieldIndex("ZWP_CENA")).toDouble();
                const double quantity
                    = positions->value(row, positions->fieldIndex("ZWP_ILOSC")).toDouble();
                positions->setShownValue(row, "ZWP_WARTOSC_NETTO", lineValue(price, quantity));
                positions->setShownValue(row, "ZWP_WARTOSC_NETTO_R",
                                         discountedLineValue(price, quantity, discount));
            }
            // The totals as the database sums the saved positions (a new one not yet saved
            // is not in them).
            if (editing && positions->state() == Dataset::State::Insert)
                continue;
            const double value
                = positions->value(row, positions->fieldIndex("ZWP_WARTOSC_NETTO_R")).toDouble();
            const double vat = 0.01
                * positions->value(row, positions->fieldIndex("ZWP_VAT_PROCENT")).toDouble()
                * value;
            sums.nettoR += value;
            sums.vat += vat;
            sums.brutto += value + vat;
        }
    }
    Dataset &sum = *m_qryZwSum;
    // With no saved positions there is no totals row, so there is nothing to overwrite.
    if (!sum.isOpen() || sum.isEmpty())
        return;
    sum.setShownValue(0, "ZW_SUM_NETTO_R", sums.nettoR);
    sum.setShownValue(0, "ZW_SUM_VAT", sums.vat);
    sum.setShownValue(0, "ZW_SUM_BRUTTO", sums.brutto);
}

// Works like orderTotals but over the rows the two grids show, with any pending discount applied;
// it gives no totals when no saved row is counted.
std::optional<AmountTotals> TdmfZW::shownTotals() const
{
    std::optional<AmountTotals> totals;
    for (const Dataset *positions : {m_qryZwPozUs, m_qryZwPozCiM}) {
        const auto column = [positions](const char *field) {
            return positions->fieldIndex(QString::fromLatin1(field));
        };
        for (int row = 0; row < positions->rowCount(); ++row) {
            // A new position not yet saved is not in the totals.
            if (row == positions->currentRow() && positions->state() == Dataset::State::Insert)
                continue;
            if (!totals)
                totals.emplace();
            totals->add(
                positionAmounts(positions->value(row, column("ZWP_WARTOSC_NETTO")).toDouble(),
                                positions->value(row, column("ZWP_WARTOSC_NETTO_R")).toDouble(),
                                positions->value(row, column("ZWP_VAT_PROCENT")).toDouble()));
        }
    }
    return totals;
}

// A refresh reads the database sums again and would hide a pending discount, so the shown sums are
// laid back over them afterwards.
void TdmfZW::RefreshTotals()
{
    if (m_qryZwSum->isOpen())
        m_qryZwSum->refresh();
    if (discountPending())
        RecalcAllPositions();
}

// Reads the discount the order has in the database, through qryCmn.
double TdmfZW::storedDiscount(const QVariant &order)
{
    ScratchQuery stored(*m_qryCmn,
                        QStringLiteral("SELECT zw_rabat_procent FROM zlecenia_warsztatowe"
                                       " WHERE zw_id = :zw_id"),
                        {{"zw_id", order}});
    // An order not (or no longer) saved: the one shown is all there is.
    if (stored->isEmpty())
        return m_qryZW->value("ZW_RABAT_PROCENT").toDouble();
    return stored->value("ZW_RABAT_PROCENT").toDouble();
}

// The lock is taken before the invoice check, so an invoice made by another save cannot slip in
// between. Positions are recomputed from stored price and quantity, and only those whose stored
// values differ are updated, so an order that is already priced writes nothing.
void TdmfZW::priceStoredPositions(const QVariant &order)
{
    // Held to the end of the transaction: no other save can change the discount, nor price a
    // position with another one, until these are written.
    QSqlQuery held = withBoundedLockWait(m_db, [&] {
        return execQuery(m_db,
                         QStringLiteral("SELECT zw_rabat_procent FROM zlecenia_warsztatowe"
                                        " WHERE zw_id = ? WITH LOCK"),
                         {order});
    });
    if (!held.next())
        return; // no order: no positions
    // An invoiced order keeps the positions its invoice copied.
    if (!invoiceNumberOf(m_db, order).isEmpty())
        return;
    const double discount = held.value(0).toDouble();
    QSqlQuery stored = execQuery(m_db,
                                 QStringLiteral("SELECT zwp_id, zwp_cena, zwp_ilosc,"
                                                " zwp_wartosc_netto, zwp_wartosc_netto_r"
                                                " FROM zw_pozycje WHERE zwp_zw_id = ?"),
                                 {order});
    struct Priced
    {
        QVariant id;
        double netto, nettoR;
    };
    // The changed rows are collected first, and the updates run only after every stored row has
    // been read.
    QList<Priced> changed;
    while (stored.next()) {
        const double price = stored.value(1).toDouble(), quantity = stored.value(2).toDouble();
        const Priced p {stored.value(0), lineValue(price, quantity),
                        discountedLineValue(price, quantity, discount)};
        if (stored.value(3).toDouble() != p.netto || stored.value(4).toDouble() != p.nettoR)
            changed << p;
    }
    for (const Priced &p : std::as_const(changed)) {
        // Each update waits for locks no longer than withBoundedLockWait allows, as the locking
        // select does.
        withBoundedLockWait(m_db, [&] {
            execQuery(m_db,
                      QStringLiteral("UPDATE zw_pozycje SET zwp_wartosc_netto = ?,"
                                     " zwp_wartosc_netto_r = ? WHERE zwp_id = ?"),
                      {p.netto, p.nettoR, p.id});
        });
    }
}

QVariant TdmfZW::defaultVatPercent()
{
    // Only shown until an item brings its own rate: a key missing from garo.ini or naming no
    // rate leaves the box empty rather than stopping the new position.
    int key = 0;
    try {
        key = m_config.defaultVatRateKey();
    } catch (const ConversionError &) {
        return QVariant();
    }
    ScratchQuery rate(*m_qryCmn,
                      QStringLiteral("SELECT svat_wartosc FROM stawki_vat"
                                     " WHERE svat_id = :svat_id"),
                      {{"svat_id", key}});
    // A key that names no rate, or a rate with no value, leaves the box empty.
    if (rate->isEmpty() || rate->isNull("SVAT_WARTOSC"))
        return QVariant();
    // The stored rate value is turned into the percent that positions hold.
    return vatPercent(rate->value("SVAT_WARTOSC").toDouble());
}

int TdmfZW::NextPositionLp()
{
    ScratchQuery count(*m_qryCmn, QStringLiteral("SELECT count(*) licznik FROM zw_pozycje"));
    return count->value("LICZNIK").toInt() + 1;
}

// Copies the chosen catalogue item into the position: code, name, unit and price, plus the VAT
// rate both as a percent, which pricing and totals read, and as its key.
void TdmfZW::copyCatalogueItem(Dataset &position, const Dataset &item)
{
    position.setValue("ZWP_A_ID", item.value("A_ID"));
    position.setValue("ZWP_A_KOD", item.value("A_KOD"));
    position.setValue("ZWP_A_NAZWA", item.value("A_NAZWA"));
    position.setValue("ZWA_JM_SKROT", item.value("JM_SKROT"));
    position.setValue("ZWP_CENA", item.value("A_CENA"));
    position.setValue("ZWP_VAT_PROCENT", vatPercent(item.value("SVAT_WARTOSC").toDouble()));
    position.setValue("ZWP_SVAT_ID", item.value("SVAT_ID"));
}

} // namespace garo
