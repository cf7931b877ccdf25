#pragma once

#include "modules/workorders/paymentrules.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// Payments of invoices (table wplaty): what each invoice is due, has had and has left, and
// the booking of a payment. A payment always belongs to a VAT invoice; the corrections of an
// invoice change what is due on it.
namespace garo {

// What an invoice is due and has had, as stored.
struct InvoiceBalance
{
    int invoiceKey = 0; // FV_ID of the VAT invoice
    int orderKey = 0; // FV_ZW_ID
    int customerKey = 0; // FV_K_ID; 0 when not known
    QString number = {}; // FV_NR
    QDate date = {}; // FV_DATA
    QDate dueDate = {}; // FV_DATA_PLATN
    QString form = {}; // FV_FORMA_PLATN
    qint64 due = 0; // grosze: the gross plus the corrections' differences
    qint64 paid = 0; // grosze: the sum of the payments
    QDate lastPayment = {}; // the date of the latest payment; null without payments

    Settlement settlement(const QDate &today) const { return settle(due, paid, dueDate, today); }
};

// The balance of invoice `invoiceKey`, or of the invoice a correction `invoiceKey` corrects.
// Raises Error when there is no such invoice, DbError when the database refuses.
InvoiceBalance readInvoiceBalance(const QSqlDatabase &db, int invoiceKey);

// One payment as stored.
struct InvoicePayment
{
    int key = 0; // WPL_ID
    int invoiceKey = 0; // WPL_FV_ID
    QDate date = {}; // WPL_DATA
    qint64 amount = 0; // grosze, a refund negative
    QString form = {}; // WPL_FORMA
    QString note = {}; // WPL_UWAGI
    QVariant statementLine = {}; // WPL_WYP_ID: the bank statement line it was booked from
};

// The payments of invoice `invoiceKey` (or of the invoice a correction corrects) by date.
QList<InvoicePayment> readPayments(const QSqlDatabase &db, int invoiceKey);

// Why `payment` of an invoice of `balance` cannot be booked, in Polish; empty when it can:
// no amount, a refund without a note saying why, no date, a form that is not one of
// paymentForms().
QString paymentProblem(const InvoicePayment &payment);

// The question asked before a payment that pays more than is left of `balance`; empty when
// it does not (a refund is never asked about).
QString overpaymentQuestion(const InvoiceBalance &balance, qint64 amount);

// Books `payment` as it is, without a question: the import of a statement, the payment of an
// invoice paid at issue. Joins the transaction open on `db`, or makes its own.
void bookPayment(const QSqlDatabase &db, const InvoicePayment &payment);

// Books `payment` for its invoice (a correction's key means the invoice it corrects) and makes
// the order's "Zapłacono" and its date follow, in one transaction (joining the caller's when
// one is open). Raises Error with paymentProblem(); asks the overpaymentQuestion() through
// Messages and returns false, booking nothing, when the answer is No. Returns true when booked.
bool AddPayment(const QSqlDatabase &db, const InvoicePayment &payment);

// Sets the "Zapłacono" flag and payment date of the order of invoice `invoiceKey` from its
// payments: ticked, with the date of the latest payment, when nothing is left to pay; clear
// otherwise. Joins the transaction open on `db`, if any.
void followOrderPayments(const QSqlDatabase &db, int invoiceKey);

// What customer `customerKey` owes over all their invoices (negative: what they are owed).
qint64 customerBalance(const QSqlDatabase &db, int customerKey);

} // namespace garo
