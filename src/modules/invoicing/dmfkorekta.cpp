/*
 * TdmfKorekta keeps the draft of one correction. Its in-memory dataset holds the after-state
 * positions of the invoice's current state. Each row also carries its own before price, quantity,
 * rate and gross as read-only columns. Calculated amounts, drafts and totals all go through
 * draftLine, and so through pricedCorrectionLine as createCorrection prices them. Changing the
 * rate looks up stawki_vat to set the fraction. save() posts any pending edit and passes the
 * draft, with the state's keys, to createCorrection, which checks the state again.
 */
#include "dmfkorekta.h"

#include "data/connection.h"
#include "data/errors.h"

#include <QSqlQuery>

namespace garo {

namespace {

// The positions of the state, each with itself as it stands before the correction.
const char *const kDraftSql
    = "SELECT fvp_lp, fvp_kod_tow_us, fvp_naz_tow_us, fvp_cena, fvp_ilosc, fvp_jm,"
      " fvp_stawka_vat_str, fvp_stawka_vat_frac, fvp_f_usluga, fvp_cena AS przed_cena,"
      " fvp_ilosc AS przed_ilosc, fvp_stawka_vat_str AS przed_stawka,"
      " fvp_brutto AS przed_brutto FROM fv_pozycje"
      " WHERE fvp_fv_id = :stan AND fvp_f_przed = 0 ORDER BY fvp_lp";

// The position a draft row stands for, its amounts priced against the state before.
KsefPosition draftLine(const InvoiceState &state, const auto &row)
{
    // Field names are upper case because both readers, DatasetRow and CalcRowReader, look them up
    // that way. A NULL service flag becomes nullopt rather than false.
    KsefPosition line {
        .lp = row.value("FVP_LP").toInt(),
        .code = row.value("FVP_KOD_TOW_US").toString(),
        .name = row.value("FVP_NAZ_TOW_US").toString(),
        .price = row.value("FVP_CENA").toDouble(),
        .quantity = row.value("FVP_ILOSC").toDouble(),
        .unit = row.value("FVP_JM").toString(),
        .rateText = row.value("FVP_STAWKA_VAT_STR").toString(),
        .rateFraction = row.value("FVP_STAWKA_VAT_FRAC").toDouble(),
        .service = row.value("FVP_F_USLUGA").isNull()
            ? std::nullopt
            : std::optional<bool>(row.value("FVP_F_USLUGA").toInt() == 1),
    };
    // Only a row with lp > 0 can have a before line, so an added row (lp 0) is always priced
    // fresh.
    const KsefPosition *before = nullptr;
    for (const KsefPosition &p : state.positions)
        if (line.lp > 0 && p.lp == line.lp)
            before = &p;
    return pricedCorrectionLine(line, state.discountPercent, before);
}

// Reads one row of a dataset by field name, as CalcRow does.
struct DatasetRow
{
    // Holds a reference to the dataset and a row index, so it is only valid while that dataset
    // lives and keeps its rows.
    const Dataset &ds;
    int row;
    QVariant value(const char *field) const
    {
        return ds.value(row, ds.fieldIndex(QString::fromLatin1(field)));
    }
};

struct CalcRowReader
{
    const CalcRow &row;
    QVariant value(const char *field) const { return row.value(QString::fromLatin1(field)); }
};

} // namespace

// m_state is read once here and never refreshed. If another correction is saved meanwhile, save()
// still passes the old stateKey and createCorrection refuses.
TdmfKorekta::TdmfKorekta(const QSqlDatabase &db, int invoiceKey, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_state(readInvoiceState(db, invoiceKey))
    , m_qryKorPoz(new Dataset(db, QString::fromLatin1(kDraftSql), this))
{
    Dataset &ds = *m_qryKorPoz;
    ds.setObjectName("qryKorPoz");
    declareFields(
        ds,
        {
            {.name = "FVP_LP", .label = "Lp.", .readOnly = true},
            {.name = "FVP_KOD_TOW_US", .label = "Kod tow. lub us."},
            {.name = "FVP_NAZ_TOW_US", .label = "Towar lub usługa", .required = true},
            {.name = "FVP_CENA", .label = "Cena", .format = "0.00", .required = true},
            {.name = "FVP_ILOSC", .label = "Ilość", .required = true},
            {.name = "FVP_JM", .label = "Jedn. miary"},
            {.name = "FVP_STAWKA_VAT_STR", .label = "Stawka VAT", .required = true},
            {.name = "FVP_STAWKA_VAT_FRAC", .label = "Stawka VAT (ułamek)", .readOnly = true},
            {.name = "FVP_F_USLUGA", .label = "Usługa", .readOnly = true},
            {.name = "PRZED_CENA", .label = "Cena przed", .format = "0.00", .readOnly = true},
            {.name = "PRZED_ILOSC", .label = "Ilość przed", .readOnly = true},
            {.name = "PRZED_STAWKA", .label = "Stawka przed", .readOnly = true},
            {.name = "PRZED_BRUTTO", .label = "Brutto przed", .format = "0.00", .readOnly = true},
        });
    for (const char *name : {"clc_netto", "clc_vat", "clc_brutto"})
        ds.addCalculatedField(QString::fromLatin1(name), FieldType::Double)
            .setDisplayFormat("0.00");
    ds.field("clc_netto").setLabel("Wart. netto");
    ds.field("clc_vat").setLabel("Kwota VAT");
    ds.field("clc_brutto").setLabel("Wart. brutto");
    // Recomputes the displayed net (after discount), VAT and gross of a row in the same way the
    // saved correction will, including keeping stored amounts for unchanged lines.
    ds.setCalcHandler([this](CalcRow &row) {
        const KsefPosition p = draftLine(m_state, CalcRowReader {row});
        row.setValue("clc_netto", p.netDiscounted);
        row.setValue("clc_vat", p.vat);
        row.setValue("clc_brutto", p.gross);
    });
    // NULL passes the check. Any other code must be one of stawki_vat's codes, read from the
    // database on every check.
    ds.field("FVP_STAWKA_VAT_STR").setValueCheck([this](const QVariant &code) {
        if (!code.isNull() && !rateCodes().contains(code.toString()))
            throw Error(QStringLiteral("Nie ma stawki VAT „%1”: wybierz jedną z %2.")
                            .arg(code.toString(), rateCodes().join(QStringLiteral(", "))));
    });
    ds.setFieldChangeHandler("FVP_STAWKA_VAT_STR", [this](Dataset &d, Field &) {
        setRate(d, d.value("FVP_STAWKA_VAT_STR"));
    });
    // lp 0 marks the row as added. Its default rate is the first state position's rate, and when
    // the state has no positions no rate is set.
    ds.setAfterInsert([this](Dataset &d) {
        d.setValue("FVP_LP", 0);
        d.setValue("FVP_ILOSC", 1.0);
        d.setValue("FVP_CENA", 0.0);
        d.setValue("FVP_JM", QStringLiteral("szt."));
        if (!m_state.positions.isEmpty())
            d.setValue("FVP_STAWKA_VAT_STR", m_state.positions.first().rateText);
    });
    // The query's stan parameter is the state document's key, so the draft starts from what the
    // last correction left.
    ds.setKeptInMemory(true);
    ds.setParam("stan", m_state.stateKey);
    ds.open();
}

// An unknown code leaves the fraction as it was. The percent is turned back into a fraction: 23
// scaled by −2 gives 0.23, the inverse of the scaling in pricedCorrectionLine.
void TdmfKorekta::setRate(Dataset &ds, const QVariant &code)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT svat_wartosc FROM stawki_vat WHERE svat_kod = ?")))
        throwDbError(q);
    q.addBindValue(code);
    if (!execChecked(q))
        throwDbError(q);
    if (q.next()) {
        // The whole percent of the rate, as an order's position takes it.
        const double percent = vatPercent(q.value(0).toDouble());
        ds.setValue("FVP_STAWKA_VAT_FRAC", Decimal::fromDouble(percent).scaled(-2).toDouble());
    }
}

QStringList TdmfKorekta::rateCodes() const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!execChecked(q, QStringLiteral("SELECT svat_kod FROM stawki_vat ORDER BY svat_id")))
        throwDbError(q);
    QStringList codes;
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

QList<KsefPosition> TdmfKorekta::draftPositions() const
{
    QList<KsefPosition> lines;
    const Dataset &ds = *m_qryKorPoz;
    for (int row = 0; row < ds.rowCount(); ++row)
        lines << draftLine(m_state, DatasetRow {ds, row});
    return lines;
}

AmountTotals TdmfKorekta::totalsBefore() const
{
    return positionTotals(m_state.positions);
}

// Rows of quantity zero are left out, as correctedPositions drops them, so the total matches what
// saving would store.
AmountTotals TdmfKorekta::totalsAfter() const
{
    QList<KsefPosition> kept;
    for (const KsefPosition &p : draftPositions())
        if (Decimal::fromDouble(p.quantity).sign() != 0)
            kept << p;
    return positionTotals(kept);
}

// The rate code is looked up from the item's SVAT_ID. When no rate has that id, FVP_STAWKA_VAT_STR
// stays as it was.
void TdmfKorekta::addCatalogueItem(const Dataset &item)
{
    Dataset &ds = *m_qryKorPoz;
    ds.append();
    ds.setValue("FVP_KOD_TOW_US", item.value("A_KOD"));
    ds.setValue("FVP_NAZ_TOW_US", item.value("A_NAZWA"));
    ds.setValue("FVP_JM", item.value("JM_SKROT"));
    ds.setValue("FVP_CENA", item.value("A_CENA"));
    ds.setValue("FVP_F_USLUGA", item.value("A_F_USLUGA"));
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT svat_kod FROM stawki_vat WHERE svat_id = ?")))
        throwDbError(q);
    q.addBindValue(item.value("SVAT_ID"));
    if (!execChecked(q))
        throwDbError(q);
    if (q.next())
        ds.setValue("FVP_STAWKA_VAT_STR", q.value(0));
}

void TdmfKorekta::removeAll()
{
    Dataset &ds = *m_qryKorPoz;
    // Cancels an unfinished edit first so that removal does not meet a row in edit. It then
    // deletes the first row until none remain.
    if (ds.isEditing())
        ds.cancel();
    while (ds.rowCount() > 0) {
        ds.first();
        ds.remove();
    }
}

int TdmfKorekta::save(CorrectionRequest request)
{
    Dataset &ds = *m_qryKorPoz;
    // A row in edit must post successfully, otherwise its pending values would be missing from
    // draftPositions().
    if (ds.isEditing() && !ds.post())
        throw Error(QStringLiteral("Popraw pozycję, która jest w edycji."));
    // Both keys always come from this draft's state, whatever the caller set in `request`.
    request.invoiceKey = m_state.invoiceKey;
    request.stateKey = m_state.stateKey;
    request.positions = draftPositions();
    return createCorrection(m_db, request);
}

} // namespace garo
