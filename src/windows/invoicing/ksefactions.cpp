/*
 * Offers the KSeF XML export from the invoice windows in two ways: one invoice into a file the
 * user names, or a list of invoices into a folder the user picks. Both start their dialogs in
 * lastFolder, a function-local static that remembers the folder used last in this run. The single
 * export reads the invoice, checks it with ksefProblems, asks for the file and whether to replace
 * it, then hands it to exportKsefInvoice. The folder export passes every key to exportKsefInvoices
 * with a callback that moves a progress dialog and reports whether the user has cancelled.
 */
#include "ksefactions.h"

#include "modules/invoicing/ksefinvoice.h"
#include "modules/invoicing/ksefrules.h"

#include "data/filenames.h"
#include "data/messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>

namespace garo {

namespace {

// Where the next export starts: the folder used last in this run, else the user's documents.
QString &lastFolder()
{
    // Static, so the folder lasts from call to call for the whole run. The check below also falls
    // back to documentsFolder when the remembered folder has been deleted since.
    static QString folder;
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = documentsFolder();
    return folder;
}

// The invoice number is trimmed so padding from the database does not show in the message.
// `problems` is inserted as given, one problem per line.
QString refusalText(const QString &number, const QString &problems)
{
    return QStringLiteral("Faktury %1 nie można zapisać jako pliku dla KSeF:\n%2")
        .arg(number.trimmed(), problems);
}

} // namespace

// Returns false in three cases: the invoice is missing, it is refused, or the user gives up at a
// dialog. Only a refusal from exportKsefInvoice is turned into a message; any other exception
// reaches the caller.
bool exportInvoiceToKsefFile(QWidget *parent, const QSqlDatabase &db, int invoiceKey)
{
    const std::optional<KsefInvoice> invoice = readKsefInvoice(db, invoiceKey);
    if (!invoice) {
        messages().error(QStringLiteral("Nie ma faktury o numerze systemowym %1.").arg(invoiceKey));
        return false;
    }
    // Refused before the user picks a file: nothing to pick it for.
    if (const QStringList problems = ksefProblems(*invoice); !problems.isEmpty()) {
        messages().error(refusalText(invoice->number, problems.join(QLatin1Char('\n'))));
        return false;
    }
    // The dialog's own overwrite question is switched off. ksefNameTaken below asks it instead,
    // once the final name is known.
    QString path
        = QFileDialog::getSaveFileName(parent, QStringLiteral("Eksport do KSeF (XML)"),
                                       QDir(lastFolder()).filePath(ksefFileName(invoice->number)),
                                       QStringLiteral("Faktura ustrukturyzowana FA(3) (*.xml)"),
                                       nullptr, QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return false;
    // Only a name with no extension gets ".xml". For example, "faktura" becomes "faktura.xml",
    // while "faktura.txt" is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xml");
    // The folder is remembered as soon as a name is chosen. This holds even if the user then
    // declines to replace the file or the export is refused.
    lastFolder() = QFileInfo(path).absolutePath();
    // Asked here, after ".xml" was added, for whatever has the name: a link too.
    if (ksefNameTaken(path)
        && !messages().askWarning(QStringLiteral("Plik %1 już istnieje.\nZastąpić go?")
                                      .arg(QDir::toNativeSeparators(path))))
        return false;
    // Only KsefRefusal is caught, and it is shown like the refusal from ksefProblems above. Other
    // exceptions from exportKsefInvoice propagate.
    try {
        exportKsefInvoice(db, invoiceKey, path);
    } catch (const KsefRefusal &refusal) {
        messages().error(refusalText(invoice->number, refusal.text()));
        return false;
    }
    messages().inform(QStringLiteral("Fakturę %1 zapisano w pliku %2.")
                          .arg(invoice->number.trimmed(), QDir::toNativeSeparators(path)));
    return true;
}

std::optional<KsefExportSummary> exportInvoicesToKsefFolder(QWidget *parent, const QSqlDatabase &db,
                                                            const QList<int> &invoiceKeys)
{
    // An empty list gets its message before any folder is asked for, and no dialog opens.
    if (invoiceKeys.isEmpty()) {
        messages().inform(QStringLiteral("Lista nie pokazuje żadnej faktury do zapisania."));
        return std::nullopt;
    }
    const QString folder = QFileDialog::getExistingDirectory(
        parent, QStringLiteral("Eksport do KSeF (XML): folder na pliki faktur"), lastFolder());
    if (folder.isEmpty())
        return std::nullopt;
    lastFolder() = folder;

    const int total = int(invoiceKeys.size());
    QProgressDialog progress(QString(), QStringLiteral("&Anuluj"), 0, total, parent);
    progress.setObjectName(QStringLiteral("KsefProgress"));
    progress.setWindowTitle(QStringLiteral("Eksport do KSeF"));
    progress.setWindowModality(Qt::WindowModal);
    // The dialog shows at once instead of after Qt's usual delay. autoClose and autoReset are off,
    // so reaching the maximum neither hides nor resets it while the summary is still being built.
    // It is closed explicitly once exportKsefInvoices returns.
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.show();
    const KsefExportSummary summary = exportKsefInvoices(
        db, invoiceKeys, folder, [&progress](int done, int count) {
            progress.setLabelText(QStringLiteral("Zapisane faktury: %1 z %2").arg(done).arg(count));
            progress.setValue(done);
            // The window stays drawn and "Anuluj" can be pressed between two invoices.
            QCoreApplication::processEvents();
            // The callback returns true while "Anuluj" has not been pressed. The wasCanceled value
            // read here reflects a click only because processEvents ran just before.
            return !progress.wasCanceled();
        });
    progress.close();
    messages().inform(ksefSummaryText(summary)
                      + QStringLiteral("\nFolder: %1").arg(QDir::toNativeSeparators(folder)));
    return summary;
}

} // namespace garo
