/*
 * Lays out the monthly VAT sales register as a landscape report: a title with the month and the
 * workshop, a table of one row per register row with a running number, and a footer band with
 * per-rate totals and a grand-total line. The columns are fixed document columns followed by one
 * column per register rate and a total column, all sharing the remaining width. amountCells turns
 * per-rate net and VAT amounts into cells in the same order for both the rows and the footer, so
 * the amounts line up under the same columns.
 */
#include "vatregisterprint.h"

#include "docparts.h"

#include "data/format.h"

namespace garo {

using namespace report;

namespace {

constexpr double kLeft = 10;
constexpr double kRight = 287;
const Font kCellFont {.size = 7};
const Font kTitleFont {.size = 7, .bold = true};

// The columns of the register: the document, then one per rate (net over VAT) and the total.
QList<Column> registerColumns()
{
    QList<Column> columns = {
        {.title = "Lp.", .x = kLeft, .width = 7, .align = Qt::AlignRight},
        {.title = "Data wyst. / sprzed.", .x = 17, .width = 16},
        {.title = "Numer dokumentu", .x = 33, .width = 24},
        {.title = "Nr KSeF", .x = 57, .width = 30},
        {.title = "Nabywca", .x = 87, .width = 33},
        {.title = "NIP", .x = 120, .width = 20},
        {.title = "GTU", .x = 140, .width = 12},
    };
    // The rate columns and the total column share 152 to 287 mm equally: with 4 rates each would
    // be 135 / 5 = 27 mm.
    double x = 152;
    const double width = (kRight - x) / (kRegisterRates + 1);
    for (int i = 0; i < kRegisterRates; ++i) {
        const auto rate = RegisterRate(i);
        columns << Column {
            .title = registerRateTitle(rate)
                + (rateHasVat(rate) ? QStringLiteral(" netto / VAT") : QStringLiteral(" netto")),
            .x = x,
            .width = width,
            .align = Qt::AlignRight};
        x += width;
    }
    // The total column takes whatever remains up to kRight, so rounding in the shared width leaves
    // no gap at the right edge.
    columns << Column {
        .title = "Razem netto / VAT", .x = x, .width = kRight - x, .align = Qt::AlignRight};
    return columns;
}

QString amount(const Decimal &value)
{
    // Every amount on the register goes through this one formatter.
    return csvAmount(value);
}

// Net over VAT of every rate, and the totals.
QStringList amountCells(const RateAmounts &net, const RateAmounts &vat)
{
    QStringList values;
    for (int i = 0; i < kRegisterRates; ++i) {
        // A rate with neither net nor VAT gets an empty cell instead of zeros; a rate with VAT
        // shows net above VAT on two lines, one without VAT shows only the net.
        const bool any = net[size_t(i)].sign() != 0 || vat[size_t(i)].sign() != 0;
        if (!any)
            values << QString();
        else if (rateHasVat(RegisterRate(i)))
            values << amount(net[size_t(i)]) + "\n" + amount(vat[size_t(i)]);
        else
            values << amount(net[size_t(i)]);
    }
    // The total cell always shows both sums, even when they are zero.
    values << amount(sumOf(net)) + "\n" + amount(sumOf(vat));
    return values;
}

} // namespace

QString monthTitle(int year, int month)
{
    static const char *const names[]
        = {"styczeń", "luty",     "marzec",   "kwiecień",    "maj",      "czerwiec",
           "lipiec",  "sierpień", "wrzesień", "październik", "listopad", "grudzień"};
    // The month is clamped to 1..12, so 0 gives the first name and 13 the last; month 3 gives
    // "marzec" followed by the year.
    return QString::fromUtf8(names[qBound(1, month, 12) - 1]) + ' ' + QString::number(year);
}

Document layOutSalesRegister(const SalesRegister &reg, const QString &workshop,
                             const QDateTime &printedAt)
{
    const QList<Column> columns = registerColumns();
    const QString title
        = QStringLiteral("Rejestr sprzedaży VAT – ") + monthTitle(reg.year, reg.month);
    Report r {
        .title = title,
        .pageSize = {297, 210},
        .titleBand = {.height = 16,
                      .items = {Text {.x = kLeft,
                                      .y = 0,
                                      .width = kRight - kLeft,
                                      .height = 8,
                                      .text = title.toUpper(),
                                      .font = {.size = 13, .bold = true},
                                      .align = Qt::AlignHCenter | Qt::AlignTop},
                                Text {.x = kLeft,
                                      .y = 8,
                                      .width = kRight - kLeft,
                                      .height = 5,
                                      .text = workshop,
                                      .font = {.size = 9},
                                      .align = Qt::AlignHCenter | Qt::AlignTop}}},
        .pageFooter = printedAtFooter(printedAt, kLeft, kRight, {.size = 7}),
    };
    Group rows;
    rows.header = Band {.height = 0, .items = titleCells(columns, kTitleFont)};
    rows.repeatedHeader = rows.header;
    int lp = 0;
    for (const RegisterRow &row : reg.rows) {
        QString number = row.number;
        if (row.correction)
            number += QStringLiteral("\nkorekta do ") + row.correctedNumber;
        // With no country or PL the bare id is shown; any other country is put in front, so DE and
        // 123 give "DE 123".
        const QString id = row.buyerCountry.isEmpty() || row.buyerCountry == QLatin1String("PL")
            ? row.buyerId
            : row.buyerCountry + ' ' + row.buyerId;
        const QStringList values
            = QStringList {QString::number(++lp),
                           formatDate(row.issueDate) + "\n" + formatDate(row.saleDate),
                           number,
                           row.ksefText(),
                           row.buyerName,
                           id,
                           row.gtu07 ? QStringLiteral("GTU_07") : QString()}
            + amountCells(row.net, row.vat);
        rows.rows << Band {.height = 0, .items = cells(columns, values, kCellFont)};
    }
    // Seven empty cells stand for the document columns, with the document count in the buyer
    // column (index 4); the rate and total cells follow, so they line up with the rows' amounts.
    QStringList totals(7);
    totals[4] = QStringLiteral("Razem (%1 dok.)").arg(reg.rows.size());
    totals << amountCells(reg.net, reg.vat);
    Band footer {.height = 0, .items = cells(columns, totals, kTitleFont)};
    const Font summaryFont {.size = 9, .bold = true};
    // The summary line sits 12 mm down in the footer band, below the totals row; brutto is net
    // plus VAT.
    footer.items << Text {.x = kLeft,
                          .y = 12,
                          .width = kRight - kLeft,
                          .height = lineHeight(summaryFont),
                          .text = QStringLiteral("Razem netto: %1 zł   VAT: %2 zł   brutto: %3 zł")
                                      .arg(amount(reg.netTotal()), amount(reg.vatTotal()),
                                           amount(reg.netTotal() + reg.vatTotal())),
                          .font = summaryFont,
                          .align = Qt::AlignRight | Qt::AlignTop};
    rows.footer = footer;
    // With no rows, a notice band comes first; the group is still added after it.
    if (reg.rows.isEmpty()) {
        r.body << Band {.height = 10,
                        .items = {Text {.x = kLeft,
                                        .y = 2,
                                        .width = kRight - kLeft,
                                        .height = 6,
                                        .text = QStringLiteral("Brak dokumentów sprzedaży w tym "
                                                               "miesiącu."),
                                        .font = {.size = 10}}}};
    }
    r.body << rows;
    return layOut(r);
}

} // namespace garo
