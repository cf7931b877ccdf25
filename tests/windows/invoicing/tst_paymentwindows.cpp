/*
 * Checks how payments appear in the windows: the invoice window's settlement fields and payment
 * dialog, the invoice list's status column and totals, the receivables list, bank statement import
 * and booking, and a customer's balance. Each test starts the window fixture, which holds the demo
 * database and the scripted message boxes. Dialogs are answered by handlers registered with
 * onNextModal before the click that opens them. Stored paid amounts are in hundredths, so a paid
 * value of 20000 from readInvoiceBalance is 200,00 zł, while windows show amounts through
 * formatNumber.
 */
#include "data/format.h"
#include "modules/invoicing/dmfwyciagi.h"
#include "modules/workorders/dmfzw.h"
#include "modules/workorders/payments.h"
#include "ui/registerview.h"
#include "windows/customers/customerwindows.h"
#include "windows/invoicing/invoicewindows.h"
#include "windows/invoicing/receivableswindow.h"
#include "windows/invoicing/statementwindow.h"
#include "windowtest.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace garo;
using test::click;
using test::onNextModal;

namespace {

// Reads a named line edit; a missing widget becomes a marked string, so QCOMPARE shows which name
// was absent instead of dereferencing null.
QString shown(QWidget *window, const QString &name)
{
    auto *edit = window->findChild<QLineEdit *>(name);
    return edit ? edit->text() : "<no " + name + ">";
}

} // namespace

// The demo data has invoice 1 (1/12/2026, by transfer, 1 208,74 zł, due 2026-12-22, unpaid) of
// customer 4, and invoice 2 (2/12/2026, cash, 251,90 zł, paid) of customer 13.
class TestPaymentWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void invoiceWindowAddsAPayment();
    void invoiceListShowsSettlementAndSums();
    void receivablesListOverdueInvoices();
    void statementImportBooksConfirmedLines();
    void customerShowsBalance();

private:
    test::WindowFixture m_f;
    // Filled only by the invoice-window test; cleanup resets the window before it because the
    // window is built on this module.
    std::unique_ptr<TdmfZW> m_dmf;
};

void TestPaymentWindows::init()
{
    m_f.start();
}

void TestPaymentWindows::cleanup()
{
    m_f.window.reset();
    m_dmf.reset();
    m_f.stop();
}

// "Dodaj wpłatę" offers what is left, today and the invoice's form; saved, the settlement
// shows it.
void TestPaymentWindows::invoiceWindowAddsAPayment()
{
    m_dmf = std::make_unique<TdmfZW>(m_f.db->db(), m_f.config());
    // A fixed clock six days after invoice 1's due date gives "po terminie (6 dni)", and it is
    // also the payment date the dialog offers.
    m_dmf->setClock([] { return QDate(2026, 12, 28); });
    m_dmf->qryFV()->open();
    QVERIFY(m_dmf->qryFV()->locate("FV_ID", 1));
    auto *window = m_f.show(new TFaktura(m_dmf.get()));
    // formatNumber produces the same local decimal text the window shows, so the comparison does
    // not depend on the locale.
    QCOMPARE(shown(window, "edtZaplacono"), formatNumber(0, "0.00"));
    QCOMPARE(shown(window, "edtPozostalo"), formatNumber(1208.74, "0.00"));
    QCOMPARE(shown(window, "edtStan"), "po terminie (6 dni)");
    QCOMPARE(window->paymentsView()->dataset()->rowCount(), 0);

    onNextModal([&](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), "Wpłata");
        // The offered amount is what is still owed: 1208,74 minus 0 paid.
        QCOMPARE(shown(dialog, "edtKwota"), formatNumber(1208.74, "0.00"));
        QCOMPARE(dialog->findChild<QDateEdit *>("dtpkrDataWplaty")->date(), QDate(2026, 12, 28));
        QCOMPARE(dialog->findChild<QComboBox *>("lcmbxForma")->currentText(), "przelew");
        test::type(dialog, "edtKwota", "200");
        test::type(dialog, "edtUwagi", "Pierwsza rata");
        click(dialog, "btnSaveAndClose");
    });
    click(window, "btnDodajWplate");
    // 1208,74 − 200 = 1008,74 left, and the new row carries the typed remark.
    QCOMPARE(shown(window, "edtZaplacono"), formatNumber(200, "0.00"));
    QCOMPARE(shown(window, "edtPozostalo"), formatNumber(1008.74, "0.00"));
    QCOMPARE(window->paymentsView()->dataset()->rowCount(), 1);
    QCOMPARE(window->paymentsView()->dataset()->text("WPL_UWAGI"), "Pierwsza rata");
    // The 200 typed is stored as 20000 in hundredths.
    QCOMPARE(readInvoiceBalance(m_f.db->db(), 1).paid, 20000);

    // An overpayment is asked about; declined, the dialog stays open with the input.
    m_f.messages->answer(false);
    onNextModal([&](QWidget *dialog) {
        // 2000 exceeds the 1008,74 still owed, which triggers the question.
        test::type(dialog, "edtKwota", "2000");
        click(dialog, "btnSaveAndClose");
        QVERIFY(dialog->isVisible());
        QCOMPARE(m_f.messages->shown().size(), 1);
        QVERIFY(m_f.messages->shown()[0].text.startsWith("Wpłata"));
        m_f.messages->clear();
        click(dialog, "btnCancelAndClose");
    });
    click(window, "btnDodajWplate");
    // The declined overpayment left the stored paid amount at 200,00.
    QCOMPARE(readInvoiceBalance(m_f.db->db(), 1).paid, 20000);
}

void TestPaymentWindows::invoiceListShowsSettlementAndSums()
{
    // Invoice 1 falls due three days ago, giving "po terminie (3 dni)"; invoice 2 is dated
    // yesterday and stays fully paid.
    m_f.db->exec("UPDATE faktury SET fv_data = CURRENT_DATE - 10, fv_data_platn = CURRENT_DATE - 3"
                 " WHERE fv_id = 1");
    m_f.db->exec("UPDATE faktury SET fv_data = CURRENT_DATE - 1 WHERE fv_id = 2");
    auto *list = m_f.show(new TFaktury(m_f.db->db(), m_f.config()));
    Dataset &fv = *list->dataset();
    QVERIFY(fv.locate("FV_ID", 1));
    QCOMPARE(fv.text("clc_stan"), "po terminie (3 dni)");
    QVERIFY(fv.locate("FV_ID", 2));
    QCOMPARE(fv.text("clc_stan"), "zapłacona");
    // Totals of the two rows shown: 1208,74 + 251,90 = 1460,64 gross, 251,90 paid and 1208,74
    // left.
    QCOMPARE(list->findChild<QLabel *>("lblSumy")->text(),
             QString("Pokazane faktury: 2; brutto %1 zł, zapłacono %2 zł, pozostało %3 zł")
                 .arg(formatNumber(1460.64, "0.00"), formatNumber(251.9, "0.00"),
                      formatNumber(1208.74, "0.00")));
    // The filters of what is left and what is late.
    fv.setFilter("clc_po_terminie = 1");
    QCOMPARE(fv.rowCount(), 1);
    // left(20) checks only the count, because the sums change with the filter.
    QCOMPARE(list->findChild<QLabel *>("lblSumy")->text().left(20), "Pokazane faktury: 1;");
    // Only the settled invoice 2 passes this filter.
    fv.setFilter("clc_nierozliczona = 0");
    QCOMPARE(fv.rowCount(), 1);
    QCOMPARE(fv.value("FV_ID").toInt(), 2);
}

void TestPaymentWindows::receivablesListOverdueInvoices()
{
    // Only invoice 1 is unpaid, so it is the only row, ten days past its due date.
    m_f.db->exec("UPDATE faktury SET fv_data_platn = CURRENT_DATE - 10 WHERE fv_id = 1");
    auto *list = m_f.show(new TNaleznosci(m_f.db->db(), m_f.config()));
    Dataset &q = *list->dataset();
    QCOMPARE(q.rowCount(), 1);
    QCOMPARE(q.text("FV_NR"), "1/12/2026");
    QCOMPARE(q.value("clc_dni_po_terminie").toInt(), 10);
    QCOMPARE(q.value("K_SALDO").toDouble(), 1208.74);
    QCOMPARE(list->findChild<QLabel *>("lblRazem")->text(),
             QString("Faktur: 1; razem pozostało %1 zł, w tym po terminie %1 zł")
                 .arg(formatNumber(1208.74, "0.00")));
    // The reminder action is enabled on an overdue row.
    QVERIFY(list->action("actWezwanie")->isEnabled());
}

// A statement read in the window: its line proposes the invoice named in its title; confirmed
// and booked, the invoice has the payment and the line waits no more.
void TestPaymentWindows::statementImportBooksConfirmedLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("wyciag.sta");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Two credit lines of 500,00 and 99,00; the first line's title writes invoice 1 as 1-12-2026,
    // and the second names no invoice.
    file.write(":20:MT940\n:25:/PL55102010390000270201234567\n:28C:41/2026\n:60F:C261201PLN0,00\n"
               ":61:2612181218C500,00NTRFNONREF\n:86:152+20Zaplata fv 1-12-2026 czesc+32KACZMAREK\n"
               ":61:2612181218C99,00NTRFNONREF\n:86:152+20Rozliczenie terminala\n"
               ":62F:C261218PLN599,00\n");
    file.close();
    auto *window = m_f.show(new TImportWyciagu(m_f.db->db()));
    window->importFile(path, "MT940 +");
    QCOMPARE(m_f.messages->texts(),
             QStringList {"Nowych wpływów: 2; wczytanych już wcześniej: 0."});
    m_f.messages->clear();
    Dataset &lines = *window->dataset();
    QCOMPARE(lines.rowCount(), 2);
    QVERIFY(lines.locate("WYP_POZYCJA", 1));
    // The proposal pairs the invoice found in the title with the line's full amount.
    QCOMPARE(lines.text("clc_propozycja"), "1/12/2026: " + formatNumber(500, "0.00") + " zł");
    QCOMPARE(lines.text("clc_powod"), "numer faktury 1/12/2026 w tytule");
    window->action("actZatwierdz")->trigger();
    QVERIFY(lines.locate("WYP_POZYCJA", 2));
    QCOMPARE(lines.text("clc_propozycja"), "");
    window->action("actNieDotyczy")->trigger();
    QCOMPARE(lines.text("clc_decyzja"), "nie dotyczy faktur");
    // "Tak" for the booking question that follows.
    m_f.messages->answer(true);
    window->action("actZaksieguj")->trigger();
    QCOMPARE(m_f.messages->texts(),
             QStringList({"Zaksięgować decyzje dla 2 pozycji wyciągu?", "Zaksięgowano."}));
    m_f.messages->clear();
    // Booked lines leave the list of lines waiting for a decision.
    QCOMPARE(lines.rowCount(), 0);
    // 500,00 stored as 50000.
    QCOMPARE(readInvoiceBalance(m_f.db->db(), 1).paid, 50000);

    // The same file again: nothing new.
    window->importFile(path, "MT940 +");
    // Lines read before are recognised and skipped, so the payment is not booked a second time.
    QCOMPARE(m_f.messages->texts(),
             QStringList {"Nowych wpływów: 0; wczytanych już wcześniej: 2."});
    m_f.messages->clear();
    QCOMPARE(readInvoiceBalance(m_f.db->db(), 1).paid, 50000);
}

void TestPaymentWindows::customerShowsBalance()
{
    auto *list = m_f.show(new TKontrahenci(m_f.db->db(), m_f.config()));
    // Customer 4 owns the unpaid invoice 1, so the balance equals its 1208,74 still owed.
    QVERIFY(list->dataset()->locate("K_ID", 4));
    bool seen = false;
    onNextModal([&](QWidget *dialog) {
        seen = true;
        QCOMPARE(shown(dialog, "edtSaldo"), formatNumber(1208.74, "0.00"));
        click(dialog, "btnCancelAndClose");
    });
    list->action(ActionKind::Edit)->trigger();
    // Fails if the edit dialog never opened.
    QVERIFY(seen);
}

QTEST_MAIN(TestPaymentWindows)
#include "tst_paymentwindows.moc"
