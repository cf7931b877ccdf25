#pragma once

#include "layout.h"

#include <QDateTime>
#include <QSqlDatabase>

class QWidget;

namespace garo {

class InvoicePrintData;

// The printed VAT invoice "Faktura VAT Nr …" of the invoice `data` holds open.
report::Document layOutInvoice(const InvoicePrintData &data, const QDateTime &printedAt);

// "Drukuj" of the invoice window: reads the stored invoice `fvId`, lays it out and shows it in
// the print preview, modal over `parent`. A database error, or a key no invoice has, raises
// Error.
void previewInvoice(QWidget *parent, const QSqlDatabase &db, int fvId);
// Writes the printed invoice `fvId` to the PDF file `path`; raises Error as above, or when the
// file cannot be written.
void writeInvoicePdf(const QSqlDatabase &db, int fvId, const QString &path);

} // namespace garo
