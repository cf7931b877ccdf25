#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// How an invoice stands with its payments: plain rules on amounts in grosze and dates, with
// "today" always given, so that lists, windows and printouts agree and tests set the day.
namespace garo {

inline const QString kPaymentCash = QStringLiteral("gotówka");
inline const QString kPaymentCard = QStringLiteral("karta");
inline const QString kPaymentTransfer = QStringLiteral("przelew");
// The forms an order, an invoice and a payment offer, in the order the lists show them.
const QStringList &paymentForms();
// Cash and card are paid when the invoice is issued; a transfer by its payment date.
bool isPaidAtIssue(const QString &form);

// "Zapłacono gotówką", "Zapłacono kartą": a paid-at-issue invoice's printed payment.
QString paidAtIssueText(const QString &form);

// An amount of money in whole grosze, half a grosz away from zero.
qint64 grosze(double amount);
// Grosze as the program shows money (kAmountFormat).
QString moneyText(qint64 grosze);

enum class SettlementState { Unpaid, PartlyPaid, Paid, Overdue };

struct Settlement
{
    qint64 due = 0; // the invoice's gross plus the differences of its corrections
    qint64 paid = 0; // the sum of its payments (refunds negative)
    qint64 left = 0; // due − paid; negative: money to give back
    SettlementState state = SettlementState::Unpaid;
    int daysLate = 0; // past the payment date while something is left; else 0
};

// The state of an invoice that is due `due` and has had `paid`, on `today`: paid when nothing
// is left (an overpayment or a reducing correction leaves a refund, still "paid"); overdue
// when something is left after `dueDate` (the payment date itself is within the term); else
// partly paid or unpaid.
Settlement settle(qint64 due, qint64 paid, const QDate &dueDate, const QDate &today);
// "niezapłacona", "częściowo zapłacona", "zapłacona", "po terminie (3 dni)".
QString settlementStateText(const Settlement &settlement);
// "1 dzień", "2 dni".
QString daysText(int days);

// The refusal to delete an invoice that has payments.
inline const QString kInvoiceHasPayments
    = QStringLiteral("Do faktury zapisano wpłaty i nie można jej usunąć.");

// Columns of a query over faktury (named `invoice` in it): what an invoice is due (its gross
// and the differences of its corrections) and what it has had, in NUMERIC(15, 2).
QString invoiceDueColumn(const QString &invoice = QStringLiteral("faktury"));
QString invoicePaidColumn(const QString &invoice = QStringLiteral("faktury"));

// "Stan rozliczenia na 17.12.2026: zapłacono 50,00 zł, pozostało 73,00 zł".
QString settlementLine(const QDate &day, qint64 paid, qint64 left);

} // namespace garo
