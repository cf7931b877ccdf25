#include "data/format.h"
#include "data/rules.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace garo;

// Doubles are compared bit for bit: money rules must give exactly the same value every time.
#define COMPARE_EXACT(actual, expected)                                                            \
    QVERIFY2((actual) == (expected),                                                               \
             qPrintable(QString::number(actual, 'g', 17)                                           \
                        + " != " + QString::number(expected, 'g', 17)))

class TestRules : public QObject
{
    Q_OBJECT
private slots:
    void unstorableCharacter_data();
    void unstorableCharacter();
    void flagTexts_data();
    void flagTexts();
    void personTexts_data();
    void personTexts();
    void customerDisplayName_data();
    void customerDisplayName();
    void streetLine_data();
    void streetLine();
    void lineValues_data();
    void lineValues();
    void roundTo_data();
    void roundTo();
    void roundingMultipliesByStoredStep();
    void vatPercent_data();
    void vatPercent();
    void invoiceAmounts();
    void nonFiniteValuesPassThrough();
    void formatNumber_data();
    void formatNumber();
    void parseNumber_data();
    void parseNumber();
    void formatDates();
    void parseDate_data();
    void parseDate();
};

void TestRules::unstorableCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Polish letters, euro, dashes and quotes") << "Zażółć gęślą jaźń ŁÓDŹ – „€” ×§°"
                                                             << "";
    QTest::newRow("Czech and German letters") << "Řeřicha Straße ťž"
                                              << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("car, a pair of units") << "ab🚗c"
                                          << "🚗";
    QTest::newRow("Cyrillic") << "Лада"
                              << "Л";
    QTest::newRow("Chinese after Polish") << "ąę中国"
                                          << "中";
    QTest::newRow("Latin-1 letter outside the set") << "ÿ"
                                                    << "ÿ";
    QTest::newRow("a lone half of a pair")
        << QString(QChar(0xD83D)) + "x" << QString(QChar(0xD83D));
}

void TestRules::unstorableCharacter()
{
    QFETCH(QString, text);
    QTEST(garo::unstorableCharacter(text), "expected");
}

void TestRules::flagTexts_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("plusMinus");
    QTest::addColumn<QString>("yesNo");
    QTest::newRow("set") << 1 << "+"
                         << "Tak";
    QTest::newRow("clear") << 0 << "-"
                           << "Nie";
    QTest::newRow("not a flag value") << 2 << "-"
                                      << "Nie";
}

void TestRules::flagTexts()
{
    QFETCH(int, flag);
    QTEST(plusMinusText(flag), "plusMinus");
    QTEST(yesNoText(flag), "yesNo");
}

// The four texts made of a first name and a surname, for the same inputs side by side.
void TestRules::personTexts_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("initialSurname");
    QTest::addColumn<QString>("surnameInitial");
    QTest::newRow("Jan Kowalski") << "Jan"
                                  << "Kowalski"
                                  << "Jan Kowalski"
                                  << "J. Kowalski"
                                  << "Kowalski J.";
    QTest::newRow("no first name") << ""
                                   << "Kowalski"
                                   << " Kowalski"
                                   << "Kowalski"
                                   << "Kowalski";
    // Only the full name trims the surname; the initial comes from the trimmed first name.
    QTest::newRow("blanks around") << "  Jan "
                                   << " Kowalski  "
                                   << "Jan Kowalski"
                                   << "J.  Kowalski  "
                                   << " Kowalski   J.";
    QTest::newRow("blank first name") << "  "
                                      << "Kowalski"
                                      << " Kowalski"
                                      << "Kowalski"
                                      << "Kowalski";
    QTest::newRow("Polish initial") << "Łucja"
                                    << "Żak"
                                    << "Łucja Żak"
                                    << "Ł. Żak"
                                    << "Żak Ł.";
    QTest::newRow("nothing") << ""
                             << ""
                             << " "
                             << ""
                             << "";
}

void TestRules::personTexts()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QTEST(fullName(first, second), "full");
    QTEST(initialAndSurname(first, second), "initialSurname");
    QTEST(surnameAndInitial(first, second), "surnameInitial");
    // The postcode line is built the same way from postcode and town.
    QTEST(postcodeLine(first, second), "full");
}

void TestRules::customerDisplayName_data()
{
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short name wins") << "AUTO-MOT"
                                     << "Jan"
                                     << "Kowalski"
                                     << "AUTO-MOT";
    QTest::newRow("no short name") << ""
                                   << "Jan"
                                   << "Kowalski"
                                   << "J. Kowalski";
    QTest::newRow("no short or first name") << ""
                                            << ""
                                            << "Kowalski"
                                            << "Kowalski";
    QTest::newRow("blank short name") << "  "
                                      << "Jan"
                                      << "Kowalski"
                                      << "J. Kowalski";
    QTest::newRow("short name as stored") << " AUTO "
                                          << "Jan"
                                          << "Kowalski"
                                          << " AUTO ";
}

void TestRules::customerDisplayName()
{
    QFETCH(QString, shortName);
    QFETCH(QString, first);
    QFETCH(QString, surname);
    QTEST(garo::customerDisplayName(shortName, first, surname), "expected");
}

void TestRules::streetLine_data()
{
    QTest::addColumn<QString>("street");
    QTest::addColumn<QString>("house");
    QTest::addColumn<QString>("flat");
    QTest::addColumn<QString>("expected");
    QTest::newRow("full address") << "Długa"
                                  << "5 "
                                  << "3"
                                  << "ul. Długa 5/3";
    QTest::newRow("no flat") << "Długa"
                             << "5"
                             << ""
                             << "ul. Długa 5";
    QTest::newRow("flat without house") << "Długa"
                                        << ""
                                        << "3"
                                        << "ul. Długa";
    QTest::newRow("blank house number") << "Długa"
                                        << "  "
                                        << "3"
                                        << "ul. Długa";
    QTest::newRow("blank flat number") << "Długa"
                                       << "5"
                                       << " "
                                       << "ul. Długa 5";
    QTest::newRow("flat trimmed") << "Długa"
                                  << " 12a"
                                  << " 4 "
                                  << "ul. Długa 12a/4";
    QTest::newRow("street as stored") << " Długa "
                                      << "5"
                                      << ""
                                      << "ul.  Długa  5";
    QTest::newRow("no street") << ""
                               << "5"
                               << "3"
                               << "";
}

void TestRules::streetLine()
{
    QFETCH(QString, street);
    QFETCH(QString, house);
    QFETCH(QString, flat);
    QTEST(garo::streetLine(street, house, flat), "expected");
}

void TestRules::lineValues_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("discounted");
    QTest::newRow("stored unrounded") << 13.3333 << 2.5 << 10.0 << 33.33325 << 29.999925000000001;
    QTest::newRow("no discount") << 100.0 << 1.0 << 0.0 << 100.0 << 100.0;
    QTest::newRow("full discount") << 50.0 << 2.0 << 100.0 << 100.0 << 0.0;
    QTest::newRow("discount over 100") << 50.0 << 2.0 << 150.0 << 100.0 << -50.0;
    QTest::newRow("negative discount") << 50.0 << 2.0 << -10.0 << 100.0 << 110.00000000000001;
    QTest::newRow("negative quantity") << 20.0 << -1.5 << 5.0 << -30.0 << -28.5;
    QTest::newRow("five percent") << 0.1 << 3.0 << 5.0 << 0.30000000000000004
                                  << 0.28500000000000003;
}

void TestRules::lineValues()
{
    QFETCH(double, price);
    QFETCH(double, quantity);
    QFETCH(double, discount);
    QFETCH(double, value);
    QFETCH(double, discounted);
    COMPARE_EXACT(lineValue(price, quantity), value);
    COMPARE_EXACT(discountedLineValue(price, quantity, discount), discounted);
}

void TestRules::roundTo_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("expected");
    // Exact binary halves go down, because the double nearest 0.01 is above one hundredth.
    QTest::newRow("0.125") << 0.125 << 2 << 0.12;
    QTest::newRow("0.375") << 0.375 << 2 << 0.37;
    QTest::newRow("0.625") << 0.625 << 2 << 0.62;
    QTest::newRow("0.875") << 0.875 << 2 << 0.87;
    QTest::newRow("-0.125 mirrors") << -0.125 << 2 << -0.12;
    // Decimal halves follow the side on which the double is stored.
    QTest::newRow("2.675 stored below") << 2.675 << 2 << 2.67;
    QTest::newRow("-2.675") << -2.675 << 2 << -2.67;
    QTest::newRow("0.035 stored above") << 0.035 << 2 << 0.04;
    QTest::newRow("10.005 stored above") << 10.005 << 2 << 10.01;
    QTest::newRow("0.135 quotient above 13.5") << 0.135 << 2 << 0.14;
    // Here a division in double precision would give exactly n.5; the extended one does not.
    QTest::newRow("0.015 extended quotient below") << 0.015 << 2 << 0.01;
    QTest::newRow("0.025 extended quotient above") << 0.025 << 2 << 0.03;
    QTest::newRow("0.055 extended quotient below") << 0.055 << 2 << 0.05;
    // Quotients that are exactly halfway even in extended precision go to the even integer.
    QTest::newRow("0.005 quotient 0.5") << 0.005 << 2 << 0.0;
    QTest::newRow("27.265 quotient 2726.5") << 27.265 << 2 << 27.26;
    QTest::newRow("54.655 quotient 5465.5") << 54.655 << 2 << 54.66;
    QTest::newRow("109.435 quotient 10943.5") << 109.435 << 2 << 109.44;
    QTest::newRow("12.5 whole") << 12.5 << 0 << 12.0;
    QTest::newRow("13.5 whole") << 13.5 << 0 << 14.0;
    QTest::newRow("8.5 whole") << 8.5 << 0 << 8.0;
    QTest::newRow("-8.5 whole") << -8.5 << 0 << -8.0;
    // Sums of the work-order totals.
    QTest::newRow("net 10.004") << 10.004 << 2 << 10.0;
    QTest::newRow("VAT 2.204") << 2.204 << 2 << 2.2;
    QTest::newRow("gross 12.208") << 12.208 << 2 << 12.21;
    QTest::newRow("33.33325") << 33.33325 << 2 << 33.33;
    QTest::newRow("29.999925") << 29.999925 << 2 << 30.0;
    QTest::newRow("four decimals") << 13.33335 << 4 << 13.3333;
    QTest::newRow("one decimal") << 0.25 << 1 << 0.2;
    QTest::newRow("tens") << 125.0 << -1 << 120.0;
    QTest::newRow("tens up") << 135.0 << -1 << 140.0;
    QTest::newRow("large amount") << 1234567.894 << 2 << 1234567.89;
}

void TestRules::roundTo()
{
    QFETCH(double, value);
    QFETCH(int, digits);
    QFETCH(double, expected);
    const double rounded = garo::roundTo(value, digits);
    // The product with the stored step may land one unit in the last place beside the double
    // nearest the decimal (see roundingMultipliesByStoredStep); anything further is wrong.
    const bool nearest = rounded == expected || rounded == std::nextafter(expected, expected + 1.0)
        || rounded == std::nextafter(expected, expected - 1.0);
    QVERIFY2(nearest, qPrintable(QString::number(rounded, 'g', 17)));
    COMPARE_EXACT(roundExtendedTo(value, digits), rounded);
}

void TestRules::roundingMultipliesByStoredStep()
{
    // 35 × the double nearest 0.01 is above 0.35 by more than half a unit in the last place,
    // so the stored result is the double after 0.35, as it is for 41 and 47 hundredths.
    COMPARE_EXACT(garo::roundTo(0.349, 2), std::nextafter(0.35, 1.0));
    COMPARE_EXACT(garo::roundTo(0.41, 2), std::nextafter(0.41, 1.0));
    COMPARE_EXACT(garo::roundTo(0.47, 2), std::nextafter(0.47, 1.0));
    // Most amounts come back as the nearest double itself.
    COMPARE_EXACT(garo::roundTo(0.125, 2), 0.12);
    COMPARE_EXACT(garo::roundTo(19.8, 2), 19.8);
}

void TestRules::vatPercent_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("percent");
    QTest::newRow("0.085 half to even") << 0.085 << 8.0;
    QTest::newRow("0.095 half to even") << 0.095 << 10.0;
    QTest::newRow("0.225 half to even") << 0.225 << 22.0;
    QTest::newRow("0.22") << 0.22 << 22.0;
    QTest::newRow("0.07 stored above") << 0.07 << 7.0;
    QTest::newRow("0.23") << 0.23 << 23.0;
    QTest::newRow("zero") << 0.0 << 0.0;
}

void TestRules::vatPercent()
{
    QFETCH(double, rate);
    QFETCH(double, percent);
    COMPARE_EXACT(garo::vatPercent(rate), percent);
}

// Invoice positions: VAT = discounted net × rate and gross = net + VAT, each formed in
// extended precision from the stored doubles and rounded to two decimals.
void TestRules::invoiceAmounts()
{
    const double rate = static_cast<double>(22 * static_cast<long double>(0.01));
    COMPARE_EXACT(rate, 0.22);

    const double net = garo::roundTo(90.0, 2);
    const double vat = roundExtendedTo(static_cast<long double>(net) * rate, 2);
    const double gross = roundExtendedTo(static_cast<long double>(net) + vat, 2);
    COMPARE_EXACT(vat, 19.8);
    COMPARE_EXACT(gross, 109.8);

    // Three positions of 0.05 at 22 %: 0.011 rounds to 0.01 each.
    long double vatSum = 0;
    long double grossSum = 0;
    for (int i = 0; i < 3; ++i) {
        const double posVat = roundExtendedTo(static_cast<long double>(0.05) * rate, 2);
        const double posGross = roundExtendedTo(static_cast<long double>(0.05) + posVat, 2);
        COMPARE_EXACT(posVat, 0.01);
        vatSum += posVat;
        grossSum += posGross;
    }
    QCOMPARE(garo::formatNumber(static_cast<double>(vatSum), kAmountFormat), "0,03");
    QCOMPARE(garo::formatNumber(static_cast<double>(grossSum), kAmountFormat), "0,18");

    // Rounding the extended value itself differs from rounding it after making it a double:
    // 0.085 × 100 in extended precision lies above 8.5.
    COMPARE_EXACT(roundExtendedTo(static_cast<long double>(0.085) * 100, 0), 9.0);
    COMPARE_EXACT(garo::roundTo(static_cast<double>(static_cast<long double>(0.085) * 100), 0),
                  8.0);
}

void TestRules::nonFiniteValuesPassThrough()
{
    const double inf = std::numeric_limits<double>::infinity();
    QVERIFY(std::isnan(garo::roundTo(std::nan(""), 2)));
    COMPARE_EXACT(garo::roundTo(inf, 2), inf);
    COMPARE_EXACT(garo::roundTo(-inf, 0), -inf);
}

void TestRules::formatNumber_data()
{
    const QString nbsp(QChar(0x00A0));
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("amount") << 1234.5 << "0.00"
                            << "1234,50";
    QTest::newRow("price") << 13.3333 << "0.0000"
                           << "13,3333";
    QTest::newRow("whole") << 41.6 << "0"
                           << "42";
    QTest::newRow("display rounds an exact half away") << 0.125 << "0.00"
                                                       << "0,13";
    QTest::newRow("whole half away") << 8.5 << "0"
                                     << "9";
    QTest::newRow("negative half away") << -0.125 << "0.00"
                                        << "-0,13";
    QTest::newRow("2.675 stored below") << 2.675 << "0.00"
                                        << "2,67";
    QTest::newRow("unrounded net value") << 33.33325 << "0.00"
                                         << "33,33";
    QTest::newRow("unrounded discounted value") << 29.999925 << "0.00"
                                                << "30,00";
    QTest::newRow("negative") << -1.5 << "0.00"
                              << "-1,50";
    QTest::newRow("rounds to zero, no sign") << -0.001 << "0.00"
                                             << "0,00";
    QTest::newRow("grouped") << 1234.5 << "#,##0.00"
                             << "1" + nbsp + "234,50";
    QTest::newRow("grouped millions") << -1234567.891 << "#,##0.00"
                                      << "-1" + nbsp + "234" + nbsp + "567,89";
    QTest::newRow("grouped small") << 100.0 << "#,##0"
                                   << "100";
    QTest::newRow("leading zeros") << 7.0 << "000"
                                   << "007";
    QTest::newRow("optional decimals") << 2.0 << "0.0#"
                                       << "2,0";
    QTest::newRow("optional decimals used") << 2.25 << "0.0#"
                                            << "2,25";
    QTest::newRow("no integer zero") << 0.5 << "#.##"
                                     << ",5";
    QTest::newRow("literal suffix") << 5.0 << "0.00 zł"
                                    << "5,00 zł";
    QTest::newRow("general") << 2.5 << ""
                             << "2,5";
    QTest::newRow("general 15 digits") << 0.1 + 0.2 << ""
                                       << "0,3";
    QTest::newRow("general negative zero") << -0.0 << ""
                                           << "0";
    QTest::newRow("not a number") << std::nan("") << "0.00"
                                  << "NAN";
    QTest::newRow("infinity") << -std::numeric_limits<double>::infinity() << "0.00"
                              << "-INF";
}

void TestRules::formatNumber()
{
    QFETCH(double, value);
    QFETCH(QString, format);
    QTEST(garo::formatNumber(value, format), "expected");
}

void TestRules::parseNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("comma") << "12,5" << true << 12.5;
    QTest::newRow("dot") << "12.5" << true << 12.5;
    QTest::newRow("blanks and sign") << " -3,25 " << true << -3.25;
    QTest::newRow("plus") << "+7" << true << 7.0;
    QTest::newRow("whole") << "1500" << true << 1500.0;
    QTest::newRow("exponent") << "1,5e2" << true << 150.0;
    QTest::newRow("leading separator") << ",5" << true << 0.5;
    QTest::newRow("what formatNumber writes") << "13,3333" << true << 13.3333;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("blank") << "  " << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("unit after number") << "12zł" << false << 0.0;
    QTest::newRow("two commas") << "1,2,3" << false << 0.0;
    QTest::newRow("dot and comma") << "1.234,5" << false << 0.0;
    QTest::newRow("blank group") << "1 234" << false << 0.0;
    QTest::newRow("no-break group") << QString("1") + QChar(0x00A0) + "234" << false << 0.0;
    QTest::newRow("separator alone") << "," << false << 0.0;
    QTest::newRow("sign alone") << "-" << false << 0.0;
    QTest::newRow("infinity") << "inf" << false << 0.0;
    QTest::newRow("not a number") << "nan" << false << 0.0;
    QTest::newRow("overflow") << "1e400" << false << 0.0;
}

void TestRules::parseNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    bool ok = !valid;
    COMPARE_EXACT(garo::parseNumber(text, &ok), value);
    QCOMPARE(ok, valid);
    COMPARE_EXACT(garo::parseNumber(text), value);
}

void TestRules::formatDates()
{
    QCOMPARE(formatDate(QDate(2009, 3, 1)), "2009-03-01");
    QCOMPARE(formatDate(QDate(2024, 12, 31)), "2024-12-31");
    QCOMPARE(formatDate(QDate()), QString());
    QCOMPARE(formatTimestamp(QDateTime(QDate(2024, 3, 5), QTime(14, 5, 59))), "2024-03-05 14:05");
    QCOMPARE(formatTimestamp(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), "2024-03-05 00:00");
    QCOMPARE(formatTimestamp(QDateTime()), QString());
}

void TestRules::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("written form") << "2009-03-01" << QDate(2009, 3, 1);
    QTest::newRow("no leading zeros") << "2009-3-1" << QDate(2009, 3, 1);
    QTest::newRow("blanks around") << " 2024-12-31 " << QDate(2024, 12, 31);
    QTest::newRow("day first") << "01.03.2009" << QDate();
    QTest::newRow("no such day") << "2009-02-30" << QDate();
    QTest::newRow("time added") << "2009-03-01 10:00" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestRules::parseDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    bool ok = !expected.isValid();
    QCOMPARE(garo::parseDate(text, &ok), expected);
    QCOMPARE(ok, expected.isValid());
}

QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
