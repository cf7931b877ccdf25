/*
 * Tests the vehicle history printout. print opens the customer data module's vehicle and history
 * queries, points the vehicle print query at one vehicle, and hands both print queries to
 * layOutVehicleHistory. The tests inspect the laid-out Document by text order, box positions in
 * millimetres and fonts. initTestCase builds one database shared by all slots, adding two orders
 * for vehicle 1 around its demo order and a forty-service order for vehicle 2 with the fixtures
 * helpers. printedFromTheWindow instead clicks the print button of the vehicle window and drives
 * the preview and file dialogs as they open modally.
 */
#include "data/messages.h"
#include "fixtures.h"
#include "modules/customers/dmfkontrahenci.h"
#include "printtest.h"
#include "reports/historyprint.h"
#include "reports/preview.h"
#include "scriptedmessages.h"
#include "windows/customers/viewcarinfo.h"
#include "windowtest.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>

using namespace garo;
using namespace garo::report;
using garo::test::onNextModal;

namespace {

const QString kLongName = "Kompleksowa diagnostyka komputerowa układów wtryskowego, zapłonowego "
                          "i klimatyzacji z wydrukiem raportu";

} // namespace

// The printed service history of a vehicle, and the preview "Drukuj" opens from the vehicle
// history window.
class TestHistoryPrint : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void vehicleBlock();
    void historyByCompletionDate();
    void longNameGrowsItsRow();
    void noHistoryStillPrintsTheVehicle();
    void longHistoryOnTwoPages();
    void printedFromTheWindow();

private:
    // The printout of vehicle `vehicle`, with the screen's history sorted `screenOrder`.
    Document print(int vehicle, Qt::SortOrder screenOrder = Qt::AscendingOrder)
    {
        // A new data module for each call, so no query state from one printout carries over to the
        // next.
        TdmfKontrahenci dmf(m_db->db(), Config(m_db->folder()));
        dmf.qryPojazdy()->open();
        dmf.qryCzynObs()->open();
        // The screen's history is sorted first; historyByCompletionDate checks that the printout's
        // order does not follow it.
        dmf.qryCzynObs()->setSort("ZW_TERM_REALIZ", screenOrder);
        dmf.qryPrtPojazd()->setParam("p_id", vehicle);
        dmf.qryPrtPojazd()->open();
        dmf.qryPrtCzynObs()->open();
        // kPrintedAt fixes the print time, so footer texts such as 2024-03-08 and 09:30:15 can be
        // compared literally.
        return layOutVehicleHistory(*dmf.qryPrtPojazd(), *dmf.qryPrtCzynObs(), test::kPrintedAt);
    }

    std::unique_ptr<test::TestDatabase> m_db;
};

void TestHistoryPrint::initTestCase()
{
    m_db = std::make_unique<test::TestDatabase>();
    // Config is built from this folder for every data module, so garo.ini with its parameters
    // section is written before the first one.
    QFile ini(m_db->folder() + "/garo.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[parameters]\nk_ua_id=1\n");
    ini.close();
    test::TestDatabase &db = *m_db;
    // Vehicle 1 has the demo order ZW/2025/7 (done 2025-11-20, mechanic Grabowski A.): one
    // order before it and one after, the later one without mechanic; parts are no history.
    test::insertOrder(db, 9001, "ZW/2026/901",
                      "zw_term_realiz = DATE '2026-01-10', zw_mch_id = NULL");
    // The long service name and a description go on the later order, which has no mechanic. The
    // part beside it, BO-1, must not appear in the history.
    test::insertPosition(db, 90001, 9001, 1, true, "US-DIAG", kLongName, 1, 100, 23, 90,
                         "Na życzenie klienta");
    test::insertPosition(db, 90002, 9001, 2, false, "BO-1", "Filtr oleju", 1, 20, 23, 18);
    test::insertOrder(db, 9002, "ZW/2024/902", "zw_term_realiz = DATE '2024-03-05'");
    test::insertPosition(db, 90003, 9002, 1, true, "US-OLEJ", "Wymiana oleju", 1, 100, 23, 90);
    // Vehicle 2: a history long enough for two pages.
    test::insertOrder(db, 9003, "ZW/2024/903", "zw_p_id = 2");
    // Forty one-line services on a single order, enough to run past the first page in
    // longHistoryOnTwoPages.
    for (int i = 1; i <= 40; ++i)
        test::insertPosition(db, 91000 + i, 9003, i, true, QString("US-%1").arg(i),
                             QString("Czynność %1").arg(i), 1, 10, 23, 9);
}

void TestHistoryPrint::cleanupTestCase()
{
    m_db.reset();
}

void TestHistoryPrint::vehicleBlock()
{
    // pages.value(0) yields an empty Page rather than failing when the document has no pages.
    const Page page = print(1).pages.value(0);
    QVERIFY(test::inOrder(page.textList(),
                          {"Informacje o Pojeździe", "Nr rejestracyjny:", "WPI 4K721", "Klient:",
                           "Nowak Anna", "Marka:", "Model:", "Golf V", "Rok produkcji:", "2007",
                           "Pojemność silnika:", "1.9 TDI", "Samochód ciężarowy:", "Nie",
                           "Nr silnika:", "BKC 512874", "Nr nadwozia:", "WVWZZZ1KZ7W184523"}));
    // Labels end at 57 mm, values start at 58 mm, a line every 10 mm.
    const PlacedText *label = page.find("Rok produkcji:");
    QCOMPARE(label->rect.right(), 57.0);
    QVERIFY(label->align & Qt::AlignRight);
    QCOMPARE(test::rectOf(page, "2007").left(), 58.0);
    QCOMPARE(test::rectOf(page, "Golf V").top() + 10, test::rectOf(page, "2007").top());
    QVERIFY(page.find("2007")->font.bold && !label->font.bold);
    QCOMPARE(page.find("Informacje o Pojeździe")->font.size, 16.0);
    // A lorry says so.
    QVERIFY(test::inOrder(print(3).pages.value(0).textList(), {"Samochód ciężarowy:", "Tak"}));
}

void TestHistoryPrint::historyByCompletionDate()
{
    // Both screen sort orders must give the same ascending printout.
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        const QStringList texts = print(1, order).pages.value(0).textList();
        QStringList dates;
        // Only texts before the footer are scanned, because the footer's print date would
        // otherwise be counted as a history date.
        for (const QString &t : texts.mid(0, texts.indexOf("Data wydruku:"))) {
            // The length check keeps only texts written exactly as yyyy-MM-dd.
            if (QDate::fromString(t, Qt::ISODate).isValid() && t.size() == 10)
                dates << t;
        }
        // One date per service row: one for the 2024 order, two rows of the demo order on
        // 2025-11-20, and one for 2026-01-10, whose part is left out.
        QCOMPARE(dates, QStringList({"2024-03-05", "2025-11-20", "2025-11-20", "2026-01-10"}));
        QVERIFY(test::inOrder(texts,
                              {"Wykonane czynności obsługowe:",
                               "Data realizacji",
                               "Kod czyn. obs.",
                               "Nazwa czynności obsługowej",
                               "Opis",
                               "Mechanik",
                               "Nr zlecenia",
                               "2024-03-05",
                               "US-OLEJ",
                               "Wymiana oleju",
                               "Kamiński R.",
                               "ZW/2024/902",
                               "US-DIAG",
                               kLongName,
                               "Na życzenie klienta",
                               "ZW/2026/901",
                               "Data wydruku:",
                               "2024-03-08",
                               "09:30:15",
                               "Strona 1 z 1"}));
        // BO-1 was inserted as a part, not a service, and so must not be printed.
        QVERIFY(!texts.contains("BO-1"));
    }
}

void TestHistoryPrint::longNameGrowsItsRow()
{
    const Page page = print(1).pages.value(0);
    const PlacedText *name = page.find(kLongName);
    // The 40 mm name column wraps the long name onto three lines or more.
    QVERIFY(name->lines.size() >= 3);
    QCOMPARE(name->rect.left(), 70.0);
    QCOMPARE(name->rect.width(), 40.0);
    // The whole row is as tall, the dotted line under it and the closing rule below.
    const QRectF date = test::rectOf(page, "2026-01-10");
    // The date and order-number cells stretch to the name's bottom, so the whole row has one
    // height.
    QCOMPARE(date.bottom(), name->rect.bottom());
    QCOMPARE(test::rectOf(page, "ZW/2026/901").bottom(), name->rect.bottom());
    // The second-last rule is the dotted line under the last row, spanning the table from 20 to
    // 190 mm. The last rule is the solid one that closes the table.
    const PlacedRule &dots = page.rules[page.rules.size() - 2];
    QCOMPARE(dots.style, Qt::DotLine);
    QCOMPARE(dots.line.y1(), name->rect.bottom());
    QCOMPARE(dots.line.x1(), 20.0);
    QCOMPARE(dots.line.x2(), 190.0);
    QVERIFY(page.rules.last().line.y1() > name->rect.bottom());
    QCOMPARE(page.rules.last().style, Qt::SolidLine);
    // A work order without mechanic leaves its cell empty.
    const auto number = std::find_if(page.texts.begin(), page.texts.end(),
                                     [](const PlacedText &t) { return t.text == "ZW/2026/901"; });
    // The text placed just before the order number is the mechanic cell at 141 mm. It is still
    // placed, but empty, because that order's mechanic was set to NULL.
    QCOMPARE((number - 1)->rect.left(), 141.0);
    QCOMPARE((number - 1)->text, QString());
}

void TestHistoryPrint::noHistoryStillPrintsTheVehicle()
{
    // A vehicle that has never been to the workshop.
    const int vehicle = m_db->scalar("SELECT MIN(p_id) FROM pojazdy WHERE NOT EXISTS"
                                     " (SELECT 1 FROM zlecenia_warsztatowe WHERE zw_p_id = p_id)")
                            .toInt();
    // MIN over no rows gives NULL, which reads as 0. The check stops the test if every demo
    // vehicle has orders.
    QVERIFY(vehicle > 0);
    const QStringList texts = print(vehicle).pages.value(0).textList();
    QVERIFY(texts.contains("Informacje o Pojeździe"));
    QVERIFY(texts.contains("Nr nadwozia:"));
    // Both the section title and the table header are left out when there are no rows.
    QVERIFY(!texts.contains("Wykonane czynności obsługowe:"));
    QVERIFY(!texts.contains("Data realizacji"));
}

void TestHistoryPrint::longHistoryOnTwoPages()
{
    const Document doc = print(2);
    // Forty services below the vehicle block overflow one page into exactly two.
    QCOMPARE(doc.pages.size(), 2);
    QVERIFY(doc.pages[0].find("Strona 1 z 2") && doc.pages[1].find("Strona 2 z 2"));
    const QStringList second = doc.pages[1].textList();
    // The continuation page opens directly with the repeated column headers, so neither the
    // vehicle block nor the section title is printed again.
    QCOMPARE(second.mid(0, 6),
             QStringList({"Data realizacji", "Kod czyn. obs.", "Nazwa czynności obsługowej", "Opis",
                          "Mechanik", "Nr zlecenia"}));
    QVERIFY(!second.contains("Wykonane czynności obsługowe:"));
    // The last service, US-40, lands on the second page.
    QVERIFY(second.contains("US-40"));
}

void TestHistoryPrint::printedFromTheWindow()
{
    // ScriptedMessages records message boxes; at the end, none may have been shown.
    ScriptedMessages messages;
    TdmfKontrahenci dmf(m_db->db(), Config(m_db->folder()));
    dmf.qryPojazdy()->open();
    // The vehicle query's row is moved to vehicle 1 before the window is built, and the preview
    // title is expected to name its plate WPI 4K721.
    QVERIFY(dmf.qryPojazdy()->locate("P_ID", 1));
    TViewCarInfo window(&dmf);
    window.show();
    const QString path = test::outputPath("historia-pojazdu.pdf");
    QFile::remove(path);
    int pages = 0;
    QString zoom;
    // onNextModal runs the callback when the next modal widget opens, here the print preview.
    // Inside it, a second callback is queued for the file dialog before Save PDF is triggered,
    // because that dialog blocks as well.
    onNextModal([&](QWidget *preview) {
        QVERIFY(qobject_cast<QPrintPreviewDialog *>(preview));
        QVERIFY(preview->windowTitle().endsWith("Informacje o pojeździe WPI 4K721"));
        QVERIFY(!preview->isMaximized());
        // The page count and zoom are read while the preview is open and checked only after the
        // click returns.
        pages = preview->findChild<QPrintPreviewWidget *>()->pageCount();
        zoom = preview->findChild<QComboBox *>()->currentText();
        auto *save = preview->findChild<QAction *>("actSavePdf");
        QVERIFY(save);
        QCOMPARE(save->text(), kSavePdfCaption);
        onNextModal([&](QWidget *chooser) {
            auto *files = qobject_cast<QFileDialog *>(chooser);
            QVERIFY(files);
            // The dialog proposes a file named after the preview title; the test then redirects it
            // to the kept output path.
            QVERIFY(
                files->selectedFiles().value(0).endsWith("/Informacje o pojeździe WPI 4K721.pdf"));
            files->selectFile(path);
            // QFileDialog's accept is not public, so it is called through QDialog, and the virtual
            // call still reaches the file dialog's own override.
            static_cast<QDialog *>(files)->accept();
        });
        save->trigger();
    });
    window.findChild<QPushButton *>("btnPrint")->click();
    QCOMPARE(pages, 1);
    // The zoom box's text must start with 100, i.e. the preview opens at 100 percent rather than
    // some other scale.
    QVERIFY2(zoom.startsWith("100"), qPrintable(zoom));
    QVERIFY(messages.shown().isEmpty());
    // The print queries are closed again; the file holds the history, Polish letters and all.
    QVERIFY(!dmf.qryPrtPojazd()->isOpen());
    // Blank runs are squeezed, so a label and value from separate columns read as one phrase, such
    // as "Nr rejestracyjny: WPI 4K721".
    const QString text = test::simplifiedPdfText(path);
    for (const char *expected :
         {"Informacje o Pojeździe", "Nr rejestracyjny: WPI 4K721", "Samochód ciężarowy: Nie",
          "Wykonane czynności obsługowe:", "Data realizacji", "Wymiana oleju", "Kamiński R.",
          "Na życzenie", "ZW/2026/901", "Strona 1 z 1"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

QTEST_MAIN(TestHistoryPrint)
#include "tst_historyprint.moc"
