/*
 * Tests for the pure reminder rules: kilometres a day from odometer readings, due dates per kind
 * of reminder, tyre season days, whether a due reminder is listed, the question about a doubtful
 * reading, and consent per channel. Each rule is given today and every reading as arguments, so no
 * result depends on the clock or a database. Data-driven tests feed the rows of each *_data
 * function into the slot of the same name.
 */
#include "modules/reminders/reminderrules.h"

#include <QtTest>

using namespace garo;

// These declarations let the custom structs be used as QTest columns and read back with QFETCH.
Q_DECLARE_METATYPE(garo::OdometerReading)
Q_DECLARE_METATYPE(garo::ReminderKind)
Q_DECLARE_METATYPE(garo::ReminderState)

// The due dates, the kilometres a day, the questioned readings and the consent rules of the
// service reminders, with today and the readings given.
class TestReminderRules : public QObject
{
    Q_OBJECT
private slots:
    void kmADay_data();
    void kmADay();
    void due_data();
    void due();
    void seasonsRead();
    void listed_data();
    void listed();
    void odometer_data();
    void odometer();
    void consent_data();
    void consent();
};

namespace {

// Builds a reading. The default km of 0 stands for an order without a reading.
OdometerReading at(int y, int m, int d, int km = 0)
{
    return {.date = QDate(y, m, d), .km = km};
}

} // namespace

void TestReminderRules::kmADay_data()
{
    QTest::addColumn<QList<OdometerReading>>("readings");
    QTest::addColumn<double>("expected");
    // The workshop rate passed in, 40, is the fallback whenever the readings give no span of days
    // or no growth.
    QTest::newRow("none") << QList<OdometerReading> {} << 40.0;
    QTest::newRow("one") << QList<OdometerReading> {at(2026, 1, 1, 1000)} << 40.0;
    QTest::newRow("two on one day")
        << QList<OdometerReading> {at(2026, 1, 1, 1000), at(2026, 1, 1, 1500)} << 40.0;
    // 2026-01-01 to 2026-04-11 is 100 days. 5000 km more over that span gives 50 km a day.
    QTest::newRow("two, 100 days")
        << QList<OdometerReading> {at(2026, 1, 1, 1000), at(2026, 4, 11, 6000)} << 50.0;
    // Only the earliest and latest readings count. The 2026-03-01 reading in between changes
    // nothing.
    QTest::newRow("earliest to latest, in any order")
        << QList<OdometerReading> {at(2026, 3, 1, 4000), at(2026, 4, 11, 6000),
                                   at(2026, 1, 1, 1000)}
        << 50.0;
    // The 2027 entry has no km. If it were counted, it would be the latest reading and spoil the
    // rate.
    QTest::newRow("no reading on an order is skipped")
        << QList<OdometerReading> {at(2026, 1, 1, 1000), at(2027, 1, 1), at(2026, 4, 11, 6000)}
        << 50.0;
    // A falling odometer gives a negative rate, so the fallback is used.
    QTest::newRow("odometer went down")
        << QList<OdometerReading> {at(2026, 1, 1, 9000), at(2026, 4, 11, 6000)} << 40.0;
}

void TestReminderRules::kmADay()
{
    QFETCH(QList<OdometerReading>, readings);
    QFETCH(double, expected);
    QCOMPARE(kmPerDay(readings, 40), expected);
}

void TestReminderRules::due_data()
{
    QTest::addColumn<ReminderKind>("kind");
    QTest::addColumn<ReminderState>("state");
    QTest::addColumn<double>("kmADay");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("expected"); // invalid: not due
    QTest::addColumn<bool>("byKm");
    QTest::addColumn<int>("km");

    const ReminderKind months {.type = ReminderKind::Interval, .months = 12};
    const ReminderKind km {.type = ReminderKind::Interval, .km = 15000};
    const ReminderKind both {.type = ReminderKind::Interval, .km = 15000, .months = 12};
    const ReminderKind typed {.type = ReminderKind::TypedDate};
    const ReminderKind tyres {.type = ReminderKind::Seasons};
    const QDate today(2026, 12, 17);

    // Done 2025-01-10 plus 12 months is 2026-01-10. The date is returned even though it has
    // already passed.
    QTest::newRow("months from the fulfilment")
        << months << ReminderState {.done = at(2025, 1, 10, 100000)} << 40.0 << today
        << QDate(2026, 1, 10) << false << 0;
    // Due at 115 000 km. From the latest reading of 105 000 on 2025-04-20, the remaining 10 000 km
    // at 50 a day take 200 days, which lands on 2025-11-06.
    QTest::newRow("km from the latest reading")
        << km << ReminderState {.done = at(2025, 1, 10, 100000), .latest = at(2025, 4, 20, 105000)}
        << 50.0 << today << QDate(2025, 11, 6) << true << 115000;
    // The km date, 2025-11-06, comes before the months date, 2026-01-10, so the earlier one wins
    // and byKm is set.
    QTest::newRow("both, km first")
        << both
        << ReminderState {.done = at(2025, 1, 10, 100000), .latest = at(2025, 4, 20, 105000)}
        << 50.0 << today << QDate(2025, 11, 6) << true << 115000;
    // With no later reading, 15 000 km at 20 a day is 750 days from the fulfilment. The 12 months
    // come first, yet km still reports the 115 000 target.
    QTest::newRow("both, months first") << both << ReminderState {.done = at(2025, 1, 10, 100000)}
                                        << 20.0 << today << QDate(2026, 1, 10) << false << 115000;
    // The reading of 130 000 already passed 115 000. At 1000 a day, the target was reached 15 days
    // after 2025-01-10, which is 2025-01-25.
    QTest::newRow("km passed already: when it was, not before the fulfilment")
        << km << ReminderState {.done = at(2025, 1, 10, 100000), .latest = at(2025, 2, 9, 130000)}
        << 1000.0 << today << QDate(2025, 1, 25) << true << 115000;
    // The 2024 reading is older than the fulfilment, so the count starts from 100 000 on
    // 2025-01-10. 15 000 km at 100 a day takes 150 days, to 2025-06-09.
    QTest::newRow("a reading before the fulfilment is not counted from")
        << km << ReminderState {.done = at(2025, 1, 10, 100000), .latest = at(2024, 6, 1, 90000)}
        << 100.0 << today << QDate(2025, 6, 9) << true << 115000;
    // With no fulfilment, both intervals run from the first reading. 2024-05-05 plus 12 months
    // beats 1500 days at 10 km a day.
    QTest::newRow("never fulfilled: from the first reading")
        << both << ReminderState {.first = at(2024, 5, 5, 50000)} << 10.0 << today
        << QDate(2025, 5, 5) << false << 65000;
    QTest::newRow("no reading, no fulfilment")
        << both << ReminderState {} << 40.0 << today << QDate() << false << 0;
    // A fulfilment without km sets no km target, so only the months apply and km stays 0.
    QTest::newRow("done elsewhere without km: months alone")
        << both << ReminderState {.done = at(2026, 2, 1)} << 40.0 << today << QDate(2027, 2, 1)
        << false << 0;
    QTest::newRow("typed date") << typed
                                << ReminderState {.typedDate = QDate(2027, 1, 5),
                                                  .typedOn = QDate(2026, 1, 8)}
                                << 40.0 << today << QDate(2027, 1, 5) << false << 0;
    // A fulfilment after the day the date was typed closes the typed date.
    QTest::newRow("typed date, done since it was typed")
        << typed
        << ReminderState {.done = at(2026, 12, 20),
                          .typedDate = QDate(2027, 1, 5),
                          .typedOn = QDate(2026, 1, 8)}
        << 40.0 << today << QDate() << false << 0;
    // A fulfilment on the same day the date was typed does not close it.
    QTest::newRow("typed date, done before it was typed")
        << typed
        << ReminderState {.done = at(2026, 1, 8),
                          .typedDate = QDate(2027, 1, 5),
                          .typedOn = QDate(2026, 1, 8)}
        << 40.0 << today << QDate(2027, 1, 5) << false << 0;
    QTest::newRow("no typed date") << typed << ReminderState {.done = at(2026, 1, 8)} << 40.0
                                   << today << QDate() << false << 0;
    // With the default seasons of 03-15 and 10-15, the due date is the first season day after the
    // fulfilment.
    QTest::newRow("tyres done in spring: autumn")
        << tyres << ReminderState {.done = at(2026, 4, 2)} << 40.0 << today << QDate(2026, 10, 15)
        << false << 0;
    QTest::newRow("tyres done in autumn: next spring")
        << tyres << ReminderState {.done = at(2026, 11, 1)} << 40.0 << today << QDate(2027, 3, 15)
        << false << 0;
    // A fulfilment on a season day itself moves on to the next one.
    QTest::newRow("tyres done on the season day: the next one")
        << tyres << ReminderState {.done = at(2026, 3, 15)} << 40.0 << today << QDate(2026, 10, 15)
        << false << 0;
    // Switched on but never done, the first season day after today, 2026-12-17, is due.
    QTest::newRow("tyres switched on, never done")
        << tyres << ReminderState {.switchedOn = true} << 40.0 << today << QDate(2027, 3, 15)
        << false << 0;
    // When switched on, today itself counts if it is a season day. A fulfilment on that day does
    // not count it.
    QTest::newRow("tyres switched on, today the season day")
        << tyres << ReminderState {.switchedOn = true} << 40.0 << QDate(2027, 3, 15)
        << QDate(2027, 3, 15) << false << 0;
    QTest::newRow("no tyres for this vehicle")
        << tyres << ReminderState {} << 40.0 << today << QDate() << false << 0;
}

void TestReminderRules::due()
{
    QFETCH(ReminderKind, kind);
    QFETCH(ReminderState, state);
    QFETCH(double, kmADay);
    QFETCH(QDate, today);
    QFETCH(QDate, expected);
    QFETCH(bool, byKm);
    QFETCH(int, km);
    // A default TyreSeasons gives the 03-15 and 10-15 days that the tyre rows expect.
    const DueDate due = dueDate(kind, state, kmADay, TyreSeasons {}, today);
    QCOMPARE(due.date, expected);
    QCOMPARE(due.byKm, byKm);
    QCOMPARE(due.km, km);
}

void TestReminderRules::seasonsRead()
{
    // Single-digit parts such as "11-5" are accepted. The next season day is strictly after the
    // given date, so 2026-04-01 gives 11-05.
    const TyreSeasons s = tyreSeasons("04-01", "11-5");
    QCOMPARE(nextSeasonDay(s, QDate(2026, 4, 1)), QDate(2026, 11, 5));
    QCOMPARE(nextSeasonDay(s, QDate(2026, 12, 1)), QDate(2027, 4, 1));
    // Unreadable or impossible days leave the defaults.
    const TyreSeasons d = tyreSeasons("wiosna", "02-30");
    QCOMPARE(nextSeasonDay(d, QDate(2026, 1, 1)), QDate(2026, 3, 15));
    QCOMPARE(nextSeasonDay(d, QDate(2026, 3, 15)), QDate(2026, 10, 15));
}

void TestReminderRules::listed_data()
{
    QTest::addColumn<QDate>("due");
    QTest::addColumn<QDate>("lastContact");
    QTest::addColumn<bool>("listed");
    // Today 2026-12-17, horizon 2027-01-16, pause 14 days.
    QTest::newRow("overdue") << QDate(2026, 11, 1) << QDate() << true;
    // The horizon is inclusive: the 16th is listed and the 17th is not.
    QTest::newRow("on the horizon") << QDate(2027, 1, 16) << QDate() << true;
    QTest::newRow("past the horizon") << QDate(2027, 1, 17) << QDate() << false;
    // An invalid due date means the reminder is not due, so it is never listed.
    QTest::newRow("not due") << QDate() << QDate() << false;
    // 2026-12-04 is 13 days before today, which is within the 14-day pause.
    QTest::newRow("contacted 13 days ago") << QDate(2026, 11, 1) << QDate(2026, 12, 4) << false;
    // Exactly 14 days since the contact ends the pause.
    QTest::newRow("contacted 14 days ago: back")
        << QDate(2026, 11, 1) << QDate(2026, 12, 3) << true;
}

void TestReminderRules::listed()
{
    QFETCH(QDate, due);
    QFETCH(QDate, lastContact);
    QFETCH(bool, listed);
    QCOMPARE(isListed(due, QDate(2027, 1, 16), lastContact, 14, QDate(2026, 12, 17)), listed);
}

void TestReminderRules::odometer_data()
{
    QTest::addColumn<OdometerReading>("previous");
    QTest::addColumn<OdometerReading>("current");
    QTest::addColumn<QString>("question"); // a part of it; empty: none asked
    QTest::newRow("usual") << at(2026, 1, 10, 199105) << at(2026, 4, 10, 205000) << "";
    // Thousands are separated by a non-breaking space, and the previous reading's date is quoted.
    QTest::newRow("lower") << at(2026, 1, 10, 199105) << at(2026, 4, 10, 191050)
                           << "Stan licznika 191\u00a0050 km jest niższy niż w poprzednim"
                              " zleceniu tego pojazdu (199\u00a0105 km, 2026-01-10).";
    // 1 999 105 less 199 105 is 1 800 000 km in 90 days. The extra digit makes the question fire.
    QTest::newRow("a digit too many")
        << at(2026, 1, 10, 199105) << at(2026, 4, 10, 1999105) << "przybyło 1\u00a0800\u00a0000 km";
    // 1400 km in one day stays under the 1500 a day that the next row names.
    QTest::newRow("same day, a long drive") << at(2026, 1, 10, 1000) << at(2026, 1, 10, 2400) << "";
    QTest::newRow("same day, too far") << at(2026, 1, 10, 1000) << at(2026, 1, 10, 2600)
                                       << "przybyło 1600 km, ponad 1500 km dziennie";
    // A default reading has no date or km, so there is nothing to compare with.
    QTest::newRow("no previous reading") << OdometerReading {} << at(2026, 1, 10, 5) << "";
    QTest::newRow("equal") << at(2026, 1, 10, 1000) << at(2026, 2, 10, 1000) << "";
}

void TestReminderRules::odometer()
{
    QFETCH(OdometerReading, previous);
    QFETCH(OdometerReading, current);
    QFETCH(QString, question);
    const QString asked = odometerQuestion(previous, current);
    // An empty expected text means no question may be asked at all. Otherwise only a fragment must
    // match.
    if (question.isEmpty()) {
        QCOMPARE(asked, QString());
    } else {
        QVERIFY2(asked.contains(question), qPrintable(asked));
        QVERIFY(asked.endsWith("Zapisać mimo to?"));
    }
}

void TestReminderRules::consent_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<int>("latest"); // -1 none recorded, 0 withdrawn or objected, 1 given
    QTest::addColumn<bool>("allows");
    // E-mail, SMS and phone are opt-in: only a recorded consent allows them.
    for (const QString &channel : {kChannelEmail, kChannelSms, kChannelPhone}) {
        QTest::addRow("%s none", qPrintable(channel)) << channel << -1 << false;
        QTest::addRow("%s given", qPrintable(channel)) << channel << 1 << true;
        QTest::addRow("%s withdrawn", qPrintable(channel)) << channel << 0 << false;
    }
    // A letter is opt-out: it is allowed until the latest record is an objection.
    QTest::newRow("letter, no objection") << kChannelLetter << -1 << true;
    QTest::newRow("letter, objected") << kChannelLetter << 0 << false;
    QTest::newRow("letter, objection withdrawn") << kChannelLetter << 1 << true;
}

void TestReminderRules::consent()
{
    QFETCH(QString, channel);
    QFETCH(int, latest);
    QFETCH(bool, allows);
    // -1 maps to no record at all. 0 and 1 map to a recorded false or true.
    const std::optional<bool> row = latest < 0 ? std::nullopt : std::optional<bool>(latest == 1);
    QCOMPARE(consentAllows(channel, row), allows);
}

QTEST_GUILESS_MAIN(TestReminderRules)
#include "tst_reminderrules.moc"
