#pragma once

#include "correction.h"

#include "data/dataset.h"

#include <QObject>
#include <QSqlDatabase>

// The correction being made of one invoice: its positions as a draft the window edits, the
// totals before and after it and their difference, and its save.
namespace garo {

class TdmfKorekta : public QObject
{
    Q_OBJECT
public:
    // Reads the state of invoice `invoiceKey` (the invoice or its last correction) and opens
    // the draft of its positions. Error when there is no such invoice.
    TdmfKorekta(const QSqlDatabase &db, int invoiceKey, QObject *parent = nullptr);

    QSqlDatabase database() const { return m_db; }
    const InvoiceState &state() const { return m_state; }

    // The positions after the correction, a draft kept in memory: FVP_LP (0 for one added),
    // FVP_KOD_TOW_US, FVP_NAZ_TOW_US, FVP_CENA, FVP_ILOSC, FVP_JM, FVP_STAWKA_VAT_STR (a code
    // of stawki_vat: another one is refused), FVP_STAWKA_VAT_FRAC (follows the code),
    // FVP_F_USLUGA; the amounts after it, priced as the save will price them (clc_netto,
    // clc_vat, clc_brutto), and the position before it (PRZED_CENA, PRZED_ILOSC,
    // PRZED_STAWKA, PRZED_BRUTTO; empty for one added).
    Dataset *qryKorPoz() const { return m_qryKorPoz; }

    // The codes of stawki_vat in their order, for the rate's choice.
    QStringList rateCodes() const;

    // The draft's rows as positions (the amounts priced).
    QList<KsefPosition> draftPositions() const;
    AmountTotals totalsBefore() const;
    AmountTotals totalsAfter() const;

    // Adds the current catalogue item of `item` (A_KOD, A_NAZWA, JM_SKROT, A_CENA, SVAT_ID,
    // A_F_USLUGA) as a new position of quantity 1.
    void addCatalogueItem(const Dataset &item);
    // A correction to zero: every position removed.
    void removeAll();

    // Creates the correction of the draft with the header of `request` (its invoice, state and
    // positions are the module's); its FV_ID. Errors as createCorrection().
    int save(CorrectionRequest request);

private:
    void setRate(Dataset &ds, const QVariant &code);

    QSqlDatabase m_db;
    InvoiceState m_state;
    Dataset *m_qryKorPoz;
};

} // namespace garo
