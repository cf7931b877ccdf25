#pragma once

#include "ksefdocument.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// Writing stored invoices as FA(3) files for KSeF: what the invoice windows call.
namespace garo {

// Whether anything has the name `path` already: a file, a folder, or a link (not followed,
// so one that leads nowhere counts too).
bool ksefNameTaken(const QString &path);

// Writes the document of invoice `invoiceKey` (FV_ID) to `path`, replacing what is there (a
// link of that name is replaced itself, never written through); the caller asks first.
// Nothing is written when it fails: KsefRefusal for an invoice that cannot be exported (also
// for a key no invoice has), DbError when the database refuses, Error when the file cannot be
// written. The default file name of the invoice is ksefFileName() of its number.
void exportKsefInvoice(const QSqlDatabase &db, int invoiceKey, const QString &path,
                       const KsefOptions &options = {});

// One invoice of a batch: the file written, or why none was.
struct KsefExportEntry
{
    int invoiceKey = 0;
    QString number; // FV_NR; empty when the invoice could not be read
    QString filePath; // the file written
    QString reason; // why the invoice was refused
};

struct KsefExportSummary
{
    QList<KsefExportEntry> written;
    QList<KsefExportEntry> refused;
    bool cancelled = false; // the progress callback stopped the batch
};

// Told how many invoices are done out of the total, before each invoice and, unless stopped,
// once at the end (done == total); returns false to stop the batch before the next invoice.
using KsefProgress = std::function<bool(int done, int total)>;

// Writes the documents of `invoiceKeys` into `folder`, one file each named by ksefFileName()
// of the invoice number; a name that is taken, by anything in the folder already or by another
// invoice of the batch (in any letter case), gets " (2)", " (3)" ... before ".xml": nothing in
// the folder is replaced, and no link is followed. An invoice that fails for
// any reason is listed as refused and the batch goes on; nothing of it is written. Raises
// Error, before writing anything, when `folder` is no folder.
KsefExportSummary exportKsefInvoices(const QSqlDatabase &db, const QList<int> &invoiceKeys,
                                     const QString &folder, const KsefProgress &progress = {},
                                     const KsefOptions &options = {});

// The closing message of a batch in Polish: how many files were written into the folder, and
// which invoices were refused and why.
QString ksefSummaryText(const KsefExportSummary &summary);

} // namespace garo
