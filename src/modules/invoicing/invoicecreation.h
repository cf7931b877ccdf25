#pragma once

#include "data/rules.h"
#include "modules/workorders/dmfzw.h"

// The VAT invoice of a work order: made once, from the order's stored positions, and kept as a
// snapshot in faktury and fv_pozycje.
namespace garo {

// The start of every refusal to invoice an order; the reason follows.
inline const QString kCannotInvoice
    = QStringLiteral("Nie można wygenerować faktury do tego zlecenia, ponieważ ");

// Why the customer, the current row of a customer query (K_FIRMA, K_NIP, K_NIP_UE, K_KRAJ,
// K_F_PRZEDSIEBIORCA), cannot be the buyer of an invoice, as the end of kCannotInvoice; empty
// when they can. A private person may be invoiced without a NIP; a business needs its NIP, or
// a foreign one its EU VAT number or its own country's tax number (in K_NIP).
QString invoiceBuyerProblem(const Dataset &customer);

// Whether the work order `zwId` has an invoice (a row of faktury refers to it).
bool InvoiceExists(TdmfZW &dm, int zwId);
// The saved positions of the work order `zwId`, services and parts together.
int CountPositions(TdmfZW &dm, int zwId);

// Creates the invoice of the work order `zwId` from the current rows of dm's qryZW and
// qryKontrah (the buyer) and the seller record k_ua_id of dm's configuration. Returns true,
// doing nothing, when the order has an invoice already; false when it was created, and false
// when qryZW does not list the order.
//
// The order's pending edits are saved first, as the order's own save (a freshly generated
// invoice number is then on the order); a save the order's post-error handler stops ends the
// creation with Error. Then everything is written in one database transaction: the header
// with its totals and the amount in words, and one position per position of the order, taken
// in the order of their keys and numbered 1, 2, 3... It is saved whole or not at all: any
// error (an empty required value, a value the database refuses, a lost connection) rolls it
// all back and propagates, and the invoice datasets stay as they were. Created, the invoice is
// the current row of qryFV (opened when closed) and qryFVP holds its positions.
//
// Amounts: positionAmounts() of each position (half a grosz away from zero, on the exact
// decimals of the stored values); the header sums them without rounding them again.
//
// Copied with the buyer: an address without a street as town and house number, the NIP as
// its ten digits (empty for a private person), the country and EU VAT number. Decided now and
// kept: the sale date (the order's, else the issue date), split payment (over 15 000 zł with
// a part, for a buyer with a NIP), reverse charge (a service at "np" to an EU business, or an
// "oo" position), and for "zw" positions the workshop's basis of exemption. The invoice keeps
// its buyer's customer record (FV_K_ID) and the order's payment form; a cash or card invoice
// gets, in the same transaction, its payment of the gross on the invoice date, and the order
// is ticked paid (so its KSeF document, made next, says it is paid). A buyer that
// invoiceBuyerProblem() refuses raises Error before anything is written.
bool CreateInvoice(TdmfZW &dm, int zwId);

} // namespace garo
