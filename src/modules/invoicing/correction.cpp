/*
 * Turns a request to correct an invoice into a new faktury row and its positions. readInvoiceState
 * resolves any invoice or correction key to the corrected invoice and to the document that left
 * its current state. correctedPositions and pricedCorrectionLine build the state after the
 * correction from the requested lines, and correctionProblem checks the request against the state.
 * createCorrection runs these in one transaction under a row lock. It stores the header amounts as
 * after minus before and writes both the before and the after positions. correctionPairs and
 * rateDifferences compare the two states line by line and rate by rate.
 */
#include "correction.h"

#include "invoicerows.h"
#include "ksefrecord.h"
#include "textnum.h"

#include "data/connection.h"
#include "data/errors.h"
#include "data/format.h"
#include "data/numbering.h"
#include "data/transaction.h"
#include "modules/workorders/orderrules.h"
#include "modules/workorders/payments.h"

#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace garo {

namespace {

// What the state copies into a correction unchanged, from the document that left it.
const char *const kCopiedColumns[] = {
    "FV_TERM_PLATN_DN", "FV_FORMA_PLATN",    "FV_OSB_WYSTAWCA",  "FV_BANK",   "FV_BANK_RACHUNEK",
    "FV_SP_NAZWA",      "FV_SP_ADRES",       "FV_SP_KOD_POCZTA", "FV_SP_NIP", "FV_NAB_NIP",
    "FV_RABAT_PROCENT", "FV_DATA_SPRZEDAZY", "FV_F_MPP",         "FV_F_OO",   "FV_NAB_KRAJ",
    "FV_NAB_NIP_UE",    "FV_PODSTAWA_ZW",    "FV_K_ID",
};

// Both values are converted with Decimal::fromDouble before comparing, so equality follows that
// conversion rather than the raw bits of the doubles.
bool sameNumber(double a, double b)
{
    return Decimal::fromDouble(a) == Decimal::fromDouble(b);
}

// The same price, quantity and rate: the amounts need no pricing again.
bool samePricing(const KsefPosition &a, const KsefPosition &b)
{
    return sameNumber(a.price, b.price) && sameNumber(a.quantity, b.quantity)
        && a.rateText == b.rateText && sameNumber(a.rateFraction, b.rateFraction);
}

// The position's amounts as stored, with no repricing, so that totals add exactly what the rows
// hold.
PositionAmounts storedAmounts(const KsefPosition &p)
{
    return {.net = Decimal::fromDouble(p.net),
            .netDiscounted = Decimal::fromDouble(p.netDiscounted),
            .vat = Decimal::fromDouble(p.vat),
            .gross = Decimal::fromDouble(p.gross)};
}

// Builds one fv_pozycje row of correction `fvId`. `before` sets FVP_F_PRZED to 1 for the state
// before and 0 for the state after. An unknown service flag is written as a typed int NULL rather
// than 0.
RowValues positionRow(int fvId, const KsefPosition &p, bool before)
{
    RowValues row;
    row.set("FVP_FV_ID", fvId);
    row.set("FVP_LP", p.lp);
    row.set("FVP_KOD_TOW_US", p.code);
    row.set("FVP_NAZ_TOW_US", p.name);
    row.set("FVP_CENA", p.price);
    row.set("FVP_ILOSC", p.quantity);
    row.set("FVP_JM", p.unit);
    row.set("FVP_NETTO", p.net);
    row.set("FVP_NETTO_R", p.netDiscounted);
    row.set("FVP_STAWKA_VAT_STR", p.rateText);
    row.set("FVP_STAWKA_VAT_FRAC", p.rateFraction);
    row.set("FVP_KWOTA_VAT", p.vat);
    row.set("FVP_BRUTTO", p.gross);
    row.set("FVP_F_USLUGA",
            p.service ? QVariant(*p.service ? 1 : 0) : QVariant(QMetaType::fromType<int>()));
    row.set("FVP_F_PRZED", before ? 1 : 0);
    return row;
}

// Trimming first means surrounding spaces alone never count as a changed NIP.
QString trimmedNip(const QString &nip)
{
    return normalizedNip(nip.trimmed());
}

// Linear search by lp that returns the first match, or nullptr when there is none. The pointer
// points into `positions`, so it is only valid while that list is unchanged.
const KsefPosition *findLine(const QList<KsefPosition> &positions, int lp)
{
    for (const KsefPosition &p : positions)
        if (p.lp == lp)
            return &p;
    return nullptr;
}

} // namespace

// A value outside the three enumerators falls through to an empty text.
QString correctionTypeText(CorrectionType type)
{
    switch (type) {
    case CorrectionType::AtInvoiceDate:
        return QStringLiteral("1 – w dacie ujęcia faktury pierwotnej");
    case CorrectionType::AtCorrectionDate:
        return QStringLiteral("2 – w dacie wystawienia faktury korygującej");
    case CorrectionType::AtOtherDate:
        return QStringLiteral("3 – w innej dacie");
    }
    return {};
}

// The first query maps the key to the corrected invoice. For a correction, COALESCE gives its
// fv_kor_fv_id; for an invoice, its own fv_id. For example, key 57, a correction of 40, gives
// invoiceKey 40. The number, date, discount and NIP come from that invoice. The buyer and the
// positions come from stateKey.
InvoiceState readInvoiceState(const QSqlDatabase &db, int invoiceKey)
{
    QSqlQuery which
        = runStatement(db,
                       QStringLiteral("SELECT COALESCE(fv_kor_fv_id, fv_id) FROM faktury"
                                      " WHERE fv_id = ?"),
                       {invoiceKey});
    // An unknown key is refused here. Every later query assumes the row exists and calls next()
    // without checking.
    if (!which.next())
        throw Error(QStringLiteral("Nie ma faktury o numerze systemowym %1.").arg(invoiceKey));
    InvoiceState state;
    state.invoiceKey = which.value(0).toInt();
    QSqlQuery invoice
        = runStatement(db,
                       QStringLiteral("SELECT fv_nr, fv_data, fv_rabat_procent, fv_nab_nip,"
                                      " (SELECT COUNT(*) FROM faktury k"
                                      " WHERE k.fv_kor_fv_id = faktury.fv_id),"
                                      " (SELECT MAX(k.fv_id) FROM faktury k"
                                      " WHERE k.fv_kor_fv_id = faktury.fv_id)"
                                      " FROM faktury WHERE fv_id = ?"),
                       {state.invoiceKey});
    invoice.next();
    state.invoiceNumber = invoice.value(0).toString();
    state.invoiceDate = invoice.value(1).toDate();
    state.discountPercent = invoice.value(2).toDouble();
    state.buyerNip = invoice.value(3).toString();
    state.corrections = invoice.value(4).toInt();
    // MAX over no corrections is NULL, so an invoice that has never been corrected is its own
    // state. Otherwise the state is the correction with the highest fv_id.
    state.stateKey = invoice.isNull(5) ? state.invoiceKey : invoice.value(5).toInt();
    QSqlQuery buyer
        = runStatement(db,
                       QStringLiteral("SELECT fv_nab_nazwa, fv_nab_adres, fv_nab_kod_poczta"
                                      " FROM faktury WHERE fv_id = ?"),
                       {state.stateKey});
    buyer.next();
    state.buyerName = buyer.value(0).toString();
    state.buyerAddress = buyer.value(1).toString();
    state.buyerPostcodeLine = buyer.value(2).toString();
    // false asks for the positions after the document (FVP_F_PRZED = 0), the same flag
    // readCorrectionPositions passes as `before`.
    state.positions = readKsefPositions(db, state.stateKey, false);
    return state;
}

KsefPosition pricedCorrectionLine(const KsefPosition &line, double discountPercent,
                                  const KsefPosition *before)
{
    KsefPosition p = line;
    // An unchanged price, quantity and rate copies all four stored amounts. This keeps such a
    // line's difference at exactly zero even if repricing would round differently.
    if (before && samePricing(*before, line)) {
        p.net = before->net;
        p.netDiscounted = before->netDiscounted;
        p.vat = before->vat;
        p.gross = before->gross;
        return p;
    }
    // The rate's fraction back to its percent exactly (0.23 → 23), as the order's positions
    // hold it.
    const double percent = Decimal::fromDouble(line.rateFraction).scaled(2).toDouble();
    // A changed or added line is priced from scratch: the plain line value, the line value with
    // the invoice's discount, and the rate as a whole percent.
    const PositionAmounts amounts
        = positionAmounts(lineValue(line.price, line.quantity),
                          discountedLineValue(line.price, line.quantity, discountPercent), percent);
    p.net = amounts.net.toDouble();
    p.netDiscounted = amounts.netDiscounted.toDouble();
    p.vat = amounts.vat.toDouble();
    p.gross = amounts.gross.toDouble();
    return p;
}

// Sums the stored amounts of every position; an empty list gives zero totals.
AmountTotals positionTotals(const QList<KsefPosition> &positions)
{
    AmountTotals totals;
    for (const KsefPosition &p : positions)
        totals.add(storedAmounts(p));
    return totals;
}

// Each of the four fields is after − before, so a negative amount means the correction lowers it.
AmountTotals totalsDifference(const AmountTotals &after, const AmountTotals &before)
{
    return {.net = after.net - before.net,
            .netDiscounted = after.netDiscounted - before.netDiscounted,
            .vat = after.vat - before.vat,
            .gross = after.gross - before.gross};
}

// A pair that lacks either side is an added or removed position, so it always counts as changed.
// Otherwise the pair counts as changed when the pricing, the text fields or any stored amount
// differs. The plain net is not compared on its own.
bool CorrectionPair::changed() const
{
    if (!before || !after)
        return true;
    const KsefPosition &a = *before;
    const KsefPosition &b = *after;
    return !samePricing(a, b) || a.name != b.name || a.code != b.code || a.unit != b.unit
        || !sameNumber(a.netDiscounted, b.netDiscounted) || !sameNumber(a.vat, b.vat)
        || !sameNumber(a.gross, b.gross);
}

// QMap keyed by lp returns the pairs in ascending lp order. A number present in both lists gets
// both sides. For example, before lps 1 and 2 with after lps 2 and 3 give pair 1 (removed), pair 2
// (both sides) and pair 3 (added). If one list holds the same lp twice, its later line overwrites
// the earlier.
QList<CorrectionPair> correctionPairs(const QList<KsefPosition> &before,
                                      const QList<KsefPosition> &after, bool changedOnly)
{
    QMap<int, CorrectionPair> pairs;
    for (const KsefPosition &p : before) {
        pairs[p.lp].lp = p.lp;
        pairs[p.lp].before = p;
    }
    for (const KsefPosition &p : after) {
        pairs[p.lp].lp = p.lp;
        pairs[p.lp].after = p;
    }
    QList<CorrectionPair> list;
    for (const CorrectionPair &pair : std::as_const(pairs))
        if (!changedOnly || pair.changed())
            list << pair;
    return list;
}

QList<RateDifference> rateDifferences(const QList<KsefPosition> &before,
                                      const QList<KsefPosition> &after)
{
    QList<RateDifference> rates;
    // Finds the bucket for a rate text or appends a new one, which keeps the order in which rates
    // first appear. Each returned reference is used before the next call, because appending may
    // move the list's elements.
    const auto bucket = [&rates](const QString &rate) -> AmountTotals & {
        for (RateDifference &r : rates)
            if (r.rateText == rate)
                return r.difference;
        rates.append({.rateText = rate, .difference = {}});
        return rates.last().difference;
    };
    for (const KsefPosition &p : before) {
        AmountTotals &t = bucket(p.rateText);
        // Subtracts the before line from its rate's bucket. For example, a before line at 23% with
        // gross 123 and an after line at 23% with gross 246 leave that rate with a gross
        // difference of 123. A rate present only before ends negative.
        t = totalsDifference(t, positionTotals({p}));
    }
    for (const KsefPosition &p : after)
        bucket(p.rateText).add(storedAmounts(p));
    return rates;
}

QList<KsefPosition> correctedPositions(const InvoiceState &state,
                                       const QList<KsefPosition> &requested)
{
    // New lines are numbered after the highest lp of the current state, so they never take the
    // number of a position that state holds.
    int highest = 0;
    for (const KsefPosition &p : state.positions)
        highest = std::max(highest, p.lp);
    QList<KsefPosition> after;
    for (KsefPosition line : requested) {
        // A quantity of nothing is a position removed.
        if (Decimal::fromDouble(line.quantity).sign() == 0)
            continue;
        const KsefPosition *before = line.lp > 0 ? findLine(state.positions, line.lp) : nullptr;
        if (!before)
            line.lp = ++highest;
        after << pricedCorrectionLine(line, state.discountPercent, before);
    }
    // Sorting by lp puts kept and added lines into one numbered order, the order in which they are
    // stored.
    std::sort(after.begin(), after.end(),
              [](const KsefPosition &a, const KsefPosition &b) { return a.lp < b.lp; });
    return after;
}

// The type is left at the struct's default, AtCorrectionDate, and the caller may change it.
CorrectionRequest requestFrom(const InvoiceState &state, const QDate &date, const QString &reason)
{
    return {.invoiceKey = state.invoiceKey,
            .stateKey = state.stateKey,
            .date = date,
            .reason = reason,
            .buyerName = state.buyerName,
            .buyerAddress = state.buyerAddress,
            .buyerPostcodeLine = state.buyerPostcodeLine,
            .buyerNip = state.buyerNip,
            .positions = state.positions};
}

// The checks run in a fixed order and the first failing one gives the message. Per-line checks run
// before the final no-change test, which prices the whole request through correctedPositions.
QString correctionProblem(const InvoiceState &state, const CorrectionRequest &request)
{
    if (request.reason.trimmed().isEmpty())
        return QStringLiteral("Pole 'Przyczyna korekty' musi mieć wartość.");
    if (!request.date.isValid())
        return QStringLiteral("Pole 'Data korekty' musi mieć wartość.");
    if (request.date < state.invoiceDate)
        return QStringLiteral("Data korekty %1 nie może być wcześniejsza niż data wystawienia"
                              " faktury %2 (%3).")
            .arg(formatDate(request.date), state.invoiceNumber, formatDate(state.invoiceDate));
    const int type = int(request.type);
    // Guards against a CorrectionType holding a value outside the enumerators, for example one
    // cast from an int.
    if (type < 1 || type > 3)
        return QStringLiteral("Typ korekty musi mieć wartość 1, 2 lub 3.");
    if (request.buyerName.trimmed().isEmpty())
        return QStringLiteral("Pole 'Nabywca' musi mieć wartość.");
    if (request.buyerAddress.trimmed().isEmpty())
        return QStringLiteral("Pole 'Adres nabywcy' musi mieć wartość.");
    if (request.buyerPostcodeLine.trimmed().isEmpty())
        return QStringLiteral("Pole 'Poczta nabywcy' musi mieć wartość.");
    if (trimmedNip(request.buyerNip) != trimmedNip(state.buyerNip))
        return kWrongNipCorrection;
    QSet<int> kept;
    for (const KsefPosition &line : request.positions) {
        const QString problem
            = positionEntryProblem({.quantity = line.quantity,
                                    .price = line.price,
                                    .name = line.name,
                                    .nameLabel = QStringLiteral("Towar lub usługa")});
        if (!problem.isEmpty())
            return problem;
        if (line.rateText.trimmed().isEmpty())
            return QStringLiteral("Pole 'Stawka VAT' musi mieć wartość.");
        // Only lines that refer to an existing position (lp > 0) are checked for existence and
        // duplicates. Added lines (lp 0) may repeat.
        if (line.lp > 0) {
            if (!findLine(state.positions, line.lp))
                return QStringLiteral("Faktura nie ma pozycji nr %1.").arg(line.lp);
            if (kept.contains(line.lp))
                return QStringLiteral("Pozycja nr %1 występuje w korekcie dwa razy.").arg(line.lp);
            kept.insert(line.lp);
        }
    }
    const bool buyerChanged = request.buyerName.trimmed() != state.buyerName.trimmed()
        || request.buyerAddress.trimmed() != state.buyerAddress.trimmed()
        || request.buyerPostcodeLine.trimmed() != state.buyerPostcodeLine.trimmed();
    // The request is refused only when the buyer is unchanged and no pair differs. A change of
    // buyer alone is enough to save.
    if (!buyerChanged
        && correctionPairs(state.positions, correctedPositions(state, request.positions), true)
               .isEmpty())
        return QStringLiteral("Korekta niczego nie zmienia: zmień pozycje faktury albo dane"
                              " nabywcy.");
    return {};
}

// Returns an empty string when no row has that key.
QString documentNumber(const QSqlDatabase &db, int key)
{
    QSqlQuery q
        = runStatement(db, QStringLiteral("SELECT fv_nr FROM faktury WHERE fv_id = ?"), {key});
    return q.next() ? q.value(0).toString() : QString();
}

QList<KsefPosition> readCorrectionPositions(const QSqlDatabase &db, int correctionKey, bool before)
{
    return readKsefPositions(db, correctionKey, before);
}

namespace {

// A correction of an invoice marked GTU_07 carries the mark when it changes the vehicle parts
// (catalogue items flagged GTU_07) that the invoice sold.
bool changesVehicleParts(const QSqlDatabase &db, const InvoiceState &state,
                         const QList<KsefPosition> &after)
{
    QSqlQuery marked = runStatement(db,
                                    QStringLiteral("SELECT fv_f_gtu07 FROM faktury"
                                                   " WHERE fv_id = ?"),
                                    {state.invoiceKey});
    // Only invoices whose fv_f_gtu07 is 1 can pass the mark on. A missing row counts as unmarked.
    if (!marked.next() || marked.value(0).toInt() != 1)
        return false;
    for (const CorrectionPair &pair : correctionPairs(state.positions, after, true)) {
        // A removed position has no after side, so its before line is checked instead.
        const KsefPosition &line = pair.after ? *pair.after : *pair.before;
        // Lines whose service flag is unknown (nullopt) are treated as goods and looked up in the
        // catalogue by code.
        if (line.service.value_or(false))
            continue;
        QSqlQuery item = runStatement(db,
                                      QStringLiteral("SELECT 1 FROM asortyment"
                                                     " WHERE a_kod = ? AND a_f_gtu07 = 1"),
                                      {line.code});
        if (item.next())
            return true;
    }
    return false;
}

} // namespace

int createCorrection(const QSqlDatabase &db, const CorrectionRequest &request)
{
    // Everything up to commit() runs in this transaction, including the number series and the
    // payment follow-up.
    Transaction transaction(db, Transaction::Begin);
    // The corrected invoice's row is held until the commit, so that two corrections made at
    // the same moment follow each other rather than both start from the same state.
    InvoiceState state = readInvoiceState(db, request.invoiceKey);
    // The first read is needed because request.invoiceKey may be a correction's key, and only
    // readInvoiceState yields the corrected invoice's key to lock.
    runStatement(db, QStringLiteral("SELECT fv_id FROM faktury WHERE fv_id = ? WITH LOCK"),
                 {state.invoiceKey});
    // Read again after the lock so the state and stateKey reflect any correction committed
    // meanwhile.
    state = readInvoiceState(db, request.invoiceKey);
    // A stateKey of 0 skips this check. Any other value must still be the current state.
    if (request.stateKey != 0 && request.stateKey != state.stateKey)
        throw Error(QStringLiteral("Do faktury %1 wystawiono w międzyczasie inną korektę."
                                   " Otwórz korektę ponownie: zacznie od stanu, który tamta"
                                   " zostawiła.")
                        .arg(state.invoiceNumber));
    const QString problem = correctionProblem(state, request);
    if (!problem.isEmpty())
        throw Error(problem);

    const QList<KsefPosition> after = correctedPositions(state, request.positions);
    const AmountTotals difference
        = totalsDifference(positionTotals(after), positionTotals(state.positions));
    // The key comes from the g_faktury generator before any insert, because the position rows need
    // it.
    const int fvId = nextKey(QStringLiteral("g_faktury"), db);

    RowValues h;
    h.set("FV_ID", fvId);
    // Join takes the number inside this transaction, so a rollback also discards the number.
    h.set("FV_NR", correctionNumber(request.date, db, Transaction::Join));
    h.set("FV_DATA", request.date);
    {
        QStringList columns;
        for (const char *column : kCopiedColumns)
            columns << QString::fromLatin1(column);
        // The copied columns are read from the state document, not from the original invoice, so a
        // value a previous correction left carries forward.
        QSqlQuery copied = runStatement(db,
                                        QStringLiteral("SELECT %1 FROM faktury WHERE fv_id = ?")
                                            .arg(columns.join(QStringLiteral(", "))),
                                        {state.stateKey});
        copied.next();
        // Column i of the result matches kCopiedColumns[i] because the SELECT list was built from
        // that array in order.
        for (int i = 0; i < columns.size(); ++i)
            h.set(kCopiedColumns[i], copied.value(i));
        // Column 0 is FV_TERM_PLATN_DN, a number of days. A term of 14 makes the payment date the
        // correction's date plus 14 days.
        h.set("FV_DATA_PLATN", request.date.addDays(copied.value(0).toInt()));
    }
    h.set("FV_NAB_NAZWA", request.buyerName.trimmed());
    h.set("FV_NAB_ADRES", request.buyerAddress.trimmed());
    h.set("FV_NAB_KOD_POCZTA", request.buyerPostcodeLine.trimmed());
    h.set("FV_NETTO", difference.net.toDouble());
    h.set("FV_NETTO_R", difference.netDiscounted.toDouble());
    h.set("FV_KWOTA_VAT", difference.vat.toDouble());
    h.set("FV_BRUTTO", difference.gross.toDouble());
    // The amount in words is of the gross difference's magnitude, so a reduction is written
    // without its minus sign.
    h.set("FV_BRUTTO_SLOWNIE", AmountInWords(std::abs(difference.gross.toDouble())));
    h.set("FV_KOR_FV_ID", state.invoiceKey);
    h.set("FV_KOR_PRZYCZYNA", request.reason.trimmed());
    h.set("FV_KOR_TYP", int(request.type));
    h.set("FV_F_GTU07", changesVehicleParts(db, state, after) ? 1 : 0);

    QSqlQuery header = prepareInsert(db, QStringLiteral("faktury"), h);
    executeInsert(header, h);
    // The position insert is prepared on the first row and then reused for every row. The states
    // array writes all before rows first, then all after rows.
    std::optional<QSqlQuery> insert;
    const std::pair<const QList<KsefPosition> *, bool> states[]
        = {{&state.positions, true}, {&after, false}};
    for (const auto &[rows, before] : states) {
        for (const KsefPosition &p : *rows) {
            const RowValues row = positionRow(fvId, p, before);
            if (!insert)
                insert = prepareInsert(db, QStringLiteral("fv_pozycje"), row,
                                       QStringLiteral("FVP_ID"), QStringLiteral("g_fv_pozycje"));
            executeInsert(*insert, row);
        }
    }
    // What is due changed: the order is paid, or no longer, as the payments now stand.
    followOrderPayments(db, state.invoiceKey);
    // A failed statement throws before this point, so no commit happens and nothing of the
    // correction is kept.
    transaction.commit();
    // Made once, now, when it can be: a correction goes to KSeF only after the invoice it
    // corrects has its KSeF number, and the first send or print makes it then.
    try {
        // Errors here are swallowed: the correction is already committed and stays, whatever this
        // call does.
        recordIssuedInvoice(db, fvId);
    } catch (const Error &) {
    }
    return fvId;
}

} // namespace garo
