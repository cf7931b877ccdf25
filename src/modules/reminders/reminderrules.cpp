/*
 * Implements the service-reminder rules: it estimates kilometres a day from odometer readings,
 * reads and walks the tyre-season days, turns a reminder kind and a vehicle's state into a due
 * date, decides which due rows are listed, words questions about implausible odometer readings,
 * and fills message templates. dueDate dispatches on the kind's type. Interval kinds turn
 * kilometres into a date with a rate such as kmPerDay returns, and season kinds use the days
 * tyreSeasons read through nextSeasonDay. The functions share no state apart from one regular
 * expression that is compiled once.
 */
#include "reminderrules.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace garo {

// Readings without kilometres are skipped, and the earliest and latest are picked by date rather
// than by list position. On equal dates the one met first stays, because the comparisons are
// strict. Example: 10000 km and, 30 days later, 13000 km gives 3000 / 30 = 100 km a day.
double kmPerDay(const QList<OdometerReading> &readings, double fallback)
{
    std::optional<OdometerReading> first, last;
    for (const OdometerReading &r : readings) {
        if (!r.hasKm())
            continue;
        if (!first || r.date < first->date)
            first = r;
        if (!last || r.date > last->date)
            last = r;
    }
    if (!first || !last)
        return fallback;
    const qint64 days = first->date.daysTo(last->date);
    // Fewer than two days apart, or an odometer that did not rise, would give a division by zero
    // or a meaningless or negative rate.
    if (days < 2 || last->km <= first->km)
        return fallback;
    return double(last->km - first->km) / double(days);
}

TyreSeasons tyreSeasons(const QString &spring, const QString &autumn)
{
    // One or two digits on each side of the hyphen, with blanks allowed around them: " 3-15 "
    // reads as March 15.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2})-(\\d{1,2})\\s*$"));
    TyreSeasons seasons;
    // A mismatch or an impossible day such as "13-01" returns without writing, so the TyreSeasons
    // defaults stay in place.
    const auto read = [](const QString &text, int &month, int &day) {
        const QRegularExpressionMatch match = pattern.match(text);
        if (!match.hasMatch())
            return;
        const int m = match.captured(1).toInt();
        const int d = match.captured(2).toInt();
        // 2001 is no leap year: 02-29 is refused rather than skipped in most years.
        if (QDate(2001, m, d).isValid()) {
            month = m;
            day = d;
        }
    };
    read(spring, seasons.springMonth, seasons.springDay);
    read(autumn, seasons.autumnMonth, seasons.autumnDay);
    return seasons;
}

QDate nextSeasonDay(const TyreSeasons &seasons, const QDate &day)
{
    // Both days of this year and then of the next are tried, each pair sorted in case autumn is
    // set before spring. The test is strictly after. With 3-15 and 10-15, a day in November gets
    // the next year's March 15, and October 15 itself gets the next March 15.
    for (int year = day.year(); year <= day.year() + 1; ++year) {
        QList<QDate> days {QDate(year, seasons.springMonth, seasons.springDay),
                           QDate(year, seasons.autumnMonth, seasons.autumnDay)};
        std::sort(days.begin(), days.end());
        for (const QDate &d : days) {
            if (d > day)
                return d;
        }
    }
    return {};
}

namespace {

DueDate intervalDue(const ReminderKind &kind, const ReminderState &state, double kmADay)
{
    // The count starts from the last fulfilment, else from the earliest reading. Without either,
    // or with neither interval set, the kind is not due.
    const OdometerReading base = state.done.date.isValid() ? state.done : state.first;
    if (!base.date.isValid() || (kind.km <= 0 && kind.months <= 0))
        return {};
    DueDate due;
    if (kind.months > 0)
        due.date = base.date.addMonths(kind.months);
    if (kind.km > 0 && base.km > 0 && kmADay > 0) {
        const int dueKm = base.km + kind.km;
        // From the latest reading the vehicle is known to have, never from before the base.
        const OdometerReading from
            = state.latest.hasKm() && state.latest.date >= base.date && state.latest.km >= base.km
            ? state.latest
            : base;
        // The days still to go are ceil((dueKm - from.km) / kmADay). Example: dueKm 65000, latest
        // reading 60000 km, 50 km a day gives 100 days after the latest date. When the odometer
        // has already passed dueKm, the negative count is clamped to the base date.
        const QDate byKm
            = std::max(base.date, from.date.addDays(qint64(std::ceil((dueKm - from.km) / kmADay))));
        // The earlier of the month date and the kilometre date wins, and byKm marks the kilometre
        // one. due.km is kept whichever wins.
        if (!due.date.isValid() || byKm < due.date) {
            due.date = byKm;
            due.byKm = true;
        }
        due.km = dueKm;
    }
    return due;
}

} // namespace

DueDate dueDate(const ReminderKind &kind, const ReminderState &state, double kmADay,
                const TyreSeasons &seasons, const QDate &today)
{
    switch (kind.type) {
    case ReminderKind::Interval:
        return intervalDue(kind, state, kmADay);
    case ReminderKind::TypedDate:
        // A fulfilment after the date was typed closes it until the next date is typed (from
        // the stamp in the registration certificate, or the new policy).
        if (!state.typedDate.isValid()
            || (state.done.date.isValid() && state.typedOn.isValid()
                && state.done.date > state.typedOn))
            return {};
        return {.date = state.typedDate};
    case ReminderKind::Seasons:
        if (state.done.date.isValid())
            return {.date = nextSeasonDay(seasons, state.done.date)};
        if (state.switchedOn)
            return {.date = nextSeasonDay(seasons, today.addDays(-1))};
        return {};
    }
    // Reached only for a type value outside the enum.
    return {};
}

bool isListed(const QDate &due, const QDate &horizon, const QDate &lastContact, int pauseDays,
              const QDate &today)
{
    if (!due.isValid() || due > horizon)
        return false;
    // Example: with pauseDays 14, a contact 10 days ago hides the row, and one 14 days ago shows
    // it again. A pause of 0 always passes.
    return !lastContact.isValid() || lastContact.daysTo(today) >= pauseDays;
}

namespace {

// Thousands apart by a non-breaking space, as Polish writes them from 10 000 on ("1500 km",
// "199 105 km").
QString kmText(int km)
{
    // Widened to qint64 before std::abs, so even the lowest int has a positive value.
    QString digits = QString::number(std::abs(qint64(km)));
    // Groups are cut from the right in steps of three, only above four digits. 1500 stays whole,
    // 199105 becomes "199 105", and 1234567 becomes "1 234 567".
    if (digits.size() > 4) {
        for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
            digits.insert(i, QChar(0x00a0));
    }
    return km < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace

QString odometerQuestion(const OdometerReading &previous, const OdometerReading &current)
{
    if (!previous.hasKm() || !current.hasKm())
        return {};
    const QString dateFormat = QStringLiteral("yyyy-MM-dd");
    // A lower reading is asked about first, whatever the dates are.
    if (current.km < previous.km)
        return QStringLiteral("Stan licznika %1 km jest niższy niż w poprzednim zleceniu tego"
                              " pojazdu (%2 km, %3). Zapisać mimo to?")
            .arg(kmText(current.km), kmText(previous.km), previous.date.toString(dateFormat));
    // Clamped to one day, so same-day or reversed dates never divide by zero. The division is
    // integer: 3100 km in 2 days gives 1550, which is above 1500 and is asked about.
    const qint64 days = std::max<qint64>(1, previous.date.daysTo(current.date));
    if ((current.km - previous.km) / days > kMaxKmPerDay)
        return QStringLiteral("Od poprzedniego zlecenia tego pojazdu (%1 km, %2) przybyło %3 km,"
                              " ponad %4 km dziennie. Czy stan licznika %5 km jest prawidłowy?"
                              " Zapisać mimo to?")
            .arg(kmText(previous.km), previous.date.toString(dateFormat),
                 kmText(current.km - previous.km), kmText(kMaxKmPerDay), kmText(current.km));
    return {};
}

bool consentAllows(const QString &channel, std::optional<bool> latest)
{
    // Without any recorded row, a letter may go and every other channel may not. A recorded false
    // blocks every channel.
    if (channel == kChannelLetter)
        return latest.value_or(true);
    return latest.value_or(false);
}

QString defaultReminderSubject()
{
    return QStringLiteral("Przypomnienie: {przypomnienie} – {nr_rej}");
}

QString defaultReminderBody()
{
    return QStringLiteral(
        "Dzień dobry,\n\n"
        "przypominamy, że dla pojazdu {pojazd} o numerze rejestracyjnym {nr_rej} zbliża się"
        " termin: {przypomnienie} ({termin}).\n\n"
        "Zapraszamy do warsztatu; termin wizyty można uzgodnić pod numerem {telefon}.\n\n"
        "Z poważaniem\n{warsztat}");
}

QString fillTemplate(QString text, const QHash<QString, QString> &values)
{
    // Every occurrence of each {key} is replaced. QHash order is unspecified, so a value that
    // itself contains another {name} may or may not be filled in turn.
    for (auto it = values.begin(); it != values.end(); ++it)
        text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
    return text;
}

} // namespace garo
