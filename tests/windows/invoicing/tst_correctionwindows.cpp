/*
 * Qt Test cases for the correction dialog opened from the invoice window over demo invoice 1. They
 * cover saving a quantity correction, refusing a changed buyer NIP, cancelling, and listing and
 * viewing the saved correction. Each test builds a TdmfZW module positioned on the invoice, shows
 * a TFaktura over it, and scripts the modal TKorekta through onNextModal before clicking
 * btnKorekta. Results are checked through recorded messages, SQL counts, the stored invoice read
 * back, and a PDF rendered and read with pdftotext. cleanup drops the fixture's window before the
 * module it was built on, then stops the fixture.
 */
#include "modules/invoicing/correction.h"
#include "modules/invoicing/dmfkorekta.h"
#include "modules/workorders/dmfzw.h"
#include "reports/invoiceprint.h"
#include "ui/registerview.h"
#include "windows/invoicing/correctionwindows.h"
#include "windows/invoicing/invoicewindows.h"
#include "windowtest.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using namespace garo;
using test::click;
using test::onNextModal;

namespace {

// Returns a placeholder naming the label when it is absent, so a failed comparison shows which
// label was missing instead of dereferencing null.
QString label(QWidget *window, const QString &name)
{
    auto *l = window->findChild<QLabel *>(name);
    return l ? l->text() : "<no " + name + ">";
}

// Sets the draft's `field` of position `row` as the grid's editor does.
void setCell(TKorekta *window, int row, const QString &field, const QVariant &value)
{
    // A failed QVERIFY returns only from this helper; the caller's own checks then report the
    // wrong value.
    Dataset &ds = *window->dmf()->qryKorPoz();
    QVERIFY(ds.setCurrentRow(row));
    ds.edit();
    ds.setValue(field, value);
    QVERIFY(ds.post());
}

// The text of a PDF as pdftotext reads it, lines kept in their places.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    // Waits up to 60 seconds. If pdftotext is missing or too slow the text is empty, so the
    // caller's QVERIFY2 prints that empty text.
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// The correction window over the demo invoice 1/12/2026 (2026-12-08: a service 60.00 and a
// battery 50.00 at 23 % less 10 %, ...), the list of invoices with corrections, the correction's
// own window and its printout.
class TestCorrectionWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void returnedPartSaved();
    void wrongNipTold();
    void cancelLeavesNothing();
    void listedAndOpenedReadOnly();

private:
    TdmfZW *moduleOn(int fvId)
    {
        // Replaces any earlier module. Its invoice query is opened and positioned on fvId, since
        // TFaktura is built over the current row, and a missing invoice ends the whole run.
        m_dmf = std::make_unique<TdmfZW>(m_f.db->db(), m_f.config());
        m_dmf->qryFV()->open();
        if (!m_dmf->qryFV()->locate("FV_ID", fvId))
            qFatal("no invoice %d", fvId);
        return m_dmf.get();
    }
    int corrections() const
    {
        // Counts invoices that point to a corrected invoice, which is how corrections are told
        // apart from ordinary ones.
        return m_f.db->scalar("SELECT COUNT(*) FROM faktury WHERE fv_kor_fv_id IS NOT NULL")
            .toInt();
    }
    // Makes a correction of demo invoice 1 through the window: the quantity of its second
    // position lowered by one, the reason typed; `key` its FV_ID.
    void correctThroughWindow(int &key);

    test::WindowFixture m_f;
    // Outlives the windows shown over it; cleanup resets the window before this.
    std::unique_ptr<TdmfZW> m_dmf;
};

void TestCorrectionWindows::init()
{
    m_f.start();
}

void TestCorrectionWindows::cleanup()
{
    m_f.window.reset();
    m_dmf.reset();
    m_f.stop();
}

void TestCorrectionWindows::correctThroughWindow(int &key)
{
    // Reset first, so a failed dialog step leaves 0, which callers catch with QVERIFY(key > 0).
    key = 0;
    auto *invoice = m_f.show(new TFaktura(moduleOn(1)));
    bool seen = false;
    onNextModal([&](QWidget *w) {
        auto *window = qobject_cast<TKorekta *>(w);
        QVERIFY(window);
        seen = true;
        QCOMPARE(window->windowTitle(), "Faktura korygująca");
        QVERIFY(label(window, "lblFaktura").contains("1/12/2026"));
        // The type defaults to the effect at the date of the correction.
        QCOMPARE(window->findChild<QComboBox *>("cmbTyp")->currentData().toInt(), 2);
        const QString before = label(window, "lblPrzedBrutto");
        // Before any change, the after-gross equals the before-gross and the difference is zero.
        QCOMPARE(label(window, "lblPoBrutto"), before);
        QCOMPARE(label(window, "lblRoznicaBrutto"), "0,00");
        const Dataset &ds = *window->dmf()->qryKorPoz();
        // Reads the quantity of the second position (row 1) and lowers it by one, as the grid's
        // editor would.
        const double quantity = ds.value(1, ds.fieldIndex("FVP_ILOSC")).toDouble();
        setCell(window, 1, "FVP_ILOSC", quantity - 1);
        // Live: the difference of one battery, 50.00 less 10 %, 45.00 + 10.35 VAT.
        QCOMPARE(label(window, "lblRoznicaNetto"), "-45,00");
        QCOMPARE(label(window, "lblRoznicaVAT"), "-10,35");
        QCOMPARE(label(window, "lblRoznicaBrutto"), "-55,35");
        window->findChild<QDateEdit *>("dtpkrData")->setDate(QDate(2026, 12, 20));
        window->findChild<QComboBox *>("cmbPrzyczyna")->setCurrentText("Zwrot akumulatora");
        click(window, "btnZapisz");
        // A successful save closes the dialog.
        QVERIFY(!window->isVisible());
    });
    click(invoice, "btnKorekta");
    QVERIFY(seen);
    QCOMPARE(m_f.messages->texts(), QStringList {"Wystawiono fakturę korygującą KOR/1/12/2026."});
    m_f.messages->clear();
    // The key is the highest FV_ID among invoices correcting invoice 1.
    key = m_f.db->scalar("SELECT MAX(fv_id) FROM faktury WHERE fv_kor_fv_id = 1").toInt();
}

void TestCorrectionWindows::returnedPartSaved()
{
    int key = 0;
    correctThroughWindow(key);
    QVERIFY(key > 0);
    const std::optional<KsefInvoice> stored = readKsefInvoice(m_f.db->db(), key);
    QVERIFY(stored && stored->correction);
    QCOMPARE(stored->correction->reason, "Zwrot akumulatora");
    QCOMPARE(stored->date, QDate(2026, 12, 20));
    // The stored gross equals the difference shown live in the dialog.
    QCOMPARE(stored->gross, -55.35);

    // Its printout: two copies, the corrected invoice named, the rows before and after, the
    // difference to give back.
    const QString dir = qEnvironmentVariable("GARO_TEST_OUTPUT", QDir::tempPath());
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + "/faktura-korygujaca.pdf";
    writeInvoicePdf(m_f.db->db(), key, path);
    const QString text = pdfText(path);
    QVERIFY2(text.contains("FAKTURA KORYGUJĄCA nr KOR/1/12/2026"), qPrintable(text));
    QVERIFY(text.contains("do faktury nr 1/12/2026 z dnia 2026-12-08"));
    QVERIFY(text.contains("Przyczyna korekty: Zwrot akumulatora"));
    QVERIFY(text.contains("przed korektą"));
    QVERIFY(text.contains("po korekcie"));
    QVERIFY(text.contains("Do zwrotu: 55,35 zł"));
    QVERIFY(text.contains("pięćdziesiąt pięć złotych trzydzieści pięć groszy"));
    // Two copies: exactly one marked as the original and one as a copy.
    QCOMPARE(text.count("ORYGINAŁ"), 1);
    QCOMPARE(text.count("KOPIA"), 1);
}

void TestCorrectionWindows::wrongNipTold()
{
    auto *invoice = m_f.show(new TFaktura(moduleOn(1)));
    onNextModal([&](QWidget *w) {
        auto *window = qobject_cast<TKorekta *>(w);
        QVERIFY(window);
        // A NIP other than the invoice's, which the save below refuses.
        test::type(window, "edtNabNip", "5260250274");
        window->findChild<QComboBox *>("cmbPrzyczyna")->setCurrentText("Błędny NIP");
        window->findChild<QDateEdit *>("dtpkrData")->setDate(QDate(2026, 12, 20));
        click(window, "btnZapisz");
        // Told, and left open for a correction to zero instead.
        QVERIFY(window->isVisible());
        QCOMPARE(m_f.messages->texts(), QStringList {kWrongNipCorrection});
        m_f.messages->clear();
        // Restores the stored NIP read by SQL, then, with the question answered yes, corrects
        // every position to zero.
        test::type(window, "edtNabNip",
                   m_f.db->scalar("SELECT fv_nab_nip FROM faktury WHERE fv_id = 1").toString());
        m_f.messages->answer(true);
        window->positionsView()->action("actDoZera")->trigger();
        QCOMPARE(window->dmf()->qryKorPoz()->rowCount(), 0);
        QCOMPARE(label(window, "lblPoBrutto"), "0,00");
        QCOMPARE(label(window, "lblRoznicaBrutto"), "-" + label(window, "lblPrzedBrutto"));
        m_f.messages->clear();
        click(window, "btnZapisz");
        QVERIFY(!window->isVisible());
    });
    click(invoice, "btnKorekta");
    QCOMPARE(m_f.messages->texts(), QStringList {"Wystawiono fakturę korygującą KOR/1/12/2026."});
    m_f.messages->clear();
    QCOMPARE(corrections(), 1);
    // Invoice 1's state read afterwards has no positions.
    QCOMPARE(readInvoiceState(m_f.db->db(), 1).positions.size(), 0);
}

void TestCorrectionWindows::cancelLeavesNothing()
{
    auto *invoice = m_f.show(new TFaktura(moduleOn(1)));
    onNextModal([&](QWidget *w) {
        auto *window = qobject_cast<TKorekta *>(w);
        QVERIFY(window);
        // The price change and reason are dropped by Anuluj: no correction row and no message.
        setCell(window, 0, "FVP_CENA", 1.0);
        window->findChild<QComboBox *>("cmbPrzyczyna")->setCurrentText("Zmiana ceny");
        click(window, "btnAnuluj");
    });
    click(invoice, "btnKorekta");
    QCOMPARE(corrections(), 0);
    QVERIFY(m_f.messages->texts().isEmpty());
}

void TestCorrectionWindows::listedAndOpenedReadOnly()
{
    int key = 0;
    correctThroughWindow(key);
    QVERIFY(key > 0);
    // Drops the invoice window and its module before the list window, which builds its own.
    m_f.window.reset();
    m_dmf.reset();
    auto *list = m_f.show(new TFaktury(m_f.db->db(), m_f.config()));
    Dataset &fv = *list->dmfZW()->qryFV();
    // Whatever the day, every invoice: the kind alone is filtered below.
    fv.setFilter(QString());
    QVERIFY(fv.locate("FV_ID", key));
    QCOMPARE(fv.value("clc_rodzaj").toString(), "KOR");
    QCOMPARE(fv.value("FV_KOR_NR").toString(), "1/12/2026");
    // The listed difference equals the correction's gross.
    QCOMPARE(fv.value("clc_roznica").toDouble(), -55.35);
    QVERIFY(fv.locate("FV_ID", 1));
    QCOMPARE(fv.value("clc_rodzaj").toString(), "VAT");
    // Filters to corrections only, and only the new one is listed.
    fv.setFilter("FV_KOREKTA = 1");
    QCOMPARE(list->listedInvoices(), QList<int> {key});

    // Opened from the list: its own read-only window, without a correction of its own.
    QVERIFY(fv.locate("FV_ID", key));
    bool seen = false;
    onNextModal([&](QWidget *w) {
        auto *window = qobject_cast<TFaktura *>(w);
        QVERIFY(window);
        seen = true;
        QCOMPARE(window->windowTitle(), "Faktura korygująca");
        QVERIFY(window->isCorrection());
        QVERIFY(!window->findChild<QPushButton *>("btnKorekta")->isVisible());
        QCOMPARE(window->findChild<QLineEdit *>("edtKorygowana")->text(), "1/12/2026");
        QCOMPARE(window->findChild<QLineEdit *>("edtPrzyczyna")->text(), "Zwrot akumulatora");
        // The changed position as it stood before and after, and the unchanged ones.
        const Dataset &rows = *window->dmfZW()->qryFVP();
        // At least two rows: the changed position before and after the correction.
        QVERIFY(rows.rowCount() >= 2);
        QStringList states;
        for (int row = 0; row < rows.rowCount(); ++row)
            states << rows.value(row, rows.fieldIndex("clc_stan")).toString();
        QVERIFY(states.contains("przed korektą"));
        QVERIFY(states.contains("po korekcie"));
    });
    // Opens the current row, the correction, modally; the handler above checks it.
    list->viewInvoice();
    QVERIFY(seen);
}

QTEST_MAIN(TestCorrectionWindows)
#include "tst_correctionwindows.moc"
