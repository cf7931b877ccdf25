/*
 * Tests the VAT register windows: the monthly sales register with its PDF, CSV and JPK outputs,
 * the JPK settings window, and the per-invoice KSeF mark dialog together with the invoice window
 * that shows those marks. Each test runs on a fresh fixture database. The fixture's message
 * recorder holds the texts shown to the user and hands out queued answers to questions in order.
 * The printout is read back with the external `pdftotext` and `pdfinfo` tools, so the PDF checks
 * depend on those tools being installed.
 */
#include "../../modules/vatregister/salesmonth.h"
#include "data/settings.h"
#include "modules/workorders/dmfzw.h"
#include "windows/invoicing/invoicewindows.h"
#include "windows/vatregister/vatregisterwindows.h"
#include "windowtest.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QXmlStreamReader>

using namespace garo;

namespace {

// The text of a PDF file as pdftotext reads it, in its layout.
QString pdfText(const QString &path)
{
    // Returns whatever the process wrote to standard output after at most 60 seconds. The output
    // is empty if the tool cannot start, and the text checks then fail.
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString elementText(const QByteArray &xml, const QString &name)
{
    QXmlStreamReader reader(xml);
    // Searches the whole document, not just one level. When readNextStartElement stops at an end
    // element, readNext steps past it, so the first element with that name anywhere is found.
    // Returns empty when there is none.
    while (reader.readNextStartElement() || !reader.atEnd()) {
        if (reader.isStartElement() && reader.name() == name)
            return reader.readElementText();
        reader.readNext();
    }
    return {};
}

} // namespace

class TestVatRegisterWindow : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_f.start(); }
    void cleanup() { m_f.stop(); }
    void monthIsPrintedSavedAndExported();
    void settingsAreKeptAndChecked();
    void invoiceMarksAreTypedAndChecked();

private:
    test::WindowFixture m_f;
};

void TestVatRegisterWindow::monthIsPrintedSavedAndExported()
{
    const test::SalesMonth month = test::makeSalesMonth(*m_f.db);
    writeJpkSettings(m_f.db->db(),
                     {.person = true,
                      .firstName = "Marek",
                      .surname = "Wiśniewski",
                      .birthDate = QDate(1975, 5, 20),
                      .email = "warsztat@example.com",
                      .taxOfficeCode = "1418",
                      .reverseChargeField = "K_10"});
    setInvoiceKsefMarks(m_f.db->db(), month.key("unsent"), true, {});
    QDir(test::outputDir()).mkpath("okno");
    const QString folder = test::outputDir() + "/okno";
    // Earlier outputs are removed so the first saves below are not stopped by a question about an
    // existing file.
    for (const char *ext : {".pdf", ".csv", ".xml"})
        QFile::remove(folder + "/" + registerFileName(test::kMonth, ext));

    auto *window = m_f.show(new TRejestrSprzedazy(m_f.db->db(), m_f.config()));
    window->setMonth(test::kMonth);
    window->setFolder(folder);
    test::click(window, "btnPokaz");
    auto *grid = window->findChild<QTableWidget *>("grdRejestr");
    const SalesRegister &reg = window->salesRegister();
    QCOMPARE(grid->rowCount(), reg.rows.size());
    // The month built by makeSalesMonth gives ten register rows.
    QCOMPARE(grid->rowCount(), 10);
    const QString totals = window->findChild<QLabel *>("lblRazem")->text();
    QVERIFY2(totals.contains("VAT: " + csvAmount(reg.vatTotal()) + " zł"), qPrintable(totals));

    const QString pdf = window->savePdf();
    const QString csv = window->saveCsv();
    const QString xml = window->exportJpk();
    // One message for each save and one for the export; the third one carries the export summary.
    QCOMPARE(m_f.messages->shown().size(), 3);
    const QString exported = m_f.messages->shown().at(2).text;
    QVERIFY2(exported.contains("cel złożenia 1") && exported.contains("wierszy sprzedaży 10"),
             qPrintable(exported));
    m_f.messages->clear();
    QCOMPARE(QFileInfo(pdf).fileName(), QString("JPK_V7M_2027-01_sprzedaz.pdf"));
    QCOMPARE(QFileInfo(csv).fileName(), QString("JPK_V7M_2027-01_sprzedaz.csv"));
    QCOMPARE(QFileInfo(xml).fileName(), QString("JPK_V7M_2027-01_sprzedaz.xml"));
    // The chosen folder is stored as a setting.
    QCOMPARE(readSetting(m_f.db->db(), kRegisterFolderSetting), folder);

    // The printout: landscape, every document, and the totals the JPK file carries.
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains("REJESTR SPRZEDAŻY VAT – STYCZEŃ 2027"), qPrintable(text));
    for (const RegisterRow &row : reg.rows)
        QVERIFY2(text.contains(row.number), qPrintable(row.number));
    QVERIFY(text.contains("GTU_07"));
    QVERIFY(text.contains("BFK (poza KSeF)"));
    QFile file(xml);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The exported file has to pass schema validation with no errors.
    QVERIFY(jpkSchemaErrors(bytes).isEmpty());
    const QString tax = elementText(bytes, "PodatekNalezny");
    // The XML total is the register's VAT with two decimals, e.g. 1234.5 is written as "1234.50".
    QCOMPARE(tax, reg.vatTotal().toFixed(2));
    QVERIFY2(text.contains("VAT: " + csvAmount(reg.vatTotal()) + " zł"), qPrintable(text));
    QProcess info;
    info.start("pdfinfo", {pdf});
    info.waitForFinished(60000);
    // 842 x 595 points is A4 in landscape.
    QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains("842 x 595"));

    // Again: the file exists (asked, kept when refused) and the month was exported (asked).
    m_f.messages->answer(false);
    QCOMPARE(window->saveCsv(), QString());
    QVERIFY(m_f.messages->shown().at(0).text.contains("już istnieje"));
    m_f.messages->clear();
    // Two answers are queued for the questions the repeated export asks before it writes the file.
    // The third message is its summary, which carries the next purpose number.
    m_f.messages->answer(true);
    m_f.messages->answer(true);
    QCOMPARE(window->exportJpk(), xml);
    QVERIFY(m_f.messages->shown().at(0).text.contains("wyeksportowano już"));
    QVERIFY(m_f.messages->shown().at(2).text.contains("cel złożenia 2"));
    m_f.messages->clear();
}

void TestVatRegisterWindow::settingsAreKeptAndChecked()
{
    auto *window = m_f.show(new TUstawieniaJpk(m_f.db->db(), m_f.config()));
    test::click(window, "rbFirma");
    test::type(window, "edtPelnaNazwa", "Auto Serwis GARO Marek Wiśniewski");
    test::type(window, "edtEmail", "warsztat@example.com");
    auto *office = window->findChild<QComboBox *>("cmbUrzad");
    office->setCurrentIndex(office->findData("1418"));
    // A complete save returns true and shows no message.
    QVERIFY(window->save());
    QVERIFY(m_f.messages->shown().isEmpty());
    const JpkSettings s = readJpkSettings(m_f.db->db(), 1);
    QVERIFY(!s.person);
    QCOMPARE(s.fullName, QString("Auto Serwis GARO Marek Wiśniewski"));
    QCOMPARE(s.taxOfficeCode, QString("1418"));
    // Saving the settings leaves the KSeF start setting unwritten.
    QCOMPARE(readSetting(m_f.db->db(), kKsefStartSetting), QString());
    // Without an e-mail it is kept, and the user is told what the file still lacks.
    test::type(window, "edtEmail", "");
    // Without an e-mail, save returns false and the message names the missing field.
    QVERIFY(!window->save());
    QVERIFY(m_f.messages->shown().at(0).text.contains("e-mail"));
    m_f.messages->clear();
}

void TestVatRegisterWindow::invoiceMarksAreTypedAndChecked()
{
    // Demo invoice 1: a number that is not a KSeF number is refused with the dialog kept
    // open; a right one is kept with the OFF mark.
    test::onNextModal([this](QWidget *dialog) {
        test::type(dialog, "edtNrKsef", "1230834519-20261208-12345");
        test::click(dialog, "btnZapisz");
        // The refused number leaves the dialog open with exactly one message.
        QVERIFY(dialog->isVisible());
        QCOMPARE(m_f.messages->shown().size(), 1);
        QVERIFY(m_f.messages->shown().at(0).text.contains("nie jest numerem KSeF"));
        m_f.messages->clear();
        test::type(dialog, "edtNrKsef", "1230834519-20261208-0123456789ab-0f");
        test::click(dialog, "chkOff");
        test::click(dialog, "btnZapisz");
    });
    // Returns true once the dialog above has saved; no parent widget is passed.
    QVERIFY(editInvoiceKsefMarks(nullptr, m_f.db->db(), 1, "1/12/2026"));
    const InvoiceKsefMarks marks = readInvoiceKsefMarks(m_f.db->db(), 1);
    QVERIFY(marks.failure);
    QCOMPARE(marks.typedNumber, QString("1230834519-20261208-0123456789AB-0F"));

    // The invoice window shows the typed number as its state and offers no sending.
    auto *dmf = new TdmfZW(m_f.db->db(), m_f.config());
    dmf->qryFV()->open();
    QVERIFY(dmf->qryFV()->locate("FV_ID", 1));
    auto *window = m_f.show(new TFaktura(dmf));
    dmf->setParent(window); // goes with the window, after it
    QCOMPARE(window->findChild<QLineEdit *>("edtKsef")->text(),
             "przesłana ręcznie, nr KSeF 1230834519-20261208-0123456789AB-0F; OFF (wystawiona w "
             "czasie awarii KSeF)");
    // An invoice that carries a typed KSeF number cannot be sent again.
    QVERIFY(!window->findChild<QPushButton *>("btnWyslijKsef")->isEnabled());
}

QTEST_MAIN(TestVatRegisterWindow)
#include "tst_vatregisterwindow.moc"
