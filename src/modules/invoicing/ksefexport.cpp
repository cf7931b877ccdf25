#include "ksefexport.h"

#include "ksefinvoice.h"
#include "ksefrules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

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

[[noreturn]] void refuseFile(const QString &path, const QString &reason)
{
    throw Error(QStringLiteral("Nie można zapisać pliku %1: %2")
                    .arg(QDir::toNativeSeparators(path), reason));
}

// Writes `bytes` into `file`, already open, and makes sure they reached the disk.
void writeAll(QFile &file, const QByteArray &bytes)
{
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        const QString reason = file.errorString();
        file.close();
        file.remove();
        refuseFile(file.fileName(), reason);
    }
    file.close();
}

// Creates `path` and writes `bytes` into it; false, with nothing written, when the name is
// taken already (by a file, a folder or a link, which is never followed).
bool writeNewFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // O_CREAT | O_EXCL: fails on any name that is there, a link leading nowhere included.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (ksefNameTaken(path))
            return false;
        refuseFile(path, file.errorString());
    }
    writeAll(file, bytes);
    return true;
}

// The names in `dir` in lower case, as Windows compares them; links that lead nowhere too.
QSet<QString> namesIn(const QDir &dir)
{
    QSet<QString> names;
    const QStringList entries
        = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        names.insert(entry.toLower());
    return names;
}

// Writes `bytes` into `dir` under `name` or, when that is taken (by a file already in the
// folder, or by another invoice of the batch, in any letter case), under "name (2).xml",
// "name (3).xml"...; returns the path written.
QString writeUnderFreeName(const QDir &dir, const QString &name, QSet<QString> &taken,
                           const QByteArray &bytes)
{
    const QString base = QFileInfo(name).completeBaseName();
    for (int n = 1; n < 100000; ++n) {
        const QString candidate = n == 1 ? name : QStringLiteral("%1 (%2).xml").arg(base).arg(n);
        if (taken.contains(candidate.toLower()))
            continue;
        taken.insert(candidate.toLower());
        const QString path = dir.filePath(candidate);
        // A file made there meanwhile is never written over either.
        if (writeNewFile(path, bytes))
            return path;
    }
    refuseFile(dir.filePath(name), QStringLiteral("wszystkie wolne nazwy są zajęte"));
}

} // namespace

bool ksefNameTaken(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

void exportKsefInvoice(const QSqlDatabase &db, int invoiceKey, const QString &path,
                       const KsefOptions &options)
{
    const QByteArray bytes = ksefDocument(readInvoice(db, invoiceKey), options);
    // Written whole beside it under a name nobody else has, then renamed over the name: a
    // failure leaves what was there, and a link of that name is replaced, never followed.
    const QFileInfo info(path);
    for (int attempt = 0;; ++attempt) {
        const QString temporary = info.absoluteDir().filePath(
            QStringLiteral(".%1.%2.tmp")
                .arg(info.fileName())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        if (!writeNewFile(temporary, bytes)) {
            if (attempt < 100)
                continue;
            refuseFile(path, QStringLiteral("nie można utworzyć pliku tymczasowego"));
        }
        if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData())
            != 0) {
            const QString reason = qt_error_string(errno);
            QFile::remove(temporary);
            refuseFile(path, reason);
        }
        return;
    }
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
    // Files already in the folder, of an earlier export or anything else, are never replaced.
    QSet<QString> taken = namesIn(dir);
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
            entry.filePath = writeUnderFreeName(dir, ksefFileName(entry.number), taken, document);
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
