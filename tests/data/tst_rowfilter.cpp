/*
 * Tests RowFilter, which parses a condition text into AND-joined column comparisons, binds column
 * names to row indexes, then tests rows given as QVariant lists. The order of calls is parse, then
 * bind (which can refuse unknown columns and, when told which columns hold dates, unreadable
 * dates), then matches. dayRanges reads per-date-column day limits straight from the parsed
 * conditions. Every refusal is an Error whose text begins with "Niepoprawny warunek filtru". The
 * fixed rows() cover a timestamp at the last second of a day, one at the start of the next, letter
 * case differences and a row of typed nulls.
 */
#include "data/errors.h"
#include "data/rowfilter.h"

#include <QtTest>

using namespace garo;

// Rows of a work-order-like list: number, order date, planned time, finished flag, name, price,
// tax number.
static const QStringList kColumns {"ZW_NR",   "ZW_DATA", "PU_DATA", "ZW_F_ZAKONCZONE",
                                   "K_NAZWA", "A_CENA",  "K_NIP"};

// The values must follow kColumns' order, because bind resolves names to indexes in that list.
static QList<QVariant> row(const char *nr, QDate day, QDateTime planned, QVariant finished,
                           QVariant name, QVariant price, QVariant nip)
{
    return {QString::fromUtf8(nr), day, planned, finished, name, price, nip};
}

static QList<QList<QVariant>> rows()
{
    // The 15th and 16th sit on either side of the upper limit used in the date cases.
    const QDate d1(2024, 3, 1), d15(2024, 3, 15), d16(2024, 3, 16);
    return {
        row("ZW/2024/1", d1, QDateTime(d1, QTime(0, 0)), 1, QString("O'Brien"), 10.0,
            QString("727-001-23-45")),
        row("ZW/2024/2", d15, QDateTime(d15, QTime(23, 59, 59)), 0, QString("Kowalski"), 12.5,
            QString("PL 7270012399")),
        row("ZW/2024/3", d16, QDateTime(d16, QTime(0, 0)), 0, QString("kowalski"), 120,
            QString("5260001246")),
        // Nulls as the driver gives them: typed, without a value.
        row("ZW/2024/4", QDate(), QDateTime(), QVariant(), QVariant(QMetaType::fromType<QString>()),
            QVariant(), QVariant(QMetaType::fromType<QString>())),
    };
}

// Each slot builds its own filters from rows() and kColumns, so no state passes between slots.
class TestRowFilter : public QObject
{
    Q_OBJECT
private slots:
    void dayRanges_data();
    void dayRanges();
    void matchesRows_data();
    void matchesRows();
    void refusesBadText_data();
    void refusesBadText();
    void unknownColumnRefusedOnBind();
    void unreadableDateRefusedOnBind_data();
    void unreadableDateRefusedOnBind();
    void parsedConditions();
};

// Rows are listed by the last part of ZW_NR, in row order, joined by commas. An empty string means
// no row passed.
void TestRowFilter::matchesRows_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("expected"); // ZW_NR suffixes of the rows that pass

    // An empty condition passes every row, the all-null row 4 included.
    QTest::newRow("empty") << ""
                           << "1,2,3,4";
    QTest::newRow("blanks only") << "   "
                                 << "1,2,3,4";
    QTest::newRow("date range") << "ZW_DATA >= '2024-03-01' AND ZW_DATA <= '2024-03-15'"
                                << "1,2";
    // Row 2, at 23:59:59 on the 15th, still passes "<= '2024-03-15'", and row 3, at 00:00 on the
    // 16th, does not, so timestamps are compared by their day.
    QTest::newRow("timestamp by its day") << "PU_DATA >= '2024-03-01' AND PU_DATA <= '2024-03-15'"
                                          << "1,2";
    QTest::newRow("start after end matches nothing")
        << "ZW_DATA >= '2024-03-15' AND ZW_DATA <= '2024-03-01'"
        << "";
    QTest::newRow("text exact, apostrophe doubled") << "K_NAZWA = 'O''Brien'"
                                                    << "1";
    QTest::newRow("text is case-sensitive") << "K_NAZWA = 'Kowalski'"
                                            << "2";
    // Row 4's typed null name does not equal the empty text.
    QTest::newRow("empty text matches only empty text") << "K_NAZWA = ''"
                                                        << "";
    // Row 4's null flag is not 0, so only rows 2 and 3 pass.
    QTest::newRow("integer") << "ZW_F_ZAKONCZONE = 0"
                             << "2,3";
    QTest::newRow("integer one") << "ZW_F_ZAKONCZONE = 1"
                                 << "1";
    // 12.5 and the integer 120 exceed 12, while 10.0 and the null do not.
    QTest::newRow("number against double") << "A_CENA > 12"
                                           << "2,3";
    // Null rows fail "<>" as well, so only row 1 passes.
    QTest::newRow("not equal") << "ZW_F_ZAKONCZONE <> 0"
                               << "1";
    QTest::newRow("lower-case column and AND") << "zw_data >= '2024-03-02' and zw_f_zakonczone = 0"
                                               << "2,3";
    QTest::newRow("as the criteria write it")
        << "ZW_DATA >= '2024-03-01' AND ZW_DATA <= '2024-03-15' AND K_NAZWA = 'O''Brien' "
           "AND ZW_F_ZAKONCZONE = 1"
        << "1";
    QTest::newRow("AND inside a text is text") << "K_NAZWA = 'a AND b'"
                                               << "";
    // Unlike "=", STARTING WITH ignores letter case: "kOw" matches both "Kowalski" and "kowalski".
    QTest::newRow("beginning, in any letter case") << "K_NAZWA STARTING WITH 'kOw'"
                                                   << "2,3";
    QTest::newRow("beginning: the whole value") << "ZW_NR STARTING WITH 'ZW/2024/1'"
                                                << "1";
    // Extra blanks between the keywords are accepted. Every number, row 4's included, starts with
    // "ZW/".
    QTest::newRow("beginning, keywords in lower case") << "zw_nr starting  with 'ZW/'"
                                                       << "1,2,3,4";
    QTest::newRow("beginning with an apostrophe") << "K_NAZWA STARTING WITH 'O''B'"
                                                  << "1";
    QTest::newRow("beginning longer than the value") << "K_NAZWA STARTING WITH 'Kowalskiego'"
                                                     << "";
    QTest::newRow("beginning of a timestamp") << "PU_DATA STARTING WITH '2024-03-15 23'"
                                              << "2";
    // The number is matched through its text: 12.5 and 120 both begin with "12", while 10 does
    // not.
    QTest::newRow("beginning of a number") << "A_CENA STARTING WITH '12'"
                                           << "2,3";
    // DIGITS drops everything but digits: "727-001-23-45" becomes 7270012345 and "PL 7270012399"
    // becomes 7270012399, both beginning with 727001.
    QTest::newRow("digits of a tax number, hyphens or prefix")
        << "DIGITS(K_NIP) STARTING WITH '727001'"
        << "1,2";
    QTest::newRow("digits of a tax number, whole") << "digits( K_NIP ) = '5260001246'"
                                                   << "3";
    QTest::newRow("beginning and another condition")
        << "K_NAZWA STARTING WITH 'k' AND ZW_DATA <= '2024-03-15'"
        << "2";
}

// indexOf gives -1 for a missing name. section('/', 2) turns "ZW/2024/3" into "3".
void TestRowFilter::matchesRows()
{
    QFETCH(QString, condition);
    QFETCH(QString, expected);
    RowFilter filter = RowFilter::parse(condition);
    filter.bind([](const QString &c) { return int(kColumns.indexOf(c)); });
    QStringList passed;
    for (const QList<QVariant> &r : rows()) {
        if (filter.matches(r))
            passed << r[0].toString().section('/', 2);
    }
    QCOMPARE(passed.join(','), expected);
}

void TestRowFilter::refusesBadText_data()
{
    QTest::addColumn<QString>("condition");
    QTest::newRow("no operator") << "ZW_NR 'x'";
    QTest::newRow("no value") << "ZW_NR =";
    QTest::newRow("unclosed text") << "K_NAZWA = 'O''Brien";
    // Only AND may join conditions.
    QTest::newRow("OR") << "ZW_F_ZAKONCZONE = 1 OR ZW_F_ZAKONCZONE = 0";
    QTest::newRow("dangling AND") << "ZW_F_ZAKONCZONE = 1 AND";
    QTest::newRow("no column") << "= 1";
    // Text values must be quoted, so a bare word is refused.
    QTest::newRow("bare word value") << "ZW_NR = abc";
    QTest::newRow("number glued to text") << "ZW_F_ZAKONCZONE = 1x";
    QTest::newRow("STARTING without WITH") << "K_NAZWA STARTING 'x'";
    // DIGITS is the only function accepted.
    QTest::newRow("unknown function") << "UPPER(K_NAZWA) = 'X'";
    QTest::newRow("DIGITS not closed") << "DIGITS(K_NIP STARTING WITH '1'";
}

void TestRowFilter::refusesBadText()
{
    QFETCH(QString, condition);
    try {
        RowFilter::parse(condition);
        QFAIL("no error");
    } catch (const Error &e) {
        QVERIFY2(e.text().startsWith("Niepoprawny warunek filtru"), qPrintable(e.text()));
    }
}

// parse accepts any column name. The refusal only comes at bind, when the lookup returns -1.
void TestRowFilter::unknownColumnRefusedOnBind()
{
    RowFilter filter = RowFilter::parse("P_NR_REJ = 'WX 1'");
    QVERIFY_THROWS_EXCEPTION(Error, filter.bind([](const QString &) { return -1; }));
}

void TestRowFilter::unreadableDateRefusedOnBind_data()
{
    QTest::addColumn<QString>("condition");
    QTest::newRow("no such day") << "ZW_DATA >= '2024-02-30'";
    QTest::newRow("no such month") << "ZW_DATA <= '2024-13-01'";
    QTest::newRow("word") << "ZW_DATA = 'abc'";
    QTest::newRow("trailing garbage") << "ZW_DATA >= '2024-03-01xyz'";
    QTest::newRow("empty text") << "ZW_DATA = ''";
    QTest::newRow("number") << "ZW_DATA > 20240301";
    // The unreadable date sits in the second condition and is still found. The one-digit day "1"
    // is refused here.
    QTest::newRow("timestamp column") << "ZW_F_ZAKONCZONE = 1 AND PU_DATA <= '2024-03-1'";
}

void TestRowFilter::unreadableDateRefusedOnBind()
{
    QFETCH(QString, condition);
    const auto indexOf = [](const QString &c) {
        return int(kColumns.indexOf(c));
    };
    // Indexes 1 and 2 are ZW_DATA and PU_DATA in kColumns.
    const auto isDate = [](int index) {
        return index == 1 || index == 2;
    };
    RowFilter filter = RowFilter::parse(condition);
    try {
        filter.bind(indexOf, isDate);
        QFAIL("no error");
    } catch (const Error &e) {
        QVERIFY2(e.text().startsWith("Niepoprawny warunek filtru"), qPrintable(e.text()));
        // The message ends with the whole condition text, so the user sees what was refused.
        QVERIFY2(e.text().endsWith(condition), qPrintable(e.text()));
    }
    // The same texts are plain texts for a text column.
    RowFilter text = RowFilter::parse("K_NAZWA = '2024-02-30' AND K_NAZWA <> 'abc'");
    text.bind(indexOf, isDate);
    QVERIFY(!text.matches(rows()[0]));
}

// With no bind, the column names are only upper-cased, not checked. A text literal stays a QString
// and a signed integer becomes a qlonglong.
void TestRowFilter::parsedConditions()
{
    const RowFilter f = RowFilter::parse("mch_nazwisko = 'Nowak' AND ZW_F_ZAKONCZONE >= -2");
    QCOMPARE(f.conditions().size(), 2);
    QCOMPARE(f.conditions()[0].column, QString("MCH_NAZWISKO"));
    QCOMPARE(f.conditions()[0].literal, QVariant(QString("Nowak")));
    QCOMPARE(f.conditions()[1].op, RowFilter::Op::GreaterOrEqual);
    QCOMPARE(f.conditions()[1].literal, QVariant(qlonglong(-2)));
    QVERIFY(RowFilter::parse("").isEmpty());
}

QTEST_GUILESS_MAIN(TestRowFilter)
#include "tst_rowfilter.moc"

void TestRowFilter::dayRanges_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<bool>("limited");
    const QDate d1(2024, 3, 1), d15(2024, 3, 15);
    // ">=" and "<=" keep their own days as the inclusive ends.
    QTest::newRow("range") << "ZW_DATA >= '2024-03-01' AND ZW_DATA <= '2024-03-15'" << d1 << d15
                           << true;
    // Strict ends move inward by one day: after 2024-02-29 (a leap day) comes 03-01, and before
    // 03-16 comes 03-15.
    QTest::newRow("strict ends") << "ZW_DATA > '2024-02-29' AND ZW_DATA < '2024-03-16'" << d1 << d15
                                 << true;
    // Of two lower limits the later one is kept. With no upper limit, last stays an invalid QDate.
    QTest::newRow("the narrower of two")
        << "ZW_DATA >= '2024-02-01' AND ZW_DATA >= '2024-03-01'" << d1 << QDate() << true;
    QTest::newRow("one day") << "ZW_DATA = '2024-03-01'" << d1 << d1 << true;
    // Day-first dates are read here as well.
    QTest::newRow("dd.mm.yyyy") << "ZW_DATA <= '15.03.2024'" << QDate() << d15 << true;
    QTest::newRow("not equal limits nothing")
        << "ZW_DATA <> '2024-03-01'" << QDate() << QDate() << false;
    // The predicate names only ZW_DATA, so a date-like text compared with ZW_NR gives no range.
    QTest::newRow("other columns")
        << "ZW_NR = '2024-03-01' AND ZW_F_ZAKONCZONE = 1" << QDate() << QDate() << false;
}

// For an unlimited condition, value() gives a default DayRange, whose ends match the QDate() in
// the data.
void TestRowFilter::dayRanges()
{
    QFETCH(QString, condition);
    QFETCH(bool, limited);
    const RowFilter filter = RowFilter::parse(condition);
    const QHash<QString, DayRange> ranges
        = filter.dayRanges([](const QString &column) { return column == "ZW_DATA"; });
    QCOMPARE(ranges.contains("ZW_DATA"), limited);
    QCOMPARE(ranges.size(), limited ? 1 : 0);
    QTEST(ranges.value("ZW_DATA").first, "first");
    QTEST(ranges.value("ZW_DATA").last, "last");
    // The range holds itself and narrower ones, not wider ones.
    const DayRange range = ranges.value("ZW_DATA");
    QVERIFY(range.contains(range));
    // A limited range does not contain a default DayRange.
    QVERIFY(!limited || !range.contains(DayRange()));
}
