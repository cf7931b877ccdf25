/*
 * Checks the printed work order through its laid-out Document: the order and position of texts on
 * each page, the services and parts tables, the rounded sums, the invoice section, the page break
 * and the PDF output. initTestCase builds one shared database with orders 9001 to 9004, each
 * shaped for a case: a full order whose owner's street is too long for its cell, services only
 * with an invoice, an order without positions, and thirty services that need two pages. Most tests
 * go through print(), which loads an order into WorkOrderPrintData and lays it out at the fixed
 * time test::kPrintedAt, so the footer's date never varies. Assertions then read texts and
 * rectangles through the fixtures' helpers.
 */
#include "data/errors.h"
#include "fixtures.h"
#include "printtest.h"
#include "reports/paint.h"
#include "reports/printqueries.h"
#include "reports/workorderprint.h"

using namespace garo;
using namespace garo::report;

namespace {

// A service name too long for one line of the 40 mm name column; longNameGrowsItsRow expects it
// wrapped to at least three lines, and positionTables expects it to come out as one whole text.
const QString kLongName = "Wymiana rozrządu z pompą wody, rolką napinacza i prowadzącą oraz "
                          "paskiem osprzętu, z uzupełnieniem płynu chłodniczego";

} // namespace

// The printed work order on the laid-out pages, and once as a PDF.
class TestWorkOrderPrint : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void orderFormInOrderAndColumns();
    void positionTables();
    void longNameGrowsItsRow();
    void servicesOnlyPrintNoPartsTable();
    void invoiceAndPayment_data();
    void invoiceAndPayment();
    void sumsRoundedAsShown_data();
    void sumsRoundedAsShown();
    void longOrderOnTwoPages();
    void unknownOrder();
    void workshopHeadAndSignatures();
    void pdfHoldsTheTexts();

private:
    // Opens the order and lays it out at test::kPrintedAt, the fixed time behind the footer 'Data
    // wydruku: 2024-03-08 09:30:15'; an id with no order makes this throw Error, as unknownOrder
    // expects.
    Document print(int zwId)
    {
        WorkOrderPrintData data(m_db->db());
        data.open(zwId);
        return layOutWorkOrder(data, test::kPrintedAt);
    }

    // Created in initTestCase and dropped in cleanupTestCase, so one database serves every test
    // function rather than being rebuilt for each.
    std::unique_ptr<test::TestDatabase> m_db;
};

// Runs once for the whole class. The orders added here are never removed, and sumsRoundedAsShown
// adds more on top with numbers from 9101 up, clear of these.
void TestWorkOrderPrint::initTestCase()
{
    m_db = std::make_unique<test::TestDatabase>();
    test::TestDatabase &db = *m_db;
    // The owner lives on a street long enough to be cut on paper.
    db.exec("UPDATE kontrahenci SET k_ulica = 'Aleja Prymasa Tysiąclecia Stefana Wyszyńskiego',"
            " k_nr_domu = '112', k_nr_lokalu = '4' WHERE k_id = 2");
    // Order 9001 gets one wrapping service, one service with an extra description and one part.
    // The bool argument of insertPosition puts a position in the services table when true and
    // among the parts when false, as the text order in positionTables shows.
    test::insertOrder(db, 9001, "ZW/2024/901");
    // The stored net 472.5 is 3.5 × 150, and 23 % VAT on it is 108.675, the case the summary has
    // to round to 108,68.
    test::insertPosition(db, 90001, 9001, 1, true, "US-ROZRZAD", kLongName, 3.5, 150, 23, 472.5);
    test::insertPosition(db, 90002, 9001, 2, true, "US-OLEJ", "Wymiana oleju silnikowego", 1, 120,
                         23, 108, "Olej klienta");
    // The net 43.902 has a third decimal, so the table must show it rounded, as 43,90.
    test::insertPosition(db, 90003, 9001, 3, false, "BO-0451103336",
                         "Filtr oleju Bosch 0 451 103 336", 2, 24.39, 23, 43.902);
    // Services only, invoiced, paid, by transfer.
    test::insertOrder(db, 9002, "ZW/2024/902",
                      "zw_forma_platn = 'przelew', zw_f_zaplacono = 1, zw_data_zaplaty = DATE "
                      "'2024-03-09', zw_przeglad = NULL, zw_f_przeglad = '0', zw_awaria = "
                      "'Stuki w zawieszeniu'");
    // The only position of order 9002, so its print has a services table and no parts table.
    test::insertPosition(db, 90004, 9002, 1, true, "US-DIAG", "Diagnostyka zawieszenia", 1, 100, 23,
                         90);
    // An invoice tied to order 9002; it makes that order print 'Wystawiono fakturę: Tak' and the
    // number 7/3/2024 in invoiceAndPayment.
    db.exec("INSERT INTO faktury VALUES (9002, 9002, '7/3/2024', DATE '2024-03-06', 14, "
            "DATE '2024-03-20', 'przelew', 'sto dziesięć złotych 70/100', 'Marek Wiśniewski', "
            "NULL, NULL, 'Auto Serwis GARO', 'ul. Puławska 38', '05-500 Piaseczno', "
            "'1230834519', 'Anna Nowak', 'ul. Kościuszki 12/4', '05-500 Piaseczno', '', 10, 100,"
            " 90, 20.7, 110.7, NULL, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, NULL)");
    // Nothing yet: no positions, so no sums.
    test::insertOrder(db, 9003, "ZW/2024/903", "zw_mch_id = NULL, zw_p_id = NULL");
    // Many services: more than a page.
    test::insertOrder(db, 9004, "ZW/2024/904");
    // Thirty one-line services, each with its own code from US-1 to US-30, so longOrderOnTwoPages
    // can tell exactly where the page break fell.
    for (int i = 1; i <= 30; ++i)
        test::insertPosition(db, 91000 + i, 9004, i, true, QString("US-%1").arg(i),
                             QString("Czynność nr %1").arg(i), 1, 10, 23, 9);
}

void TestWorkOrderPrint::cleanupTestCase()
{
    // Drops the shared database after the last test function.
    m_db.reset();
}

void TestWorkOrderPrint::orderFormInOrderAndColumns()
{
    // Order 9001 fills two pages, as the page count below confirms, so the order of texts is
    // checked across the whole document while the positions are read on page one.
    const Document doc = print(9001);
    const Page &page = doc.pages[0];
    QVERIFY(test::inOrder(test::allTexts(doc),
                          {"ZLECENIE WARSZTATOWE",
                           "Nr zlecenia:",
                           "ZW/2024/901",
                           "Data zlecenia:",
                           "2024-03-01",
                           "Zlecenie zakończone:",
                           "Tak",
                           "Czeka na części:",
                           "Nie",
                           "Mechanik:",
                           "Kamiński R.",
                           "Termin realizacji:",
                           "2024-03-05",
                           "Usługa gwarancyjna:",
                           "Nie",
                           "Awaria:",
                           "-",
                           "Przegląd:",
                           "Tak",
                           "Przegląd okresowy 60 000 km",
                           "Koszt przewidywany:",
                           "1500,00 zł",
                           "Koszt maksymalny:",
                           "1800,00 zł",
                           "Uszkodzenia niezgłoszone:",
                           "Nie",
                           "Jazda próbna:",
                           "Tak",
                           "Opis usługi:",
                           "Wymiana oleju i filtrów, sprawdzenie hamulców i zawieszenia.",
                           "Uwagi:",
                           "Klient prosi o telefon przed odbiorem.",
                           "Pojazd",
                           "Nr rejestracyjny:",
                           "WPI 4K721",
                           "Stan licznika:",
                           "123456",
                           "Nr silnika:",
                           "BKC 512874",
                           "Nr nadwozia:",
                           "WVWZZZ1KZ7W184523",
                           "Marka:",
                           "Model:",
                           "Golf V",
                           "Klient",
                           "Nazwa:",
                           "Nowak Anna",
                           "NIP:",
                           "Miejscowość:",
                           "Piaseczno",
                           "Adres:",
                           "ul. Aleja Prymasa Tysiąclecia Stefana Wy",
                           "Rabat stały klienta:",
                           "0,00 %",
                           "Czynności obsługowe",
                           "Materiały i części",
                           "Podsumowanie wartości zlecenia",
                           "Faktura i płatność"}));
    QCOMPARE(doc.pages.size(), 2);
    // Both footer texts are on page one, in this order, and the page total counts the second page.
    QVERIFY(test::inOrder(page.textList(), {"Data wydruku: 2024-03-08 09:30:15", "Strona 1 z 2"}));
    // Labels at 20 mm and 120 mm, each column's values starting at one place.
    const double leftValues = test::rectOf(page, "ZW/2024/901").left();
    for (const char *label : {"Nr zlecenia:", "Mechanik:", "Pojazd", "Nr rejestracyjny:", "Adres:"})
        QCOMPARE(test::rectOf(page, label).left(), 20.0);
    for (const char *value : {"Kamiński R.", "WPI 4K721", "Nowak Anna", "0,00 %"})
        QCOMPARE(test::rectOf(page, value).left(), leftValues);
    const QRectF dateLabel = test::rectOf(page, "Data zlecenia:");
    QCOMPARE(dateLabel.left(), 120.0);
    QCOMPARE(test::rectOf(page, "2024-03-05").left(), test::rectOf(page, "2024-03-01").left());
    // Same top: the order date sits on the order number's line, in the right-hand column.
    QCOMPARE(test::rectOf(page, "2024-03-01").top(), test::rectOf(page, "ZW/2024/901").top());
    // The value starts after the label's right edge; the 0.01 mm allows for rounding in the
    // layout's arithmetic.
    QVERIFY(test::rectOf(page, "2024-03-01").left() > dateLabel.right() - 0.01);
    // The page is framed.
    QCOMPARE(page.rules.size(), 4);
}

void TestWorkOrderPrint::positionTables()
{
    const Document doc = print(9001);
    const QStringList texts = test::allTexts(doc);
    // Titles from 20 mm: 29, 40, 12, 13, 18, 12, 18, 28 mm wide; for parts 30 and 39 first.
    const QStringList titles {"Kod",  "Nazwa", "Ilość",    "J.m.",
                              "Cena", "% VAT", "W. netto", "Dodatkowy opis"};
    // Collects the left edge of every column title in page order. The services table comes first,
    // so the first eight entries are its titles and the next eight belong to the parts table.
    QList<double> lefts;
    for (const Page &page : doc.pages) {
        for (const PlacedText &t : page.texts) {
            if (titles.contains(t.text))
                lefts << t.rect.left();
        }
    }
    // Services: 20 + 29 = 49, 49 + 40 = 89, then +12 = 101, +13 = 114, +18 = 132, +12 = 144, +18 =
    // 162. The parts table widens the code column to 30 and narrows the name column to 39, giving
    // 20, 50 and 89, after which both tables match.
    QCOMPARE(lefts,
             QList<double>({20, 49, 89, 101, 114, 132, 144, 162, // services
                            20, 50, 89, 101, 114, 132, 144, 162})); // parts
    // The long name is matched as one text, so wrapping must not split it into several placed
    // texts.
    QVERIFY(test::inOrder(texts,
                          {"Czynności obsługowe",
                           "Kod",
                           "Dodatkowy opis",
                           "US-ROZRZAD",
                           kLongName,
                           "3,50",
                           "szt.",
                           "150,00",
                           "23",
                           "472,50",
                           "US-OLEJ",
                           "Wymiana oleju silnikowego",
                           "1,00",
                           "120,00",
                           "108,00",
                           "Olej klienta",
                           "Materiały i części",
                           "Kod",
                           "BO-0451103336",
                           "Filtr oleju Bosch 0 451 103 336",
                           "2,00",
                           "24,39",
                           "43,90"}));
    // Figures right-aligned in their cells, texts framed.
    const PlacedText *net = doc.pages[doc.pageOf("472,50")].find("472,50");
    // 472,50 sits in the 'W. netto' column, 144 to 162 mm wide, so right alignment puts its right
    // edge on 162.
    QVERIFY(net->align & Qt::AlignRight);
    QCOMPARE(net->rect.right(), 162.0);
    QCOMPARE(net->frame, int(AllSides));
    // The summary: discount of the order and the sums its invoice will state, each position
    // rounded first (23 % of 472,50 is 108,675, so 108,68).
    QVERIFY(test::inOrder(texts,
                          {"Podsumowanie wartości zlecenia", "Rabat zastosowany\nw zleceniu",
                           "Wartość\nnetto", "Kwota VAT", "Kwota\nbrutto", "10,00 %", "624,40",
                           "143,62", "768,02"}));
    // Net 472,50 + 108,00 + 43,90 = 624,40, where 43,902 adds only 0.002. VAT 108,68 + 24,84 +
    // 10,10 = 143,62, with 23 % rounded separately on each position. Gross 624,40 + 143,62 =
    // 768,02, the total that must be printed bold.
    QVERIFY(doc.pages[doc.pageOf("768,02")].find("768,02")->font.bold);
}

void TestWorkOrderPrint::longNameGrowsItsRow()
{
    // value(0) returns a default Page when the document has none, so a failed layout shows up as a
    // null find below rather than a crash.
    const Page page = print(9001).pages.value(0);
    const PlacedText *name = page.find(kLongName);
    QVERIFY(name);
    // Only a lower bound on the line count is checked here.
    QVERIFY(name->lines.size() >= 3);
    // Every cell of the row is as tall as the name, and the next row starts below it.
    const QRectF code = test::rectOf(page, "US-ROZRZAD");
    QCOMPARE(code.top(), name->rect.top());
    QCOMPARE(code.bottom(), name->rect.bottom());
    QCOMPARE(test::rectOf(page, "472,50").bottom(), name->rect.bottom());
    QCOMPARE(test::rectOf(page, "US-OLEJ").top(), name->rect.bottom());
    // Row height = lines × line height + padding above and below; for example, three lines give 3
    // × lineHeight + 2 × padding.
    QCOMPARE(name->rect.height(), name->lines.size() * name->lineHeight + 2 * name->padding);
}

void TestWorkOrderPrint::servicesOnlyPrintNoPartsTable()
{
    // Order 9002 has only a service, so the column title 'Dodatkowy opis' appears once, meaning
    // one table. 'Stuki w zawieszeniu' comes from the zw_awaria value set for it in initTestCase.
    const QStringList texts = test::allTexts(print(9002));
    QVERIFY(texts.contains("Czynności obsługowe"));
    QVERIFY(!texts.contains("Materiały i części"));
    QCOMPARE(texts.count("Dodatkowy opis"), 1);
    QVERIFY(texts.contains("Stuki w zawieszeniu"));

    // Without any position: neither table nor summary, but the invoice and payment section.
    const QStringList empty = test::allTexts(print(9003));
    // Order 9003 was inserted without positions.
    QVERIFY(!empty.contains("Czynności obsługowe"));
    QVERIFY(!empty.contains("Podsumowanie wartości zlecenia"));
    QVERIFY(empty.contains("Faktura i płatność"));
}

void TestWorkOrderPrint::invoiceAndPayment_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("texts");
    // Order 9001 keeps the fixture defaults: unpaid, no invoice, cash. Its section ends after
    // 'Forma płatności:', with no payment term.
    QTest::newRow("unpaid, cash, no invoice") << 9001
                                              << QStringList {"Zapłacono:",
                                                              "Nie",
                                                              "Termin dokonania płatności:",
                                                              "-",
                                                              "Wystawiono fakturę:",
                                                              "Nie",
                                                              "Nr faktury:",
                                                              "-",
                                                              "Data faktury:",
                                                              "-",
                                                              "Forma płatności:",
                                                              "Gotówka"};
    // Order 9002 is paid by transfer and invoiced, so its list is two texts longer: the
    // payment-term label and its date.
    QTest::newRow("paid, transfer, invoiced") << 9002
                                              << QStringList {"Zapłacono:",
                                                              "Tak",
                                                              "Termin dokonania płatności:",
                                                              "2024-03-09",
                                                              "Wystawiono fakturę:",
                                                              "Tak",
                                                              "Nr faktury:",
                                                              "7/3/2024",
                                                              "Data faktury:",
                                                              "2024-03-05",
                                                              "Forma płatności:",
                                                              "Przelew",
                                                              "Termin płatności:",
                                                              "2024-03-15"};
}

void TestWorkOrderPrint::invoiceAndPayment()
{
    QFETCH(int, order);
    QFETCH(QStringList, texts);
    const QStringList printed = test::allTexts(print(order));
    // The check > 0 rules out a missing heading (-1) as well as one printed first; the expected
    // texts must then follow it directly, each label before its value.
    const qsizetype section = printed.indexOf("Faktura i płatność");
    QVERIFY(section > 0);
    QCOMPARE(printed.mid(section + 1, texts.size()), texts);
    // A payment term only for a transfer.
    QCOMPARE(printed.contains("Termin płatności:"), texts.contains("Przelew"));
}

void TestWorkOrderPrint::sumsRoundedAsShown_data()
{
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("vat");
    QTest::addColumn<QStringList>("sums");
    // 10.004 loses its third decimal, so net and gross both show 10,00.
    QTest::newRow("10.004") << 10.004 << 0.0 << QStringList {"10,00", "0,00", "10,00"};
    // 0.125 is exact in binary, so this row tests a true half grosz, which must go up to 0,13 and
    // not down to 0,12.
    QTest::newRow("exact half up") << 0.125 << 0.0 << QStringList {"0,13", "0,00", "0,13"};
    // The double a little below 2.675 is the 2.675 typed: half a grosz up.
    QTest::newRow("typed half") << 2.675 << 0.0 << QStringList {"2,68", "0,00", "2,68"};
    // 10 net at 22 %: VAT 2,20, gross 12,20.
    QTest::newRow("with VAT") << 10.0 << 22.0 << QStringList {"10,00", "2,20", "12,20"};
}

void TestWorkOrderPrint::sumsRoundedAsShown()
{
    QFETCH(double, net);
    QFETCH(double, vat);
    QFETCH(QStringList, sums);
    // Static, so each data row creates a new order (9101, 9102 and so on) in the shared database,
    // where the orders from earlier rows stay.
    static int order = 9100;
    ++order;
    test::insertOrder(*m_db, order, QString("ZW/2024/%1").arg(order), "zw_rabat_procent = 0");
    // Quantity 1 and a stored net equal to the price, so net, VAT and gross depend only on the
    // row's two numbers.
    test::insertPosition(*m_db, 95000 + order, order, 1, true, "US-A", "Usługa", 1, net, vat, net);
    const QStringList texts = test::allTexts(print(order));
    // The client discount line already shows '0,00 %' higher up, so the search starts at the
    // summary's 'Kwota\nbrutto' title and finds the summary's discount cell; the next three texts
    // are net, VAT and gross.
    const qsizetype row = texts.indexOf("0,00 %", texts.indexOf("Kwota\nbrutto"));
    QVERIFY(row > 0);
    QCOMPARE(texts.mid(row + 1, 3), sums);
}

void TestWorkOrderPrint::longOrderOnTwoPages()
{
    const Document doc = print(9004);
    QCOMPARE(doc.pages.size(), 2);
    const Page &first = doc.pages[0];
    const Page &second = doc.pages[1];
    QVERIFY(first.find("Strona 1 z 2") && second.find("Strona 2 z 2"));
    // The form's title prints only on page one.
    QVERIFY(first.find("ZLECENIE WARSZTATOWE") && !second.find("ZLECENIE WARSZTATOWE"));
    // The column titles start the second page again, under its 6 mm header; the heading not.
    QVERIFY(first.find("Czynności obsługowe") && !second.find("Czynności obsługowe"));
    const QStringList texts = second.textList();
    QCOMPARE(texts.mid(0, 8),
             QStringList(
                 {"Kod", "Nazwa", "Ilość", "J.m.", "Cena", "% VAT", "W. netto", "Dodatkowy opis"}));
    QCOMPARE(test::rectOf(second, "Kod").top(), 16.0);
    // Texts 0 to 7 are the column titles, so text 8 is the first code on page two, for example
    // 'US-24'. mid(3) drops 'US-' and leaves 24, so US-23 must be on page one, and no row is lost
    // at the break.
    const int firstOnSecond = second.textList()[8].mid(3).toInt();
    QVERIFY(first.find(QString("US-%1").arg(firstOnSecond - 1)));
    QVERIFY(second.find("US-30"));
    // The PDF has the two pages, each with its number.
    const QString path = test::outputPath("zlecenie-dwie-strony.pdf");
    writePdf(doc, path);
    // The extracted text is split into pages on form feeds; SkipEmptyParts drops any empty piece,
    // such as one after a final feed, leaving one entry per page.
    const QStringList pdfPages = test::pdfText(path).split('\f', Qt::SkipEmptyParts);
    QCOMPARE(pdfPages.size(), 2);
    QVERIFY(pdfPages[0].contains("Strona 1 z 2") && pdfPages[1].contains("Strona 2 z 2"));
    QVERIFY(pdfPages[1].contains("W. netto"));
    // Nothing runs into the footer or out of the frame.
    for (const Page &page : doc.pages) {
        // The last text placed on a page is taken as its footer; everything else must end above
        // that footer's top.
        const double footer = test::rectOf(page, page.textList().last()).top();
        for (const PlacedText &t : page.texts) {
            if (!t.text.startsWith("Strona") && !t.text.startsWith("Data wydruku"))
                QVERIFY2(t.rect.bottom() <= footer, qPrintable(t.text));
            // The bounds from 10 mm to 200 mm hold for the footer texts too.
            QVERIFY(t.rect.left() >= 10 && t.rect.right() <= 200);
        }
    }
}

void TestWorkOrderPrint::unknownOrder()
{
    // No order has this id.
    QVERIFY_THROWS_EXCEPTION(Error, print(123456));
}

// The page the customer signs: headed with the workshop's own record, inside the frame, and
// ending with two signature lines below everything else.
void TestWorkOrderPrint::workshopHeadAndSignatures()
{
    // Opened with a second argument, unlike print(); the check at the end shows that print() alone
    // leaves out the workshop's name.
    WorkOrderPrintData data(m_db->db());
    data.open(9002, 1);
    const Document doc = layOutWorkOrder(data, test::kPrintedAt);
    const Page &first = doc.pages.first();
    const QString details = "ul. Puławska 38\n05-500 Piaseczno\nNIP: 1230834519\n"
                            "tel. 22 756 41 20, 601 482 935";
    const QRectF name = test::rectOf(first, "Auto Serwis GARO Marek Wiśniewski");
    // The name starts lower than 10 mm; the details block starts exactly where the name ends, and
    // both stay above the form's title.
    QVERIFY(name.top() > 10);
    QCOMPARE(test::rectOf(first, details).top(), name.bottom());
    QVERIFY(test::rectOf(first, details).bottom()
            <= test::rectOf(first, "ZLECENIE WARSZTATOWE").top());
    const Page &last = doc.pages.last();
    // lowest ends up as the bottom of everything on the last page except the signature captions
    // and the footer.
    double lowest = 0;
    for (const PlacedText &t : last.texts) {
        if (!t.text.startsWith("Podpis") && !t.text.startsWith("Data wydruku")
            && !t.text.startsWith("Strona"))
            lowest = qMax(lowest, t.rect.bottom());
    }
    for (const char *caption : {"Podpis klienta", "Podpis przyjmującego zlecenie"})
        QVERIFY2(test::rectOf(last, caption).top() > lowest, caption);
    // Without the workshop's record the order prints as before, titled alone.
    QVERIFY(!test::allTexts(print(9002)).contains("Auto Serwis GARO Marek Wiśniewski"));
}

void TestWorkOrderPrint::pdfHoldsTheTexts()
{
    const QString path = test::outputPath("zlecenie.pdf");
    // Goes from the database straight to a file in one call, unlike writePdf, which takes an
    // already laid-out Document.
    writeWorkOrderPdf(m_db->db(), 9001, path);
    // Each expected label and value must appear together, separated by one space, in the
    // simplified text.
    const QString text = test::simplifiedPdfText(path);
    for (const char *expected :
         {"ZLECENIE WARSZTATOWE", "Nr zlecenia: ZW/2024/901", "Zlecenie zakończone: Tak",
          "Mechanik: Kamiński R.", "Koszt przewidywany: 1500,00 zł", "Czynności obsługowe",
          "Materiały i części", "BO-0451103336", "Podsumowanie wartości zlecenia",
          "Faktura i płatność", "Forma płatności: Gotówka", "Strona 1 z 2", "Strona 2 z 2"})
        QVERIFY2(text.contains(expected), qPrintable(expected));
}

// Generates a main() that creates the application QTest needs and runs every private slot in turn.
QTEST_MAIN(TestWorkOrderPrint)
#include "tst_workorderprint.moc"
