/*
 * Builds the printed work order as a report::Document from the datasets a WorkOrderPrintData holds
 * open. WorkOrderLayout reads the order row (qryPrtZW), the workshop row and the two position
 * datasets, and assembles one Report: a title band with the workshop's heading, a body of
 * label/value rows, two position tables and a totals table, then a summary band with invoice and
 * payment data and the signature lines. layOutWorkOrder refuses an order dataset without a row
 * before the layout dereferences it, then passes the Report to layOut. readWorkOrder opens the
 * data for an order and a workshop key, stamps the current time, and sends the result either to
 * the preview or to a PDF file.
 */
#include "workorderprint.h"

#include "docparts.h"
#include "paint.h"
#include "printqueries.h"

#include "data/format.h"
#include "data/rules.h"
#include "modules/workorders/paymentrules.h"

namespace garo {

using namespace report;

namespace {

// Horizontal anchors in the units of the page frame: the left edge of the content, the start of
// the right column of pairs, and the right edge.
constexpr double kLeft = 20;
constexpr double kMiddle = 120;
constexpr double kRight = 190;

// Labels print regular and values bold at the same size; pairs() sizes both from
// lineHeight(kValue).
const Font kLabel {.size = 12};
const Font kValue {.size = 12, .bold = true};
const Font kHeading {.size = 12, .underline = true};
const Font kCell {.size = 10};
const Font kCellBold {.size = 10, .bold = true};

// Labels of the left column of pairs, all of whose values start at one place.
const QStringList kLeftLabels {"Nr zlecenia:",
                               "Zlecenie zakończone:",
                               "Mechanik:",
                               "Usługa gwarancyjna:",
                               "Przegląd:",
                               "Koszt przewidywany:",
                               "Uszkodzenia niezgłoszone:",
                               "Nr rejestracyjny:",
                               "Stan licznika:",
                               "Nr silnika:",
                               "Nr nadwozia:",
                               "Marka:",
                               "Model:",
                               "Nazwa:",
                               "NIP:",
                               "Miejscowość:",
                               "Adres:",
                               "Rabat stały klienta:"};
// Only measured, for where the right column's values start; pairs() takes its labels as arguments.
const QStringList kRightLabels {"Data zlecenia:", "Czeka na części:",  "Termin realizacji:",
                                "Awaria:",        "Koszt maksymalny:", "Jazda próbna:"};

// Holds references to the print data and its order dataset, so it must not outlive the
// WorkOrderPrintData it was built from; each section method reads them and returns bands or groups
// without keeping state.
class WorkOrderLayout
{
public:
    // Each value column starts 2 past the widest label of its column, measured once here, so every
    // pair in a column lines its value up at the same x.
    WorkOrderLayout(const WorkOrderPrintData &data, const QDateTime &printedAt)
        : m_data(data)
        , m_zw(*data.qryPrtZW())
        , m_leftValue(kLeft + widest(kLeftLabels, kLabel) + 2)
        , m_rightValue(kMiddle + widest(kRightLabels, kLabel) + 2)
        , m_printedAt(printedAt)
    {
    }

    // The order of appends is the order of printing, and signatures() goes last because it places
    // itself below whatever height the summary band already has.
    Report report() const
    {
        Report r {
            .title = QStringLiteral("Zlecenie warsztatowe ") + text("ZW_NR"),
            .topMargin = 10,
            .bottomMargin = 12,
            .pageFrame = QRectF(10, 10, 190, 277),
            .titleBand = titleBand(),
            .pageHeader = {.height = 6},
            .pageFooter = printedAtFooter(m_printedAt, kLeft, kRight, {.size = 8}),
        };
        order(r.body);
        vehicleAndCustomer(r.body);
        // The code and name widths differ between the two tables but both sum to 69; with the
        // fixed columns (101) that makes 170, exactly kRight - kLeft.
        r.body << positions("Czynności obsługowe", *m_data.qryPrtZwPozUs(), 29, 40)
               << positions("Materiały i części", *m_data.qryPrtZwPozCiM(), 30, 39) << summary();
        r.summary = invoiceAndPayment();
        signatures(r.summary);
        return r;
    }

private:
    // Field names are Latin-1 literals; amount() and date() format the raw value with amountText
    // and dateText.
    QString text(const char *field) const { return m_zw.text(QString::fromLatin1(field)); }
    QString amount(const char *field) const
    {
        return amountText(m_zw.value(QString::fromLatin1(field)));
    }
    QString date(const char *field) const
    {
        return dateText(m_zw.value(QString::fromLatin1(field)));
    }

    // The workshop that takes the car in, as the customer signs for it, above the title.
    Band titleBand() const
    {
        // Band 40 high with the title 24 below its top; the workshop's lines printed from y = 2
        // share the space above the title.
        Band band {.height = 40,
                   .items = {Text {.x = kLeft,
                                   .y = 24,
                                   .width = kRight - kLeft,
                                   .height = 10,
                                   .text = "ZLECENIE WARSZTATOWE",
                                   .font = {.size = 16, .bold = true},
                                   .align = Qt::AlignHCenter | Qt::AlignTop}}};
        const Dataset &shop = *m_data.qryPrtWarsztat();
        // Without a workshop row the band holds only the title.
        if (shop.isEmpty())
            return band;
        const auto field = [&shop](const char *name) {
            return shop.text(QString::fromLatin1(name)).trimmed();
        };
        // Either line may come out empty; removeAll at the end drops such lines, and the NIP and
        // phone lines only appear when they have text.
        QStringList lines {
            addressLine(field("K_ULICA"), field("K_NR_DOMU"), field("K_NR_LOKALU"),
                        field("K_MIEJSCOWOSC")),
            postcodeLine(field("K_KOD_POCZTOWY"), field("K_POCZTA")).trimmed(),
        };
        if (!field("K_NIP").isEmpty())
            lines << QStringLiteral("NIP: ") + field("K_NIP");
        QStringList phones;
        // The two phone fields join into one line, e.g. "tel. A, B", or "tel. A" when only one is
        // set.
        for (const char *phone : {"K_TEL", "K_TEL_KOM"})
            if (!field(phone).isEmpty())
                phones << field(phone);
        if (!phones.isEmpty())
            lines << QStringLiteral("tel. ") + phones.join(QStringLiteral(", "));
        lines.removeAll(QString());
        const Font name {.size = 11, .bold = true};
        const Font details {.size = 9};
        // Clear of the page frame above.
        const double top = 2;
        // The details block is one line height per entry in lines, so its height matches the text;
        // the 110 width keeps it in the left part of the band.
        band.items << Text {.x = kLeft,
                            .y = top,
                            .width = 110,
                            .height = lineHeight(name),
                            .text = field("K_FIRMA"),
                            .font = name}
                   << Text {.x = kLeft,
                            .y = top + lineHeight(name),
                            .width = 110,
                            .height = lineHeight(details) * lines.size(),
                            .text = lines.join(u'\n'),
                            .font = details};
        return band;
    }

    // Where the customer, leaving the car, and the workshop, taking it in, sign.
    static void signatures(Band &band)
    {
        const double top = band.height + 14;
        const double rule = top + 14;
        const Font font {.size = 10, .italic = true};
        for (const auto &[x, caption] : {std::pair {kLeft, "Podpis klienta"},
                                         std::pair {kMiddle, "Podpis przyjmującego zlecenie"}}) {
            band.items << Text {.x = x,
                                .y = top,
                                .width = 70,
                                .height = lineHeight(font),
                                .text = QString::fromUtf8(caption),
                                .font = font}
                       << Rule {.x1 = x, .y1 = rule, .x2 = x + 60, .y2 = rule};
        }
        band.height = rule + 2;
    }

    // A row of the form: a pair in the left column and, optionally, one in the right; a value
    // without a right neighbour may use the whole line.
    Band pairs(const QString &leftLabel, const QString &leftValue, const QString &rightLabel = {},
               const QString &rightValue = {}) const
    {
        // One value line plus 1.2 between rows; values marked grow may take more lines for long
        // text.
        const double height = lineHeight(kValue);
        Band band {.height = height + 1.2};
        band.items << Text {.x = kLeft,
                            .width = m_leftValue - kLeft,
                            .height = height,
                            .text = leftLabel,
                            .font = kLabel}
                   << Text {.x = m_leftValue,
                            .width = (rightLabel.isEmpty() ? kRight : kMiddle - 2) - m_leftValue,
                            .height = height,
                            .text = leftValue,
                            .font = kValue,
                            .grow = true};
        // The left value stops 2 short of kMiddle only when a right pair follows; otherwise it
        // reaches kRight.
        if (!rightLabel.isEmpty())
            band.items << Text {.x = kMiddle,
                                .width = m_rightValue - kMiddle,
                                .height = height,
                                .text = rightLabel,
                                .font = kLabel}
                       << Text {.x = m_rightValue,
                                .width = kRight - m_rightValue,
                                .height = height,
                                .text = rightValue,
                                .font = kValue,
                                .grow = true};
        return band;
    }

    // Callers that place items under a heading offset them by 3 + lineHeight(kHeading) + 2, the
    // heading's y plus its height and a gap.
    static Band heading(const QString &title)
    {
        return Band {.height = 0,
                     .items = {Text {.x = kLeft,
                                     .y = 3,
                                     .width = kRight - kLeft,
                                     .height = lineHeight(kHeading) + 1,
                                     .text = title,
                                     .font = kHeading}}};
    }

    // A label and under it a framed box of text the width of the page's column.
    static Band boxed(const QString &label, const QString &content)
    {
        // The box starts 1.5 below the label, is at least one line plus its 1.5 padding on each
        // side high, and grows with its content.
        const double line = lineHeight(kLabel);
        return Band {
            .height = 0,
            .items = {Text {.x = kLeft,
                            .y = 1,
                            .width = kRight - kLeft,
                            .height = line,
                            .text = label,
                            .font = kLabel},
                      Text {.x = kLeft,
                            .y = line + 1.5,
                            .width = kRight - kLeft,
                            .height = line + 3,
                            .text = content,
                            .font = kLabel,
                            .grow = true,
                            .frame = AllSides,
                            .padding = 1.5}},
        };
    }

    void order(QList<Section> &body) const
    {
        // " zł" is appended only to a non-empty amount, so an unset cost prints blank instead of a
        // bare unit.
        const auto money = [this](const char *field) {
            const QString a = amount(field);
            return a.isEmpty() ? a : a + QStringLiteral(" zł");
        };
        body << pairs("Nr zlecenia:", text("ZW_NR"), "Data zlecenia:", date("ZW_DATA"))
             << pairs("Zlecenie zakończone:", text("clc_f_zakonczone"),
                      "Czeka na części:", text("clc_f_czeka_na_cze"))
             << pairs("Mechanik:", text("clc_mechanik"),
                      "Termin realizacji:", date("ZW_TERM_REALIZ"))
             << pairs("Usługa gwarancyjna:", text("clc_f_gwarancyjne"),
                      "Awaria:", text("clc_awaria"));
        // The inspection flag, then its description across the rest of the line.
        Band inspection = pairs("Przegląd:", text("clc_f_przeglad"));
        // Item 1 is the value Text that pairs() adds after the label; it is narrowed to the wider
        // of "Tak" and "Nie" plus 2 and stops growing, so the description can start right after it
        // and run to kRight.
        Text &flag = std::get<Text>(inspection.items[1]);
        flag.width = widest({"Tak", "Nie"}, kValue) + 2;
        flag.grow = false;
        inspection.items << Text {.x = flag.x + flag.width,
                                  .width = kRight - flag.x - flag.width,
                                  .height = flag.height,
                                  .text = text("ZW_PRZEGLAD").trimmed(),
                                  .font = kValue,
                                  .grow = true};
        body << inspection
             << pairs("Koszt przewidywany:", money("ZW_KOSZT_SZAC"),
                      "Koszt maksymalny:", money("ZW_KOSZT_MAX"))
             << pairs("Uszkodzenia niezgłoszone:", text("clc_f_niezgl"),
                      "Jazda próbna:", text("clc_f_jazda_pr"))
             << boxed("Opis usługi:", text("ZW_OPIS_CZYN")) << boxed("Uwagi:", text("ZW_UWAGI"));
    }

    void vehicleAndCustomer(QList<Section> &body) const
    {
        // The same rule as money(): " %" only after a non-empty value.
        const QString discount = amount("K_RABAT_PROCENT");
        body << heading("Pojazd") << pairs("Nr rejestracyjny:", text("P_NR_REJ"))
             << pairs("Stan licznika:", text("ZW_STAN_LICZNIKA"))
             << pairs("Nr silnika:", text("P_NR_SILNIKA"))
             << pairs("Nr nadwozia:", text("P_NR_NADWOZIA")) << pairs("Marka:", text("M_NAZWA"))
             << pairs("Model:", text("P_MODEL")) << heading("Klient")
             << pairs("Nazwa:", text("clc_klient")) << pairs("NIP:", text("K_NIP"))
             << pairs("Miejscowość:", text("K_MIEJSCOWOSC"))
             << pairs("Adres:", text("clc_kl_adres"))
             // The customer's standing discount; the order's own, which applies, is in the
             // summary.
             << pairs("Rabat stały klienta:",
                      discount.isEmpty() ? discount : discount + QStringLiteral(" %"));
    }

    // A table of positions; the heading and the column titles print with the first row, so
    // an order without such positions prints nothing of it.
    static Group positions(const QString &title, const Dataset &rows, double codeWidth,
                           double nameWidth)
    {
        // Each call places its column at the running x and advances it, so list order is
        // left-to-right order: with codeWidth 29, "Kod" sits at 20, "Nazwa" at 49 and "Ilość" at
        // 89.
        const Qt::Alignment right = Qt::AlignRight;
        double x = kLeft;
        const auto column = [&x](const char *caption, double width,
                                 Qt::Alignment align = Qt::AlignLeft, bool figure = false) {
            const Column c {.title = QString::fromUtf8(caption),
                            .x = x,
                            .width = width,
                            .align = align,
                            .figure = figure};
            x += width;
            return c;
        };
        const QList<Column> columns {
            column("Kod", codeWidth),
            column("Nazwa", nameWidth),
            column("Ilość", 12, right, true),
            column("J.m.", 13),
            column("Cena", 18, right, true),
            column("% VAT", 12, right, true),
            column("W. netto", 18, right, true),
            column("Dodatkowy opis", 28),
        };
        Group group;
        group.header = heading(title);
        // On the first occurrence the column titles sit below the heading text; repeatedHeader
        // carries the titles alone at the top of the band.
        group.header.items << titleCells(columns, kCellBold, 3 + lineHeight(kHeading) + 2);
        group.repeatedHeader.items = titleCells(columns, kCellBold);
        for (int row = 0; row < rows.rowCount(); ++row) {
            const QStringList values {
                at(rows, row, "ZWP_A_KOD").toString(),
                at(rows, row, "ZWP_A_NAZWA").toString(),
                amountText(at(rows, row, "ZWP_ILOSC")),
                at(rows, row, "ZWA_JM_SKROT").toString(),
                amountText(at(rows, row, "ZWP_CENA")),
                formatNumber(at(rows, row, "ZWP_VAT_PROCENT").toDouble(), {}),
                amountText(at(rows, row, "ZWP_WARTOSC_NETTO_R")),
                at(rows, row, "ZWP_OPIS").toString(),
            };
            group.rows << Band {.items = cells(columns, values, kCell)};
        }
        return group;
    }

    // The totals the order's invoice will state: each position rounded to grosze, then
    // summed. An order without positions has no row and so no summary.
    Group summary() const
    {
        // Stays empty until the first position row, so an order without positions gets no totals
        // row; each row contributes both net values and its VAT rate to positionAmounts.
        std::optional<AmountTotals> totals;
        for (const Dataset *rows : {m_data.qryPrtZwPozUs(), m_data.qryPrtZwPozCiM()}) {
            for (int row = 0; row < rows->rowCount(); ++row) {
                if (!totals)
                    totals.emplace();
                totals->add(positionAmounts(at(*rows, row, "ZWP_WARTOSC_NETTO").toDouble(),
                                            at(*rows, row, "ZWP_WARTOSC_NETTO_R").toDouble(),
                                            at(*rows, row, "ZWP_VAT_PROCENT").toDouble()));
            }
        }
        // Fixed x positions that abut: 20 + 25 = 45, 45 + 25 = 70, 70 + 24 = 94, ending at 115.
        const QList<Column> columns {
            {.title = "Rabat zastosowany\nw zleceniu",
             .x = kLeft,
             .width = 25,
             .align = Qt::AlignRight,
             .figure = true},
            {.title = "Wartość\nnetto",
             .x = 45,
             .width = 25,
             .align = Qt::AlignRight,
             .figure = true},
            {.title = "Kwota VAT", .x = 70, .width = 24, .align = Qt::AlignRight, .figure = true},
            {.title = "Kwota\nbrutto",
             .x = 94,
             .width = 21,
             .align = Qt::AlignRight,
             .figure = true},
        };
        Group group;
        group.header = heading("Podsumowanie wartości zlecenia");
        group.header.items << titleCells(columns, kCellBold, 3 + lineHeight(kHeading) + 2);
        if (totals) {
            const QStringList values {
                amount("ZW_RABAT_PROCENT") + QStringLiteral(" %"),
                amountText(totals->netDiscounted.toDouble()),
                amountText(totals->vat.toDouble()),
                amountText(totals->gross.toDouble()),
            };
            group.rows << Band {.items = cells(columns, values, kCellBold)};
        }
        return group;
    }

    // Three columns of pairs, flowing each from its own start.
    Band invoiceAndPayment() const
    {
        Band band = heading("Faktura i płatność");
        // Rows are spaced like pairs(); the three columns start at 20, 76 and 133, and each pair's
        // last argument is its right limit, 2 short of the next column or kRight.
        const double top = 3 + lineHeight(kHeading) + 2;
        const double row = lineHeight(kValue) + 1.2;
        const double second = 76;
        const double third = 133;
        band.items << pair(kLeft, top, "Zapłacono:", text("clc_f_zaplacono"), kLabel, kValue,
                           second - 2)
                   << pair(second, top, "Termin dokonania płatności:", text("clc_data_zaplaty"),
                           kLabel, kValue, kRight)
                   << pair(kLeft, top + row, "Wystawiono fakturę:", text("clc_jest_faktura"),
                           kLabel, kValue, second - 2)
                   << pair(second, top + row, "Nr faktury:", text("clc_fakt_nr"), kLabel, kValue,
                           third - 2)
                   << pair(third, top + row, "Data faktury:", text("clc_fakt_data"), kLabel, kValue,
                           kRight)
                   << pair(kLeft, top + 2 * row, "Forma płatności:", text("clc_forma_platn"),
                           kLabel, kValue, second - 2);
        // A term is set for a transfer only; cash is paid on collecting the car.
        if (m_zw.text("ZW_FORMA_PLATN") == kPaymentTransfer)
            band.items << pair(second, top + 2 * row, "Termin płatności:", date("ZW_PLA_TERMIN"),
                               kLabel, kValue, kRight);
        // Its three rows, so that what follows (the signatures) starts below them.
        band.height = top + 3 * row;
        return band;
    }

    // References only; the layout is built and used within one call of layOutWorkOrder.
    const WorkOrderPrintData &m_data;
    const Dataset &m_zw;
    double m_leftValue;
    double m_rightValue;
    QDateTime m_printedAt;
};

} // namespace

// Refuses an order dataset without a row before WorkOrderLayout's constructor and text() read from
// it.
Document layOutWorkOrder(const WorkOrderPrintData &data, const QDateTime &printedAt)
{
    if (data.qryPrtZW()->isEmpty())
        throw Error(QStringLiteral("Nie ma takiego zlecenia warsztatowego."));
    return layOut(WorkOrderLayout(data, printedAt).report());
}

// Opens the order and workshop rows, then lays out with the current time as the printed moment;
// errors raised while opening reach the caller.
static Document readWorkOrder(const QSqlDatabase &db, int zwId, int workshopKey)
{
    WorkOrderPrintData data(db);
    data.open(zwId, workshopKey);
    return layOutWorkOrder(data, QDateTime::currentDateTime());
}

void previewWorkOrder(QWidget *parent, const QSqlDatabase &db, int zwId, int workshopKey)
{
    // The document is built inside the callback handed to previewWithWaitCursor, not before the
    // call.
    previewWithWaitCursor(parent, [&] { return readWorkOrder(db, zwId, workshopKey); });
}

void writeWorkOrderPdf(const QSqlDatabase &db, int zwId, const QString &path, int workshopKey)
{
    // Errors from reading or laying out propagate before writePdf is reached.
    writePdf(readWorkOrder(db, zwId, workshopKey), path);
}

} // namespace garo
