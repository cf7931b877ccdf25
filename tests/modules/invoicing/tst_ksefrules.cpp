/*
 * Table-driven tests of KSeF helper functions that need neither a database nor an application
 * object. The helpers cover VAT rate text, NIP and bank account checks, the split-payment
 * threshold, the text forms of amounts, quantities and unit prices, and XML file names built from
 * invoice numbers. Each `_data` function fills rows that QtTest feeds one by one to the slot of
 * the same name.
 */
#include "data/rules.h"
#include "modules/invoicing/ksefrules.h"

#include <QtTest>

using namespace garo;

class TestKsefRules : public QObject
{
    Q_OBJECT
private slots:
    void rateTexts_data();
    void rateTexts();
    void nip_data();
    void nip();
    void bankAccount_data();
    void bankAccount();
    void splitPayment_data();
    void splitPayment();
    void numberTexts();
    void fileNames_data();
    void fileNames();
};

void TestKsefRules::rateTexts_data()
{
    QTest::addColumn<QString>("text");
    // Declared as an int column, so enum buckets are stored as ints and compared as ints.
    QTest::addColumn<QString>("code"); // empty: no rate of the schema
    QTest::addColumn<int>("bucket");
    QTest::addColumn<int>("percent");

    const auto row = [](const char *text, const char *code, KsefRateBucket bucket, int percent) {
        QTest::newRow(text) << QString::fromUtf8(text) << QString::fromUtf8(code) << int(bucket)
                            << percent;
    };
    // A refused row is marked by an empty code; its bucket and percent are never read.
    const auto refused = [](const char *text) {
        QTest::newRow(text) << QString::fromUtf8(text) << QString() << -1 << 0;
    };
    // Rate text is trimmed and matched without regard to case, and the percent sign is optional. A
    // ",00" decimal part is accepted, and inner runs of spaces are treated as one.
    row("23%", "23", KsefRateBucket::Basic, 23);
    row("23 %", "23", KsefRateBucket::Basic, 23);
    row(" 23 ", "23", KsefRateBucket::Basic, 23);
    row("23,00 %", "23", KsefRateBucket::Basic, 23);
    row("22%", "22", KsefRateBucket::Basic, 22);
    row("8 %", "8", KsefRateBucket::Reduced, 8);
    row("7%", "7", KsefRateBucket::Reduced, 7);
    row("5%", "5", KsefRateBucket::Reduced2, 5);
    // A zero rate gives the schema code "0 KR" with percent 0.
    row("0%", "0 KR", KsefRateBucket::Zero, 0);
    row("0", "0 KR", KsefRateBucket::Zero, 0);
    row("zw", "zw", KsefRateBucket::Exempt, 0);
    row("ZW", "zw", KsefRateBucket::Exempt, 0);
    row("zwolniony ", "zw", KsefRateBucket::Exempt, 0);
    row("Zwolniony", "zw", KsefRateBucket::Exempt, 0);
    row("np", "np I", KsefRateBucket::NotSubject, 0);
    row("nie podlega", "np I", KsefRateBucket::NotSubject, 0);
    row("NIE  PODLEGA", "np I", KsefRateBucket::NotSubject, 0);
    // Refused cases: no number, a fractional rate, rates outside the table (4, 3, 15), a negative
    // rate and a doubled percent sign.
    refused("");
    refused("VAT");
    refused("23.5%");
    refused("4%"); // flat rate of taxis
    refused("3%");
    refused("15%");
    refused("-23%");
    refused("23%%");
    row("oo", "oo", KsefRateBucket::ReverseCharge, 0);
    row("OO ", "oo", KsefRateBucket::ReverseCharge, 0);
    // Any text around a valid rate makes the whole rate refused.
    refused("stawka 23%");
}

void TestKsefRules::rateTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, code);
    QFETCH(int, bucket);
    QFETCH(int, percent);
    const std::optional<KsefRate> rate = ksefRate(text);
    if (code.isEmpty()) {
        // On failure, the message shows the code that was wrongly returned.
        QVERIFY2(!rate, qPrintable(rate ? rate->code : QString()));
        return;
    }
    QVERIFY(rate);
    QCOMPARE(rate->code, code);
    QCOMPARE(int(rate->bucket), bucket);
    QCOMPARE(rate->percent, percent);
    // A service to a business of another EU country: "np" is the buyer's (np II); every other
    // rate stays as it is.
    const std::optional<KsefRate> euService = ksefRate(text, true);
    QVERIFY(euService);
    QCOMPARE(euService->code, code == "np I" ? QString("np II") : code);
    QCOMPARE(int(euService->bucket), code == "np I" ? int(KsefRateBucket::EuService) : bucket);
}

void TestKsefRules::nip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Blanks, dashes and a PL prefix are removed before the check, and exactly ten digits must
    // remain.
    QTest::newRow("digits") << "1230834519" << true;
    QTest::newRow("dashes") << "123-083-45-19" << true;
    QTest::newRow("blanks") << " 123 083 45 19 " << true;
    QTest::newRow("PL prefix") << "PL1230834519" << true;
    QTest::newRow("other customer") << "7971802295" << true;
    QTest::newRow("wrong check digit") << "1230834518" << false;
    // A weighted-sum remainder of 10 matches no check digit, so such a number is refused.
    QTest::newRow("check sum 10") << "1230834590" << false;
    QTest::newRow("nine digits") << "123083451" << false;
    QTest::newRow("eleven digits") << "12308345190" << false;
    // These two numbers pass the checksum, so refusing them shows `isValidNip` applies rules
    // beyond the check digit.
    QTest::newRow("zeros pass the sum") << "0000000000" << false;
    QTest::newRow("00 after first") << "1000000006" << false;
    QTest::newRow("letter") << "123083451O" << false;
    QTest::newRow("empty") << "" << false;
}

void TestKsefRules::nip()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(isValidNip(text), valid);
}

void TestKsefRules::bankAccount_data()
{
    QTest::addColumn<QString>("text");
    // `hasAccountLength` counts only digits after separators and a PL prefix are removed;
    // `isValidAccountNumber` also needs the checksum to hold.
    QTest::addColumn<bool>("length");
    QTest::addColumn<bool>("valid");
    QTest::newRow("blanks") << "55 1020 1039 0000 2702 0123 4567" << true << true;
    QTest::newRow("dashes") << "55-1020-1039-0000-2702-0123-4567" << true << true;
    QTest::newRow("digits") << "62124061591111001098765432" << true << true;
    QTest::newRow("IBAN") << "PL55 1020 1039 0000 2702 0123 4567" << true << true;
    // One changed digit, and two swapped adjacent digits, both keep the length but fail the
    // checksum.
    QTest::newRow("typo") << "55 1020 1039 0000 2702 0123 4568" << true << false;
    QTest::newRow("swapped") << "55 1020 1039 0000 2702 0123 4576" << true << false;
    QTest::newRow("25 digits") << "55 1020 1039 0000 2702 0123 456" << false << false;
    QTest::newRow("27 digits") << "55 1020 1039 0000 2702 0123 45678" << false << false;
    // A bank name before the number makes even the length check fail.
    QTest::newRow("bank name") << "PKO 55 1020 1039 0000 2702 0123 4567" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestKsefRules::bankAccount()
{
    QFETCH(QString, text);
    QFETCH(bool, length);
    QFETCH(bool, valid);
    QCOMPARE(hasAccountLength(text), length);
    QCOMPARE(isValidAccountNumber(text), valid);
}

void TestKsefRules::splitPayment_data()
{
    QTest::addColumn<double>("gross");
    QTest::addColumn<bool>("parts");
    QTest::addColumn<bool>("required");
    QTest::newRow("above, parts") << 15000.01 << true << true;
    QTest::newRow("far above, parts") << 48210.57 << true << true;
    QTest::newRow("exactly 15000") << 15000.00 << true << false;
    // A sum of stored amounts a hair above 15000 is still 15 000,00 zł.
    QTest::newRow("15000 from sums") << (14999.99 + 0.01) << true << false;
    QTest::newRow("below") << 14999.99 << true << false;
    // Over the threshold, a services-only invoice (`parts` false) does not require split payment.
    QTest::newRow("above, services only") << 20000.00 << false << false;
}

void TestKsefRules::splitPayment()
{
    QFETCH(double, gross);
    QFETCH(bool, parts);
    QFETCH(bool, required);
    QCOMPARE(splitPaymentRequired(moneyOf(gross), parts, true), required);
}

void TestKsefRules::numberTexts()
{
    // `ksefAmount` takes whole grosze, so 123450 gives "1234.50". The last case needs a 64-bit
    // argument.
    QCOMPARE(ksefAmount(0), QStringLiteral("0.00"));
    QCOMPARE(ksefAmount(5), QStringLiteral("0.05"));
    QCOMPARE(ksefAmount(-5), QStringLiteral("-0.05"));
    QCOMPARE(ksefAmount(123450), QStringLiteral("1234.50"));
    QCOMPARE(ksefAmount(100000000000), QStringLiteral("1000000000.00"));
    // `toGrosze` rounds to the nearest grosz: 0.1 + 0.2 is slightly above 0.3 in binary, yet gives
    // 30, and -19.8 gives -1980.
    QCOMPARE(toGrosze(0.1 + 0.2), 30);
    QCOMPARE(toGrosze(15000.01), 1500001);
    QCOMPARE(toGrosze(-19.8), -1980);

    // Quantities carry no trailing zeros, and rounding noise such as 2.0000001 is dropped; a tiny
    // negative value prints "0" with no minus sign.
    QCOMPARE(ksefQuantity(2), QStringLiteral("2"));
    QCOMPARE(ksefQuantity(1.5), QStringLiteral("1.5"));
    QCOMPARE(ksefQuantity(0.125), QStringLiteral("0.125"));
    QCOMPARE(ksefQuantity(2.0000001), QStringLiteral("2"));
    QCOMPARE(ksefQuantity(-0.0000001), QStringLiteral("0"));
    QCOMPARE(ksefQuantity(-3), QStringLiteral("-3"));
    QCOMPARE(ksefQuantity(120), QStringLiteral("120"));

    // Unit prices keep at least two decimals and at most eight: 17.8862 stays whole, 1/3 is cut to
    // eight places, and -0.000000001 prints "0.00".
    QCOMPARE(ksefUnitPrice(100), QStringLiteral("100.00"));
    QCOMPARE(ksefUnitPrice(24.39), QStringLiteral("24.39"));
    QCOMPARE(ksefUnitPrice(45.5), QStringLiteral("45.50"));
    QCOMPARE(ksefUnitPrice(17.8862), QStringLiteral("17.8862"));
    QCOMPARE(ksefUnitPrice(0.1 + 0.2), QStringLiteral("0.30"));
    QCOMPARE(ksefUnitPrice(1.0 / 3.0), QStringLiteral("0.33333333"));
    QCOMPARE(ksefUnitPrice(-0.000000001), QStringLiteral("0.00"));
}

void TestKsefRules::fileNames_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    // A slash becomes `_`, so a literal underscore is percent-encoded as %5F to keep the two
    // apart. Other forbidden characters, `%` itself and inner control characters are encoded in
    // uppercase hex.
    QTest::newRow("slashes") << "3/11/2026"
                             << "3_11_2026.xml";
    QTest::newRow("underscores are not slashes") << "3_11_2026"
                                                 << "3%5F11%5F2026.xml";
    QTest::newRow("backslash and colon") << "FV\\2026:12"
                                         << "FV%5C2026%3A12.xml";
    QTest::newRow("every forbidden") << "a*b?c\"d<e>f|g"
                                     << "a%2Ab%3Fc%22d%3Ce%3Ef%7Cg.xml";
    QTest::newRow("percent") << "100%/1"
                             << "100%25_1.xml";
    // Surrounding whitespace, including the final newline, is trimmed before encoding, so only the
    // inner tab becomes %09.
    QTest::newRow("control") << "FV\t1\n"
                             << "FV%091.xml";
    QTest::newRow("polish letters") << "Faktura Łódź 7"
                                    << "Faktura Łódź 7.xml";
    // After trimming, only the final dot is encoded. A device name like CON keeps its meaning out
    // of reach by encoding its last letter.
    QTest::newRow("trailing dots") << " FV 7.. "
                                   << "FV 7.%2E.xml";
    QTest::newRow("device name") << "CON"
                                 << "CO%4E.xml";
    // Text that trims to nothing gives the name "faktura.xml".
    QTest::newRow("empty") << "  "
                           << "faktura.xml";
}

void TestKsefRules::fileNames()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    QCOMPARE(ksefFileName(number), name);
}

QTEST_APPLESS_MAIN(TestKsefRules)
#include "tst_ksefrules.moc"
