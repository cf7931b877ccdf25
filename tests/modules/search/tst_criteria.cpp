/*
 * Tests the search criteria records for work orders (ZW), invoices (FV) and planned services
 * (PlanUs), and the date helpers beside them. The defaults functions must empty every criterion
 * and switch on only the main date range, whatever the record held before. The condition builders
 * must join only the switched-on criteria with AND. Each produced text is parsed back through
 * RowFilter to check it gives the expected number of conditions. The table-driven slots pair each
 * _data function with a body that reads its row through QFETCH.
 */
#include "data/rowfilter.h"
#include "modules/search/criteria.h"

#include <QtTest>

using namespace garo;

// These declarations let the criteria records be data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(garo::TrFltZW)
Q_DECLARE_METATYPE(garo::TrFltFV)
Q_DECLARE_METATYPE(garo::TrFltPlanUs)

namespace {

// kFrom and kTo are the range that range() uses when given no dates: 1 to 29 March 2024.
const QDate kFrom(2024, 3, 1);
const QDate kTo(2024, 3, 29);

// Builds a switched-on date criterion through setDateRange. An invalid QDate on either end leaves
// that side open, as the "no start date" and "no end date" rows show.
TrFltDate range(QDate from = kFrom, QDate to = kTo)
{
    TrFltDate r;
    setDateRange(true, r, from, to);
    return r;
}

// Builds a switched-on text criterion. An empty value stays switched on and yields "= ''" instead
// of STARTING WITH.
TrFltString text(const QString &value)
{
    TrFltString t;
    setText(true, value, t);
    return t;
}

// Builds a switched-on flag criterion that compares with "= value".
TrFltInt flag(int value)
{
    TrFltInt f;
    setInt(true, value, f);
    return f;
}

// Records with every criterion on and filled, to show that the defaults reset all of them.
TrFltZW everythingOnZW()
{
    // The braces follow the record's member order, which is also the order of the produced text:
    // ZW_DATA, ZW_TERM_REALIZ, ZW_NR, P_NR_REJ, ZW_F_ZAKONCZONE, ZW_F_CZEKA_NA_CZE.
    return {range(), range(), text("ZW/1"), text("WX 1"), flag(1), flag(1)};
}

TrFltFV everythingOnFV()
{
    // Member order: FV_DATA, FV_NAB_NIP, FV_DATA_PLATN, KF_PRZYJETA.
    return {range(), text("123"), range(), flag(0)};
}

TrFltPlanUs everythingOnPlanUs()
{
    // Member order: PU_DATA, PUS_NAZWA, mch_nazwisko, P_NR_REJ, PU_DATA_REJESTR.
    return {range(), text("Hala"), text("Nowak"), text("WX 1"), range()};
}

// Every produced text must be one the list windows can apply.
int conditionCount(const QString &condition)
{
    // A text that RowFilter rejects gives -1 instead of an uncaught exception, so the QCOMPARE
    // against the expected count fails and names the row. The "all off" rows expect an empty text
    // to give 0.
    try {
        return int(RowFilter::parse(condition).conditions().size());
    } catch (const std::exception &e) {
        qWarning("%s", e.what());
        return -1;
    }
}

// Runs one row of a criteria-set table: the text, the any-set test, and the text read back.
template<typename Criteria>
void checkCondition(QString (*condition)(const Criteria &), bool (*anySet)(const Criteria &))
{
    QFETCH(Criteria, criteria);
    QFETCH(QString, expected);
    QFETCH(int, count);
    // The any-set test must agree with the count: true exactly when at least one condition was
    // produced. In the "all off" rows that means "" with a count of 0 and anySet false.
    QCOMPARE(condition(criteria), expected);
    QCOMPARE(anySet(criteria), count > 0);
    QCOMPARE(conditionCount(expected), count);
}

} // namespace

class TestCriteria : public QObject
{
    Q_OBJECT
private slots:
    void defaults_data();
    void defaults();
    void defaultZWShowsOrdersWithinAFortnight();
    void conditionZW_data();
    void conditionZW();
    void conditionFV_data();
    void conditionFV();
    void conditionPlanUs_data();
    void conditionPlanUs();
    void textStaysOneLiteral_data();
    void textStaysOneLiteral();
    void endOfMonth_data();
    void endOfMonth();
    void nextDays();
};

// ZW and FV default to today ±14 days, and PlanUs to the calendar month of today. For example, 15
// March gives 1 to 29 March.
void TestCriteria::defaults_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("expected");
    // The same defaults with every date criterion switched on: shows the dates the switched-off
    // ranges keep for the dialog.
    QTest::addColumn<QString>("datesOn");

    QTest::newRow("work orders") << "ZW" << QDate(2024, 3, 15)
                                 << "ZW_DATA >= '2024-03-01' AND ZW_DATA <= '2024-03-29'"
                                 << "ZW_DATA >= '2024-03-01' AND ZW_DATA <= '2024-03-29' AND "
                                    "ZW_TERM_REALIZ >= '2024-03-01' AND "
                                    "ZW_TERM_REALIZ <= '2024-03-29'";
    // Day 5 minus 14 days crosses the year boundary to 22 December, and day 5 plus 14 days gives
    // 19 January.
    QTest::newRow("work orders over new year")
        << "ZW" << QDate(2024, 1, 5) << "ZW_DATA >= '2023-12-22' AND ZW_DATA <= '2024-01-19'"
        << "ZW_DATA >= '2023-12-22' AND ZW_DATA <= '2024-01-19' AND "
           "ZW_TERM_REALIZ >= '2023-12-22' AND ZW_TERM_REALIZ <= '2024-01-19'";
    // 20 February plus 14 days passes through 29 February in 2024 and lands on 5 March.
    QTest::newRow("invoices over leap day")
        << "FV" << QDate(2024, 2, 20) << "FV_DATA >= '2024-02-06' AND FV_DATA <= '2024-03-05'"
        << "FV_DATA >= '2024-02-06' AND FV_DATA <= '2024-03-05' AND "
           "FV_DATA_PLATN >= '2024-02-06' AND FV_DATA_PLATN <= '2024-03-05'";
    // PlanUs takes the whole month of today, here leap February ending on the 29th.
    QTest::newRow("planned, leap February")
        << "PlanUs" << QDate(2024, 2, 10) << "PU_DATA >= '2024-02-01' AND PU_DATA <= '2024-02-29'"
        << "PU_DATA >= '2024-02-01' AND PU_DATA <= '2024-02-29' AND "
           "PU_DATA_REJESTR >= '2024-02-01' AND PU_DATA_REJESTR <= '2024-02-29'";
    QTest::newRow("planned, last day of year")
        << "PlanUs" << QDate(2023, 12, 31) << "PU_DATA >= '2023-12-01' AND PU_DATA <= '2023-12-31'"
        << "PU_DATA >= '2023-12-01' AND PU_DATA <= '2023-12-31' AND "
           "PU_DATA_REJESTR >= '2023-12-01' AND PU_DATA_REJESTR <= '2023-12-31'";
}

void TestCriteria::defaults()
{
    QFETCH(QString, set);
    QFETCH(QDate, today);
    QFETCH(QString, expected);
    QFETCH(QString, datesOn);

    // Fresh and fully switched-on records must end the same.
    QString fromFresh, fromDirty, withDatesOn;
    // Must end true, since the defaults leave the main date range switched on.
    bool anySet = false;
    QStringList textsLeft;
    // The three records are unrelated types, so each set gets its own branch that does the same
    // steps.
    if (set == "ZW") {
        TrFltZW fresh, dirty = everythingOnZW();
        defaultsZW(fresh, today);
        defaultsZW(dirty, today);
        fromFresh = garo::conditionZW(fresh);
        fromDirty = garo::conditionZW(dirty);
        anySet = anySetZW(dirty);
        // The defaults must empty every text field; the join at the end must then give an empty
        // string.
        textsLeft << dirty.zwNr.fltText << dirty.pNrRej.fltText;
        QCOMPARE(dirty.zwFZakonczone.fltValue, 0);
        QCOMPARE(dirty.zwFCzekaNaCze.fltValue, 0);
        // Switching on the second date range shows the dates the defaults stored in it while it
        // was off. datesOn expects the same range as the first date.
        dirty.zwTermRealiz.isSet = true;
        withDatesOn = garo::conditionZW(dirty);
    } else if (set == "FV") {
        TrFltFV fresh, dirty = everythingOnFV();
        defaultsFV(fresh, today);
        defaultsFV(dirty, today);
        fromFresh = garo::conditionFV(fresh);
        fromDirty = garo::conditionFV(dirty);
        anySet = anySetFV(dirty);
        textsLeft << dirty.fvNabNip.fltText;
        dirty.fvDataPlatn.isSet = true;
        withDatesOn = garo::conditionFV(dirty);
    } else {
        TrFltPlanUs fresh, dirty = everythingOnPlanUs();
        defaultsPlanUs(fresh, today);
        defaultsPlanUs(dirty, today);
        fromFresh = garo::conditionPlanUs(fresh);
        fromDirty = garo::conditionPlanUs(dirty);
        anySet = anySetPlanUs(dirty);
        textsLeft << dirty.pusNazwa.fltText << dirty.mchNazwisko.fltText << dirty.pNrRej.fltText;
        dirty.puDataRejestr.isSet = true;
        withDatesOn = garo::conditionPlanUs(dirty);
    }
    QCOMPARE(fromFresh, expected);
    QCOMPARE(fromDirty, expected);
    QVERIFY(anySet);
    QCOMPARE(textsLeft.join(QString()), QString());
    QCOMPARE(withDatesOn, datesOn);
    // A default range gives two conditions (>= and <=), and four once the second range is switched
    // on.
    QCOMPARE(conditionCount(expected), 2);
    QCOMPARE(conditionCount(datesOn), 4);
}

// Runs the default ZW filter on real dates to check both ends of the fortnight. The expected list
// requires today-14 at midnight and today+14 at 23:59:59 to pass, while the day before and the day
// after fail. The whole last day of the range therefore counts.
void TestCriteria::defaultZWShowsOrdersWithinAFortnight()
{
    const QDate today(2024, 3, 15);
    TrFltZW criteria;
    defaultsZW(criteria, today);
    RowFilter filter = RowFilter::parse(garo::conditionZW(criteria));
    // matches() receives a one-value row, so ZW_DATA is bound to index 0; the lambda gives -1 for
    // every other column.
    filter.bind([](const QString &column) { return column == "ZW_DATA" ? 0 : -1; });

    const QList<QDateTime> dates {
        QDateTime(today.addDays(-15), QTime(23, 59)), QDateTime(today.addDays(-14), QTime(0, 0)),
        QDateTime(today, QTime(12, 0)), QDateTime(today.addDays(14), QTime(23, 59, 59)),
        QDateTime(today.addDays(15), QTime(0, 0))};
    QList<bool> passed;
    for (const QDateTime &d : dates)
        passed << filter.matches({d});
    QCOMPARE(passed, QList<bool>({false, true, true, true, false}));
}

void TestCriteria::conditionZW_data()
{
    QTest::addColumn<TrFltZW>("criteria");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("count");

    // Starts from the defaults with the main range switched off. The second range keeps its dates
    // but is off, so the text is empty.
    TrFltZW off;
    defaultsZW(off, QDate(2024, 3, 15));
    off.zwData.isSet = false;
    QTest::newRow("all off") << off << "" << 0;

    TrFltZW c = off;
    c.zwFCzekaNaCze = flag(0);
    // A single criterion yields no AND at either end.
    QTest::newRow("last alone") << c << "ZW_F_CZEKA_NA_CZE = 0" << 1;

    c = off;
    c.zwTermRealiz = range();
    QTest::newRow("due date alone")
        << c << "ZW_TERM_REALIZ >= '2024-03-01' AND ZW_TERM_REALIZ <= '2024-03-29'" << 2;

    c = off;
    c.zwNr = text("");
    QTest::newRow("empty text on") << c << "ZW_NR = ''" << 1;

    c = off;
    c.zwData = range();
    c.pNrRej = text("WX 12345");
    // 2 conditions from the range, plus 1 from the text, plus 1 from the flag, gives 4.
    c.zwFZakonczone = flag(1);
    QTest::newRow("order date, registration, finished")
        << c
        << "ZW_DATA >= '2024-03-01' AND ZW_DATA <= '2024-03-29' AND P_NR_REJ STARTING WITH "
           "'WX 12345' AND ZW_F_ZAKONCZONE = 1"
        << 4;

    // 2 + 2 + 1 + 1 + 1 + 1 = 8 conditions; flag value 0 still counts as switched on.
    c = {range(),           range(QDate(2024, 4, 1), QDate(2024, 4, 30)),
         text("ZW/2024/7"), text("KR 1"),
         flag(0),           flag(1)};
    QTest::newRow("everything on")
        << c
        << "ZW_DATA >= '2024-03-01' AND ZW_DATA <= '2024-03-29' AND "
           "ZW_TERM_REALIZ >= '2024-04-01' AND ZW_TERM_REALIZ <= '2024-04-30' AND "
           "ZW_NR STARTING WITH 'ZW/2024/7' AND P_NR_REJ STARTING WITH 'KR 1' AND "
           "ZW_F_ZAKONCZONE = 0 AND "
           "ZW_F_CZEKA_NA_CZE = 1"
        << 8;

    c = off;
    // A start after the end is kept as given, not swapped.
    c.zwData = range(kTo, kFrom);
    QTest::newRow("start after end kept")
        << c << "ZW_DATA >= '2024-03-29' AND ZW_DATA <= '2024-03-01'" << 2;

    c = off;
    c.zwData = range(QDate(), kTo);
    QTest::newRow("no start date: open below") << c << "ZW_DATA <= '2024-03-29'" << 1;

    c = off;
    c.zwData = range(kFrom, QDate());
    QTest::newRow("no end date: open above") << c << "ZW_DATA >= '2024-03-01'" << 1;

    // Values kept while off must not leak into the text.
    c = everythingOnZW();
    // Chained assignment switches off five criteria but keeps their values, which must not appear
    // in the text.
    c.zwData.isSet = c.zwTermRealiz.isSet = c.zwNr.isSet = c.pNrRej.isSet = false;
    c.zwFZakonczone.isSet = false;
    QTest::newRow("only last of filled") << c << "ZW_F_CZEKA_NA_CZE = 1" << 1;
}

void TestCriteria::conditionZW()
{
    checkCondition<TrFltZW>(garo::conditionZW, anySetZW);
}

void TestCriteria::conditionFV_data()
{
    QTest::addColumn<TrFltFV>("criteria");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("count");

    // Every value is kept, with all four criteria switched off.
    TrFltFV off = everythingOnFV();
    off.fvData.isSet = off.fvNabNip.isSet = off.fvDataPlatn.isSet = off.kfPrzyjeta.isSet = false;
    QTest::newRow("all off") << off << "" << 0;

    TrFltFV c = off;
    c.fvDataPlatn.isSet = true;
    QTest::newRow("payment date alone")
        << c << "FV_DATA_PLATN >= '2024-03-01' AND FV_DATA_PLATN <= '2024-03-29'" << 2;

    c = off;
    // A tax number containing digits is compared by its digits alone: "526-000-12-46" becomes
    // '5260001246' under DIGITS().
    c.fvNabNip = text("526-000-12-46");
    QTest::newRow("tax number alone, by its digits")
        << c << "DIGITS(FV_NAB_NIP) STARTING WITH '5260001246'" << 1;

    c = off;
    c.fvNabNip = text("PL 727");
    // Letters and spaces are dropped, so "PL 727" gives '727'.
    QTest::newRow("beginning of a tax number")
        << c << "DIGITS(FV_NAB_NIP) STARTING WITH '727'" << 1;

    c = off;
    // With no digits at all, the text is compared as typed against the plain column.
    c.fvNabNip = text("brak");
    QTest::newRow("tax number without digits") << c << "FV_NAB_NIP STARTING WITH 'brak'" << 1;

    c = off;
    c.fvNabNip = text("");
    QTest::newRow("tax number empty") << c << "FV_NAB_NIP = ''" << 1;

    c = off;
    c.kfPrzyjeta = flag(0);
    QTest::newRow("not accepted by KSeF") << c << "KF_PRZYJETA = 0" << 1;

    c = {range(), text("123"), range(QDate(2024, 4, 1), QDate(2024, 4, 14)), flag(1)};
    QTest::newRow("everything on")
        << c
        << "FV_DATA >= '2024-03-01' AND FV_DATA <= '2024-03-29' AND "
           "DIGITS(FV_NAB_NIP) STARTING WITH '123' AND "
           "FV_DATA_PLATN >= '2024-04-01' AND FV_DATA_PLATN <= '2024-04-14' AND KF_PRZYJETA = 1"
        << 6;
}

void TestCriteria::conditionFV()
{
    checkCondition<TrFltFV>(garo::conditionFV, anySetFV);
}

void TestCriteria::conditionPlanUs_data()
{
    QTest::addColumn<TrFltPlanUs>("criteria");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("count");

    // A default-constructed PlanUs record has every criterion off.
    TrFltPlanUs off;
    QTest::newRow("all off") << off << "" << 0;

    TrFltPlanUs c = off;
    // The apostrophe is doubled inside the literal. The column keeps its lower-case name in the
    // text.
    c.mchNazwisko = text("O'Neil");
    QTest::newRow("surname in lower-case column")
        << c << "mch_nazwisko STARTING WITH 'O''Neil'" << 1;

    c = off;
    c.puDataRejestr = range();
    QTest::newRow("registered alone")
        << c << "PU_DATA_REJESTR >= '2024-03-01' AND PU_DATA_REJESTR <= '2024-03-29'" << 2;

    // 2 + 1 + 1 + 1 + 2 = 7 conditions.
    c = {range(), text("Hala 2"), text("Nowak"), text("WX 1"),
         range(QDate(2024, 2, 1), QDate(2024, 2, 29))};
    QTest::newRow("everything on")
        << c
        << "PU_DATA >= '2024-03-01' AND PU_DATA <= '2024-03-29' AND "
           "PUS_NAZWA STARTING WITH 'Hala 2' AND mch_nazwisko STARTING WITH 'Nowak' AND "
           "P_NR_REJ STARTING WITH 'WX 1' AND "
           "PU_DATA_REJESTR >= '2024-02-01' AND PU_DATA_REJESTR <= '2024-02-29'"
        << 7;
}

void TestCriteria::conditionPlanUs()
{
    checkCondition<TrFltPlanUs>(garo::conditionPlanUs, anySetPlanUs);
}

// Typed values that contain quotes, SQL-like keywords, non-ASCII letters, a line break or nothing
// at all.
void TestCriteria::textStaysOneLiteral_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("apostrophe in a name") << "O'Neil";
    QTest::newRow("lone apostrophe") << "'";
    QTest::newRow("two apostrophes") << "''";
    QTest::newRow("apostrophe at both ends") << "'WX 1'";
    QTest::newRow("closing and adding a condition") << "x' AND ZW_F_ZAKONCZONE = '1";
    QTest::newRow("closing and OR") << "x' OR '1'='1";
    QTest::newRow("AND inside") << "a AND b";
    QTest::newRow("Polish letters") << "Łódź Żółć";
    QTest::newRow("line break") << "a\nb";
    QTest::newRow("empty") << "";
}

// Whatever is typed must parse back as exactly one P_NR_REJ condition whose literal equals the
// typed text. Quoting must round-trip, and no input may add conditions.
void TestCriteria::textStaysOneLiteral()
{
    QFETCH(QString, typed);
    TrFltPlanUs criteria;
    setText(true, typed, criteria.pNrRej);
    const RowFilter filter = RowFilter::parse(garo::conditionPlanUs(criteria));
    QCOMPARE(filter.conditions().size(), 1);
    QCOMPARE(filter.conditions()[0].column, QString("P_NR_REJ"));
    // The beginning of the value; an empty text asks for an empty value.
    QCOMPARE(filter.conditions()[0].op,
             typed.isEmpty() ? RowFilter::Op::Equal : RowFilter::Op::StartsWith);
    QCOMPARE(filter.conditions()[0].literal, QVariant(typed));
}

// The rows cover leap years, including the 100-year rule (2100 is not leap) and the 400-year rule
// (2000 is leap), as well as 30- and 31-day months.
void TestCriteria::endOfMonth_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("leap February, first") << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("leap February, last") << QDate(2024, 2, 29) << QDate(2024, 2, 29);
    QTest::newRow("common February") << QDate(2023, 2, 14) << QDate(2023, 2, 28);
    QTest::newRow("century not leap") << QDate(2100, 2, 3) << QDate(2100, 2, 28);
    QTest::newRow("400th year leap") << QDate(2000, 2, 3) << QDate(2000, 2, 29);
    QTest::newRow("30-day month") << QDate(2024, 4, 30) << QDate(2024, 4, 30);
    QTest::newRow("December") << QDate(2024, 12, 1) << QDate(2024, 12, 31);
}

void TestCriteria::endOfMonth()
{
    QFETCH(QDate, day);
    QFETCH(QDate, expected);
    QCOMPARE(garo::endOfMonth(day), expected);
}

// nextDays gives a switched-on range from the day to 30 days later. 17 December plus 30 days is 16
// January. 15 February plus 30 days in 2024 passes 29 February and gives 16 March.
void TestCriteria::nextDays()
{
    // Across the end of a month and of a year, and through a leap day.
    QVERIFY(garo::nextDays(QDate(2024, 12, 17), 30)
            == (TrFltDate {true, QDate(2024, 12, 17), QDate(2025, 1, 16)}));
    QVERIFY(garo::nextDays(QDate(2024, 2, 15), 30)
            == (TrFltDate {true, QDate(2024, 2, 15), QDate(2024, 3, 16)}));
}

// Runs without a GUI application. The moc include is needed because the Q_OBJECT class is defined
// in this file.
QTEST_GUILESS_MAIN(TestCriteria)
#include "tst_criteria.moc"
