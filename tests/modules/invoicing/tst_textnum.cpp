/*
 * Checks AmountInWords, which spells an amount of money in Polish words for an invoice after
 * rounding it to whole grosze. amountInWords_data fills a table of amounts and expected texts, and
 * QtTest then runs amountInWords once per row, with QFETCH reading the two columns by name. Two
 * sweeps follow. One checks every grosz from zero to 2000 złoty against its spelled parts and
 * against the neighbouring doubles. The other checks every złoty below a million for length and
 * spacing. A last table lists amounts that must throw Error rather than yield text.
 */
#include "data/errors.h"
#include "modules/invoicing/textnum.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace garo;

class TestTextNum : public QObject
{
    Q_OBJECT
private slots:
    void amountInWords_data();
    void amountInWords();
    void neighbouringDoublesReadAsTheSameCents();
    void everyInvoiceAmountFitsTheColumn();
    void unspellableAmountsAreRefused_data();
    void unspellableAmountsAreRefused();
};

void TestTextNum::amountInWords_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");

    // The literals hold Polish letters as UTF-8 bytes, so the expected text is decoded with
    // fromUtf8 before it goes into the row beside the amount.
    const auto row = [](const char *name, double amount, const char *text) {
        QTest::newRow(name) << amount << QString::fromUtf8(text);
    };

    // The worked examples of the invoice's "Słownie" line.
    row("0", 0, "zero złotych zero groszy");
    row("0.05", 0.05, "zero złotych pięć groszy");
    // 0.999 is 99.9 grosze, which rounds to 100 and becomes one złoty with zero grosze, so the
    // singular form is used.
    row("0.999", 0.999, "jeden złoty zero groszy");
    row("1.01", 1.01, "jeden złoty jeden grosz");
    row("2.50", 2.50, "dwa złote pięćdziesiąt groszy");
    row("20", 20, "dwadzieścia złotych zero groszy");
    row("21.21", 21.21, "dwadzieścia jeden złotych dwadzieścia jeden groszy");
    row("112.13", 112.13, "sto dwanaście złotych trzynaście groszy");
    row("215.14", 215.14, "dwieście piętnaście złotych czternaście groszy");
    row("1000", 1000, "jeden tysiąc złotych zero groszy");
    // 1001 ends in 01 but is not 1 itself, so it takes "złotych", as 101 does below.
    row("1001", 1001, "jeden tysiąc jeden złotych zero groszy");
    // Every group here ends in 2, so złote, grosze and the thousand all take the form used for 2
    // to 4.
    row("2002.02", 2002.02, "dwa tysiące dwa złote dwa grosze");
    row("11000", 11000, "jedenaście tysięcy złotych zero groszy");
    row("12345.67", 12345.67,
        "dwanaście tysięcy trzysta czterdzieści pięć złotych sześćdziesiąt siedem groszy");
    row("21000", 21000, "dwadzieścia jeden tysięcy złotych zero groszy");
    row("112000", 112000, "sto dwanaście tysięcy złotych zero groszy");
    row("999999.99", 999999.99,
        "dziewięćset dziewięćdziesiąt dziewięć tysięcy dziewięćset dziewięćdziesiąt dziewięć "
        "złotych dziewięćdziesiąt dziewięć groszy");

    // A fraction that rounds to a hundred grosze carries one złoty.
    row("9.999", 9.999, "dziesięć złotych zero groszy");
    // 99999.996 is 9999999.6 grosze, which rounds to 10000000; the carry runs through every digit
    // into "sto tysięcy".
    row("99999.996", 99999.996, "sto tysięcy złotych zero groszy");

    // Złoty forms follow the last two digits; only 1 itself is singular.
    row("zł 1", 1, "jeden złoty zero groszy");
    row("zł 2", 2, "dwa złote zero groszy");
    row("zł 4", 4, "cztery złote zero groszy");
    row("zł 5", 5, "pięć złotych zero groszy");
    row("zł 10", 10, "dziesięć złotych zero groszy");
    // 12 and 14 end in 2 and 4 but fall in the teens, so they take "złotych", not "złote".
    row("zł 12", 12, "dwanaście złotych zero groszy");
    row("zł 14", 14, "czternaście złotych zero groszy");
    row("zł 21", 21, "dwadzieścia jeden złotych zero groszy");
    row("zł 22", 22, "dwadzieścia dwa złote zero groszy");
    row("zł 101", 101, "sto jeden złotych zero groszy");
    // 102 ends in 02, outside the teens, so it reads "złote"; 112 below ends in 12 and reads
    // "złotych".
    row("zł 102", 102, "sto dwa złote zero groszy");
    row("zł 112", 112, "sto dwanaście złotych zero groszy");
    row("zł 1012", 1012, "jeden tysiąc dwanaście złotych zero groszy");
    row("zł 1002", 1002, "jeden tysiąc dwa złote zero groszy");

    // Grosz forms, the same rule.
    row("gr 2", 0.02, "zero złotych dwa grosze");
    row("gr 4", 0.04, "zero złotych cztery grosze");
    row("gr 10", 0.10, "zero złotych dziesięć groszy");
    // 11 to 19 grosze take "groszy" even where the last digit is 2 to 4.
    row("gr 11", 0.11, "zero złotych jedenaście groszy");
    row("gr 12", 0.12, "zero złotych dwanaście groszy");
    row("gr 19", 0.19, "zero złotych dziewiętnaście groszy");
    row("gr 20", 0.20, "zero złotych dwadzieścia groszy");
    row("gr 21", 0.21, "zero złotych dwadzieścia jeden groszy");
    row("gr 22", 0.22, "zero złotych dwadzieścia dwa grosze");
    row("gr 99", 0.99, "zero złotych dziewięćdziesiąt dziewięć groszy");

    // Round tens and hundreds add no stray word.
    row("100", 100, "sto złotych zero groszy");
    // 110 reads "sto dziesięć", with no word for the zero units digit.
    row("110", 110, "sto dziesięć złotych zero groszy");
    row("340", 340, "trzysta czterdzieści złotych zero groszy");
    row("900", 900, "dziewięćset złotych zero groszy");
    row("100000", 100000, "sto tysięcy złotych zero groszy");
    row("100100", 100100, "sto tysięcy sto złotych zero groszy");

    // Thousand forms follow the last two digits of the thousand count.
    row("2000", 2000, "dwa tysiące złotych zero groszy");
    row("5000", 5000, "pięć tysięcy złotych zero groszy");
    row("12000", 12000, "dwanaście tysięcy złotych zero groszy");
    row("22000", 22000, "dwadzieścia dwa tysiące złotych zero groszy");
    // The thousand count 101 is not 1 itself, so it takes "tysięcy"; 104 ends in 04 and takes
    // "tysiące".
    row("101000", 101000, "sto jeden tysięcy złotych zero groszy");
    row("104000", 104000, "sto cztery tysiące złotych zero groszy");
    row("114000", 114000, "sto czternaście tysięcy złotych zero groszy");

    // Sums of rounded amounts lie a binary unit off the cent; the cents are rounded.
    row("0.35 above", 0.35000000000000003, "zero złotych trzydzieści pięć groszy");
    row("19.80 below", 19.799999999999997, "dziewiętnaście złotych osiemdziesiąt groszy");
    // 0.1 + 0.2 as doubles is 0.30000000000000004, not 0.3, and must still read thirty grosze.
    row("0.1 + 0.2", 0.1 + 0.2, "zero złotych trzydzieści groszy");
    // The double nearest 0.29 lies below it, and 0.29 * 100 gives 28.999999999999996, so an amount
    // cut rather than rounded to grosze would read 28.
    row("0.29 stored below", 0.29, "zero złotych dwadzieścia dziewięć groszy");
    row("4.35 stored below", 4.35, "cztery złote trzydzieści pięć groszy");
    row("1.15 stored below", 1.15, "jeden złoty piętnaście groszy");
    row("0.57 stored below", 0.57, "zero złotych pięćdziesiąt siedem groszy");
    // Half a grosz goes up (art. 106e ust. 11), also when the double lies below it.
    row("0.125", 0.125, "zero złotych trzynaście groszy");
    row("0.375", 0.375, "zero złotych trzydzieści osiem groszy");
    row("2.625", 2.625, "dwa złote sześćdziesiąt trzy grosze");
    // The double nearest 2.675 lies a little below 2.675, so rounding its exact value to the
    // nearest grosz would give 67; the row expects 68.
    row("2.675 stored below", 2.675, "dwa złote sześćdziesiąt osiem groszy");

    // Below zero (a correction or a discount over 100 %) the text takes a sign.
    row("-2.50", -2.50, "minus dwa złote pięćdziesiąt groszy");
    row("-0.01", -0.01, "minus zero złotych jeden grosz");
    row("-1001.22", -1001.22, "minus jeden tysiąc jeden złotych dwadzieścia dwa grosze");
    // -0.004 rounds to zero grosze, and a zero result carries no sign; -0.0 below reads the same.
    row("-0.004 rounds to zero", -0.004, "zero złotych zero groszy");
    row("-0", -0.0, "zero złotych zero groszy");

    // Beyond the thousands the larger groups are spelled the same way.
    row("1000000", 1000000, "jeden milion złotych zero groszy");
    // 999999.999 rounds up to 100000000 grosze, so the carry reaches the million group.
    row("999999.999", 999999.999, "jeden milion złotych zero groszy");
    row("2000000", 2000000, "dwa miliony złotych zero groszy");
    row("5000000", 5000000, "pięć milionów złotych zero groszy");
    row("12000000", 12000000, "dwanaście milionów złotych zero groszy");
    row("22000000", 22000000, "dwadzieścia dwa miliony złotych zero groszy");
    row("1001001.01", 1001001.01, "jeden milion jeden tysiąc jeden złotych jeden grosz");
    row("1234567.89", 1234567.89,
        "jeden milion dwieście trzydzieści cztery tysiące pięćset sześćdziesiąt siedem "
        "złotych osiemdziesiąt dziewięć groszy");
    // The empty million and thousand groups of 3000000002 add no words.
    row("3000000002", 3000000002.0, "trzy miliardy dwa złote zero groszy");
    row("1000000000000", 1e12, "jeden bilion złotych zero groszy");
    // 999999999999999 is 10^15 − 1, the largest whole amount spelled; 10^15 itself is among the
    // refused amounts.
    row("largest", 999999999999999.0,
        "dziewięćset dziewięćdziesiąt dziewięć bilionów "
        "dziewięćset dziewięćdziesiąt dziewięć miliardów "
        "dziewięćset dziewięćdziesiąt dziewięć milionów "
        "dziewięćset dziewięćdziesiąt dziewięć tysięcy "
        "dziewięćset dziewięćdziesiąt dziewięć złotych zero groszy");
}

void TestTextNum::amountInWords()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(AmountInWords(amount), text);
}

// The text of k grosze, of the doubles just above and below k / 100, and the złoty and
// grosz parts spelled one by one, all agree.
void TestTextNum::neighbouringDoublesReadAsTheSameCents()
{
    // 200001 amounts in all, every grosz from 0.00 to 2000.00 złoty.
    for (int cents = 0; cents <= 200000; ++cents) {
        const double amount = cents / 100.0;
        const QString text = AmountInWords(amount);
        // cents / 100 is integer division, so this spells the whole złoty with zero grosze; left()
        // then cuts its text at " zero groszy".
        const QString zloty = AmountInWords(cents / 100);
        // The grosz part alone reads "zero złotych ... groszy". Searching for a blank from index 5
        // skips the one after "zero" and finds the one after "złotych", so mid() keeps a leading
        // blank and the grosz words. For 205 cents, "dwa złote" and " pięć groszy" join as "dwa
        // złote pięć groszy".
        const QString grosze = AmountInWords((cents % 100) / 100.0);
        const QString expected = zloty.left(zloty.indexOf(QStringLiteral(" zero groszy")))
            + grosze.mid(grosze.indexOf(u' ', 5));
        if (text != expected)
            QFAIL(qPrintable(QString::number(cents) + ": " + text + " != " + expected));
        // These are the next doubles toward -1 and toward 1e9. At zero cents the one below is the
        // smallest negative double, which must still read as zero złoty and zero grosze.
        const double below = std::nextafter(amount, -1.0);
        const double above = std::nextafter(amount, 1e9);
        if (AmountInWords(below) != text || AmountInWords(above) != text)
            QFAIL(qPrintable(QString::number(cents) + ": a neighbouring double differs"));
    }
}

// The invoice keeps the text in a column of 128 characters; no amount below a million
// needs more, and none begins, ends or doubles a blank.
void TestTextNum::everyInvoiceAmountFitsTheColumn()
{
    qsizetype longest = 0;
    for (int zloty = 0; zloty < 1000000; ++zloty) {
        // Each whole złoty is measured with 99 grosze added, so the grosz words are never the
        // short "zero groszy".
        const QString text = AmountInWords(zloty + 0.99);
        longest = std::max(longest, text.size());
        // simplified() trims the ends and collapses inner runs of whitespace to one blank, so
        // equality rules out leading, trailing and doubled blanks.
        if (text != text.simplified())
            QFAIL(qPrintable("stray blank in \"" + text + '"'));
    }
    // size() counts UTF-16 units; each Polish letter used here is one unit, so 124 is the
    // character count and stays under the column's 128.
    QCOMPARE(longest, 124);
    QCOMPARE(AmountInWords(999999.99).size(), 124);
}

void TestTextNum::unspellableAmountsAreRefused_data()
{
    QTest::addColumn<double>("amount");
    // 10^15 is the first whole amount past the largest spelled one; NaN and the infinities have no
    // digits to spell.
    QTest::newRow("10^15") << 1e15;
    QTest::newRow("-10^15") << -1e15;
    QTest::newRow("huge") << 1e300;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("inf") << std::numeric_limits<double>::infinity();
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
}

void TestTextNum::unspellableAmountsAreRefused()
{
    QFETCH(double, amount);
    // Passes only if the call throws Error or a type derived from it; a returned text or any other
    // exception fails the row.
    QVERIFY_THROWS_EXCEPTION(Error, AmountInWords(amount));
}

// Gives a main with a QCoreApplication and no GUI; the moc include supplies the meta-object code
// for the Q_OBJECT class declared above.
QTEST_GUILESS_MAIN(TestTextNum)
#include "tst_textnum.moc"
