/*
 * Supplies the building blocks the printouts share: framed table cells and title cells from Column
 * lists, label-and-value pairs, null-aware amount and date texts, a footer with print time and
 * page marks, and a preview call that keeps a wait cursor while a document is laid out. Widths
 * come from textWidth and heights from the font's lineHeight.
 */
#include "docparts.h"

#include "preview.h"

#include "data/dataset.h"
#include "data/format.h"

#include <QApplication>
#include <QRegularExpression>

#include <algorithm>

namespace garo::report {

QList<Item> cells(const QList<Column> &columns, const QStringList &values, const Font &font,
                  double y, int frame, double frameWidth)
{
    // Texts keep clear of heavy frames too.
    const double padding = kCellPadding + (frame != NoSides ? frameWidth / 2 : 0);
    // Example: with a frame of width 0.6, the padding grows by 0.3 and the cell height by 0.6 over
    // the line height plus twice kCellPadding.
    const double height = lineHeight(font) + 2 * padding;
    QList<Item> items;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const Column &c = columns[i];
        // values.value(i) gives an empty text when there are fewer values than columns; figure
        // columns set shrink instead of grow.
        items << Text {
            .x = c.x,
            .y = y,
            .width = c.width,
            .height = height,
            .text = values.value(i),
            .font = font,
            .align = c.align | Qt::AlignVCenter,
            .grow = !c.figure,
            .shrink = c.figure,
            .stretch = true,
            .frame = frame,
            .frameWidth = frameWidth,
            .padding = padding,
        };
    }
    return items;
}

QList<Item> titleCells(const QList<Column> &columns, const Font &font, double y)
{
    QList<Item> items;
    for (const Column &c : columns) {
        // A title never breaks inside a word: a narrow column gets a smaller font.
        const QStringList words
            = c.title.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        Font fitted = font;
        // The widest single word must fit the column less its padding. The size steps down by 0.5
        // and stops at 6 even if the word still does not fit.
        while (fitted.size > 6 && widest(words, fitted) > c.width - 2 * kCellPadding)
            fitted.size -= 0.5;
        // The height follows the original font, so every title cell of one call has the same
        // height whatever its fitted size.
        items << Text {
            .x = c.x,
            .y = y,
            .width = c.width,
            .height = lineHeight(font) + 2 * kCellPadding,
            .text = c.title,
            .font = fitted,
            .align = Qt::AlignCenter,
            .grow = true,
            .stretch = true,
            .frame = AllSides,
            .fill = kTitleFill,
            .padding = kCellPadding,
        };
    }
    return items;
}

QList<Item> pair(double x, double y, const QString &label, const QString &value,
                 const Font &labelFont, const Font &valueFont, double right)
{
    const double labelWidth = textWidth(label, labelFont);
    // The value starts one space width after the label and keeps a width of at least 1 even when
    // the label passes `right`.
    const double valueX = x + labelWidth + textWidth(QStringLiteral(" "), labelFont);
    const double height = lineHeight(valueFont);
    return {
        Text {.x = x,
              .y = y,
              .width = labelWidth + 0.5,
              .height = height,
              .text = label,
              .font = labelFont},
        Text {.x = valueX,
              .y = y,
              .width = std::max(right - valueX, 1.0),
              .height = height,
              .text = value,
              .font = valueFont,
              .grow = true},
    };
}

double widest(const QStringList &labels, const Font &font)
{
    double width = 0;
    for (const QString &label : labels)
        width = std::max(width, textWidth(label, font));
    return width;
}

QString amountText(const QVariant &value)
{
    // A null value prints as empty rather than as 0 or a default date.
    return value.isNull() ? QString() : formatNumber(value.toDouble(), kAmountFormat);
}

QString dateText(const QVariant &value)
{
    return value.isNull() ? QString() : formatDate(value.toDate());
}

QVariant at(const Dataset &dataset, int row, const QString &field)
{
    return dataset.value(row, dataset.fieldIndex(field));
}

Band printedAtFooter(const QDateTime &printedAt, double left, double right, const Font &font)
{
    const double height = lineHeight(font);
    const QString when = formatDate(printedAt.date()) + QLatin1Char(' ')
        + printedAt.time().toString(QStringLiteral("hh:mm:ss"));
    // The width is split in two halves: the print time on the left, the kPageNumber and kPageCount
    // marks right-aligned.
    return Band {
        .height = height + 1,
        .items = {
            Text {.x = left, .y = 1, .width = (right - left) / 2, .height = height,
                  .text = QStringLiteral("Data wydruku: ") + when, .font = font},
            Text {.x = (left + right) / 2, .y = 1, .width = (right - left) / 2, .height = height,
                  .text = QStringLiteral("Strona %1 z %2").arg(kPageNumber, kPageCount),
                  .font = font, .align = Qt::AlignRight | Qt::AlignTop},
        },
    };
}

void previewWithWaitCursor(QWidget *parent, const std::function<Document()> &layOutDocument)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Document document;
    try {
        document = layOutDocument();
    } catch (...) {
        // The cursor is restored before the exception goes on, and before showPreview, so the
        // preview never opens under the wait cursor.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    showPreview(parent, document);
}

} // namespace garo::report
