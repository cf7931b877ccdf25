/*
 * Tests the VAT invoice printout. print loads one invoice through InvoicePrintData and lays it out
 * with layOutInvoice at a fixed print time. The tests check the Document's texts in order, their
 * boxes in millimetres, fonts and rules. initTestCase builds one shared database with three work
 * orders and three invoices written directly by invoiceSql and positionSql: 9001 with three
 * positions at two rates and a long seller name, 9002 with one exempt position, and 9003 marked
 * for split payment. pdfHoldsTheTexts writes a real PDF with writeInvoicePdf and reads it back.
 */
#include "data/errors.h"
#include "data/rules.h"
#include "fixtures.h"
#include "printtest.h"
#include "reports/invoiceprint.h"
#include "reports/printqueries.h"

using namespace garo;
using namespace garo::report;

namespace {

// Long enough to wrap onto two lines in the seller column, which longNamePushesTheAddressesDown
// relies on.
const QString kSeller = "Auto Serwis GARO Marek Wiśniewski Spółka Jawna – mechanika, elektryka "
                        "i klimatyzacja pojazdów";

// An invoice of order `order` with the seller `seller`; `gross` is its total, `mpp` its
// split-payment mark.
QString invoiceSql(int id, int order, const QString &number, const QString &seller, double gross,
                   int mpp = 0)
{
    // Columns are filled by position. Only the id, order, number, seller, gross total and
    // split-payment mark vary; the dates, buyer, bank and other amounts are the same for every
    // invoice. The gross total is written with two decimals.
    return QString("INSERT INTO faktury VALUES (%1, %2, '%3', DATE '2024-03-06', 14, "
                   "DATE '2024-03-20', 'przelew', 'sto osiemdziesiąt jeden złotych 71/100', "
                   "'Marek Wiśniewski', 'PKO Bank Polski S.A.', "
                   "'55 1020 1039 0000 2702 0123 4567', '%4', 'ul. Puławska 38', "
                   "'05-500 Piaseczno', '1230834519', 'Transport Drogowy Kaczmarek Sp. j.', "
                   "'ul. Pijarska 44', '05-530 Góra Kalwaria', '1230597189', 5, 178.78, 160.9, "
                   "20.81, %5, NULL, %6, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, NULL)")
        .arg(id)
        .arg(order)
        .arg(number, seller)
        .arg(gross, 0, 'f', 2)
        .arg(mpp);
}

// Builds one invoice position. netR is the value after discount, while the value before it is
// computed as price times quantity. The rate text is stored as given, such as "23%" or
// "ZWOLNIONY".
QString positionSql(int id, int invoice, int lp, const QString &name, double quantity,
                    const QString &unit, double price, double netR, const QString &rate, double vat,
                    double gross)
{
    // KOD-%3 reuses the position number for the code. The price fills the column before the
    // quantity, and the VAT fraction is fixed at 0.23 whatever the rate text.
    return QString("INSERT INTO fv_pozycje VALUES (%1, %2, %3, 'KOD-%3', '%4', %5, %6, '%7', %8, "
                   "%9, '%10', 0.23, %11, %12, NULL, 0)")
        .arg(id)
        .arg(invoice)
        .arg(lp)
        .arg(name)
        .arg(price)
        .arg(quantity)
        .arg(unit)
        .arg(price * quantity)
        .arg(netR)
        .arg(rate)
        .arg(vat)
        .arg(gross);
}

} // namespace

// The printed VAT invoice on the laid-out pages, and once as a PDF.
class TestInvoicePrint : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void headerPartiesAndPayment();
    void longNamePushesTheAddressesDown();
    void buyerNumberByCountry_data();
    void buyerNumberByCountry();
    void positionsByNumber();
    void vatSummaryByRateText();
    void totalsWordsAndSignatures();
    void splitPaymentOnInvoice_data();
    void splitPaymentOnInvoice();
    void pdfHoldsTheTexts();

private:
    Document print(int fvId)
    {
        // A fresh InvoicePrintData for each call. open is expected to throw Error for an unknown
        // invoice, which pdfHoldsTheTexts checks.
        InvoicePrintData data(m_db->db());
        data.open(fvId);
        return layOutInvoice(data, test::kPrintedAt);
    }

    std::unique_ptr<test::TestDatabase> m_db;
};

void TestInvoicePrint::initTestCase()
{
    m_db = std::make_unique<test::TestDatabase>();
    test::TestDatabase &db = *m_db;
    // Order 9001 sold a part; 9002 services only.
    test::insertOrder(db, 9001, "ZW/2024/901");
    test::insertPosition(db, 90001, 9001, 1, false, "BO-1", "Filtr oleju", 2, 24.39, 23, 43.9);
    test::insertOrder(db, 9002, "ZW/2024/902");
    test::insertPosition(db, 90002, 9002, 1, true, "US-1", "Remont silnika", 1, 20000, 23, 20000);
    test::insertOrder(db, 9003, "ZW/2024/903");
    test::insertPosition(db, 90003, 9003, 1, false, "BO-2", "Silnik", 1, 20000, 23, 20000);

    // Two rates, three positions, stored out of their numbers' order.
    db.exec(invoiceSql(9001, 9001, "5/3/2024", kSeller, 181.71));
    // The positions are stored with numbers 2, 1, 3, so the printout must sort them by number.
    db.exec(
        positionSql(90001, 9001, 2, "Filtr oleju Bosch", 2, "szt.", 24.39, 43.9, "23%", 10.1, 54));
    // The 8% position: 120 before discount, 108 after, 8.64 VAT, 116.64 gross.
    db.exec(positionSql(90002, 9001, 1, "Wymiana oleju silnikowego", 1, "szt.", 120, 108, "8%",
                        8.64, 116.64));
    db.exec(positionSql(90003, 9001, 3, "Płyn do spryskiwaczy", 1, "l", 10, 9, "23%", 2.07, 11.07));
    db.exec(invoiceSql(9002, 9002, "6/3/2024", "Auto Serwis GARO", 18450));
    // An exempt position, stored with the rate text ZWOLNIONY and zero VAT.
    db.exec(positionSql(90004, 9002, 1, "Remont silnika", 1, "szt.", 15000, 15000, "ZWOLNIONY", 0,
                        15000));
    // The last argument, 1, marks this invoice for split payment.
    db.exec(invoiceSql(9003, 9003, "7/3/2024", "Auto Serwis GARO", 15000.01, 1));
    db.exec(positionSql(90005, 9003, 1, "Silnik", 1, "szt.", 12195.13, 12195.13, "23%", 2804.88,
                        15000.01));
}

void TestInvoicePrint::cleanupTestCase()
{
    m_db.reset();
}

void TestInvoicePrint::headerPartiesAndPayment()
{
    const Document doc = print(9001);
    // The original and the copy each on a page of its own, marked with its own word alone.
    QCOMPARE(doc.pages.size(), 2);
    const Page &page = doc.pages[0];
    const Page &copy = doc.pages[1];
    QVERIFY(page.textList().contains("ORYGINAŁ") && !page.textList().contains("KOPIA"));
    QVERIFY(copy.textList().contains("KOPIA") && !copy.textList().contains("ORYGINAŁ"));
    // The copy's mark sits exactly where the original's does, 11 mm from the left.
    QCOMPARE(test::rectOf(copy, "KOPIA").left(), 11.0);
    QCOMPARE(test::rectOf(copy, "KOPIA").top(), test::rectOf(page, "ORYGINAŁ").top());
    QVERIFY(test::inOrder(copy.textList(), {"KOPIA", "Faktura VAT Nr 5/3/2024", "Strona 1 z 1"}));
    // The two party names come first, as they share a row, then the seller's address and NIP, then
    // the buyer's.
    QVERIFY(test::inOrder(page.textList(),
                          {"ORYGINAŁ",
                           "Faktura VAT Nr 5/3/2024",
                           "Data wystawienia faktury:",
                           "2024-03-06",
                           "Sprzedawca",
                           "Nabywca",
                           kSeller,
                           "Transport Drogowy Kaczmarek Sp. j.",
                           "ul. Puławska 38",
                           "05-500 Piaseczno",
                           "NIP:",
                           "1230834519",
                           "ul. Pijarska 44",
                           "05-530 Góra Kalwaria",
                           "NIP:",
                           "1230597189",
                           "Data sprzedaży:",
                           "2024-03-06",
                           "Rabat:",
                           "5,00 %",
                           "Data płatności:",
                           "2024-03-20",
                           "Forma płatności:",
                           "przelew",
                           "Bank:",
                           "PKO Bank Polski S.A.",
                           "Rachunek bankowy:",
                           "55 1020 1039 0000 2702 0123 4567",
                           "Data wydruku: 2024-03-08 09:30:15",
                           "Strona 1 z 1"}));
    QCOMPARE(test::rectOf(page, "ORYGINAŁ").left(), 11.0);
    // The title centred on the sheet, the parties in their columns.
    QCOMPARE(test::rectOf(page, "Faktura VAT Nr 5/3/2024").center().x(), 105.0);
    QCOMPARE(page.find("Faktura VAT Nr 5/3/2024")->font.size, 20.0);
    QCOMPARE(test::rectOf(page, "Sprzedawca").left(), 20.0);
    QCOMPARE(test::rectOf(page, "Nabywca").left(), 110.0);
    QCOMPARE(test::rectOf(page, "ul. Pijarska 44").left(), 110.0);
    QVERIFY(page.find("Sprzedawca")->font.italic);
    QVERIFY(page.find("ul. Puławska 38")->font.bold && !page.find("NIP:")->font.bold);
    // Invoice 9001 is not marked for split payment, so no page may carry the text.
    QVERIFY(!test::allTexts(doc).contains(kSplitPaymentText));
}

void TestInvoicePrint::longNamePushesTheAddressesDown()
{
    const Page page = print(9001).pages.value(0);
    const PlacedText *seller = page.find(kSeller);
    // The long seller name wraps to at least two lines, and the buyer's name box starts at the
    // same top.
    QVERIFY(seller->lines.size() >= 2);
    const QRectF buyer = test::rectOf(page, "Transport Drogowy Kaczmarek Sp. j.");
    QCOMPARE(buyer.top(), seller->rect.top());
    // Both addresses start under the taller name.
    const QRectF sellerStreet = test::rectOf(page, "ul. Puławska 38");
    QVERIFY(sellerStreet.top() >= seller->rect.bottom());
    QCOMPARE(test::rectOf(page, "ul. Pijarska 44").top(), sellerStreet.top());

    const Page shortName = print(9002).pages.value(0);
    // growth is how much taller the wrapped name is than invoice 9002's one-line "Auto Serwis
    // GARO". Both streets must move down by exactly that much, and more than 4 mm shows the name
    // really wrapped.
    const double growth
        = seller->rect.height() - test::rectOf(shortName, "Auto Serwis GARO").height();
    QVERIFY(growth > 4);
    QCOMPARE(sellerStreet.top(), test::rectOf(shortName, "ul. Puławska 38").top() + growth);
}

void TestInvoicePrint::buyerNumberByCountry_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("euNumber");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("number");
    // A Polish buyer prints "NIP:" with 1230597189, not its PL-prefixed EU number. A German buyer
    // prints "NIP UE:" with the full EU number.
    QTest::newRow("Polish buyer with its PL VAT number") << "PL"
                                                         << "PL1230597189"
                                                         << "NIP:"
                                                         << "1230597189";
    QTest::newRow("EU buyer") << "DE"
                              << "DE123456789"
                              << "NIP UE:"
                              << "DE123456789";
}

void TestInvoicePrint::buyerNumberByCountry()
{
    QFETCH(QString, country);
    QFETCH(QString, euNumber);
    QFETCH(QString, label);
    QFETCH(QString, number);
    m_db->exec(QString("UPDATE faktury SET fv_nab_kraj = '%1', fv_nab_nip_ue = '%2' "
                       "WHERE fv_id = 9001")
                   .arg(country, euNumber));
    const Document doc = print(9001);
    // Reset right after printing, so that a failing check below cannot leave the changed buyer for
    // later slots.
    m_db->exec("UPDATE faktury SET fv_nab_kraj = NULL, fv_nab_nip_ue = NULL WHERE fv_id = 9001");
    const QStringList texts = doc.pages[0].textList();
    QVERIFY2(test::inOrder(texts, {"ul. Pijarska 44", label, number, "Data sprzedaży:"}),
             qPrintable(texts.join('|')));
    // The EU label appears once for the foreign buyer and not at all otherwise.
    QCOMPARE(texts.count("NIP UE:"), label == "NIP UE:" ? 1 : 0);
}

void TestInvoicePrint::positionsByNumber()
{
    const Page page = print(9001).pages.value(0);
    const QStringList texts = page.textList();
    // Two-line column headers hold a newline where they break.
    QVERIFY(test::inOrder(texts,
                          {"Lp.", "Nazwa towaru lub usługi", "Ilość", "Jedn.\nmiary", "Cena",
                           "Wartość\nnetto", "Stawka\nVAT", "Kwota\nVAT", "Wartość\nbrutto"}));
    // Rows follow numbers 1, 2, 3 although they were stored as 2, 1, 3. Figures use a decimal
    // comma and two decimals.
    QVERIFY(test::inOrder(texts, {"1",
                                  "Wymiana oleju silnikowego",
                                  "1,00",
                                  "szt.",
                                  "120,00",
                                  "108,00",
                                  "8%",
                                  "8,64",
                                  "116,64",
                                  "2",
                                  "Filtr oleju Bosch",
                                  "2,00",
                                  "szt.",
                                  "24,39",
                                  "43,90",
                                  "23%",
                                  "10,10",
                                  "54,00",
                                  "3",
                                  "Płyn do spryskiwaczy",
                                  "1,00",
                                  "l",
                                  "10,00",
                                  "9,00",
                                  "23%",
                                  "2,07",
                                  "11,07"}));
    // Columns at their millimetres, figures at the right of their cells.
    QCOMPARE(test::rectOf(page, "Lp.").left(), 20.0);
    QCOMPARE(test::rectOf(page, "Wartość\nbrutto").right(), 190.0);
    const PlacedText *price = page.find("24,39");
    // The price cell spans 109 to 122 mm, and its text is right-aligned within it.
    QCOMPARE(price->rect.left(), 109.0);
    QCOMPARE(price->rect.right(), 122.0);
    QVERIFY(price->align & Qt::AlignRight);
    QCOMPARE(test::rectOf(page, "Filtr oleju Bosch").left(), 27.0);
    QVERIFY(page.find("Lp.")->font.bold && !price->font.bold);
    // The header row is printed only once on the page.
    QCOMPARE(texts.count("Lp."), 1);

    // The short labels of exempt and untaxed rates.
    QVERIFY(print(9002).pages.value(0).textList().contains("zw"));
}

void TestInvoicePrint::vatSummaryByRateText()
{
    const QStringList texts = print(9001).pages.value(0).textList();
    const qsizetype summary = texts.indexOf("Wartość brutto");
    // Per-rate rows follow the summary header. For 23%: 43.90 + 9.00 = 52.90 net, 10.10 + 2.07 =
    // 12.17 VAT, 54.00 + 11.07 = 65.07 gross. Razem then adds both rates: 52.90 + 108.00 = 160.90,
    // 12.17 + 8.64 = 20.81, 65.07 + 116.64 = 181.71.
    QVERIFY(summary > 0);
    // "23%" before "8%": the order of the rate texts, not of the rates.
    QCOMPARE(texts.mid(summary + 1, 12),
             QStringList({"23%", "52,90", "12,17", "65,07", "8%", "108,00", "8,64", "116,64",
                          "Razem", "160,90", "20,81", "181,71"}));
    // The summary shows the rate text as stored, the positions its short label.
    const QStringList exempt = print(9002).pages.value(0).textList();
    // The exempt invoice's summary row shows the full stored rate text after the summary header.
    QVERIFY(exempt.indexOf("ZWOLNIONY") > exempt.indexOf("Wartość brutto"));
}

void TestInvoicePrint::totalsWordsAndSignatures()
{
    const Page page = print(9001).pages.value(0);
    QVERIFY(test::inOrder(page.textList(),
                          {"Razem", "Słownie:", "sto osiemdziesiąt jeden złotych 71/100",
                           "Podpis wystawcy", "Podpis odbiorcy", "Marek Wiśniewski"}));
    // The 181,71 text found first must be in 12 point bold, framed with the heavy line width.
    const PlacedText *total = page.find("181,71");
    QCOMPARE(total->font.size, 12.0);
    QVERIFY(total->font.bold);
    QCOMPARE(total->frameWidth, kHeavyLine);
    QCOMPARE(test::rectOf(page, "Podpis wystawcy").left(), 20.0);
    QCOMPARE(test::rectOf(page, "Podpis odbiorcy").left(), 130.0);
    QVERIFY(page.find("Podpis odbiorcy")->font.italic);
    // The issuer's name under the issuer's signature rule, 30 mm long, some 15 mm lower.
    const QRectF issuer = test::rectOf(page, "Marek Wiśniewski");
    // The last rule starts at 130 mm, in the receiver's column. The one before it is the issuer's
    // 30 mm rule at the same height.
    const QLineF rule = page.rules.last().line;
    QCOMPARE(rule.x1(), 130.0);
    const QLineF issuerRule = page.rules[page.rules.size() - 2].line;
    QCOMPARE(issuerRule.length(), 30.0);
    QCOMPARE(issuerRule.y1(), rule.y1());
    QVERIFY(issuer.top() >= issuerRule.y1());
    QVERIFY(issuerRule.y1() - test::rectOf(page, "Podpis wystawcy").top() >= 14);
}

void TestInvoicePrint::splitPaymentOnInvoice_data()
{
    QTest::addColumn<int>("invoice");
    QTest::addColumn<bool>("printed");
    // As the invoice was marked when it was made.
    QTest::newRow("not marked") << 9002 << false;
    QTest::newRow("marked") << 9003 << true;
}

void TestInvoicePrint::splitPaymentOnInvoice()
{
    QFETCH(int, invoice);
    QFETCH(bool, printed);
    const Page page = print(invoice).pages.value(0);
    QCOMPARE(page.textList().contains(kSplitPaymentText), printed);
    if (printed) {
        // With the payment terms, above the positions.
        QVERIFY(test::inOrder(page.textList(), {"Rachunek bankowy:", kSplitPaymentText, "Lp."}));
        QVERIFY(page.find(kSplitPaymentText)->font.bold);
    }
}

void TestInvoicePrint::pdfHoldsTheTexts()
{
    const QString path = test::outputPath("faktura.pdf");
    // The PDF goes to the kept output folder and is read back through pdftotext. KOPIA must be in
    // it too, so both pages are written.
    writeInvoicePdf(m_db->db(), 9001, path);
    const QString text = test::simplifiedPdfText(path);
    for (const char *expected :
         {"ORYGINAŁ", "KOPIA", "Faktura VAT Nr 5/3/2024", "Data wystawienia faktury: 2024-03-06",
          "Sprzedawca", "Nabywca", "Transport Drogowy Kaczmarek Sp. j.", "05-530 Góra Kalwaria",
          "Rabat: 5,00 %", "Nazwa towaru lub usługi", "Wymiana oleju silnikowego", "Razem",
          "Słownie: sto osiemdziesiąt jeden złotych 71/100", "Podpis wystawcy", "Strona 1 z 1"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    // Invoice 123456 is not among those inserted here; loading it must make print throw Error.
    QVERIFY_THROWS_EXCEPTION(Error, print(123456));
}

QTEST_MAIN(TestInvoicePrint)
#include "tst_invoiceprint.moc"
