/*
 * Reads invoice balances and payments from faktury and wplaty, books payments, and keeps the
 * linked work order's paid flag in step. Each query resolves a correction's key to the invoice it
 * corrects, so payments are stored and summed against that invoice. AddPayment validates and may
 * ask about an overpayment, then calls bookPayment, which inserts the row and calls
 * followOrderPayments in one transaction.
 */
#include "payments.h"

#include "data/connection.h"
#include "data/errors.h"
#include "data/messages.h"
#include "data/transaction.h"

#include <QSqlQuery>

namespace garo {

namespace {

// The subselect maps a correction's key to its corrected invoice through COALESCE(fv_kor_fv_id,
// fv_id). %1 and %2 take the due and paid columns, whose default alias faktury is the outer table
// here. The last column is NULL without payments.
const QString kBalanceSql = QStringLiteral(
    "SELECT fv_id, fv_zw_id, fv_k_id, fv_nr, fv_data, fv_data_platn, fv_forma_platn, %1, %2,"
    " (SELECT MAX(w.wpl_data) FROM wplaty w WHERE w.wpl_fv_id = faktury.fv_id)"
    " FROM faktury WHERE fv_id = (SELECT COALESCE(x.fv_kor_fv_id, x.fv_id) FROM faktury x"
    " WHERE x.fv_id = ?)");

const QString kPaymentsSql = QStringLiteral(
    "SELECT wpl_id, wpl_fv_id, wpl_data, wpl_kwota, wpl_forma, wpl_uwagi, wpl_wyp_id"
    " FROM wplaty WHERE wpl_fv_id = (SELECT COALESCE(x.fv_kor_fv_id, x.fv_id) FROM faktury x"
    " WHERE x.fv_id = ?) ORDER BY wpl_data, wpl_id");

// Every invoice and correction of the customer is due; every payment of theirs is had.
const QString kCustomerBalanceSql = QStringLiteral(
    "SELECT (SELECT COALESCE(SUM(CAST(fv_brutto AS NUMERIC(15, 2))), 0) FROM faktury"
    " WHERE fv_k_id = ?) - (SELECT COALESCE(SUM(wpl_kwota), 0) FROM wplaty"
    " INNER JOIN faktury ON fv_id = wpl_fv_id WHERE fv_k_id = ?) FROM rdb$database");

// Join when a transaction is already open on db, so the insert and the flag update of one booking
// share the caller's transaction.
Transaction::Mode joinOrBegin(const QSqlDatabase &db)
{
    return Transaction::isOpen(db) ? Transaction::Join : Transaction::Begin;
}

} // namespace

InvoiceBalance readInvoiceBalance(const QSqlDatabase &db, int invoiceKey)
{
    QSqlQuery q
        = execQuery(db, kBalanceSql.arg(invoiceDueColumn(), invoicePaidColumn()), {invoiceKey});
    if (!q.next())
        throw Error(QStringLiteral("Nie ma faktury o numerze systemowym %1.").arg(invoiceKey));
    // A NULL fv_zw_id or fv_k_id reads as 0, which followOrderPayments takes as no order.
    return InvoiceBalance {
        .invoiceKey = q.value(0).toInt(),
        .orderKey = q.value(1).toInt(),
        .customerKey = q.value(2).toInt(),
        .number = q.value(3).toString(),
        .date = q.value(4).toDate(),
        .dueDate = q.value(5).toDate(),
        .form = q.value(6).toString(),
        .due = grosze(q.value(7).toDouble()),
        .paid = grosze(q.value(8).toDouble()),
        .lastPayment = q.value(9).toDate(),
    };
}

QList<InvoicePayment> readPayments(const QSqlDatabase &db, int invoiceKey)
{
    QList<InvoicePayment> payments;
    QSqlQuery q = execQuery(db, kPaymentsSql, {invoiceKey});
    while (q.next()) {
        payments.append(InvoicePayment {
            .key = q.value(0).toInt(),
            .invoiceKey = q.value(1).toInt(),
            .date = q.value(2).toDate(),
            .amount = grosze(q.value(3).toDouble()),
            .form = q.value(4).toString(),
            .note = q.value(5).toString(),
            .statementLine = q.value(6),
        });
    }
    return payments;
}

QString paymentProblem(const InvoicePayment &payment)
{
    if (payment.amount == 0)
        return QStringLiteral("Kwota wpłaty musi być różna od zera.");
    // Only the first failure is returned, so an amount of 0 is reported even when the date is
    // missing as well. A note of blanks alone counts as none.
    if (payment.amount < 0 && payment.note.trimmed().isEmpty())
        return QStringLiteral("Zwrot pieniędzy (kwota ujemna) wymaga uwagi: wpisz jego powód.");
    if (!payment.date.isValid())
        return QStringLiteral("Pole 'Data wpłaty' musi mieć wartość.");
    if (!paymentForms().contains(payment.form))
        return QStringLiteral("Nieznana forma płatności: „%1”.").arg(payment.form);
    return {};
}

QString overpaymentQuestion(const InvoiceBalance &balance, qint64 amount)
{
    const qint64 left = balance.due - balance.paid;
    // Example: due 12300 and paid 5000 leave 7300, so a payment of 10000 asks about an overpayment
    // of 2700. On an already overpaid invoice, left shows as 0 and the whole amount is
    // overpayment.
    if (amount <= 0 || amount <= left)
        return {};
    return QStringLiteral("Wpłata %1 zł jest większa niż kwota pozostała do zapłaty za fakturę"
                          " nr %2 (%3 zł). Czy zapisać nadpłatę %4 zł?")
        .arg(moneyText(amount), balance.number, moneyText(qMax<qint64>(left, 0)),
             moneyText(amount - qMax<qint64>(left, 0)));
}

void bookPayment(const QSqlDatabase &db, const InvoicePayment &payment)
{
    const QString problem = paymentProblem(payment);
    if (!problem.isEmpty())
        throw Error(problem);
    Transaction transaction(db, joinOrBegin(db));
    // Read inside the transaction to resolve a correction's key. The row is stored under
    // balance.invoiceKey, not payment.invoiceKey, and payment.key gives way to the g_wplaty
    // generator.
    const InvoiceBalance balance = readInvoiceBalance(db, payment.invoiceKey);
    const QString note = payment.note.trimmed();
    const bool fromStatement = payment.statementLine.isValid() && !payment.statementLine.isNull();
    // Grosze go back to złoty for the column (12345 becomes 123.45). An empty trimmed note and a
    // missing statement line are bound as typed NULLs.
    execQuery(db,
              QStringLiteral("INSERT INTO wplaty (wpl_id, wpl_fv_id, wpl_data, wpl_kwota,"
                             " wpl_forma, wpl_uwagi, wpl_wyp_id)"
                             " VALUES (GEN_ID(g_wplaty, 1), ?, ?, ?, ?, ?, ?)"),
              {balance.invoiceKey, payment.date, double(payment.amount) / 100.0, payment.form,
               note.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(note),
               fromStatement ? payment.statementLine : QVariant(QMetaType::fromType<int>())});
    // Runs after the insert on the same connection, so the balance it reads again includes this
    // payment.
    followOrderPayments(db, balance.invoiceKey);
    transaction.commit();
}

bool AddPayment(const QSqlDatabase &db, const InvoicePayment &payment)
{
    const QString problem = paymentProblem(payment);
    if (!problem.isEmpty())
        throw Error(problem);
    const QString question
        = overpaymentQuestion(readInvoiceBalance(db, payment.invoiceKey), payment.amount);
    if (!question.isEmpty() && !messages().ask(question))
        return false;
    bookPayment(db, payment);
    return true;
}

void followOrderPayments(const QSqlDatabase &db, int invoiceKey)
{
    const InvoiceBalance balance = readInvoiceBalance(db, invoiceKey);
    if (balance.orderKey == 0)
        return;
    Transaction transaction(db, joinOrBegin(db));
    // Nothing left, overpayment included, ticks the flag. The date is the latest payment's, or the
    // invoice date when there are none, as when corrections bring what is due to 0 or below.
    if (balance.due - balance.paid <= 0) {
        execQuery(
            db,
            QStringLiteral("UPDATE zlecenia_warsztatowe SET zw_f_zaplacono = 1,"
                           " zw_data_zaplaty = ? WHERE zw_id = ?"),
            {balance.lastPayment.isValid() ? QVariant(balance.lastPayment) : QVariant(balance.date),
             balance.orderKey});
    } else {
        // Only the flag is cleared; zw_data_zaplaty keeps whatever date it held.
        execQuery(
            db,
            QStringLiteral("UPDATE zlecenia_warsztatowe SET zw_f_zaplacono = 0 WHERE zw_id = ?"),
            {balance.orderKey});
    }
    transaction.commit();
}

qint64 customerBalance(const QSqlDatabase &db, int customerKey)
{
    QSqlQuery q = execQuery(db, kCustomerBalanceSql, {customerKey, customerKey});
    return q.next() ? grosze(q.value(0).toDouble()) : 0;
}

} // namespace garo
