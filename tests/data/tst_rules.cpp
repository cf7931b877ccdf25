/*
 * Tests the pure rule and format functions: storable characters, flag and person texts, address
 * lines, tax numbers, split payment, line and position money, Decimal arithmetic, VAT percents,
 * and number and date formatting and parsing. No state is shared between slots. Every function is
 * called with fixed inputs and compared with a fixed result. Money results go through
 * COMPARE_EXACT, which compares doubles bit for bit and prints both at 17 significant digits when
 * they differ. Position amounts are built from discounted net, VAT and gross as Decimals and
 * summed in AmountTotals without rounding again. The expected strings use a decimal comma and
 * no-break-space groups.
 */
#include "data/format.h"
#include "data/rules.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace garo;

namespace {
// Named values stand in for the two booleans and the result of splitPaymentRequired, so each data
// row reads as words. They are turned into bools when the call is made.
enum class Goods { ServicesOnly, WithParts };
enum class Buyer { PrivatePerson, WithNip };
enum class SplitPayment { NotRequired, Required };
} // namespace

// Doubles are compared bit for bit: money rules must give exactly the same value every time.
#define COMPARE_EXACT(actual, expected)                                                            \
    QVERIFY2((actual) == (expected),                                                               \
             qPrintable(QString::number(actual, 'g', 17)                                           \
                        + " != " + QString::number(expected, 'g', 17)))

// Each data slot feeds the test slot of the same name through QFETCH and QTEST.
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
    void addressLine_data();
    void addressLine();
    void taxNumbers();
    void splitPayment_data();
    void splitPayment();
    void lineValues_data();
    void lineValues();
    void roundMoney_data();
    void roundMoney();
    void decimals();
    void positionAmounts_data();
    void positionAmounts();
    void vatPercent_data();
    void vatPercent();
    void invoiceTotals();
    void nonFiniteValuesPassThrough();
    void formatNumber_data();
    void formatNumber();
    void parseNumber_data();
    void parseNumber();
    void formatDates();
    void parseDate_data();
    void parseDate();
};

// The expected value is the first character that cannot be stored, or empty when every character
// can.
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
    // The car is a surrogate pair, and both of its UTF-16 units come back as one character.
    QTest::newRow("car, a pair of units") << "ab🚗c"
                                          << "🚗";
    QTest::newRow("Cyrillic") << "Лада"
                              << "Л";
    QTest::newRow("Chinese after Polish") << "ąę中国"
                                          << "中";
    // ÿ is refused even though Polish, Czech and German letters pass, so the storable set is not
    // the whole Latin-1 range.
    QTest::newRow("Latin-1 letter outside the set") << "ÿ"
                                                    << "ÿ";
    // An unpaired high surrogate comes back on its own.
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
    // Only 1 counts as set: 2 gives the same texts as 0.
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
    // The full name always joins with one blank, so a missing first name leaves a leading blank.
    // The initial forms then give just the surname.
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
    // Even with nothing, the full name is the single joining blank.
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
    // A non-blank short name is used as stored. A blank one falls back to the initial and surname.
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
    // The short name is not trimmed: " AUTO " comes back with its blanks.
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
    // The house number "5 " is trimmed, and the flat follows after a slash.
    QTest::newRow("full address") << "Długa"
                                  << "5 "
                                  << "3"
                                  << "ul. Długa 5/3";
    QTest::newRow("no flat") << "Długa"
                             << "5"
                             << ""
                             << "ul. Długa 5";
    // A flat without a house number is left out.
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
    // The street is not trimmed: " Długa " gives two blanks on each side.
    QTest::newRow("street as stored") << " Długa "
                                      << "5"
                                      << ""
                                      << "ul.  Długa  5";
    // Without a street there is no line at all, whatever the numbers.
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

void TestRules::addressLine_data()
{
    QTest::addColumn<QString>("street");
    QTest::addColumn<QString>("house");
    QTest::addColumn<QString>("flat");
    QTest::addColumn<QString>("town");
    QTest::addColumn<QString>("expected");
    // With a street present, the town is left out.
    QTest::newRow("street") << "Długa"
                            << "5"
                            << "3"
                            << "Piaseczno"
                            << "ul. Długa 5/3";
    // With no street, the town takes its place before the trimmed house number.
    QTest::newRow("village") << ""
                             << " 47 "
                             << ""
                             << "Prażmów"
                             << "Prażmów 47";
    QTest::newRow("village with flat") << ""
                                       << "47"
                                       << "2"
                                       << "Prażmów"
                                       << "Prażmów 47/2";
    // A flat without a house number is dropped again, and the town is trimmed.
    QTest::newRow("town alone") << ""
                                << ""
                                << "2"
                                << " Prażmów "
                                << "Prażmów";
    QTest::newRow("blank street") << "  "
                                  << "12"
                                  << ""
                                  << "Łoś"
                                  << "Łoś 12";
    QTest::newRow("nothing") << ""
                             << ""
                             << ""
                             << ""
                             << "";
}

void TestRules::addressLine()
{
    QFETCH(QString, street);
    QFETCH(QString, house);
    QFETCH(QString, flat);
    QFETCH(QString, town);
    QTEST(garo::addressLine(street, house, flat, town), "expected");
}

void TestRules::taxNumbers()
{
    // Hyphens, blanks and a "PL" prefix in any letter case are stripped.
    QCOMPARE(normalizedNip("727-123-45-64"), "7271234564");
    QCOMPARE(normalizedNip("PL 727 123 45 64"), "7271234564");
    QCOMPARE(normalizedNip("pl7271234564"), "7271234564");
    QCOMPARE(normalizedNip(" 12345 "), "12345");
    // Other country prefixes are kept.
    QCOMPARE(normalizedNip("DE123456789"), "DE123456789");
    QVERIFY(hasNipForm("727-123-45-64"));
    // Too few digits for the NIP form.
    QVERIFY(!hasNipForm("727-123-45"));
    QVERIFY(isValidNip("123-083-45-19"));
    QVERIFY(isValidNip("727-123-45-64"));
    // Changing only the last digit of a valid number makes it invalid.
    QVERIFY(!isValidNip("727-123-45-65"));
    // Letters are upper-cased, and dots, hyphens and blanks are stripped.
    QCOMPARE(normalizedVatNumber("de 123.456-789"), "DE123456789");
    QCOMPARE(countryCode(" de "), "DE");
    QCOMPARE(countryCode(""), "PL");
    QVERIFY(isEuCountry("GR"));
    // An empty code counts as EU, in line with countryCode giving "PL" for it.
    QVERIFY(isEuCountry(""));
    QVERIFY(!isEuCountry("GB"));
    QVERIFY(!isEuCountry("NO"));
}

void TestRules::splitPayment_data()
{
    QTest::addColumn<double>("gross");
    QTest::addColumn<Goods>("goods");
    QTest::addColumn<Buyer>("buyer");
    QTest::addColumn<SplitPayment>("expected");
    // Split payment is required only above 15000 exactly, with parts on the invoice and a buyer
    // with a NIP.
    QTest::newRow("over the limit, parts, firm")
        << 15000.01 << Goods::WithParts << Buyer::WithNip << SplitPayment::Required;
    // The limit itself is not above the limit.
    QTest::newRow("the limit itself")
        << 15000.0 << Goods::WithParts << Buyer::WithNip << SplitPayment::NotRequired;
    QTest::newRow("services only")
        << 20000.0 << Goods::ServicesOnly << Buyer::WithNip << SplitPayment::NotRequired;
    QTest::newRow("private person")
        << 20000.0 << Goods::WithParts << Buyer::PrivatePerson << SplitPayment::NotRequired;
}

void TestRules::splitPayment()
{
    QFETCH(double, gross);
    QFETCH(Goods, goods);
    QFETCH(Buyer, buyer);
    QFETCH(SplitPayment, expected);
    // The gross goes in as a Decimal, so 15000.01 is compared as the decimal it reads as.
    QCOMPARE(splitPaymentRequired(Decimal::fromDouble(gross), goods == Goods::WithParts,
                                  buyer == Buyer::WithNip),
             expected == SplitPayment::Required);
}

void TestRules::lineValues_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("discounted");
    // Reckoned on the decimals typed and kept as the double nearest the exact result, so that
    // a value on half a grosz stays there: binary products would give 0.30000000000000004
    // and 15.864999999999998.
    QTest::newRow("stored unrounded") << 13.3333 << 2.5 << 10.0 << 33.33325 << 29.999925;
    QTest::newRow("no discount") << 100.0 << 1.0 << 0.0 << 100.0 << 100.0;
    QTest::newRow("full discount") << 50.0 << 2.0 << 100.0 << 100.0 << 0.0;
    // The discount is not clamped: 100 × (1 − 1.5) = −50.
    QTest::newRow("discount over 100") << 50.0 << 2.0 << 150.0 << 100.0 << -50.0;
    QTest::newRow("negative discount") << 50.0 << 2.0 << -10.0 << 100.0 << 110.0;
    // 20 × −1.5 = −30, and 5 % off gives −30 × 0.95 = −28.5.
    QTest::newRow("negative quantity") << 20.0 << -1.5 << 5.0 << -30.0 << -28.5;
    QTest::newRow("five percent") << 0.1 << 3.0 << 5.0 << 0.3 << 0.285;
    QTest::newRow("half a grosz") << 52.25 << 4.5 << 0.0 << 235.125 << 235.125;
    // 16.7 × 0.95 = 15.865 exactly, a value that lies on half a grosz.
    QTest::newRow("discounted to half a grosz") << 16.7 << 1.0 << 5.0 << 16.7 << 15.865;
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

void TestRules::roundMoney_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    // Half a grosz and more goes up, less is dropped (art. 106e ust. 11 of the VAT act), on
    // the decimal the value reads as, whatever side of it the double lies.
    QTest::newRow("235.125 exact in binary") << 235.125 << 235.13;
    QTest::newRow("0.125") << 0.125 << 0.13;
    QTest::newRow("0.375") << 0.375 << 0.38;
    // 0.835 is stored as a double just below it, yet it rounds up to 0.84 because the decimal it
    // reads as is checked.
    QTest::newRow("0.835 stored below") << 0.835 << 0.84;
    QTest::newRow("2.675 stored below") << 2.675 << 2.68;
    QTest::newRow("1.005 stored below") << 1.005 << 1.01;
    QTest::newRow("0.015") << 0.015 << 0.02;
    QTest::newRow("0.005") << 0.005 << 0.01;
    QTest::newRow("27.265") << 27.265 << 27.27;
    QTest::newRow("15.865") << 15.865 << 15.87;
    // Rounding mirrors around zero: half a grosz goes away from zero.
    QTest::newRow("negative mirrors") << -0.125 << -0.13;
    QTest::newRow("-2.675") << -2.675 << -2.68;
    // Just under half a grosz is dropped.
    QTest::newRow("just below half") << 0.12499999 << 0.12;
    // Sums of the work-order totals.
    QTest::newRow("net 10.004") << 10.004 << 10.0;
    QTest::newRow("VAT 2.204") << 2.204 << 2.2;
    QTest::newRow("gross 12.208") << 12.208 << 12.21;
    QTest::newRow("33.33325") << 33.33325 << 33.33;
    QTest::newRow("29.999925") << 29.999925 << 30.0;
    // 0.1 + 0.2 is the double 0.30000000000000004, which rounds to 0.3.
    QTest::newRow("binary sum") << 0.1 + 0.2 << 0.3;
    QTest::newRow("large amount") << 1234567.894 << 1234567.89;
    // At 98765432.105 the half is still found, although few digits are left after the point.
    QTest::newRow("large half") << 98765432.105 << 98765432.11;
    // Anything below half a grosz becomes zero, however small.
    QTest::newRow("tiny") << 1e-20 << 0.0;
    QTest::newRow("whole") << 1e20 << 1e20;
}

// roundMoney and moneyOf must give the same double for every row.
void TestRules::roundMoney()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    COMPARE_EXACT(garo::roundMoney(value), expected);
    COMPARE_EXACT(moneyOf(value).toDouble(), expected);
}

void TestRules::decimals()
{
    // fromDouble takes the decimal the double reads as, so 2.675 keeps its three digits.
    QCOMPARE(Decimal::fromDouble(2.675).toFixed(3), "2.675");
    QCOMPARE(Decimal::fromDouble(-0.5).toFixed(2), "-0.50");
    // Small values are written without an exponent.
    QCOMPARE(Decimal::fromDouble(1.5e-7).toFixed(8), "0.00000015");
    QCOMPARE(Decimal::fromDouble(1e21).toFixed(0), "1000000000000000000000");
    // toFixed rounds half away from zero.
    QCOMPARE(Decimal::fromDouble(0.125).toFixed(2), "0.13");
    // NaN becomes zero.
    QCOMPARE(Decimal::fromDouble(std::nan("")).toFixed(2), "0.00");
    // 4.5 × 52.25 = 235.125, exact in decimals.
    QCOMPARE((Decimal::fromDouble(4.5) * Decimal::fromDouble(52.25)).toFixed(3), "235.125");
    // As decimals, 0.1 + 0.2 equals 0.3, unlike the doubles.
    QVERIFY(Decimal::fromDouble(0.1) + Decimal::fromDouble(0.2) == Decimal::fromDouble(0.3));
    QVERIFY(Decimal(15000) < Decimal::fromDouble(15000.01));
    QVERIFY(!(Decimal(15000) < Decimal::fromDouble(15000.0)));
    // Decimal(3, -1) is 3 × 10^-1 = 0.3, so 1 minus it is 0.7.
    COMPARE_EXACT((Decimal(1) - Decimal(3, -1)).toDouble(), 0.7);
    // scaled(-2) moves the point two places: −47 becomes −0.47.
    COMPARE_EXACT(Decimal(-47, 0).scaled(-2).toDouble(), -0.47);
}

// Invoice positions: VAT = the rounded net after the discount × the percent, rounded; gross
// = net + VAT.
void TestRules::positionAmounts_data()
{
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("netDiscounted");
    QTest::addColumn<double>("percent");
    QTest::addColumn<QStringList>("expected"); // net, discounted net, VAT, gross
    // 90 × 22 % = 19.80, and 90 + 19.80 = 109.80.
    QTest::newRow("worked example")
        << 100.0 << 90.0 << 22.0 << QStringList {"100.00", "90.00", "19.80", "109.80"};
    // 16.70 × 5 % = 0.835, which rounds up to 0.84, so the gross is 17.54.
    QTest::newRow("5 % of 16.70") << 16.7 << 16.7 << 5.0
                                  << QStringList {"16.70", "16.70", "0.84", "17.54"};
    // The net rounds to 235.13 first. Then 235.13 × 23 % = 54.0799, which rounds to 54.08, and
    // 235.13 + 54.08 = 289.21.
    QTest::newRow("half-grosz net")
        << 235.125 << 235.125 << 23.0 << QStringList {"235.13", "235.13", "54.08", "289.21"};
    // 0.05 × 22 % = 0.011, which rounds to 0.01.
    QTest::newRow("0.05 at 22 %") << 0.05 << 0.05 << 22.0
                                  << QStringList {"0.05", "0.05", "0.01", "0.06"};
    QTest::newRow("exempt") << 80.0 << 80.0 << 0.0
                            << QStringList {"80.00", "80.00", "0.00", "80.00"};
}

void TestRules::positionAmounts()
{
    QFETCH(double, net);
    QFETCH(double, netDiscounted);
    QFETCH(double, percent);
    QFETCH(QStringList, expected);
    const PositionAmounts p = garo::positionAmounts(net, netDiscounted, percent);
    QCOMPARE((QStringList {p.net.toFixed(2), p.netDiscounted.toFixed(2), p.vat.toFixed(2),
                           p.gross.toFixed(2)}),
             expected);
}

void TestRules::vatPercent_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("percent");
    // A rate becomes a whole percent with halves going to the even neighbour: 8.5 gives 8, 9.5
    // gives 10 and 22.5 gives 22. This differs from money, where halves go away from zero.
    QTest::newRow("0.085 half to even") << 0.085 << 8.0;
    QTest::newRow("0.095 half to even") << 0.095 << 10.0;
    QTest::newRow("0.225 half to even") << 0.225 << 22.0;
    QTest::newRow("0.22") << 0.22 << 22.0;
    // 0.07 × 100 gives a double just above 7, which still comes out as 7.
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

// Three positions of 0.05 net at 22 %: 0.011 VAT rounds to 0.01 each, so the invoice's VAT
// is 0.03 and its gross 0.18, summed from the positions and not rounded again.
void TestRules::invoiceTotals()
{
    AmountTotals totals;
    for (int i = 0; i < 3; ++i)
        totals.add(garo::positionAmounts(0.05, 0.05, 22));
    QCOMPARE(totals.vat.toFixed(2), "0.03");
    QCOMPARE(totals.gross.toFixed(2), "0.18");
    // kAmountFormat writes the sum with a decimal comma.
    QCOMPARE(garo::formatNumber(totals.gross.toDouble(), kAmountFormat), "0,18");
}

void TestRules::nonFiniteValuesPassThrough()
{
    const double inf = std::numeric_limits<double>::infinity();
    // Non-finite values come back unchanged: NaN stays NaN, and the infinities keep their sign.
    QVERIFY(std::isnan(garo::roundMoney(std::nan(""))));
    COMPARE_EXACT(garo::roundMoney(inf), inf);
    COMPARE_EXACT(garo::roundMoney(-inf), -inf);
}

void TestRules::formatNumber_data()
{
    const QString nbsp(QChar(0x00A0));
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    // "0" is a digit always shown and "#" one shown only when needed. "," in the format asks for
    // groups, written with no-break spaces. "." in the format is written as a comma.
    QTest::newRow("amount") << 1234.5 << "0.00"
                            << "1234,50";
    QTest::newRow("price") << 13.3333 << "0.0000"
                           << "13,3333";
    QTest::newRow("whole") << 41.6 << "0"
                           << "42";
    // Display rounding goes half away from zero.
    QTest::newRow("display rounds an exact half away") << 0.125 << "0.00"
                                                       << "0,13";
    QTest::newRow("whole half away") << 8.5 << "0"
                                     << "9";
    QTest::newRow("negative half away") << -0.125 << "0.00"
                                        << "-0,13";
    // Shown as money is rounded: the decimal typed, half away from zero.
    QTest::newRow("2.675 as typed") << 2.675 << "0.00"
                                    << "2,68";
    QTest::newRow("0.835 as typed") << 0.835 << "0.00"
                                    << "0,84";
    QTest::newRow("unrounded net value") << 33.33325 << "0.00"
                                         << "33,33";
    QTest::newRow("unrounded discounted value") << 29.999925 << "0.00"
                                                << "30,00";
    QTest::newRow("negative") << -1.5 << "0.00"
                              << "-1,50";
    // A value that rounds to zero loses its minus sign.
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
    // With "#" before the point, a zero integer part is left out.
    QTest::newRow("no integer zero") << 0.5 << "#.##"
                                     << ",5";
    QTest::newRow("literal suffix") << 5.0 << "0.00 zł"
                                    << "5,00 zł";
    // An empty format gives general form. 0.1 + 0.2 shows as "0,3", as it would at 15 significant
    // digits.
    QTest::newRow("general") << 2.5 << ""
                             << "2,5";
    QTest::newRow("general 15 digits") << 0.1 + 0.2 << ""
                                       << "0,3";
    QTest::newRow("general negative zero") << -0.0 << ""
                                           << "0";
    // Non-finite values are written as NAN and INF, with the sign kept.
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
    // A comma or a dot can be the separator. Blanks around the number, a sign and an exponent are
    // accepted.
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
    // Grouped digits, two separators, units, words and out-of-range values are refused, and 0.0 is
    // returned.
    QTest::newRow("two commas") << "1,2,3" << false << 0.0;
    QTest::newRow("dot and comma") << "1.234,5" << false << 0.0;
    QTest::newRow("blank group") << "1 234" << false << 0.0;
    QTest::newRow("no-break group") << QString("1") + QChar(0x00A0) + "234" << false << 0.0;
    QTest::newRow("separator alone") << "," << false << 0.0;
    QTest::newRow("sign alone") << "-" << false << 0.0;
    QTest::newRow("infinity") << "inf" << false << 0.0;
    QTest::newRow("not a number") << "nan" << false << 0.0;
    // 1e400 is beyond the range of a double.
    QTest::newRow("overflow") << "1e400" << false << 0.0;
}

void TestRules::parseNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    // ok starts as the opposite of the expected result, so the call must set it either way.
    bool ok = !valid;
    COMPARE_EXACT(garo::parseNumber(text, &ok), value);
    QCOMPARE(ok, valid);
    // The overload without ok returns the same value.
    COMPARE_EXACT(garo::parseNumber(text), value);
}

void TestRules::formatDates()
{
    QCOMPARE(formatDate(QDate(2009, 3, 1)), "2009-03-01");
    QCOMPARE(formatDate(QDate(2024, 12, 31)), "2024-12-31");
    // An invalid date gives an empty string.
    QCOMPARE(formatDate(QDate()), QString());
    // Seconds are dropped, not rounded: 14:05:59 shows as 14:05.
    QCOMPARE(formatTimestamp(QDateTime(QDate(2024, 3, 5), QTime(14, 5, 59))), "2024-03-05 14:05");
    QCOMPARE(formatTimestamp(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), "2024-03-05 00:00");
    QCOMPARE(formatTimestamp(QDateTime()), QString());
}

void TestRules::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");
    // Only year-month-day is read, with or without leading zeros and with blanks around trimmed.
    QTest::newRow("written form") << "2009-03-01" << QDate(2009, 3, 1);
    QTest::newRow("no leading zeros") << "2009-3-1" << QDate(2009, 3, 1);
    QTest::newRow("blanks around") << " 2024-12-31 " << QDate(2024, 12, 31);
    // Day-first dates, impossible days, a trailing time and empty text all give an invalid QDate.
    QTest::newRow("day first") << "01.03.2009" << QDate();
    QTest::newRow("no such day") << "2009-02-30" << QDate();
    QTest::newRow("time added") << "2009-03-01 10:00" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestRules::parseDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    // ok is seeded against the expected result, as in parseNumber.
    bool ok = !expected.isValid();
    QCOMPARE(garo::parseDate(text, &ok), expected);
    QCOMPARE(ok, expected.isValid());
}

// A main without a GUI application. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
