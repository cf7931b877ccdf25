#pragma once

#include <QString>
#include <QStringList>

namespace garo {

// What may be saved of a work order and its positions.

// A position as it is about to be saved: its quantity, net unit price and name, and the title
// of the name in its list ("Czynność obsługowa", "Część/matriał").
struct PositionEntry
{
    double quantity = 0;
    double price = 0;
    QString name = {};
    QString nameLabel = {};
};

// Why the position cannot be saved, naming the field; empty when it can. A negative quantity
// or price would put a negative line on a VAT invoice, and a name of blanks alone would leave
// the invoice line without the name of what was sold.
QString positionEntryProblem(const PositionEntry &entry);

// The columns of an order its invoice copied when it was made (the vehicle, and with it the
// customer; the discount; the invoice number and date; the payment form and term; the sale
// date): once the invoice exists they stay as it states them. Notes and flags stay editable.
const QStringList &invoiceCopiedOrderFields();

// The refusal of a change to what invoice `invoiceNumber` copied: of the order's field
// labelled `fieldLabel`, or of its positions when the label is empty.
QString lockedByInvoiceMessage(const QString &invoiceNumber, const QString &fieldLabel = {});
// The refusal of a change to the "Zapłacono" flag or date of an order with invoice
// `invoiceNumber`: they follow the invoice's payments.
QString paidByPaymentsMessage(const QString &invoiceNumber);

} // namespace garo
