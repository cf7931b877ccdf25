/*
 * Tests the report layout engine. A Report holds bands and groups of Text and Rule items with
 * positions in millimetres. layOut turns the Report into a Document of pages with placed texts,
 * and writePdf, suggestedPdfPath and showPreview carry that Document to a file or to the print
 * dialog. Most tests build a small Report, lay it out, and find placed texts by their content with
 * Page::find and test::rectOf, so texts within one test are kept distinct.
 */
#include "data/errors.h"
#include "printtest.h"
#include "reports/docparts.h"
#include "reports/layout.h"
#include "reports/paint.h"
#include "reports/preview.h"
#include "windowtest.h"

#include <QAction>
#include <QFontInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

using namespace garo;
using namespace garo::report;

// The layout engine: growing boxes, rows of cells, pages with their headers and footers, and
// the PDF it paints.
class TestLayout : public QObject
{
    Q_OBJECT
private slots:
    void fontIsArialOrItsMetricTwin();
    void longTextWrapsAndPushesDown();
    void rowCellsShareTheTallestHeight();
    void figuresShrinkInsteadOfBreaking();
    void pagesNumberedWithRepeatedTitles();
    void headerStaysWithItsFirstRow();
    void groupWithoutRowsPrintsNothing();
    void pdfHoldsTheTexts();
    void pdfNameIsAFileName_data();
    void pdfNameIsAFileName();
    void printWithoutPrinterOffersThePdfName();
};

void TestLayout::fontIsArialOrItsMetricTwin()
{
    // QFontInfo reports the family actually resolved, so where Arial is missing the
    // metric-compatible Liberation Sans also passes.
    const QString family = QFontInfo(qtFont({})).family();
    QVERIFY2(family == "Arial" || family == "Liberation Sans", qPrintable(family));
    // Sizes are points: a 10 pt line is a little over 10/72 inch (3,5 mm) high.
    QVERIFY(lineHeight({.size = 10}) > 3.5 && lineHeight({.size = 10}) < 4.6);
    QVERIFY(textWidth("Wartość", {.bold = true}) > textWidth("Wartość", {}));
}

void TestLayout::longTextWrapsAndPushesDown()
{
    const QString name = "Zestaw rozrządu z pompą wody, paskiem, rolkami prowadzącymi i "
                         "napinaczem do silników benzynowych 1.4 TSI";
    Report r;
    // "pod" starts at 8, below the grown box's declared bottom at 2 + 5 = 7, and shares its
    // columns; "obok" at x 100 lies outside the box's 20 to 60 span.
    r.body << Band {.height = 12,
                    .items
                    = {Text {.x = 20, .y = 2, .width = 40, .height = 5, .text = name, .grow = true},
                       Text {.x = 20, .y = 8, .width = 40, .height = 4, .text = "pod"},
                       Text {.x = 100, .y = 8, .width = 40, .height = 4, .text = "obok"},
                       Rule {.x1 = 20, .y1 = 12, .x2 = 190, .y2 = 12}}}
           << Band {.height = 5,
                    .items = {Text {.x = 20, .width = 40, .height = 5, .text = "dalej"}}};
    const Document doc = layOut(r);
    QCOMPARE(doc.pages.size(), 1);
    const Page &page = doc.pages[0];
    const PlacedText *grown = page.find(name);
    QVERIFY(grown);
    // Wrapping at 40 mm must give at least three lines, and joining them with spaces must give
    // back the name, so breaks fall only at spaces and no word is lost.
    QVERIFY(grown->lines.size() >= 3);
    QCOMPARE(grown->lines.join(' '), name);
    // Growth is the placed height minus the declared 5 mm; more than 5 mm means the box took on
    // more than one extra line.
    const double growth = grown->rect.height() - 5;
    QVERIFY(growth > 5);
    // What lies under the grown box moves down by its growth, with the rule and the next band;
    // what lies beside it stays.
    QCOMPARE(test::rectOf(page, "pod").top(), r.topMargin + 8 + growth);
    QCOMPARE(test::rectOf(page, "obok").top(), r.topMargin + 8);
    QCOMPARE(page.rules[0].line.y1(), r.topMargin + 12 + growth);
    // The second band starts at the first band's height of 12 plus the growth, not at 12.
    QCOMPARE(test::rectOf(page, "dalej").top(), r.topMargin + 12 + growth);
}

void TestLayout::rowCellsShareTheTallestHeight()
{
    const QList<Column> columns {
        {.title = "Kod", .x = 20, .width = 20},
        {.title = "Nazwa", .x = 40, .width = 30},
        {.title = "Cena", .x = 70, .width = 15, .align = Qt::AlignRight, .figure = true}};
    Report r;
    // These bands give no height, so each row's height comes from its cells.
    r.body << Band {.items = cells(columns,
                                   {"A1", "Bardzo długa nazwa czynności obsługowej", "12,50"}, {})}
           << Band {.items = cells(columns, {"A2", "Krótka", "1,00"}, {})};
    const Page page = layOut(r).pages.value(0);
    const QRectF code = test::rectOf(page, "A1");
    const QRectF name = test::rectOf(page, "Bardzo długa nazwa czynności obsługowej");
    const QRectF price = test::rectOf(page, "12,50");
    // In a 30 mm column the long name needs more than two lines, which makes it the tallest cell
    // of its row.
    QVERIFY(name.height() > 2 * lineHeight({}));
    QCOMPARE(code.top(), name.top());
    QCOMPARE(code.bottom(), name.bottom());
    QCOMPARE(price.bottom(), name.bottom());
    // The next row begins where the tallest cell of the previous row ends.
    QCOMPARE(test::rectOf(page, "A2").top(), name.bottom());
    // A right-aligned figure ends at its column's x + width: 70 + 15 = 85.
    QCOMPARE(price.right(), 85.0);
}

void TestLayout::figuresShrinkInsteadOfBreaking()
{
    Report r;
    r.body << Band {
        .items = {Text {.x = 20, .width = 14, .height = 5, .text = "123456,78", .shrink = true}}};
    const PlacedText *figure = layOut(r).pages[0].find("123456,78");
    QVERIFY(figure);
    QCOMPARE(figure->lines, QStringList {"123456,78"});
    QVERIFY(figure->font.size < 10);
    QVERIFY(textWidth("123456,78", figure->font) <= 14);
}

// A long table goes on to a second page with its column titles at the top; both pages know
// their number and the page count.
void TestLayout::pagesNumberedWithRepeatedTitles()
{
    // The header prints once above the first row; repeatedHeader, when set, prints at the top of
    // each later page the rows run onto.
    const auto table = [](int rows, bool repeat) {
        Group g {.header
                 = {.height = 6,
                    .items = {Text {.x = 20, .width = 100, .height = 6, .text = "Tytuł tabeli"}}}};
        if (repeat)
            g.repeatedHeader
                = {.height = 6,
                   .items = {Text {.x = 20, .width = 100, .height = 6, .text = "Kolumny"}}};
        for (int i = 1; i <= rows; ++i)
            g.rows << Band {
                .height = 10,
                .items
                = {Text {.x = 20, .width = 30, .height = 10, .text = QString("wiersz %1").arg(i)}}};
        return g;
    };
    // The title band appears only on the first page; the footer gets a fixed time so its printed
    // text can be matched exactly.
    Report r {
        .titleBand
        = {.height = 20, .items = {Text {.x = 20, .width = 170, .height = 10, .text = "Tytuł"}}},
        .pageFooter = printedAtFooter(QDateTime({2024, 3, 1}, {14, 5, 9}), 20, 190, {.size = 8})};
    // Thirty 10 mm rows take 300 mm, more than one page holds, so the table runs onto a second
    // page.
    r.body << table(30, true)
           << Band {.height = 5,
                    .items = {Text {.x = 20, .width = 50, .height = 5, .text = "Koniec"}}};
    const Document doc = layOut(r);
    QCOMPARE(doc.pages.size(), 2);
    const Page &first = doc.pages[0];
    const Page &second = doc.pages[1];
    QVERIFY(first.find("Tytuł") && !second.find("Tytuł"));
    QVERIFY(first.find("Strona 1 z 2") && second.find("Strona 2 z 2"));
    QVERIFY(first.find("Data wydruku: 2024-03-01 14:05:09"));
    QVERIFY(second.find("Kolumny") && !first.find("Kolumny"));
    // The one-time header stays on page one; page two gets the repeated titles in its place.
    QVERIFY(!second.find("Tytuł tabeli"));
    // Rows end above the footer; the second page starts with the titles, then the next row.
    const int last = first.textList().filter("wiersz").size();
    const QRectF footer = test::rectOf(first, "Strona 1 z 2");
    QVERIFY(test::rectOf(first, QString("wiersz %1").arg(last)).bottom() <= footer.top());
    // Page two has no title band, so the repeated titles sit at the top margin and the next row
    // sits 6 mm lower, under the 6 mm titles.
    QCOMPARE(test::rectOf(second, "Kolumny").top(), r.topMargin);
    QCOMPARE(test::rectOf(second, QString("wiersz %1").arg(last + 1)).top(), r.topMargin + 6);
    QVERIFY(test::inOrder(second.textList(), {"Kolumny", "wiersz 30", "Koniec", "Strona 2 z 2"}));

    // Without titles to repeat, the rows simply go on.
    r.body[0] = table(30, false);
    QVERIFY(!layOut(r).pages[1].find("Kolumny"));
}

void TestLayout::headerStaysWithItsFirstRow()
{
    Report r;
    // The 270 mm band leaves too little room below it for the header and its 10 mm row; the test
    // expects the header and the row on the same page index.
    r.body << Band {.height = 270}
           << Group {.header
                     = {.height = 8,
                        .items = {Text {.x = 20, .width = 50, .height = 8, .text = "Nagłówek"}}},
                     .rows
                     = {Band {.height = 10,
                              .items = {Text {.x = 20, .width = 50, .height = 10, .text = "r1"}}}}};
    const Document doc = layOut(r);
    QCOMPARE(doc.pages.size(), 2);
    QCOMPARE(doc.pageOf("Nagłówek"), 1);
    QCOMPARE(doc.pageOf("r1"), 1);
}

void TestLayout::groupWithoutRowsPrintsNothing()
{
    Report r;
    // A group with a header and footer but no rows takes no space, so the following band starts at
    // the top margin.
    r.body << Group {.header
                     = {.height = 8,
                        .items = {Text {.x = 20, .width = 50, .height = 8, .text = "Nagłówek"}}},
                     .footer
                     = {.height = 8,
                        .items = {Text {.x = 20, .width = 50, .height = 8, .text = "Stopka"}}}}
           << Band {.height = 5,
                    .items = {Text {.x = 20, .width = 50, .height = 5, .text = "Dalej"}}};
    const Page page = layOut(r).pages.value(0);
    QCOMPARE(page.textList(), QStringList {"Dalej"});
    QCOMPARE(test::rectOf(page, "Dalej").top(), r.topMargin);
}

void TestLayout::pdfHoldsTheTexts()
{
    Report r {.title = "Próba"};
    // Bold Polish capitals and small letters check that the PDF keeps text extractable, not only
    // painted.
    r.body << Band {.height = 10,
                    .items = {Text {.x = 20,
                                    .width = 170,
                                    .height = 8,
                                    .text = "Zażółć gęślą jaźń ZAŻÓŁĆ GĘŚLĄ JAŹŃ",
                                    .font = {.size = 12, .bold = true},
                                    .frame = AllSides}}};
    const QString path = test::outputPath("uklad.pdf");
    writePdf(layOut(r), path);
    QVERIFY(test::pdfText(path).contains("Zażółć gęślą jaźń ZAŻÓŁĆ GĘŚLĄ JAŹŃ"));
    // ignoreMessage also makes the test fail if this QPainter warning is not emitted for the
    // unwritable path.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    // A path in a missing folder must surface as an Error exception, not as a silent empty result.
    QVERIFY_THROWS_EXCEPTION(Error, writePdf(layOut(r), "/nonexistent/folder/x.pdf"));
}

void TestLayout::pdfNameIsAFileName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    // Slash, backslash, colon and question mark each become "_", Polish letters stay, and an empty
    // title falls back to "wydruk.pdf".
    QTest::newRow("order number") << "Zlecenie warsztatowe ZW/2026/8"
                                  << "Zlecenie warsztatowe ZW_2026_8.pdf";
    QTest::newRow("Windows' own") << "Faktura 1\\12:2026?"
                                  << "Faktura 1_12_2026_.pdf";
    QTest::newRow("Polish letters") << "Informacje o pojeździe WPI ŁĄ123"
                                    << "Informacje o pojeździe WPI ŁĄ123.pdf";
    QTest::newRow("no title") << ""
                              << "wydruk.pdf";
}

void TestLayout::pdfNameIsAFileName()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    const QString path = suggestedPdfPath(layOut(Report {.title = title}));
    // A file straight in the user's documents (or home) folder.
    QCOMPARE(QFileInfo(path).fileName(), name);
    // The suggested folder must exist and be writable, so saving there can succeed.
    QVERIFY(QFileInfo(QFileInfo(path).absolutePath()).isDir());
    QVERIFY(QFileInfo(QFileInfo(path).absolutePath()).isWritable());
}

void TestLayout::printWithoutPrinterOffersThePdfName()
{
    // A default printer would replace the PDF file name in the dialog, leaving nothing to check.
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("a printer is installed: the print dialog offers it, not a file");
    Report r {.title = "Zlecenie warsztatowe ZW/2026/8"};
    r.body << Band {.height = 10, .items = {Text {.x = 20, .width = 50, .height = 8, .text = "x"}}};
    const Document doc = layOut(r);
    QString offered;
    QString shown;
    // The handler runs when showPreview opens its modal preview; it registers a second handler
    // before triggering Print, so the print dialog is caught in turn.
    test::onNextModal([&](QWidget *preview) {
        QAction *print = nullptr;
        for (QAction *a : preview->findChildren<QAction *>()) {
            // Removing "&" drops the shortcut marker, and both the English and the Polish label
            // are accepted.
            const QString text = a->text().remove('&');
            if (text == "Print" || text == "Drukuj")
                print = a;
        }
        QVERIFY(print);
        test::onNextModal([&](QWidget *dialog) {
            auto *printDialog = qobject_cast<QPrintDialog *>(dialog);
            QVERIFY(printDialog);
            // With no printer, the dialog's printer prints to a file, and its output name is the
            // path offered to the user.
            offered = printDialog->printer()->outputFileName();
            // Not every dialog style has a "filename" line edit; when none is found, shown stays
            // empty and the comparison below is skipped.
            if (auto *file = dialog->findChild<QLineEdit *>("filename"))
                shown = file->text();
            printDialog->reject();
        });
        print->trigger();
        // Rejecting the preview ends its modal loop, so showPreview returns and the comparisons
        // can run.
        static_cast<QDialog *>(preview)->reject();
    });
    showPreview(nullptr, doc);
    QCOMPARE(offered, suggestedPdfPath(doc));
    QVERIFY(offered.endsWith("/Zlecenie warsztatowe ZW_2026_8.pdf"));
    if (!shown.isEmpty())
        QCOMPARE(shown, offered);
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
