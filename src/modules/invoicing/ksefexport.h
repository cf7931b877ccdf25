#pragma once

#include "ksefdocument.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// Writing stored invoices as FA(3) files for KSeF: what the invoice windows call.
namespace garo {

// Writes `document` to `path`, replacing a file there; raises Error, leaving the file as it
// was, when it cannot be written.
void writeKsefFile(const QString &path, const QByteArray &document);

// Writes the document of invoice `invoiceKey` (FV_ID) to `path`, replacing a file there.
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
// of the invoice number; a name another invoice of the batch took already gets " (2)", " (3)"
// ... before ".xml", and a file of an earlier export is replaced. An invoice that fails for
// any reason is listed as refused and the batch goes on; nothing of it is written. Raises
// Error, before writing anything, when `folder` is no folder.
KsefExportSummary exportKsefInvoices(const QSqlDatabase &db, const QList<int> &invoiceKeys,
                                     const QString &folder, const KsefProgress &progress = {},
                                     const KsefOptions &options = {});

// The closing message of a batch in Polish: how many files were written into the folder, and
// which invoices were refused and why.
QString ksefSummaryText(const KsefExportSummary &summary);

} // namespace garo
