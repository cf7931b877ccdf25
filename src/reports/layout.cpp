/*
 * Lays out a declared Report into pages of positioned texts and rules, all in millimetres. Text is
 * measured with cached, unhinted fonts on a 1200 dpi image; measureText breaks or shrinks the text
 * of each box and fixes its final height. layOutBand places the items of one band, moving items
 * down below boxes that grew and stretching the cells of a row to a common bottom. Paginator
 * stacks laid-out bands below the title and page header, opening a new page when a band would pass
 * the room left above the footer. finish() then adds the frame, title, header and footer with page
 * numbers. layOut feeds it the body sections and then the summary.
 */
#include "layout.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <tuple>

namespace garo::report {

namespace {

// Texts are measured at a printer's resolution, where unhinted glyph advances are what they
// are on paper.
constexpr double kMeasureDpi = 1200;
// About 47.24 pixels per mm; every device measurement is divided by this to get millimetres.
constexpr double kPixelsPerMm = kMeasureDpi / 25.4;
constexpr double kSmallestShrunkSize = 6;
// Tolerance for comparisons of computed millimetre values, so rounding noise does not trigger a
// page break or a move.
constexpr double kEpsilon = 1e-6;

const QPaintDevice *measureDevice()
{
    // Made once on first use; only its resolution matters, because fonts are measured against it
    // and the pixel itself is never drawn.
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        // 1200 dots per inch is about 47 244 dots per metre, the unit QImage takes.
        const int dotsPerMeter = qRound(kMeasureDpi / 0.0254);
        i.setDotsPerMeterX(dotsPerMeter);
        i.setDotsPerMeterY(dotsPerMeter);
        return i;
    }();
    return &image;
}

// A font with its metrics, made once per distinct Font: a long table measures the same few
// fonts thousands of times.
struct Measured
{
    QFont font;
    QFontMetricsF metrics;
};

const Measured &measured(const Font &font)
{
    using Key = std::tuple<double, bool, bool, bool>;
    // The cache is keyed on all four Font fields and never emptied, so each returned reference
    // stays valid for the life of the program.
    static std::map<Key, std::unique_ptr<Measured>> cache;
    std::unique_ptr<Measured> &m = cache[Key(font.size, font.bold, font.italic, font.underline)];
    if (!m) {
        const QFont f = qtFont(font);
        m = std::make_unique<Measured>(Measured {f, QFontMetricsF(f, measureDevice())});
    }
    return *m;
}

double widthMm(const QString &text, const Measured &m)
{
    return m.metrics.horizontalAdvance(text) / kPixelsPerMm;
}

// The lines of `text` within `width` mm.
QStringList breakLines(const QString &text, const Measured &m, double width)
{
    // An empty text has no lines, so such a box needs only its padding.
    if (text.isEmpty())
        return {};
    const bool breaks = text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    // A single line that fits skips QTextLayout, which is the common case in table cells.
    if (!breaks && widthMm(text, m) <= width)
        return {text};
    QString t = text;
    // "\r\n" is replaced first so that it counts as one break and not two. Every break then
    // becomes a LineSeparator, which QTextLayout breaks at within one paragraph.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(t, m.font, measureDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A negative width, as from padding wider than the box, is clamped to zero.
        line.setLineWidth(std::max(0.0, width) * kPixelsPerMm);
        QString s = t.mid(line.textStart(), line.textLength());
        // A line's text includes the separator or the space it wrapped at; these are trimmed so
        // alignment and comparisons see only the visible text.
        while (!s.isEmpty() && (s.back() == QChar::LineSeparator || s.back().isSpace()))
            s.chop(1);
        lines << s;
    }
    layout.endLayout();
    return lines;
}

PlacedText measureText(const Text &t)
{
    PlacedText p {
        .rect = QRectF(t.x, t.y, t.width, t.height),
        .text = t.text,
        .lines = {},
        .font = t.font,
        .align = t.align,
        .padding = t.padding,
        .lineHeight = 0,
        .ascent = 0,
        .frame = t.frame,
        .frameWidth = t.frameWidth,
        .fill = t.fill,
    };
    // Lines are broken within the width left after padding on both sides.
    const double inner = t.width - 2 * t.padding;
    if (t.shrink) {
        QString line = t.text;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Newlines become spaces because a shrunk box is one line. The font then steps down 0.5 pt
        // until the text fits or reaches 6 pt. Example: text 30 mm wide at 10 pt in 24 mm of inner
        // width stops near 8 pt, since unhinted widths scale with size.
        while (p.font.size > kSmallestShrunkSize && widthMm(line, measured(p.font)) > inner)
            p.font.size = std::max(kSmallestShrunkSize, p.font.size - 0.5);
        // An empty text leaves no lines rather than one empty line.
        if (!line.isEmpty())
            p.lines = QStringList {line};
    } else {
        p.lines = breakLines(t.text, measured(t.font), inner);
    }
    const Measured &m = measured(p.font);
    p.lineHeight = m.metrics.lineSpacing() / kPixelsPerMm;
    p.ascent = m.metrics.ascent() / kPixelsPerMm;
    const double needed = p.lines.size() * p.lineHeight + 2 * t.padding;
    // A shrinking box never grows, even when `grow` is set; its one line is kept as it stands.
    if (t.grow && !t.shrink) {
        p.rect.setHeight(std::max(t.height, needed));
    } else if (needed > t.height + kEpsilon && p.lines.size() > 1) {
        // What does not grow shows the lines that fit, the first one always.
        const auto fit = qsizetype((t.height - 2 * t.padding + kEpsilon) / p.lineHeight);
        p.lines = p.lines.mid(0, std::max<qsizetype>(1, fit));
    }
    return p;
}

// A band laid out from its own top edge.
struct LaidBand
{
    double height = 0;
    QList<PlacedText> texts;
    QList<PlacedRule> rules;
};

LaidBand layOutBand(const Band &band)
{
    // Every item with its declared place and how much it grew; items below a grown one (and
    // overlapping it across) move down by that much, and so on down the band.
    struct Entry
    {
        // Edges are the declared ones; growth is how much the box got taller, and shift is how far
        // it moves down because of growth above it.
        double left, right, top, declaredBottom, growth, shift;
        int text; // index into texts, or -1
        int rule; // index into rules, or -1
    };
    LaidBand out;
    QList<Entry> entries;
    QList<bool> stretches;
    double declaredBottom = 0;
    for (const Item &item : band.items) {
        if (const Text *t = std::get_if<Text>(&item)) {
            PlacedText p = measureText(*t);
            // Growth is zero unless the box grew, since measureText keeps the declared height
            // otherwise.
            const double growth = p.rect.height() - t->height;
            entries << Entry {t->x, t->x + t->width,       t->y, t->y + t->height, growth,
                              0,    int(out.texts.size()), -1};
            out.texts << p;
            stretches << t->stretch;
            declaredBottom = std::max(declaredBottom, t->y + t->height);
        } else {
            const Rule &r = std::get<Rule>(item);
            const double top = std::min(r.y1, r.y2);
            // Widened by 0.01 mm so a vertical rule, whose x1 equals x2, still has a horizontal
            // extent for the overlap test.
            entries << Entry {std::min(r.x1, r.x2) - 0.01,
                              std::max(r.x1, r.x2) + 0.01,
                              top,
                              std::max(r.y1, r.y2),
                              0,
                              0,
                              -1,
                              int(out.rules.size())};
            out.rules << PlacedRule {QLineF(r.x1, r.y1, r.x2, r.y2), r.width, r.style};
            declaredBottom = std::max(declaredBottom, std::max(r.y1, r.y2));
        }
    }
    QList<int> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorted by top so that every entry's shift is final before anything below it reads it; the
    // stable sort keeps declared order for equal tops.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return entries[a].top < entries[b].top; });
    double bottom = 0;
    for (int i = 0; i < order.size(); ++i) {
        Entry &e = entries[order[i]];
        for (int j = 0; j < i; ++j) {
            const Entry &above = entries[order[j]];
            // Only a strictly positive horizontal overlap counts, so boxes that merely touch at an
            // edge do not push each other.
            const bool below = above.declaredBottom <= e.top + kEpsilon;
            const bool across = std::min(above.right, e.right) - std::max(above.left, e.left) > 0;
            if (below && across)
                e.shift = std::max(e.shift, above.shift + above.growth);
        }
        bottom = std::max(bottom, e.declaredBottom + e.shift + e.growth);
    }
    // The empty space the declaration leaves below its lowest item is kept below the grown
    // content. Example: band 12 tall, items ending at 10, content ending at 15 gives a height of
    // 17.
    const double gapBelow = std::max(0.0, band.height - declaredBottom);
    out.height = std::max(band.height, bottom + gapBelow);
    // Stretching boxes that start on one line form a row: all of them reach the lowest bottom.
    std::map<qint64, double> rowBottoms;
    // Declared tops are rounded to thousandths of a mm, so cells whose tops differ only by
    // floating-point noise form one row.
    const auto rowKey = [](const Entry &e) {
        return qRound64(e.top * 1000);
    };
    // The first pass moves every item and records the lowest shifted bottom of each row. Only the
    // second pass stretches, because a row's bottom is known only after all its cells are moved.
    for (const Entry &e : entries) {
        if (e.text >= 0) {
            PlacedText &p = out.texts[e.text];
            p.rect.translate(0, e.shift);
            if (stretches[e.text]) {
                double &rowBottom = rowBottoms[rowKey(e)];
                rowBottom = std::max(rowBottom, p.rect.bottom());
            }
        } else {
            out.rules[e.rule].line.translate(0, e.shift);
        }
    }
    for (const Entry &e : entries) {
        if (e.text >= 0 && stretches[e.text])
            out.texts[e.text].rect.setBottom(rowBottoms[rowKey(e)]);
    }
    return out;
}

// Takes the band by value and returns the copy with the placeholders replaced, so the declared
// band keeps them for the other pages.
Band withPageNumbers(Band band, int page, int pages)
{
    for (Item &item : band.items) {
        if (Text *t = std::get_if<Text>(&item)) {
            t->text.replace(kPageNumber, QString::number(page));
            t->text.replace(kPageCount, QString::number(pages));
        }
    }
    return band;
}

// Puts bands one under another, starting a page where the next one does not fit.
class Paginator
{
public:
    explicit Paginator(const Report &report)
        : m_report(report)
    {
        // Room for the page footer at its tallest page number.
        const double footer = m_report.pageFooter.isEmpty()
            ? 0
            : layOutBand(withPageNumbers(m_report.pageFooter, 999, 999)).height;
        // m_limit is the lowest y a body band may reach on any page.
        m_limit = report.pageSize.height() - report.bottomMargin - footer;
        m_title = layOutBand(report.titleBand);
        // Opens the first page, which reserves room for the title band.
        startPage();
    }

    void add(const Band &band) { add(layOutBand(band)); }

    void add(const Group &group)
    {
        // A group without rows prints nothing, neither its header nor its footer.
        if (group.rows.isEmpty())
            return;
        const LaidBand header = layOutBand(group.header);
        const LaidBand repeated = layOutBand(group.repeatedHeader);
        const LaidBand first = layOutBand(group.rows.first());
        // The header and the first row are kept together on one page.
        if (!fits(header.height + first.height))
            startPage();
        put(header);
        put(first);
        for (qsizetype i = 1; i < group.rows.size(); ++i) {
            const LaidBand row = layOutBand(group.rows[i]);
            if (!fits(row.height)) {
                startPage();
                // The repeated header prints only on continuation pages; the first page already
                // has the group's own header.
                if (!group.repeatedHeader.isEmpty())
                    put(repeated);
            }
            put(row);
        }
        // The footer is placed like a standalone band, so it may move alone to a new page.
        if (!group.footer.isEmpty())
            add(layOutBand(group.footer));
    }

    Document finish()
    {
        Document doc {.title = m_report.title, .pageSize = m_report.pageSize, .pages = {}};
        // The page count is known only now, so headers and footers get their numbers here and not
        // during pagination.
        const int count = int(m_pages.size());
        for (int i = 0; i < count; ++i) {
            Page page;
            const QRectF &frame = m_report.pageFrame;
            if (!frame.isEmpty()) {
                const QPointF corners[]
                    = {frame.topLeft(), frame.topRight(), frame.bottomRight(), frame.bottomLeft()};
                for (int c = 0; c < 4; ++c)
                    page.rules << PlacedRule {QLineF(corners[c], corners[(c + 1) % 4]), kThinLine,
                                              Qt::SolidLine};
            }
            // The title and header are placed here, in the room startPage reserved for them at the
            // top of each page.
            double y = m_report.topMargin;
            if (i == 0)
                place(page, m_title, y);
            const LaidBand header = layOutBand(withPageNumbers(m_report.pageHeader, i + 1, count));
            place(page, header, y);
            page.texts += m_pages[i].texts;
            page.rules += m_pages[i].rules;
            const LaidBand footer = layOutBand(withPageNumbers(m_report.pageFooter, i + 1, count));
            // The footer is aligned to the bottom margin, whatever the page's content height.
            double footerTop = m_report.pageSize.height() - m_report.bottomMargin - footer.height;
            place(page, footer, footerTop);
            doc.pages << page;
        }
        return doc;
    }

private:
    // A fresh page takes any band, even one taller than the room, so an oversize band overflows
    // one page instead of opening empty pages endlessly.
    bool fits(double height) const { return m_fresh || m_y + height <= m_limit + kEpsilon; }

    void add(const LaidBand &band)
    {
        if (!fits(band.height))
            startPage();
        put(band);
    }

    void startPage()
    {
        m_pages.append(Page {});
        m_y = m_report.topMargin;
        if (m_pages.size() == 1)
            m_y += m_title.height;
        // The page header is laid out again with its page number at the end; its height does
        // not depend on the number.
        m_y += layOutBand(withPageNumbers(m_report.pageHeader, 1, 1)).height;
        m_fresh = true;
    }

    void put(const LaidBand &band)
    {
        place(m_pages.last(), band, m_y);
        m_fresh = false;
    }

    // Each item is copied and moved down by y; y then advances by the band's height, which may
    // exceed its items.
    static void place(Page &page, const LaidBand &band, double &y)
    {
        for (PlacedText t : band.texts) {
            t.rect.translate(0, y);
            page.texts << t;
        }
        for (PlacedRule r : band.rules) {
            r.line.translate(0, y);
            page.rules << r;
        }
        y += band.height;
    }

    const Report &m_report;
    LaidBand m_title;
    QList<Page> m_pages;
    double m_y = 0;
    double m_limit = 0;
    // True until a band is put on the current page.
    bool m_fresh = true;
};

} // namespace

QFont qtFont(const Font &font)
{
    QFont f;
    // Liberation Sans has the same metrics as Arial, so layouts keep their widths where only it is
    // installed.
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    f.setPointSizeF(font.size);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    // Without hinting, and with outline glyphs, advances scale linearly with resolution, so 1200
    // dpi measurements hold on any printer or screen.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

double textWidth(const QString &text, const Font &font)
{
    return widthMm(text, measured(font));
}

double lineHeight(const Font &font)
{
    return measured(font).metrics.lineSpacing() / kPixelsPerMm;
}

QStringList Page::textList() const
{
    QStringList out;
    for (const PlacedText &t : texts) {
        // Empty texts are left out, so frames and fills without words do not appear in the list.
        if (!t.text.isEmpty())
            out << t.text;
    }
    return out;
}

const PlacedText *Page::find(const QString &text) const
{
    for (const PlacedText &t : texts) {
        if (t.text == text)
            return &t;
    }
    return nullptr;
}

int Document::pageOf(const QString &text) const
{
    for (int i = 0; i < pages.size(); ++i) {
        if (pages[i].find(text))
            return i;
    }
    return -1;
}

Document layOut(const Report &report)
{
    Paginator paginator(report);
    for (const Section &section : report.body)
        std::visit([&](const auto &s) { paginator.add(s); }, section);
    // The summary follows the body and takes page breaks like any other band.
    if (!report.summary.isEmpty())
        paginator.add(report.summary);
    return paginator.finish();
}

} // namespace garo::report
