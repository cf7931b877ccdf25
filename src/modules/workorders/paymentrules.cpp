/*
 * Turns payment forms, amounts and dates into texts and a settlement state, without touching the
 * database. Amounts move as whole grosze, and settle() judges an invoice from its due and paid
 * grosze with the day passed in. The SQL column builders give queries the due and paid figures
 * that readers then turn into grosze.
 */
#include "paymentrules.h"

#include "data/format.h"
#include "data/rules.h"

#include <cmath>

namespace garo {

const QStringList &paymentForms()
{
    static const QStringList forms {kPaymentCash, kPaymentCard, kPaymentTransfer};
    return forms;
}

bool isPaidAtIssue(const QString &form)
{
    return form == kPaymentCash || form == kPaymentCard;
}

QString paidAtIssueText(const QString &form)
{
    return form == kPaymentCard ? QStringLiteral("Zapłacono kartą")
                                : QStringLiteral("Zapłacono gotówką");
}

qint64 grosze(double amount)
{
    // llround makes the rounded amount times 100 an exact integer, so a product such as 0.1 × 100
    // that lands a hair off 10 still gives 10 grosze.
    return std::llround(roundMoney(amount) * 100.0);
}

QString moneyText(qint64 grosze)
{
    return formatNumber(double(grosze) / 100.0, kAmountFormat);
}

Settlement settle(qint64 due, qint64 paid, const QDate &dueDate, const QDate &today)
{
    Settlement s {.due = due, .paid = paid, .left = due - paid};
    // Checked first, so a fully paid invoice stays Paid past its date, while a partly paid one
    // past its date is Overdue, not PartlyPaid.
    if (s.left <= 0) {
        s.state = SettlementState::Paid;
    } else if (dueDate.isValid() && today > dueDate) {
        s.state = SettlementState::Overdue;
        s.daysLate = int(dueDate.daysTo(today));
    } else {
        s.state = paid > 0 ? SettlementState::PartlyPaid : SettlementState::Unpaid;
    }
    return s;
}

QString daysText(int days)
{
    return days == 1 ? QStringLiteral("1 dzień") : QStringLiteral("%1 dni").arg(days);
}

QString settlementStateText(const Settlement &settlement)
{
    switch (settlement.state) {
    case SettlementState::Unpaid:
        return QStringLiteral("niezapłacona");
    case SettlementState::PartlyPaid:
        return QStringLiteral("częściowo zapłacona");
    case SettlementState::Paid:
        return QStringLiteral("zapłacona");
    case SettlementState::Overdue:
        return QStringLiteral("po terminie (%1)").arg(daysText(settlement.daysLate));
    }
    return {};
}

QString invoiceDueColumn(const QString &invoice)
{
    return QStringLiteral("(SELECT SUM(CAST(k.fv_brutto AS NUMERIC(15, 2))) FROM faktury k"
                          " WHERE k.fv_id = %1.fv_id OR k.fv_kor_fv_id = %1.fv_id)")
        .arg(invoice);
}

QString invoicePaidColumn(const QString &invoice)
{
    return QStringLiteral("(SELECT COALESCE(SUM(w.wpl_kwota), 0) FROM wplaty w"
                          " WHERE w.wpl_fv_id = %1.fv_id)")
        .arg(invoice);
}

QString settlementLine(const QDate &day, qint64 paid, qint64 left)
{
    return QStringLiteral("Stan rozliczenia na %1: zapłacono %2 zł, pozostało %3 zł")
        .arg(formatDate(day), moneyText(paid), moneyText(left));
}

} // namespace garo
