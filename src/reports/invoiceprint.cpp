/*
 * Builds a printed sales invoice, or a correction invoice, from the InvoicePrintData queries.
 * InvoiceLayout reads everything that is not a dataset value in its constructor: the corrected
 * states (for a correction) and the verification code. report() then stacks the bands in a fixed
 * order: header, party names, addresses, sale and payment details, positions (or corrected
 * positions), VAT summary, an optional code band, and an optional settlement line. layOutInvoice
 * builds the report twice, marked original and copy, and joins their pages. The preview and the
 * PDF writer read the data through readAndLayOut with the current time.
 */
#include "invoiceprint.h"

#include "data/rules.h"
#include "docparts.h"
#include "ksefcode.h"
#include "modules/invoicing/correction.h"
#include "modules/workorders/paymentrules.h"
#include "paint.h"
#include "printqueries.h"

#include <cmath>

namespace garo {

using namespace report;

namespace {

constexpr double kLeft = 20;
// Seller details fill kLeft to kLeft + kColumnWidth (20 to 100 mm), and buyer details fill kMiddle
// to kRight (110 to 190 mm).
constexpr double kMiddle = 110;
constexpr double kRight = 190;
constexpr double kColumnWidth = 80;

const Font kLabel {.size = 12};
const Font kValue {.size = 12, .bold = true};
const Font kCell {.size = 10};
const Font kCellBold {.size = 10, .bold = true};
const Font kSignature {.size = 10, .italic = true};

// Turns a from/to span into x and width: span("Lp.", 20, 27) gives x = 20 and width = 7. By
// default a column is a right-aligned figure, so text columns pass AlignLeft and false.
Column span(const char *title, double from, double to, Qt::Alignment align = Qt::AlignRight,
            bool figure = true)
{
    return {.title = QString::fromUtf8(title),
            .x = from,
            .width = to - from,
            .align = align,
            .figure = figure};
}

// The columns tile 20 to 190 mm with no gaps: each from equals the previous to.
const QList<Column> kPositionColumns {
    span("Lp.", 20, 27),
    span("Nazwa towaru lub usługi", 27, 83, Qt::AlignLeft, false),
    span("Ilość", 83, 98),
    span("Jedn.\nmiary", 98, 109, Qt::AlignLeft, false),
    span("Cena", 109, 122),
    span("Wartość\nnetto", 122, 139),
    span("Stawka\nVAT", 139, 152),
    span("Kwota\nVAT", 152, 169),
    span("Wartość\nbrutto", 169, 190),
};

// A correction: each position it changes as it stood before and after it, and the difference.
const QList<Column> kCorrectionColumns {
    span("Lp.", 20, 27),
    span("Nazwa towaru lub usługi", 27, 63, Qt::AlignLeft, false),
    span("", 63, 89, Qt::AlignLeft, false),
    span("Ilość", 89, 100),
    span("Jedn.\nmiary", 100, 110, Qt::AlignLeft, false),
    span("Cena", 110, 124),
    span("Wartość\nnetto", 124, 141),
    span("Stawka\nVAT", 141, 152),
    span("Kwota\nVAT", 152, 169),
    span("Wartość\nbrutto", 169, 190),
};

// The summary table starts at x = 83, under the quantity column of the positions table, and ends
// at 190 like it.
const QList<Column> kSummaryColumns {
    span("Stawka VAT", 83, 109),
    span("Wartość netto", 109, 136),
    span("Kwota VAT", 136, 163),
    span("Wartość brutto", 163, 190),
};

// Keeps references to the print data and its FV dataset, so it must not outlive `data`. Every
// report() call reuses what the constructor read.
class InvoiceLayout
{
public:
    // The correction states and the code are read once here, so the original and the copy print
    // the same values.
    InvoiceLayout(const InvoicePrintData &data, const QDateTime &printedAt)
        : m_data(data)
        , m_fv(*data.qryPrtFV())
        , m_printedAt(printedAt)
    {
        // A correction prints its states before and after it, read as KSeF reads them.
        if (!m_fv.isNull("FV_KOR_FV_ID"))
            m_correction = readKsefInvoice(m_fv.database(), m_fv.value("FV_ID").toInt());
        // The verification code of KSeF, from the stored document: the same on every copy.
        m_ksefCode = invoiceKsefCode(m_fv.database(), m_fv.value("FV_ID").toInt());
    }

    // One copy of the invoice, every page of it marked with `copy` ("ORYGINAŁ", "KOPIA").
    Report report(const QString &copy) const
    {
        const double line = lineHeight(kLabel);
        // A correction uses title(), while an invoice gets "Faktura VAT " followed by its number.
        Report r {
            .title = m_correction ? title() : QStringLiteral("Faktura VAT ") + text("FV_NR"),
            .pageHeader
            = {.height = line + 2,
               .items
               = {Text {.x = 11, .width = 60, .height = line, .text = copy, .font = kLabel}}},
            .pageFooter = printedAtFooter(m_printedAt, kLeft, kRight, {.size = 8}),
        };
        // The order of these appends is the order of the bands on the page.
        r.body << header() << names() << addresses() << saleAndPayment();
        if (m_correction)
            r.body << correctedPositions();
        else
            r.body << positions();
        r.body << vatSummary();
        // The code band is added only when the constructor found a code.
        if (m_ksefCode)
            r.body << ksefCodeBand(*m_ksefCode, kLeft, 32, kRight);
        // Only a non-empty settlement band is appended.
        if (const Band line = settlement(); !line.isEmpty())
            r.body << line;
        return r;
    }

private:
    QString text(const char *field) const { return m_fv.text(QString::fromLatin1(field)); }
    QString title() const
    {
        return m_correction ? QStringLiteral("FAKTURA KORYGUJĄCA nr ") + text("FV_NR")
                            : QStringLiteral("Faktura VAT Nr ") + text("FV_NR");
    }
    // "do faktury nr 3/12/2026 z dnia 2026-12-10 (nr KSeF …)"; empty for an invoice.
    QString correctedLine() const
    {
        if (!m_correction)
            return {};
        // Assumes that a correction read through readKsefInvoice carries its correction part,
        // because the pointer is dereferenced without a check.
        const KsefCorrection &c = *m_correction->correction;
        QString line = QStringLiteral("do faktury nr %1 z dnia %2")
                           .arg(c.correctedNumber, dateText(c.correctedDate));
        if (!c.correctedKsefNumber.isEmpty())
            line += QStringLiteral(" (nr KSeF %1)").arg(c.correctedKsefNumber);
        return line;
    }
    QString amount(const char *field) const
    {
        return amountText(m_fv.value(QString::fromLatin1(field)));
    }
    QString date(const char *field) const
    {
        return dateText(m_fv.value(QString::fromLatin1(field)));
    }

    // Stacks, from top to bottom: the title, the corrected-invoice line (corrections only), the
    // issue date, and the seller and buyer captions with their underlines. Each y follows from the
    // one above, so adding the corrected line pushes everything below it down by one line plus 1
    // mm.
    Band header() const
    {
        const Font title {.size = 20, .bold = true};
        const double titleHeight = lineHeight(title);
        const double line = lineHeight(kLabel);
        // "Data wystawienia faktury: 2024-03-01", label and value centred together.
        const QString label = m_correction ? QStringLiteral("Data wystawienia korekty:")
                                           : QStringLiteral("Data wystawienia faktury:");
        const QString issued = date("FV_DATA");
        // The label width includes a trailing space, which leaves the gap before the value.
        const double labelWidth = textWidth(label + QLatin1Char(' '), kLabel);
        const double valueWidth = textWidth(issued, kValue) + 0.5;
        // 105 is the centre of the title box, 10 to 200 mm. With a 50 mm label and a 25 mm value,
        // start = 105 - 37.5 = 67.5.
        const double start = 105 - (labelWidth + valueWidth) / 2;
        const QString corrected = correctedLine();
        const double correctedY = 4 + titleHeight + 1;
        const double dateY = correctedY + (corrected.isEmpty() ? 0 : line + 1);
        const double captionY = dateY + line + 7;
        const Font caption {.size = 12, .italic = true};
        Band band {
            .height = captionY + line + 2,
            .items = {
                Text {.x = 10, .y = 4, .width = 190, .height = titleHeight,
                      .text = this->title(), .font = title,
                      .align = Qt::AlignHCenter | Qt::AlignTop, .grow = true},
                Text {.x = start, .y = dateY, .width = labelWidth, .height = line,
                      .text = label, .font = kLabel},
                Text {.x = start + labelWidth, .y = dateY, .width = valueWidth, .height = line,
                      .text = issued, .font = kValue},
                Text {.x = kLeft, .y = captionY, .width = kColumnWidth, .height = line,
                      .text = QStringLiteral("Sprzedawca"), .font = caption},
                Rule {.x1 = kLeft, .y1 = captionY + line + 0.5, .x2 = kLeft + kColumnWidth,
                      .y2 = captionY + line + 0.5},
                Text {.x = kMiddle, .y = captionY, .width = kColumnWidth, .height = line,
                      .text = QStringLiteral("Nabywca"), .font = caption},
                Rule {.x1 = kMiddle, .y1 = captionY + line + 0.5, .x2 = kRight,
                      .y2 = captionY + line + 0.5},
            },
        };
        // The corrected line goes between the title and the date, at correctedY, which was
        // reserved above only when the line is non-empty.
        if (!corrected.isEmpty())
            band.items << Text {.x = 10,
                                .y = correctedY,
                                .width = 190,
                                .height = line,
                                .text = corrected,
                                .font = kValue,
                                .align = Qt::AlignHCenter | Qt::AlignTop,
                                .grow = true};
        return band;
    }

    // Either name may wrap and grow below its line.
    Band names() const
    {
        const double line = lineHeight(kValue);
        return Band {
            .height = line + 1,
            .items = {Text {.x = kLeft,
                            .y = 0.5,
                            .width = kColumnWidth,
                            .height = line,
                            .text = text("FV_SP_NAZWA"),
                            .font = kValue,
                            .grow = true},
                      Text {.x = kMiddle,
                            .y = 0.5,
                            .width = kColumnWidth,
                            .height = line,
                            .text = text("FV_NAB_NAZWA"),
                            .font = kValue,
                            .grow = true}},
        };
    }

    // Street, postcode and tax number of each party, one under another in its column. A
    // private buyer has no number and no such line; a foreign one its country after the town
    // and its EU VAT number, or its own country's tax number.
    Band addresses() const
    {
        const double line = lineHeight(kValue);
        Band band {.height = 3 * line + 1};
        const QString country = text("FV_NAB_KRAJ").trimmed();
        // An empty country counts as domestic, so only a filled-in country other than kHomeCountry
        // marks the buyer as foreign.
        const bool foreign = !country.isEmpty() && country != kHomeCountry;
        const QString euNumber = text("FV_NAB_NIP_UE").trimmed();
        // A foreign buyer's postcode line ends with its country, for example "10115 Berlin, DE".
        const QString buyerPostcode
            = text("FV_NAB_KOD_POCZTA") + (foreign ? QStringLiteral(", ") + country : QString());
        const auto column = [&](double x, const QString &address, const QString &postcode,
                                const QString &numberLabel, const QString &number) {
            band.items << Text {.x = x,
                                .width = kColumnWidth,
                                .height = line,
                                .text = address,
                                .font = kValue,
                                .grow = true}
                       << Text {.x = x,
                                .y = line,
                                .width = kColumnWidth,
                                .height = line,
                                .text = postcode,
                                .font = kValue,
                                .grow = true};
            // A blank number drops the whole label and value line, which is the case for a private
            // buyer.
            if (!number.trimmed().isEmpty())
                band.items << pair(x, 2 * line, numberLabel, number, kLabel, kValue,
                                   x + kColumnWidth);
        };
        column(kLeft, text("FV_SP_ADRES"), text("FV_SP_KOD_POCZTA"), QStringLiteral("NIP:"),
               text("FV_SP_NIP"));
        // A Polish buyer is named by its NIP, even when its PL VAT number is kept too.
        if (foreign && !euNumber.isEmpty())
            column(kMiddle, text("FV_NAB_ADRES"), buyerPostcode, QStringLiteral("NIP UE:"),
                   euNumber);
        else
            column(kMiddle, text("FV_NAB_ADRES"), buyerPostcode,
                   foreign ? QStringLiteral("Nr podatkowy:") : QStringLiteral("NIP:"),
                   text("FV_NAB_NIP"));
        return band;
    }

    Band saleAndPayment() const
    {
        const double line = lineHeight(kValue);
        // Values start 2 mm after the widest label of their column, so all values in a column line
        // up.
        const double leftValue = kLeft
            + widest({"Data sprzedaży:", "Data płatności:", "Bank:", "Rachunek bankowy:"}, kLabel)
            + 2;
        const double rightValue = kMiddle + widest({"Rabat:", "Forma płatności:"}, kLabel) + 2;
        Band band {.height = 0};
        double y = 4;
        const auto add = [&](double x, double valueX, double right, const QString &label,
                             const QString &value) {
            band.items << Text {.x = x,
                                .y = y,
                                .width = valueX - x,
                                .height = line,
                                .text = label,
                                .font = kLabel}
                       << Text {.x = valueX,
                                .y = y,
                                .width = right - valueX,
                                .height = line,
                                .text = value,
                                .font = kValue,
                                .grow = true};
        };
        // Invoices made before the sale date was kept sold on their issue date.
        add(kLeft, leftValue, kMiddle - 2, "Data sprzedaży:",
            m_fv.isNull("FV_DATA_SPRZEDAZY") ? date("FV_DATA") : date("FV_DATA_SPRZEDAZY"));
        // The discount sits on the same row as the sale date, in the right-hand column.
        add(kMiddle, rightValue, kRight, "Rabat:", amount("FV_RABAT_PROCENT") + " %");
        y += line + 1;
        const QString form = text("FV_FORMA_PLATN");
        // Only an invoice can print as paid at issue. A correction always shows the payment date,
        // the bank and the account.
        if (!m_correction && isPaidAtIssue(form)) {
            // Paid over the counter as it was issued: no term and no account to pay to.
            band.items << Text {.x = kLeft,
                                .y = y,
                                .width = kMiddle - 2 - kLeft,
                                .height = line,
                                .text = paidAtIssueText(form),
                                .font = kValue};
            add(kMiddle, rightValue, kRight, "Forma płatności:", form);
        } else {
            // Three rows follow, each moved down by line + 1: payment date with form, then bank,
            // then account. The bank and the account span the full width, up to kRight.
            add(kLeft, leftValue, kMiddle - 2, "Data płatności:", date("FV_DATA_PLATN"));
            add(kMiddle, rightValue, kRight, "Forma płatności:", form);
            y += line + 1;
            add(kLeft, leftValue, kRight, "Bank:", text("FV_BANK"));
            y += line + 1;
            add(kLeft, leftValue, kRight, "Rachunek bankowy:", text("FV_BANK_RACHUNEK"));
        }
        // The marks the invoice was given when it was made.
        y += 2;
        // Each mark prints only when its flag is exactly 1, and each adds one line.
        for (const auto &[flag, words] : {std::pair {"FV_F_MPP", kSplitPaymentText},
                                          std::pair {"FV_F_OO", kReverseChargeText}}) {
            if (m_fv.value(QString::fromLatin1(flag)).toInt() != 1)
                continue;
            y += line;
            band.items << Text {.x = kLeft,
                                .y = y,
                                .width = kRight - kLeft,
                                .height = line,
                                .text = words,
                                .font = kValue};
        }
        // The correction reason comes last and may wrap up to kRight.
        if (m_correction) {
            y += line + 2;
            band.items << pair(kLeft, y, QStringLiteral("Przyczyna korekty:"),
                               m_correction->correction->reason, kLabel, kValue, kRight);
        }
        return band;
    }

    // Each position the correction changes: as it stood before ("przed korektą"), as it stands
    // after ("po korekcie": nought for one removed), and the difference.
    Group correctedPositions() const
    {
        // For each changed position, prints three rows: the state before, the state after, and a
        // bold difference row.
        Group group {.header = {.items = titleCells(kCorrectionColumns, kCellBold, 4)}};
        const KsefCorrection &c = *m_correction->correction;
        // A missing side prints zero quantity, net, VAT and gross, and leaves unit, price and rate
        // blank. This keeps all ten columns of kCorrectionColumns filled in order.
        const auto values = [](const QString &lp, const QString &name, const QString &state,
                               const KsefPosition *p) {
            if (!p)
                return QStringList {lp,
                                    name,
                                    state,
                                    amountText(0.0),
                                    {},
                                    {},
                                    amountText(0.0),
                                    {},
                                    amountText(0.0),
                                    amountText(0.0)};
            return QStringList {lp,
                                name,
                                state,
                                amountText(p->quantity),
                                p->unit,
                                amountText(p->price),
                                amountText(p->netDiscounted),
                                VatRateLabel(p->rateText),
                                amountText(p->vat),
                                amountText(p->gross)};
        };
        for (const CorrectionPair &pair :
             correctionPairs(c.before, m_correction->positions, true)) {
            // A removed position still takes its name from the before state. At least one side
            // must be present, or this dereference fails.
            const KsefPosition &named = pair.after ? *pair.after : *pair.before;
            const QString lp = QString::number(pair.lp);
            // The difference comes from the totals of each side, and a missing side counts as an
            // empty list with zero totals.
            const AmountTotals difference
                = totalsDifference(positionTotals(pair.after ? QList<KsefPosition> {*pair.after}
                                                             : QList<KsefPosition> {}),
                                   positionTotals(pair.before ? QList<KsefPosition> {*pair.before}
                                                              : QList<KsefPosition> {}));
            // Only the first of the three rows carries the number and the name, so the three read
            // as one block.
            group.rows << Band {.items = cells(kCorrectionColumns,
                                               values(lp, named.name, "przed korektą",
                                                      pair.before ? &*pair.before : nullptr),
                                               kCell)};
            group.rows << Band {
                .items
                = cells(kCorrectionColumns,
                        values({}, {}, "po korekcie", pair.after ? &*pair.after : nullptr), kCell)};
            group.rows << Band {.items = cells(kCorrectionColumns,
                                               {{},
                                                {},
                                                "różnica",
                                                {},
                                                {},
                                                {},
                                                amountText(difference.netDiscounted.toDouble()),
                                                {},
                                                amountText(difference.vat.toDouble()),
                                                amountText(difference.gross.toDouble())},
                                               kCellBold)};
        }
        return group;
    }

    // The positions by their numbers; the column titles print once, above the first row.
    Group positions() const
    {
        // Rows print in the order the print query returns them.
        const Dataset &rows = *m_data.qryPrtFVP();
        Group group {.header = {.items = titleCells(kPositionColumns, kCellBold, 4)}};
        for (int row = 0; row < rows.rowCount(); ++row) {
            const QStringList values {
                at(rows, row, "FVP_LP").toString(),
                at(rows, row, "FVP_NAZ_TOW_US").toString(),
                amountText(at(rows, row, "FVP_ILOSC")),
                at(rows, row, "FVP_JM").toString(),
                amountText(at(rows, row, "FVP_CENA")),
                amountText(at(rows, row, "FVP_NETTO_R")),
                at(rows, row, "clc_st_vat_skrot").toString(),
                amountText(at(rows, row, "FVP_KWOTA_VAT")),
                amountText(at(rows, row, "FVP_BRUTTO")),
            };
            group.rows << Band {.items = cells(kPositionColumns, values, kCell)};
        }
        return group;
    }

    // One row per rate text, then the totals, the amount in words and the signatures.
    // A correction: the differences by rate, and what the buyer pays or gets back.
    Group vatSummary() const
    {
        Group group {.header = {.items = titleCells(kSummaryColumns, kCellBold, 3)}};
        if (m_correction) {
            for (const RateDifference &r :
                 rateDifferences(m_correction->correction->before, m_correction->positions)) {
                // Rates whose net and gross differences are both zero are left out of the
                // correction summary.
                if (r.difference.netDiscounted.sign() == 0 && r.difference.gross.sign() == 0)
                    continue;
                group.rows << Band {
                    .items = cells(kSummaryColumns,
                                   {r.rateText, amountText(r.difference.netDiscounted.toDouble()),
                                    amountText(r.difference.vat.toDouble()),
                                    amountText(r.difference.gross.toDouble())},
                                   kCell)};
            }
        } else {
            // An invoice prints the per-rate sums that the print query already grouped.
            const Dataset &rows = *m_data.qryPrtFvKwWgStVAT();
            for (int row = 0; row < rows.rowCount(); ++row) {
                const QStringList values {
                    at(rows, row, "SUM_FVP_STAWKA_VAT_STR").toString(),
                    amountText(at(rows, row, "SUM_NETTO_R")),
                    amountText(at(rows, row, "SUM_KWOTA_VAT")),
                    amountText(at(rows, row, "SUM_BRUTTO")),
                };
                group.rows << Band {.items = cells(kSummaryColumns, values, kCell)};
            }
        }
        // The totals row comes from the FV header fields with a heavy frame. For a correction, the
        // same fields are printed under the difference caption.
        group.footer.items = cells(kSummaryColumns,
                                   {m_correction ? "Razem różnica" : "Razem", amount("FV_NETTO_R"),
                                    amount("FV_KWOTA_VAT"), amount("FV_BRUTTO")},
                                   kValue, 0, AllSides, kHeavyLine);
        const double line = lineHeight(kValue);
        // Places the next line below the totals row: one text line, plus padding and half the
        // heavy frame on each side, plus 5 mm. With a 5 mm line this is 11.6 + kHeavyLine mm.
        double words = line + 2 * (kCellPadding + kHeavyLine / 2) + 5;
        if (m_correction) {
            // The sign picks the caption, and the amount prints without a sign: a gross of -123.40
            // prints "Do zwrotu:" 123,40 zł.
            const double gross = m_fv.value("FV_BRUTTO").toDouble();
            group.footer.items << pair(
                kLeft, words,
                gross < 0 ? QStringLiteral("Do zwrotu:") : QStringLiteral("Do zapłaty:"),
                amountText(std::abs(gross)) + QStringLiteral(" zł"), kLabel, kValue, kRight);
            words += line + 2;
        }
        group.footer.items << pair(kLeft, words, QStringLiteral("Słownie:"),
                                   text("FV_BRUTTO_SLOWNIE"), kLabel, kValue, kRight);
        // The signatures move down by one more line when an exemption basis is printed.
        double signatures = words + line + 10;
        // The law the exempt positions are exempt by (art. 106e ust. 1 pkt 19).
        const QString basis = text("FV_PODSTAWA_ZW").trimmed();
        if (!basis.isEmpty()) {
            group.footer.items << pair(kLeft, words + line + 2,
                                       QStringLiteral("Podstawa zwolnienia z VAT:"), basis, kLabel,
                                       kValue, kRight);
            signatures += line + 2;
        }
        // The signature rules sit 15 mm below their captions, and the issuer's name prints just
        // under the left rule.
        const double rule = signatures + 15;
        const double signatureLine = lineHeight(kSignature);
        group.footer.items << Text {.x = kLeft,
                                    .y = signatures,
                                    .width = 60,
                                    .height = signatureLine,
                                    .text = QStringLiteral("Podpis wystawcy"),
                                    .font = kSignature}
                           << Text {.x = 130,
                                    .y = signatures,
                                    .width = 60,
                                    .height = signatureLine,
                                    .text = QStringLiteral("Podpis odbiorcy"),
                                    .font = kSignature}
                           << Rule {.x1 = kLeft, .y1 = rule, .x2 = kLeft + 30, .y2 = rule}
                           << Rule {.x1 = 130, .y1 = rule, .x2 = 160, .y2 = rule}
                           << Text {.x = kLeft,
                                    .y = rule + 0.5,
                                    .width = 80,
                                    .height = signatureLine,
                                    .text = text("FV_OSB_WYSTAWCA"),
                                    .font = kSignature,
                                    .grow = true};
        return group;
    }

    // The invoice stays as issued, its verification code included; printed on a later day, a
    // line below all of it says how it stands now.
    Band settlement() const
    {
        const QDate printedOn = m_printedAt.date();
        // Returns an empty band for a correction, and for any print made on or before the issue
        // date.
        if (m_correction || printedOn <= m_fv.value("FV_DATA").toDate())
            return {};
        // Both amounts go through grosze to qint64 before the subtraction. Due 100.00 and paid
        // 40.00 pass 4000 as paid and 6000 as remaining.
        const qint64 due = grosze(m_fv.value("PRT_NALEZNE").toDouble());
        const qint64 paid = grosze(m_fv.value("PRT_ZAPLACONO").toDouble());
        const double line = lineHeight(kValue);
        return {.height = line + 6,
                .items = {Text {.x = kLeft,
                                .y = 4,
                                .width = kRight - kLeft,
                                .height = line,
                                .text = settlementLine(printedOn, paid, due - paid),
                                .font = kValue}}};
    }

    // m_data and m_fv are references, valid only while the InvoicePrintData passed in lives.
    const InvoicePrintData &m_data;
    const Dataset &m_fv;
    QDateTime m_printedAt;
    std::optional<KsefInvoice> m_correction; // a correction with its states; none for an invoice
    // When this is empty, report() adds no code band.
    std::optional<KsefCode> m_ksefCode;
};

} // namespace

Document layOutInvoice(const InvoicePrintData &data, const QDateTime &printedAt)
{
    // Throws before any layout when the header query returned no invoice.
    if (data.qryPrtFV()->isEmpty())
        throw Error(QStringLiteral("Nie ma takiej faktury."));
    // The original and the copy each on pages of their own, each numbered from 1.
    const InvoiceLayout layout(data, printedAt);
    Document document = layOut(layout.report(QStringLiteral("ORYGINAŁ")));
    // Only the copy's pages are taken; the title and other settings of the joined document come
    // from the original.
    document.pages << layOut(layout.report(QStringLiteral("KOPIA"))).pages;
    return document;
}

void previewInvoice(QWidget *parent, const QSqlDatabase &db, int fvId)
{
    // The queries are opened inside the lambda, so reading the database also happens under the
    // wait cursor.
    previewWithWaitCursor(parent, [&] { return readAndLayOut(db, fvId, layOutInvoice); });
}

void writeInvoicePdf(const QSqlDatabase &db, int fvId, const QString &path)
{
    // The PDF holds both the original and the copy.
    writePdf(readAndLayOut(db, fvId, layOutInvoice), path);
}

} // namespace garo
