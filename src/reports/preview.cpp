#include "preview.h"

#include "paint.h"

#include "data/errors.h"
#include "data/filenames.h"
#include "data/messages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QToolBar>

namespace garo::report {

QString suggestedPdfPath(const Document &document)
{
    return QDir(documentsFolder())
        .filePath(safeFileName(document.title, QStringLiteral("wydruk")) + QStringLiteral(".pdf"));
}

namespace {

// The zoom list of the preview holds 12,5 %, 25 %, 100 %...: choosing 100 % there is what the
// user would do, and leaves the dialog's own fit buttons unchecked as they should be.
void zoomToActualSize(QPrintPreviewDialog &dialog)
{
    auto *zoom = dialog.findChild<QComboBox *>();
    if (!zoom)
        return;
    for (int i = 0; i < zoom->count(); ++i) {
        if (zoom->itemText(i).startsWith(QStringLiteral("100"))) {
            zoom->setCurrentIndex(i);
            return;
        }
    }
}

} // namespace

bool savePdfAs(QWidget *parent, const Document &document)
{
    QString path = QFileDialog::getSaveFileName(parent, kSavePdfCaption, suggestedPdfPath(document),
                                                QStringLiteral("Dokument PDF (*.pdf)"));
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    try {
        writePdf(document, path);
    } catch (const Error &error) {
        messages().error(error.text());
        return false;
    }
    return true;
}

void showPreview(QWidget *parent, const Document &document)
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, document);
    // Without a printer the print dialog offers a PDF file, named after the document by
    // default: a title such as "Zlecenie warsztatowe ZW/2026/8" would make that a path into
    // folders that do not exist.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        printer.setOutputFileName(suggestedPdfPath(document));
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintPreview"));
    QObject::connect(
        &dialog, &QPrintPreviewDialog::paintRequested, &dialog,
        [&document](QPrinter *target) { guarded([&] { printDocument(document, *target); }); });
    if (auto *toolbar = dialog.findChild<QToolBar *>()) {
        toolbar->addSeparator();
        QAction *save = toolbar->addAction(
            dialog.style()->standardIcon(QStyle::SP_DialogSaveButton), kSavePdfCaption);
        save->setObjectName(QStringLiteral("actSavePdf"));
        save->setToolTip(kSavePdfCaption);
        QObject::connect(save, &QAction::triggered, &dialog,
                         [&dialog, &document] { savePdfAs(&dialog, document); });
    }
    zoomToActualSize(dialog);
    // A page at 100 % across and most of the screen down; the user may enlarge it.
    if (const QScreen *screen = parent ? parent->screen() : QApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        dialog.resize(std::min(available.width() * 9 / 10, 1000), available.height() * 9 / 10);
    }
    dialog.exec();
}

} // namespace garo::report
