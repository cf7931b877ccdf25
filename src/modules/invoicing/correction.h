#pragma once

#include "ksefinvoice.h"

#include "data/rules.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// Correction invoices (faktury korygujące, art. 106j): the only way to change an invoice once
// it has reached the buyer or KSeF. A correction is a row of faktury without an order of its
// own (FV_ZW_ID NULL) that names the invoice it corrects (FV_KOR_FV_ID). It keeps the state of
// the positions before it (FVP_F_PRZED = 1) and after it (0), whole, so that the next
// correction starts from what the last one left; its header amounts are the differences.
namespace garo {

// The kinds of effect a correction has in the VAT records (TypKorekty of the FA(3) schema).
enum class CorrectionType {
    AtInvoiceDate = 1, // at the date the corrected invoice was recorded
    AtCorrectionDate = 2, // at the date of the correction: the usual case
    AtOtherDate = 3, // at another date
};
// "1 – w dacie ujęcia faktury pierwotnej" and so on, for the windows' choice.
QString correctionTypeText(CorrectionType type);

// The refusal of a changed buyer NIP: KSeF and the law take no correction of it.
inline const QString kWrongNipCorrection = QStringLiteral(
    "Błędnego NIP nabywcy nie poprawia się korektą danych nabywcy. Wystaw korektę do zera"
    " (przycisk „Do zera”), a potem nową fakturę z właściwym NIP.");
// The database exception that refuses deleting an invoice that has a correction.
inline const QString kCorrectedDeleteException = QStringLiteral("E_FAKTURA_SKORYGOWANA");

// What an invoice states now: as issued, or as its last correction left it.
struct InvoiceState
{
    int invoiceKey = 0; // FV_ID of the corrected VAT invoice
    int stateKey = 0; // FV_ID of the document that left this state (the invoice or a correction)
    int corrections = 0; // how many corrections it has had
    QString invoiceNumber = {}; // of the corrected invoice
    QDate invoiceDate = {};
    QString buyerName = {}; // FV_NAB_NAZWA, FV_NAB_ADRES, FV_NAB_KOD_POCZTA as they stand
    QString buyerAddress = {};
    QString buyerPostcodeLine = {};
    QString buyerNip = {};
    double discountPercent = 0; // FV_RABAT_PROCENT of the invoice, the price of every line
    QList<KsefPosition> positions = {}; // by FVP_LP
};

// The state of invoice `invoiceKey` (a VAT invoice, or any of its corrections: the invoice it
// corrects is meant). Raises Error when there is no such invoice, DbError when refused.
InvoiceState readInvoiceState(const QSqlDatabase &db, int invoiceKey);

// The amounts of a position as the state after a correction holds them: a line whose price,
// quantity and rate are those of `before` keeps its stored amounts (so that an unchanged line
// never differs by a rounding); any other is priced as invoices are (lineValue(),
// discountedLineValue() with the invoice's discount, positionAmounts()).
KsefPosition pricedCorrectionLine(const KsefPosition &line, double discountPercent,
                                  const KsefPosition *before);

// The sums of positions as stored.
AmountTotals positionTotals(const QList<KsefPosition> &positions);
// after − before, field by field.
AmountTotals totalsDifference(const AmountTotals &after, const AmountTotals &before);

// One pair of lines of a correction: the state before it and after it of one position
// (by FVP_LP). A position added has no line before; one removed has none after.
struct CorrectionPair
{
    int lp = 0;
    std::optional<KsefPosition> before = {};
    std::optional<KsefPosition> after = {};
    bool changed() const;
};
// The pairs of `before` and `after` in the order of their numbers; with `changedOnly`, only
// those the correction changes (what the printout and KSeF show).
QList<CorrectionPair> correctionPairs(const QList<KsefPosition> &before,
                                      const QList<KsefPosition> &after, bool changedOnly);

// The differences by VAT rate text (FVP_STAWKA_VAT_STR), in the order the rates first appear:
// net, VAT and gross after minus before.
struct RateDifference
{
    QString rateText = {};
    AmountTotals difference = {};
};
QList<RateDifference> rateDifferences(const QList<KsefPosition> &before,
                                      const QList<KsefPosition> &after);

// A correction as the user made it.
struct CorrectionRequest
{
    int invoiceKey = 0; // the invoice corrected
    int stateKey = 0; // InvoiceState::stateKey the user started from (0: not checked)
    QDate date = {};
    QString reason = {}; // "Przyczyna korekty", required
    CorrectionType type = CorrectionType::AtCorrectionDate;
    // The buyer as corrected; the NIP cannot be corrected (kWrongNipCorrection).
    QString buyerName = {};
    QString buyerAddress = {};
    QString buyerPostcodeLine = {};
    QString buyerNip = {};
    // The positions after the correction: each with the number (lp) of the position it
    // changes, or 0 for one added; a position left out is removed, and one of quantity 0 too.
    // Only code, name, unit, price, quantity, rate and service are read; the amounts are
    // priced here (pricedCorrectionLine()).
    QList<KsefPosition> positions = {};
};

// A request that starts from `state` as it stands (its buyer and positions unchanged), dated
// `date` with `reason`: the caller then changes what the correction corrects.
CorrectionRequest requestFrom(const InvoiceState &state, const QDate &date, const QString &reason);

// Why `request` cannot be saved over `state`, in Polish; empty when it can. The reason, a date
// not before the invoice's, a type 1–3, the buyer's name and address, an unchanged NIP, no
// negative quantity or price, no position without a name, and a change at all.
QString correctionProblem(const InvoiceState &state, const CorrectionRequest &request);

// The positions after a correction, priced and numbered: those kept keep their numbers, those
// added follow the highest number the invoice has used.
QList<KsefPosition> correctedPositions(const InvoiceState &state,
                                       const QList<KsefPosition> &requested);

// Creates the correction in one transaction, whole or not at all: its number from the series
// "KOR/n/MM/YYYY" of its month, the header (the buyer as corrected, the rest as the state
// stands, the amounts as differences, the gross difference in words), the state before and
// after. Returns its FV_ID. Raises Error with correctionProblem() when refused, and when
// another correction of the invoice came first (request.stateKey no longer the state);
// DbError when the database refuses. The KSeF document is made afterwards when it can be.
int createCorrection(const QSqlDatabase &db, const CorrectionRequest &request);

// The number (FV_NR) of invoice or correction `key`; empty when there is none.
QString documentNumber(const QSqlDatabase &db, int key);

// The positions of a correction: the state before (before = true) or after it.
QList<KsefPosition> readCorrectionPositions(const QSqlDatabase &db, int correctionKey, bool before);

} // namespace garo
