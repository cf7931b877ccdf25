/*
 * Lays out the reminders' due list as a landscape A4 report with a centred title, a printed-at
 * footer and one group whose column titles repeat on every page. Each list row that allows at
 * least one contact channel becomes one row band; the telephone, e-mail and address cells are
 * blanked according to that row's channel flags.
 */
#include "reminderprint.h"

#include "docparts.h"
#include "paint.h"

#include "data/dataset.h"

namespace garo {

using namespace report;

namespace {

constexpr double kLeft = 10;
constexpr double kRight = 287;

const Font kText {.size = 8};
const Font kBold {.size = 8, .bold = true};

// The columns run edge to edge from kLeft to kRight: each x is the previous x plus its width, and
// the last ends at 269 + 18 = 287.
const QList<Column> kColumns {
    {.title = "Termin", .x = 10, .width = 18},
    {.title = "Nr rej.", .x = 28, .width = 20},
    {.title = "Pojazd", .x = 48, .width = 32},
    {.title = "Przypomnienie", .x = 80, .width = 30},
    {.title = "Właściciel", .x = 110, .width = 40},
    {.title = "Telefon", .x = 150, .width = 28},
    {.title = "E-mail", .x = 178, .width = 40},
    {.title = "Adres", .x = 218, .width = 51},
    {.title = "Ostatni kontakt", .x = 269, .width = 18},
};

} // namespace

Document layOutReminderList(const Dataset &list, const QDateTime &printedAt)
{
    Group group;
    group.header = Band {.height = 0, .items = titleCells(kColumns, kBold)};
    group.repeatedHeader = group.header;
    for (int row = 0; row < list.rowCount(); ++row) {
        const auto text = [&](const char *field) {
            return at(list, row, QString::fromLatin1(field)).toString().trimmed();
        };
        // A channel counts as allowed when its flag is non-zero.
        const bool phone = at(list, row, "clc_telefon").toInt() != 0;
        const bool sms = at(list, row, "clc_sms").toInt() != 0;
        const bool email = at(list, row, "clc_email").toInt() != 0;
        const bool letter = at(list, row, "clc_list").toInt() != 0;
        if (!phone && !sms && !email && !letter)
            continue;
        QStringList phones;
        // The landline needs telephone consent and the mobile telephone or SMS consent; when both
        // show, they are joined by a comma.
        if (phone && !text("K_TEL").isEmpty())
            phones << text("K_TEL");
        if ((phone || sms) && !text("K_TEL_KOM").isEmpty())
            phones << text("K_TEL_KOM");
        // The make and model are joined and then trimmed, so a missing make leaves no leading
        // space.
        const QStringList values {
            dateText(at(list, row, "clc_termin")),
            text("P_NR_REJ"),
            QStringList {text("M_NAZWA"), text("P_MODEL")}.join(QLatin1Char(' ')).trimmed(),
            text("PR_NAZWA"),
            text("clc_klient"),
            phones.join(QStringLiteral(", ")),
            email ? text("K_EMAIL") : QString(),
            letter ? text("clc_adres") : QString(),
            dateText(at(list, row, "KONTAKT_DATA")),
        };
        group.rows << Band {.height = 0, .items = cells(kColumns, values, kText)};
    }
    // 297 × 210 mm is wider than tall, so the printing code puts it on an A4 sheet turned to
    // landscape.
    Report r {
        .title = QStringLiteral("Przypomnienia"),
        .pageSize = {297, 210},
        .titleBand = {.height = 14,
                      .items = {Text {.x = kLeft,
                                      .y = 3,
                                      .width = kRight - kLeft,
                                      .height = 8,
                                      .text = QStringLiteral("Przypomnienia"),
                                      .font = {.size = 14, .bold = true},
                                      .align = Qt::AlignHCenter | Qt::AlignTop}}},
        .pageFooter = printedAtFooter(printedAt, kLeft, kRight, {.size = 8}),
    };
    r.body << group;
    return layOut(r);
}

void previewReminderList(QWidget *parent, const Dataset &list)
{
    // The footer's time is read when the layout runs, under the wait cursor.
    previewWithWaitCursor(parent,
                          [&] { return layOutReminderList(list, QDateTime::currentDateTime()); });
}

} // namespace garo
