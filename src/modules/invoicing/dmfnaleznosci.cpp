/*
 * Lists the invoices whose due amount differs from what has been paid, along with each buyer's
 * balance, and adds the amount left, the days late and a state text worked out for each row. The
 * SQL picks the rows, and the calc handler then runs settle() on every row against the date given
 * by m_today. That clock is read on every calculation, so a clock set by setClock() applies to the
 * rows calculated after it.
 */
#include "dmfnaleznosci.h"

#include "data/format.h"
#include "modules/workorders/paymentrules.h"

namespace garo {

namespace {

// %1 what an invoice is due, %2 what it has had (invoiceDueColumn(), invoicePaidColumn()).
const char *const kReceivablesSql
    = "SELECT fv_id, fv_k_id, fv_nr, fv_data, fv_data_platn, fv_forma_platn, fv_nab_nazwa,"
      " %1 AS fv_nalezne, %2 AS fv_zaplacono,"
      " (SELECT COALESCE(SUM(CAST(k.fv_brutto AS NUMERIC(15, 2))), 0) FROM faktury k"
      "   WHERE k.fv_k_id = faktury.fv_k_id)"
      " - (SELECT COALESCE(SUM(w.wpl_kwota), 0) FROM wplaty w"
      "   INNER JOIN faktury k ON k.fv_id = w.wpl_fv_id WHERE k.fv_k_id = faktury.fv_k_id)"
      " AS k_saldo"
      " FROM faktury WHERE fv_kor_fv_id IS NULL AND %1 <> %2"
      " ORDER BY fv_nab_nazwa, fv_k_id, fv_data_platn, fv_id";

} // namespace

TdmfNaleznosci::TdmfNaleznosci(const QSqlDatabase &db, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_today([] { return QDate::currentDate(); })
{
    setObjectName("dmfNaleznosci");
    m_qryNaleznosci = new Dataset(
        db, QString::fromLatin1(kReceivablesSql).arg(invoiceDueColumn(), invoicePaidColumn()),
        this);
    Dataset &q = *m_qryNaleznosci;
    q.setObjectName("qryNaleznosci");
    declareFields(q,
                  {
                      {.name = "FV_ID", .label = "Nr sys."},
                      {.name = "FV_K_ID", .label = "Klient"},
                      {.name = "FV_NR", .label = "Nr faktury"},
                      {.name = "FV_DATA", .label = "Data faktury"},
                      {.name = "FV_DATA_PLATN", .label = "Termin płatności"},
                      {.name = "FV_FORMA_PLATN", .label = "Forma płatności"},
                      {.name = "FV_NAB_NAZWA", .label = "Nabywca"},
                      {.name = "FV_NALEZNE", .label = "Należne", .format = kAmountFormat},
                      {.name = "FV_ZAPLACONO", .label = "Zapłacono", .format = kAmountFormat},
                      {.name = "K_SALDO", .label = "Saldo klienta", .format = kAmountFormat},
                  });
    q.addCalculatedField("clc_pozostalo", FieldType::Double)
        .setLabel("Pozostało")
        .setDisplayFormat(kAmountFormat);
    q.addCalculatedField("clc_dni_po_terminie", FieldType::Integer).setLabel("Dni po terminie");
    q.addCalculatedField("clc_stan", FieldType::Text, 40).setLabel("Stan");
    // Amounts go to settle() as hundredths, and s.left comes back in hundredths, so 12345 becomes
    // 123.45 in clc_pozostalo.
    q.setCalcHandler([this](CalcRow &row) {
        const Settlement s = settle(grosze(row.value("FV_NALEZNE").toDouble()),
                                    grosze(row.value("FV_ZAPLACONO").toDouble()),
                                    row.value("FV_DATA_PLATN").toDate(), m_today());
        row.setValue("clc_pozostalo", double(s.left) / 100.0);
        row.setValue("clc_dni_po_terminie", s.daysLate);
        row.setValue("clc_stan", settlementStateText(s));
    });
}

} // namespace garo
