/*
 * Builds the printed demand letter from a DemandLetter: a letterhead title band, an intro line, a
 * table of overdue invoices with a total, a payment request with a place to sign, and a page
 * footer. Everything is placed in page units between kLeft and kRight and handed to layOut. The
 * preview takes the date and print time from the clock; the PDF variant takes the day from its
 * caller.
 */
#include "demandletterprint.h"

#include "docparts.h"
#include "paint.h"

#include "data/format.h"
#include "modules/invoicing/demandletter.h"
#include "modules/workorders/paymentrules.h"

namespace garo {

using namespace report;

namespace {

constexpr double kLeft = 20;
constexpr double kRight = 190;

const Font kText {.size = 10};
const Font kBold {.size = 10, .bold = true};
const Font kCell {.size = 9};
const Font kCellBold {.size = 9, .bold = true};

// The columns tile the width: each x is the previous x plus its width, from 20 up to 158 + 32 =
// 190, which is kRight.
const QList<Column> kColumns {
    {.title = "Nr faktury", .x = 20, .width = 30},
    {.title = "Data wystawienia", .x = 50, .width = 27},
    {.title = "Termin płatności", .x = 77, .width = 27},
    {.title = "Dni po terminie", .x = 104, .width = 22, .align = Qt::AlignRight, .figure = true},
    {.title = "Kwota faktury [zł]", .x = 126, .width = 32, .align = Qt::AlignRight, .figure = true},
    {.title = "Do zapłaty [zł]", .x = 158, .width = 32, .align = Qt::AlignRight, .figure = true},
};

// The defaults span the full width of the letter, left-aligned.
Text line(double y, const QString &text, const Font &font = kText,
          Qt::Alignment align = Qt::AlignLeft, double x = kLeft, double right = kRight)
{
    return Text {.x = x,
                 .y = y,
                 .width = right - x,
                 .height = lineHeight(font),
                 .text = text,
                 .font = font,
                 .align = align,
                 .grow = true};
}

Band letterhead(const DemandLetter &l)
{
    // The line pitch is the font's line height plus 0.5 of spacing; lines after the seller's name
    // drop a further 2.
    const double h = lineHeight(kText) + 0.5;
    Band band {.height = 75};
    // The seller block runs from kLeft to 120, with the place and date right-aligned from 120 to
    // kRight on the same first line. An empty town leaves only the date, with no comma. The buyer
    // block starts at 115 from 28 down, and the title is centred across the full width at 58,
    // inside the band's 75.
    band.items << line(0, l.sellerName, kBold, Qt::AlignLeft, kLeft, 120)
               << line(h + 2, l.sellerAddress, kText, Qt::AlignLeft, kLeft, 120)
               << line(2 * h + 2, l.sellerPostcodeLine, kText, Qt::AlignLeft, kLeft, 120)
               << line(3 * h + 2, QStringLiteral("NIP: ") + l.sellerNip, kText, Qt::AlignLeft,
                       kLeft, 120)
               << line(0,
                       (l.sellerTown.isEmpty() ? QString() : l.sellerTown + QStringLiteral(", "))
                           + formatDate(l.date),
                       kText, Qt::AlignRight, 120, kRight)
               << line(28, l.buyerName, kBold, Qt::AlignLeft, 115, kRight)
               << line(28 + h + 1, l.buyerAddress, kText, Qt::AlignLeft, 115, kRight)
               << line(28 + 2 * h + 1, l.buyerPostcodeLine, kText, Qt::AlignLeft, 115, kRight)
               << line(58, QStringLiteral("WEZWANIE DO ZAPŁATY"), {.size = 14, .bold = true},
                       Qt::AlignHCenter);
    return band;
}

} // namespace

Document layOutDemandLetter(const DemandLetter &l, const QDateTime &printedAt)
{
    Report r {.title = QStringLiteral("Wezwanie do zapłaty")};
    r.titleBand = letterhead(l);
    r.body << Band {.height = 14,
                    .items = {line(0,
                                   QStringLiteral("Według naszej ewidencji na dzień %1 nie"
                                                  " otrzymaliśmy zapłaty za następujące"
                                                  " faktury, których termin płatności już"
                                                  " minął:")
                                       .arg(formatDate(l.date)))}};
    // The same title cells serve as both header and repeatedHeader.
    Group table {.header = {.items = titleCells(kColumns, kCellBold)}};
    table.repeatedHeader = table.header;
    for (const DemandItem &item : l.items) {
        table.rows << Band {
            .items
            = cells(kColumns,
                    {item.number, formatDate(item.date), formatDate(item.dueDate),
                     QString::number(item.daysLate), moneyText(item.due), moneyText(item.left)},
                    kCell)};
    }
    // The first footer cell spans the first five columns, 20 to 158, so the total sits under the
    // "Do zapłaty [zł]" column.
    table.footer.items = cells({{.x = 20, .width = 138, .align = Qt::AlignRight},
                                {.x = 158, .width = 32, .align = Qt::AlignRight, .figure = true}},
                               {QStringLiteral("Razem do zapłaty"), moneyText(l.total)}, kCellBold,
                               0, AllSides, kHeavyLine);
    r.body << table;
    QString pay = QStringLiteral("Prosimy o zapłatę kwoty %1 zł w terminie 7 dni od otrzymania"
                                 " niniejszego wezwania")
                      .arg(moneyText(l.total));
    // The account is added only when known, and the bank in parentheses only with it; a bank
    // without an account prints nothing.
    if (!l.sellerAccount.isEmpty())
        pay += QStringLiteral(" na rachunek bankowy nr %1%2")
                   .arg(l.sellerAccount,
                        l.sellerBank.isEmpty()
                            ? QString()
                            : QStringLiteral(" (") + l.sellerBank + QStringLiteral(")"));
    pay += QStringLiteral(". Jeżeli należność została już zapłacona, prosimy uznać to wezwanie"
                          " za nieaktualne.");
    // The signature rule at 35, from 140 to 185, sits just above the "Podpis" label at 36.
    r.summary = Band {.height = 45,
                      .items = {line(8, pay),
                                line(36, QStringLiteral("Podpis"), {.size = 8}, Qt::AlignLeft, 140),
                                Rule {.x1 = 140, .y1 = 35, .x2 = 185, .y2 = 35}}};
    r.pageFooter = printedAtFooter(printedAt, kLeft, kRight, {.size = 8});
    return layOut(r);
}

void previewDemandLetter(QWidget *parent, const QSqlDatabase &db, int customerKey, int sellerKey)
{
    // readDemandLetter runs before the wait cursor is set, so its Error reaches the caller under
    // the normal cursor.
    const DemandLetter letter = readDemandLetter(db, customerKey, sellerKey, QDate::currentDate());
    previewWithWaitCursor(parent,
                          [&] { return layOutDemandLetter(letter, QDateTime::currentDateTime()); });
}

void writeDemandLetterPdf(const QSqlDatabase &db, int customerKey, int sellerKey,
                          const QDate &today, const QString &path)
{
    // The print time is fixed at noon of `today`, so the file follows the given day and not the
    // clock.
    writePdf(layOutDemandLetter(readDemandLetter(db, customerKey, sellerKey, today),
                                QDateTime(today, QTime(12, 0))),
             path);
}

} // namespace garo
