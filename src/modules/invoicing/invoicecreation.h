#pragma once

#include "data/rules.h"
#include "modules/workorders/dmfzw.h"

// The VAT invoice of a work order: made once, from the order's stored positions, and kept as a
// snapshot in faktury and fv_pozycje.
namespace garo {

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
// Amounts: each position's net values are rounded to grosze, its VAT is the rounded net
// after the discount × the rate, rounded, and its gross value the sum of those two, rounded;
// the header sums the stored position values without rounding them again.
bool CreateInvoice(TdmfZW &dm, int zwId);

} // namespace garo
