/*
 * Paints laid-out pages, whose geometry is in millimetres, onto a printer or a QPdfWriter.
 * printDocument and writePdf both start one QPainter on the device, derive dots per millimetre
 * from the device resolution and call paintPage for each page, starting a new sheet before every
 * page after the first. paintPage paints all of a page's texts through paintText, then its rules,
 * so rules lie over text fills. preparePrinter must run before printing so that the zero-margin,
 * full-page layout puts the painter's origin at the sheet's corner.
 */
#include "paint.h"

#include "data/errors.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>

namespace garo::report {

namespace {

// A page wider than tall is the sheet turned (A4 landscape), so that a printer takes A4.
QPageLayout pageLayout(const Document &document)
{
    // A square page counts as portrait; for 297 × 210 mm the paper handed to QPageSize is 210 ×
    // 297 with Landscape orientation.
    const bool landscape = document.pageSize.width() > document.pageSize.height();
    return QPageLayout(QPageSize(landscape ? document.pageSize.transposed() : document.pageSize,
                                 QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// The rectangle is scaled to device dots at once, while the vertical layout is worked out in
// millimetres and scaled only at each baseline.
void paintText(QPainter &painter, const PlacedText &t, double dpmm)
{
    const QRectF rect(t.rect.x() * dpmm, t.rect.y() * dpmm, t.rect.width() * dpmm,
                      t.rect.height() * dpmm);
    if (t.fill.isValid())
        painter.fillRect(rect, t.fill);
    if (!t.lines.isEmpty()) {
        painter.setFont(qtFont(t.font));
        const QFontMetricsF metrics(painter.font(), painter.device());
        // The block height comes from the stored line height, not the font: three lines of 5 mm
        // give 15 mm.
        const double content = t.lines.size() * t.lineHeight;
        double top = t.rect.top() + t.padding;
        // Top alignment is the default; bottom or vertical centring replaces it, and centring
        // ignores padding: rect top 10, height 20, two 5 mm lines give top 10 + (20 − 10) / 2 = 15
        // mm.
        if (t.align & Qt::AlignBottom)
            top = t.rect.bottom() - t.padding - content;
        else if (t.align & Qt::AlignVCenter)
            top = t.rect.top() + (t.rect.height() - content) / 2;
        for (int i = 0; i < t.lines.size(); ++i) {
            const QString &line = t.lines[i];
            // The metrics are bound to the painter's device, so widths are already in dots and
            // horizontal alignment is computed in dots.
            const double width = metrics.horizontalAdvance(line);
            double x = rect.left() + t.padding * dpmm;
            if (t.align & Qt::AlignRight)
                x = rect.right() - t.padding * dpmm - width;
            else if (t.align & Qt::AlignHCenter)
                x = rect.center().x() - width / 2;
            const double baseline = (top + i * t.lineHeight + t.ascent) * dpmm;
            painter.drawText(QPointF(x, baseline), line);
        }
    }
    if (t.frame != NoSides) {
        // The frame width is in millimetres like everything else; square caps and miter joins let
        // separate sides meet at the corners without a notch.
        QPen pen(Qt::black, t.frameWidth * dpmm, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        painter.setPen(pen);
        if (t.frame & TopSide)
            painter.drawLine(rect.topLeft(), rect.topRight());
        if (t.frame & BottomSide)
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        if (t.frame & LeftSide)
            painter.drawLine(rect.topLeft(), rect.bottomLeft());
        if (t.frame & RightSide)
            painter.drawLine(rect.topRight(), rect.bottomRight());
        // Later texts are then drawn with a default black pen rather than this frame's pen.
        painter.setPen(Qt::black);
    }
}

} // namespace

void paintPage(QPainter &painter, const Page &page, double dotsPerMm)
{
    // save and restore keep the pen and render hints set here from staying on the caller's
    // painter.
    painter.save();
    painter.setPen(Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const PlacedText &t : page.texts)
        paintText(painter, t, dotsPerMm);
    for (const PlacedRule &r : page.rules) {
        // Each rule carries its own width and line style; flat caps end it exactly at its end
        // points.
        painter.setPen(QPen(Qt::black, r.width * dotsPerMm, r.style, Qt::FlatCap));
        painter.drawLine(QLineF(r.line.p1() * dotsPerMm, r.line.p2() * dotsPerMm));
    }
    painter.restore();
}

void preparePrinter(QPrinter &printer, const Document &document)
{
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(document));
    printer.setDocName(document.title);
    printer.setCreator(QStringLiteral("garo"));
}

void printDocument(const Document &document, QPrinter &printer)
{
    const int count = int(document.pages.size());
    int first = 0;
    int last = count - 1;
    // A range counts only when the user picked one with a start above 0. Printer pages are 1-based
    // and capped at the page count: with 5 pages, a range of 2 to 9 prints indices 1 to 4.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::min(printer.fromPage(), count) - 1;
        last = std::min(printer.toPage(), count) - 1;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(QStringLiteral("Nie można rozpocząć wydruku."));
    // resolution is in dots per inch; 1200 dpi gives about 47.2 dots per millimetre.
    const double dpmm = printer.resolution() / 25.4;
    for (int i = first; i <= last; ++i) {
        // newPage runs only between pages, so no blank sheet comes first or last.
        if (i > first)
            printer.newPage();
        paintPage(painter, document.pages[i], dpmm);
    }
    painter.end();
}

void writePdf(const Document &document, const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageLayout(pageLayout(document));
    writer.setTitle(document.title);
    writer.setCreator(QStringLiteral("garo"));
    QPainter painter;
    if (!painter.begin(&writer))
        throw Error(
            QStringLiteral("Nie można zapisać pliku %1.").arg(QFileInfo(path).absoluteFilePath()));
    const double dpmm = writer.resolution() / 25.4;
    for (int i = 0; i < document.pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        paintPage(painter, document.pages[i], dpmm);
    }
    // A failure reported by end() raises the same Error as a failed begin, naming the absolute
    // path.
    if (!painter.end())
        throw Error(
            QStringLiteral("Nie można zapisać pliku %1.").arg(QFileInfo(path).absoluteFilePath()));
}

} // namespace garo::report
