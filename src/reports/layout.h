#pragma once

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <variant>

// The report layout engine: a document is declared as bands of text boxes and rules, placed in
// millimetres, and laid out into pages of positioned items; painting them is paint.h's work.
//
// A declaration reads top to bottom as the printed page does:
//
//   Report r {.title = "ZW/2024/17"};
//   r.titleBand = {.height = 20, .items = {Text {.x = 20, .width = 170, .height = 8,
//                  .text = "ZLECENIE WARSZTATOWE", .font = {.size = 16, .bold = true},
//                  .align = Qt::AlignHCenter}}};
//   r.body << Band {...} << Group {.header = ..., .rows = ..., .footer = ...};
//   r.pageFooter = {.height = 6, .items = {Text {..., .text = "Strona [PAGE#] z [TOTALPAGES#]"}}};
//   Document pages = layOut(r);
//
// x is measured from the left edge of the sheet, y from the top of the item's band.
namespace garo::report {

// Placeholders of page footers and headers, replaced once the page count is known.
inline const QString kPageNumber = QStringLiteral("[PAGE#]");
inline const QString kPageCount = QStringLiteral("[TOTALPAGES#]");

// Arial (or the metric-compatible Liberation Sans where Arial is not installed).
struct Font
{
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const Font &) const = default;
};

// Sides of a framed box, combined with |.
enum Side { NoSides = 0, LeftSide = 1, TopSide = 2, RightSide = 4, BottomSide = 8, AllSides = 15 };

inline constexpr double kThinLine = 0.2; // mm: frames of cells and boxes
inline constexpr double kHeavyLine = 0.5; // mm: totals, underlining rules

// A text box. Its text wraps at word boundaries (or anywhere inside a word too long for a
// line) within the width less the padding; "\n" starts a new line.
struct Text
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0; // the least height; a growing box gets taller when its text needs it
    QString text {};
    Font font {};
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    // Grows downwards to hold its whole text, pushing down what lies below it on its band and
    // the band itself; a box that does not grow shows the lines that fit (at least one).
    bool grow = false;
    // One line only: the font gets smaller (down to 6 pt) until the text fits the width.
    // For figures in narrow columns, which must never break.
    bool shrink = false;
    // As tall as the tallest of the stretching boxes that start at the same y on its band:
    // the cells of a table row.
    bool stretch = false;
    int frame = NoSides;
    double frameWidth = kThinLine;
    QColor fill {}; // background; none when invalid
    double padding = 0; // mm inside the box on every side
};

// A straight line.
struct Rule
{
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    double width = kThinLine;
    Qt::PenStyle style = Qt::SolidLine;
};

using Item = std::variant<Text, Rule>;

// A horizontal strip of the page. Its height is the declared one, or more when a box in it
// grew; bands are never split across pages.
struct Band
{
    double height = 0;
    QList<Item> items {};

    bool isEmpty() const { return height <= 0 && items.isEmpty(); }
};

// Rows of data between a header and a footer. Without rows nothing of it prints. The header
// stays on the page of the first row; when the rows go on to another page, `repeatedHeader`
// (column titles, say) prints at its top first.
struct Group
{
    Band header {};
    Band repeatedHeader {};
    QList<Band> rows {};
    Band footer {};
};

using Section = std::variant<Band, Group>;

struct Report
{
    QString title {}; // of the document: the PDF's title and the preview's caption
    QSizeF pageSize {210, 297};
    double topMargin = 10;
    double bottomMargin = 10;
    QRectF pageFrame {}; // drawn on every page when not empty
    Band titleBand {}; // on the first page only, above the page header
    Band pageHeader {}; // at the top of every page
    QList<Section> body {};
    Band summary {}; // after the body
    Band pageFooter {}; // at the bottom of every page; may hold kPageNumber and kPageCount
};

// --- The laid-out document ------------------------------------------------------------------

// A text box where it landed, in mm from the sheet's top-left corner, with its lines broken.
struct PlacedText
{
    QRectF rect;
    QString text {};
    QStringList lines;
    Font font; // as printed (a shrunk box has the smaller size)
    Qt::Alignment align;
    double padding;
    double lineHeight; // mm from one baseline to the next
    double ascent; // mm from the top of a line to its baseline
    int frame;
    double frameWidth;
    QColor fill;
};

struct PlacedRule
{
    QLineF line;
    double width;
    Qt::PenStyle style;
};

struct Page
{
    // In the order they were placed: band by band, and in a band as declared.
    QList<PlacedText> texts;
    QList<PlacedRule> rules;

    // The texts of the page in their order.
    QStringList textList() const;
    // The first text that equals `text`; nullptr when there is none.
    const PlacedText *find(const QString &text) const;
};

struct Document
{
    QString title;
    QSizeF pageSize;
    QList<Page> pages;

    // Index of the first page that holds `text`, -1 when none does.
    int pageOf(const QString &text) const;
};

Document layOut(const Report &report);

// The Qt font of `font`, measured and painted without hinting so that widths scale with the
// resolution: what is laid out at one resolution fits at any other.
QFont qtFont(const Font &font);

// Width of `text` on one line in `font`, in mm: for placing a value right after its label.
double textWidth(const QString &text, const Font &font);
// Height of one line of `font`, in mm.
double lineHeight(const Font &font);

} // namespace garo::report
