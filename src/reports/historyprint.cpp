/*
 * Builds the printed vehicle service history as a report of positioned items (sizes in mm) and
 * hands it to layOut. The title band and the page footer frame the body. The body is a band of
 * vehicle details read from `vehicle`, followed by a group with one row per record of `history`,
 * sorted by completion date. kColumns drives both the title cells and every data row, so titles
 * and values share x positions and widths. The preview and the PDF writer both go through
 * layOutVehicleHistory and stamp the current time as the print time.
 */
#include "historyprint.h"

#include "docparts.h"
#include "paint.h"

#include "data/dataset.h"
#include "data/format.h"

#include <algorithm>
#include <numeric>

namespace garo {

using namespace report;

namespace {

constexpr double kLeft = 20;
constexpr double kRight = 190;
constexpr double kRowHeight = 8;
constexpr double kHeavyRule = 0.5; // "2 pixels" of the screen

const Font kLabel {.size = 10};
const Font kValue {.size = 10, .bold = true};

// The columns tile the printable width with no gaps: each x is the previous x plus its width, and
// the last one ends at 166 + 24 = 190, which is kRight.
const QList<Column> kColumns {
    {.title = "Data realizacji", .x = 20, .width = 25},
    {.title = "Kod czyn. obs.", .x = 45, .width = 25},
    {.title = "Nazwa czynności obsługowej", .x = 70, .width = 40},
    {.title = "Opis", .x = 110, .width = 31},
    {.title = "Mechanik", .x = 141, .width = 25},
    {.title = "Nr zlecenia", .x = 166, .width = 24},
};

// The column titles, each underlined by a heavy rule at the bottom of the row; room for two
// lines, as the narrow columns need.
QList<Item> titles(double y)
{
    QList<Item> items;
    // Bottom alignment puts one-line titles on the same baseline as two-line ones, directly above
    // the heavy rule.
    for (const Column &c : kColumns)
        items << Text {.x = c.x,
                       .y = y,
                       .width = c.width,
                       .height = 2 * lineHeight(kValue) + 1,
                       .text = c.title,
                       .font = kValue,
                       .align = Qt::AlignLeft | Qt::AlignBottom,
                       .grow = true,
                       .stretch = true,
                       .frame = BottomSide,
                       .frameWidth = kHeavyRule,
                       .padding = 0.5};
    return items;
}

// Nine label and value lines, stepped 10 mm apart from y = 3, so the last one starts at y = 83
// inside the fixed 95 mm band. Labels are right-aligned in a 37 mm box that ends at x = 57, and
// values start at x = 58.
Band vehicleBand(const Dataset &vehicle)
{
    struct Line
    {
        const char *label, *field;
    };
    static const Line lines[] = {
        {"Nr rejestracyjny:", "P_NR_REJ"},
        {"Klient:", "clc_klient"},
        {"Marka:", "M_NAZWA"},
        {"Model:", "P_MODEL"},
        {"Rok produkcji:", "P_ROK_PROD"},
        {"Pojemność silnika:", "P_SILNIK"},
        {"Samochód ciężarowy:", "clc_ciezarowy"},
        {"Nr silnika:", "P_NR_SILNIKA"},
        {"Nr nadwozia:", "P_NR_NADWOZIA"},
    };
    const double line = lineHeight(kValue);
    Band band {.height = 95};
    double y = 3;
    for (const Line &l : lines) {
        band.items << Text {.x = kLeft,
                            .y = y,
                            .width = 37,
                            .height = line,
                            .text = QString::fromUtf8(l.label),
                            .font = kLabel,
                            .align = Qt::AlignRight | Qt::AlignTop}
                   << Text {.x = 58,
                            .y = y,
                            .width = kRight - 58,
                            .height = line,
                            .text = vehicle.text(QString::fromLatin1(l.field)),
                            .font = kValue,
                            .grow = true};
        // The step is fixed at 10 mm and does not depend on how tall a grown value became.
        y += 10;
    }
    return band;
}

// The history's rows by completion date, the earliest first; rows of one date keep their order.
QList<int> byCompletionDate(const Dataset &history)
{
    // Sorts indices 0..n-1 rather than the rows themselves, so the dataset itself is left
    // untouched.
    QList<int> rows(history.rowCount());
    std::iota(rows.begin(), rows.end(), 0);
    // Looks up the column once, outside the comparator, which runs O(n log n) times.
    const int column = history.fieldIndex(QStringLiteral("ZW_TERM_REALIZ"));
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const QDate da = history.value(a, column).toDate();
        const QDate db = history.value(b, column).toDate();
        // A row without a valid date counts as earlier than any dated row, so undated rows come
        // first. Two undated rows compare equal, and stable_sort keeps them in their dataset
        // order.
        return da.isValid() ? db.isValid() && da < db : db.isValid();
    });
    return rows;
}

Group historyGroup(const Dataset &history)
{
    Group group;
    group.header = Band {
        .height = 17,
        .items = {Text {.x = kLeft,
                        .y = 1,
                        .width = kRight - kLeft,
                        .height = lineHeight(kLabel),
                        .text = "Wykonane czynności obsługowe:",
                        .font = {.size = 10, .italic = true}}},
    };
    group.header.items << titles(6);
    // Holds the titles alone, at y = 1, without the caption that the first header carries.
    group.repeatedHeader = Band {.height = 0, .items = titles(1)};
    for (int row : byCompletionDate(history)) {
        // The values are listed in kColumns order, because cells pairs the values with the columns
        // by position.
        const QStringList values {
            dateText(at(history, row, "ZW_TERM_REALIZ")), at(history, row, "ZWP_A_KOD").toString(),
            at(history, row, "ZWP_A_NAZWA").toString(),   at(history, row, "ZWP_OPIS").toString(),
            at(history, row, "clc_mechanik").toString(),  at(history, row, "ZW_NR").toString(),
        };
        Band band {.height = kRowHeight, .items = cells(kColumns, values, kLabel, 0, NoSides)};
        // Every cell is set to kRowHeight, replacing the height cells gave it, so each row is 8
        // mm. std::get throws if cells ever returns an item that is not a Text.
        for (Item &item : band.items)
            std::get<Text>(item).height = kRowHeight;
        // A dotted separator runs along the bottom edge of each row.
        band.items << Rule {
            .x1 = kLeft, .y1 = kRowHeight, .x2 = kRight, .y2 = kRowHeight, .style = Qt::DotLine};
        group.rows << band;
    }
    // The heavy rule closes the table, 0.5 mm into a 6 mm band.
    group.footer = Band {
        .height = 6,
        .items = {Rule {.x1 = kLeft, .y1 = 0.5, .x2 = kRight, .y2 = 0.5, .width = kHeavyRule}}};
    return group;
}

// Date and time sit in separate boxes at x = 40 and x = 58. The page text puts kPageNumber and
// kPageCount in the places of %1 and %2.
Band pageFooter(const QDateTime &printedAt)
{
    const Font font {.size = 8};
    const double line = lineHeight(font);
    return Band {
        .height = 15,
        .items = {
            Text {.x = kLeft, .y = 6, .width = 20, .height = line,
                  .text = QStringLiteral("Data wydruku:"), .font = font},
            Text {.x = 40, .y = 6, .width = 18, .height = line,
                  .text = formatDate(printedAt.date()), .font = font},
            Text {.x = 58, .y = 6, .width = 20, .height = line,
                  .text = printedAt.time().toString(QStringLiteral("hh:mm:ss")), .font = font},
            Text {.x = 137, .y = 6, .width = kRight - 137, .height = line,
                  .text = QStringLiteral("Strona %1 z %2").arg(kPageNumber, kPageCount),
                  .font = font},
        },
    };
}

} // namespace

Document layOutVehicleHistory(const Dataset &vehicle, const Dataset &history,
                              const QDateTime &printedAt)
{
    // Throws before anything is laid out when `vehicle` has no current row.
    if (vehicle.currentRow() < 0)
        throw Error(QStringLiteral("Nie ma takiego pojazdu."));
    Report r {
        .title = QStringLiteral("Informacje o pojeździe ") + vehicle.text("P_NR_REJ"),
        .titleBand = {.height = 25,
                      .items = {Text {.x = kLeft,
                                      .y = 6,
                                      .width = kRight - kLeft,
                                      .height = 10,
                                      .text = "Informacje o Pojeździe",
                                      .font = {.size = 16, .bold = true},
                                      .align = Qt::AlignHCenter | Qt::AlignTop}}},
        .pageFooter = pageFooter(printedAt),
    };
    // The vehicle band comes first, then the history group.
    r.body << vehicleBand(vehicle) << historyGroup(history);
    return layOut(r);
}

void previewVehicleHistory(QWidget *parent, const Dataset &vehicle, const Dataset &history)
{
    // The datasets are captured by reference, so they must stay alive while previewWithWaitCursor
    // runs the lambda. The print time is taken when the layout runs.
    previewWithWaitCursor(parent, [&] {
        return layOutVehicleHistory(vehicle, history, QDateTime::currentDateTime());
    });
}

void writeVehicleHistoryPdf(const Dataset &vehicle, const Dataset &history, const QString &path)
{
    // The PDF carries the time it was written as its print time.
    writePdf(layOutVehicleHistory(vehicle, history, QDateTime::currentDateTime()), path);
}

} // namespace garo
