#pragma once

#include "modules/invoicing/ksefexport.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

class QWidget;

// The structured-invoice (KSeF) export as the invoice windows offer it: one invoice into a file
// the user picks, or every listed invoice into a folder the user picks.
namespace garo {

// The caption of the export action of both invoice windows.
inline const QString kKsefExportCaption = QStringLiteral("Eksport do KSeF (XML)…");

// Writes invoice `invoiceKey` to a file the user picks, its name suggested by the invoice
// number. An invoice that cannot be exported is refused before any file is asked for: the
// error box says why and what to fix, and nothing is written. A name that is taken already
// (by a file or a link) is replaced only after the user agrees. Tells the user where the file
// went. True when a file was written; false when the user chose none or it was refused.
// Database and file errors propagate.
bool exportInvoiceToKsefFile(QWidget *parent, const QSqlDatabase &db, int invoiceKey);

// Writes the invoices `invoiceKeys` into a folder the user picks, one file each, showing a
// progress dialog whose "Anuluj" stops before the next invoice, then a summary of the files
// written and the invoices refused with their reasons. Nullopt when the user chose no folder;
// without invoices it only says so.
std::optional<KsefExportSummary> exportInvoicesToKsefFolder(QWidget *parent, const QSqlDatabase &db,
                                                            const QList<int> &invoiceKeys);

} // namespace garo
