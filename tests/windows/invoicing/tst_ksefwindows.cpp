/*
 * Drives the structured-invoice export through the invoice window and the invoice list, and checks
 * what lands on disk. In each test, init starts the window fixture, and cleanup drops the window,
 * then the data module, then the fixture. File, folder and progress dialogs get their handlers
 * through onNextModal before the click that opens them. Scripted message boxes both record what
 * was shown and supply the yes/no answers. Each written file is validated against the loaded
 * schema and read back for its P_2 number. The single-invoice file goes to GARO_TEST_OUTPUT when
 * that is set, otherwise to the temporary directory.
 */
#include "ksefxml.h"
#include "modules/workorders/dmfzw.h"
#include "windows/invoicing/invoicewindows.h"
#include "windows/invoicing/ksefactions.h"
#include "windowtest.h"

#include <QDir>
#include <QFileDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>

using namespace garo;
using test::click;
using test::onNextModal;

// The structured-invoice export from the invoice window (one file the user names) and from the
// invoice list (every listed invoice into a folder the user picks).
class TestKsefWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void oneInvoiceToTheFileChosen();
    void refusedInvoiceWritesNothing();
    void noFileChosen();
    void takenNameAskedFirst();
    void listedInvoicesToTheFolderChosen();
    void batchCancelled();

private:
    TFaktura *showInvoice(int fvId);
    // The list with every invoice dated today: all of them in the default filter's range.
    TFaktury *showList()
    {
        m_f.db->exec("UPDATE faktury SET fv_data = CURRENT_DATE");
        return m_f.show(new TFaktury(m_f.db->db(), m_f.config()));
    }
    // Spoils the seller's NIP of invoice `fvId`, which KSeF would refuse.
    void spoilSellerNip(int fvId) const
    {
        m_f.db->exec(
            QString("UPDATE faktury SET fv_sp_nip = '1234567890' WHERE fv_id = %1").arg(fvId));
    }
    // Validates the document in `path` and returns its invoice number (P_2).
    QString checkedNumber(const QString &path);
    // Picks `path` in the next file or folder dialog, after noting the name it suggested.
    void chooseInNextDialog(const QString &path, QString *suggested = nullptr);

    // Loaded once: initTestCase fails the run with its load errors, and checkedNumber validates
    // every written document against it.
    test::Schema m_schema;
    test::WindowFixture m_f;
    // Owns the data module behind the invoice window; cleanup resets the window first because the
    // window is built on this module.
    std::unique_ptr<TdmfZW> m_dmf;
    // Removed together with the test object; it holds the tests' own files and folders, and also
    // the single-invoice output when no environment folder is set.
    QTemporaryDir m_dir;
    QString m_outputDir;
};

void TestKsefWindows::initTestCase()
{
    QVERIFY2(m_schema.loadErrors().isEmpty(), qPrintable(m_schema.loadErrors()));
    // Setting GARO_TEST_OUTPUT keeps the exported file after the run so it can be inspected.
    m_outputDir = qEnvironmentVariable("GARO_TEST_OUTPUT");
    if (m_outputDir.isEmpty())
        m_outputDir = m_dir.path();
    // mkpath also succeeds when the folder already exists, so a reused output folder passes.
    QVERIFY(QDir().mkpath(m_outputDir));
}

void TestKsefWindows::init()
{
    m_f.start();
}

void TestKsefWindows::cleanup()
{
    m_f.window.reset();
    m_dmf.reset();
    m_f.stop();
}

TFaktura *TestKsefWindows::showInvoice(int fvId)
{
    // A fresh module for each window, so a row located by an earlier test cannot carry over.
    m_dmf = std::make_unique<TdmfZW>(m_f.db->db(), m_f.config());
    m_dmf->qryFV()->open();
    // qFatal rather than QVERIFY, because the test macros return void and cannot be used in a
    // function that returns a pointer.
    if (!m_dmf->qryFV()->locate("FV_ID", fvId))
        qFatal("no invoice %d", fvId);
    return m_f.show(new TFaktura(m_dmf.get()));
}

QString TestKsefWindows::checkedNumber(const QString &path)
{
    QFile file(path);
    // Failures come back as marked strings instead of verdicts, so the caller's QCOMPARE prints
    // the reason next to the expected number.
    if (!file.open(QIODevice::ReadOnly))
        return "<no file " + path + ">";
    const QByteArray xml = file.readAll();
    const QStringList errors = m_schema.errors(xml);
    if (!errors.isEmpty())
        return "<invalid: " + errors.join("; ") + ">";
    // Only a document that validates is read for Fa/P_2; for example, invoice 1 yields
    // "1/12/2026".
    return test::Document(xml).value("Fa/P_2");
}

void TestKsefWindows::chooseInNextDialog(const QString &path, QString *suggested)
{
    // Registered before the click, because the click opens the dialog modally and does not return
    // until the dialog closes.
    onNextModal([path, suggested](QWidget *window) {
        auto *files = qobject_cast<QFileDialog *>(window);
        QVERIFY(files);
        if (suggested)
            *suggested = files->selectedFiles().value(0);
        files->selectFile(path);
        // QFileDialog declares accept protected, hence the cast to QDialog; the call is virtual,
        // so the file dialog's own accept still runs.
        static_cast<QDialog *>(files)->accept();
    });
}

void TestKsefWindows::oneInvoiceToTheFileChosen()
{
    TFaktura *window = showInvoice(1);
    auto *button = window->findChild<QPushButton *>("btnEksportKsef");
    QCOMPARE(button->text(), "Eksport do KSeF (XML)…");
    const QString path = m_outputDir + "/okno-faktury-1_12_2026.xml";
    // The output folder may be kept between runs, so a stale file is removed first; otherwise it
    // could pass for the new one or trigger the replace question.
    QFile::remove(path);
    QString suggested;
    chooseInNextDialog(path, &suggested);
    button->click();
    // The proposed name is the invoice number with slashes turned into underscores: 1/12/2026
    // becomes 1_12_2026.xml.
    QCOMPARE(QFileInfo(suggested).fileName(), "1_12_2026.xml");
    QCOMPARE(checkedNumber(path), "1/12/2026");
    QCOMPARE(
        m_f.messages->texts(),
        QStringList {"Fakturę 1/12/2026 zapisano w pliku " + QDir::toNativeSeparators(path) + "."});
    m_f.messages->clear();
}

void TestKsefWindows::refusedInvoiceWritesNothing()
{
    // Spoiled before the window opens, so the module reads the bad NIP when it loads the invoice.
    spoilSellerNip(2);
    TFaktura *window = showInvoice(2);
    // No file is asked for, so none can be written: the refusal comes first.
    QPointer<QTimer> watch = onNextModal([](QWidget *) { QFAIL("a dialog opened"); });
    click(window, "btnEksportKsef");
    // Deleting the timer stops the pending handler, so it cannot fire on a later dialog that is
    // meant to open.
    delete watch;
    QCOMPARE(m_f.messages->shown().size(), 1);
    const ScriptedMessages::Shown box = m_f.messages->shown().at(0);
    QCOMPARE(box.caption, "Błąd");
    // The text opens with the invoice number and a newline, and the reasons follow; only the NIP
    // mention is checked among them.
    QVERIFY2(box.text.startsWith("Faktury 2/12/2026 nie można zapisać jako pliku dla KSeF:\n"),
             qPrintable(box.text));
    QVERIFY2(box.text.contains("NIP"), qPrintable(box.text));
    m_f.messages->clear();
}

void TestKsefWindows::noFileChosen()
{
    TFaktura *window = showInvoice(1);
    // Rejecting the file dialog must end the export with no message at all.
    onNextModal([](QWidget *files) { static_cast<QDialog *>(files)->reject(); });
    click(window, "btnEksportKsef");
    QCOMPARE(m_f.messages->texts(), QStringList());
}

void TestKsefWindows::takenNameAskedFirst()
{
    TFaktura *window = showInvoice(1);
    // Kept in the temporary directory, so the stale file never reaches the kept output folder.
    const QString path = m_dir.path() + "/zajety.xml";
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const QString question
        = "Plik " + QDir::toNativeSeparators(path) + " już istnieje.\nZastąpić go?";

    // "Nie" keeps the file; the name is asked with ".xml" added, as it is written.
    m_f.messages->answer(false);
    // Chosen without an extension, yet the question below names zajety.xml.
    chooseInNextDialog(m_dir.path() + "/zajety");
    click(window, "btnEksportKsef");
    QCOMPARE(m_f.messages->texts(), QStringList {question});
    QCOMPARE(m_f.messages->shown().at(0).caption, "Decyzja");
    m_f.messages->clear();
    QVERIFY(old.open(QIODevice::ReadOnly));
    // The unchanged contents show that the "Nie" answer left the file alone.
    QCOMPARE(old.readAll(), "old");
    old.close();

    // "Tak" replaces it.
    m_f.messages->answer(true);
    chooseInNextDialog(path);
    click(window, "btnEksportKsef");
    QCOMPARE(m_f.messages->texts().value(0), question);
    m_f.messages->clear();
    // After "Tak", the three old bytes have been replaced by a valid document for invoice 1.
    QCOMPARE(checkedNumber(path), "1/12/2026");
}

void TestKsefWindows::listedInvoicesToTheFolderChosen()
{
    // With invoice 2 spoiled, the batch has one success and one refusal.
    spoilSellerNip(2);
    TFaktury *list = showList();
    const QString folder = m_dir.path() + "/lista";
    QVERIFY(QDir().mkpath(folder));
    chooseInNextDialog(folder);
    // The action runs through the folder dialog and the whole export before returning, then shows
    // a single summary box.
    list->action("actEksportKsef")->trigger();

    QCOMPARE(m_f.messages->shown().size(), 1);
    // Summary lines: saved count, refused count, one "number: reasons" line per refusal, and the
    // folder last.
    const QStringList summary = m_f.messages->shown().at(0).text.split('\n');
    m_f.messages->clear();
    QCOMPARE(summary.value(0), "Zapisane pliki faktur: 1.");
    QCOMPARE(summary.value(1), "Faktury niewyeksportowane: 1.");
    QVERIFY2(summary.value(2).startsWith("2/12/2026: "), qPrintable(summary.value(2)));
    QCOMPARE(summary.last(), "Folder: " + QDir::toNativeSeparators(folder));
    // Only the invoice that passed got a file; the refused one leaves nothing behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList {"1_12_2026.xml"});
    QCOMPARE(checkedNumber(folder + "/1_12_2026.xml"), "1/12/2026");
}

void TestKsefWindows::batchCancelled()
{
    TFaktury *list = showList();
    const QString folder = m_dir.path() + "/przerwany";
    QVERIFY(QDir().mkpath(folder));
    bool progressShown = false;
    // The progress handler is registered inside the folder-dialog handler, so it waits for the
    // modal that opens after the folder is accepted.
    onNextModal([&](QWidget *window) {
        auto *files = qobject_cast<QFileDialog *>(window);
        QVERIFY(files);
        // The progress dialog comes next: "Anuluj" before the first invoice is written.
        onNextModal([&](QWidget *progress) {
            progressShown = qobject_cast<QProgressDialog *>(progress) != nullptr;
            // The first push button found in the progress dialog is taken as its cancel button.
            progress->findChild<QPushButton *>()->click();
        });
        files->selectFile(folder);
        static_cast<QDialog *>(files)->accept();
    });
    list->action("actEksportKsef")->trigger();
    // Fails if the nested handler caught some widget other than a progress dialog, or never ran.
    QVERIFY(progressShown);
    QCOMPARE(m_f.messages->texts(),
             QStringList {"Eksport przerwano.\nZapisane pliki faktur: 0.\nFolder: "
                          + QDir::toNativeSeparators(folder)});
    m_f.messages->clear();
    // Cancelled before the first write, so the folder stays empty and the summary reports 0 files.
    QVERIFY(QDir(folder).isEmpty());
}

QTEST_MAIN(TestKsefWindows)
#include "tst_ksefwindows.moc"
