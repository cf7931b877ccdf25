#pragma once

#include "layout.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QVariant>

#include <functional>

namespace garo {
class Dataset;
}

// Pieces the three printed documents share: table rows, label and value pairs, value texts,
// the page footer, and the way a document is read, laid out and shown.
namespace garo::report {

inline const QColor kTitleFill(232, 232, 232);
inline constexpr double kCellPadding = 0.8;

// A column of a printed table. Figures stay on one line (shrinking if they must).
struct Column
{
    QString title {};
    double x = 0;
    double width = 0;
    Qt::Alignment align = Qt::AlignLeft;
    bool figure = false;
};

// One cell per column at `y`, as tall as the tallest; cells grow with their text.
QList<Item> cells(const QList<Column> &columns, const QStringList &values, const Font &font,
                  double y = 0, int frame = AllSides, double frameWidth = kThinLine);
// The column titles, centred on a grey ground.
QList<Item> titleCells(const QList<Column> &columns, const Font &font, double y = 0);

// A label and, right after it, its value, which wraps up to `right` (mm) and grows.
QList<Item> pair(double x, double y, const QString &label, const QString &value,
                 const Font &labelFont, const Font &valueFont, double right);
// The widest of `labels` in `font`, in mm.
double widest(const QStringList &labels, const Font &font);

// Values as printed: amounts with two decimals ("1234,50"), dates as 2024-03-01; nothing for
// a null value.
QString amountText(const QVariant &value);
QString dateText(const QVariant &value);
// A value of any visible row of a dataset.
QVariant at(const Dataset &dataset, int row, const QString &field);

// "Data wydruku: 2024-03-01 14:05:09" at `left`, "Strona 1 z 2" ending at `right`.
Band printedAtFooter(const QDateTime &printedAt, double left, double right, const Font &font);

// Lays a document out with the wait cursor showing, then shows it in the preview.
void previewWithWaitCursor(QWidget *parent, const std::function<Document()> &layOutDocument);

// The document `key` as printed now: its print queries (WorkOrderPrintData, InvoicePrintData)
// read and laid out by `layOutDocument`; the queries are closed again with `Data`.
template<typename Data>
Document readAndLayOut(const QSqlDatabase &db, int key,
                       Document (*layOutDocument)(const Data &, const QDateTime &))
{
    Data data(db);
    data.open(key);
    return layOutDocument(data, QDateTime::currentDateTime());
}

} // namespace garo::report
