#include "ksefexport.h"

#include "ksefinvoice.h"
#include "ksefrules.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace garo {

namespace {

KsefInvoice readInvoice(const QSqlDatabase &db, int invoiceKey)
{
    std::optional<KsefInvoice> invoice = readKsefInvoice(db, invoiceKey);
    if (!invoice)
        throw KsefRefusal(
            {QStringLiteral("Nie ma faktury o numerze systemowym %1.").arg(invoiceKey)});
    return *invoice;
}

// `name` or, when the batch used it already (in any letter case, as on Windows),
// "name (2).xml", "name (3).xml"...
QString freeName(const QString &name, QSet<QString> &used)
{
    QString candidate = name;
    const QString base = QFileInfo(name).completeBaseName();
    for (int n = 2; used.contains(candidate.toLower()); ++n)
        candidate = QStringLiteral("%1 (%2).xml").arg(base).arg(n);
    used.insert(candidate.toLower());
    return candidate;
}

} // namespace

// Writes the whole file or, on any failure, leaves whatever was at `path` as it was.
void writeKsefFile(const QString &path, const QByteArray &document)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size()
        || !file.commit())
        throw Error(QStringLiteral("Nie można zapisać pliku %1: %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
}

void exportKsefInvoice(const QSqlDatabase &db, int invoiceKey, const QString &path,
                       const KsefOptions &options)
{
    writeKsefFile(path, ksefDocument(readInvoice(db, invoiceKey), options));
}

KsefExportSummary exportKsefInvoices(const QSqlDatabase &db, const QList<int> &invoiceKeys,
                                     const QString &folder, const KsefProgress &progress,
                                     const KsefOptions &options)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        throw Error(
            QStringLiteral("Folder %1 nie istnieje.").arg(QDir::toNativeSeparators(folder)));
    KsefExportSummary summary;
    QSet<QString> used;
    const int total = int(invoiceKeys.size());
    for (int i = 0; i < total; ++i) {
        if (progress && !progress(i, total)) {
            summary.cancelled = true;
            return summary;
        }
        KsefExportEntry entry;
        entry.invoiceKey = invoiceKeys.at(i);
        try {
            const KsefInvoice invoice = readInvoice(db, entry.invoiceKey);
            entry.number = invoice.number.trimmed();
            const QByteArray document = ksefDocument(invoice, options);
            const QString path = dir.filePath(freeName(ksefFileName(entry.number), used));
            writeKsefFile(path, document);
            entry.filePath = path;
            summary.written.append(entry);
        } catch (const Error &error) {
            entry.reason = error.text();
            summary.refused.append(entry);
        }
    }
    if (progress)
        progress(total, total);
    return summary;
}

QString ksefSummaryText(const KsefExportSummary &summary)
{
    QStringList lines;
    if (summary.cancelled)
        lines << QStringLiteral("Eksport przerwano.");
    lines << QStringLiteral("Zapisane pliki faktur: %1.").arg(summary.written.size());
    if (!summary.refused.isEmpty()) {
        lines << QStringLiteral("Faktury niewyeksportowane: %1.").arg(summary.refused.size());
        for (const KsefExportEntry &entry : summary.refused) {
            const QString name = entry.number.isEmpty()
                ? QStringLiteral("Nr sys. %1").arg(entry.invoiceKey)
                : entry.number;
            lines << QStringLiteral("%1: %2").arg(name, entry.reason);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace garo
