/*
 * Tests the TFaktura invoice window and the ShowInvoice entry point on a TdmfZW module opened on
 * one invoice of the fixture database. Each test first calls moduleOn, which builds the module,
 * opens qryFV and makes the requested FV_ID current. It then either shows a TFaktura through the
 * fixture or lets onNextModal inspect the modal window that ShowInvoice or a button opens. The
 * checks compare what the boxes and grid columns display, read through the two helpers, so they
 * follow the window's formatting rather than raw query values.
 */
#include "invoicing/invoicewindows.h"
#include "ui/registerview.h"
#include "windowtest.h"
#include "workorders/dmfzw.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>

using namespace garo;
using test::click;
using test::onNextModal;

namespace {

// The grid's texts of one column, top to bottom.
QStringList columnTexts(RegisterView *view, const QString &field)
{
    QStringList texts;
    // The column is looked up by field name, so the checks do not depend on column order. Rows are
    // read from the model, so every row counts, whether or not it is scrolled into view.
    const int column = view->model()->columnOfField(field);
    for (int row = 0; row < view->model()->rowCount(); ++row)
        texts << view->model()->index(row, column).data().toString();
    return texts;
}

// Tries a one-line box first, then a multi-line memo, both by object name. A name matching neither
// gives a marker such as "<no edtBank>", so a failed QCOMPARE names the missing box instead of
// crashing on a null pointer.
QString shown(QWidget *window, const QString &name)
{
    if (auto *edit = window->findChild<QLineEdit *>(name))
        return edit->text();
    if (auto *memo = window->findChild<QPlainTextEdit *>(name))
        return memo->toPlainText();
    return "<no " + name + ">";
}

} // namespace

// The invoice window on a work-order module's invoice.
class TestInvoiceWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void layout_data();
    void layout();
    void invoiceShown_data();
    void invoiceShown();
    void showInvoiceIsModalOnTheCurrentInvoice();
    void printOpensThePreview();

private:
    // A module as the invoice list has it: every invoice, the one with key `fvId` current.
    TdmfZW *moduleOn(int fvId)
    {
        // Each call replaces the module held in m_dmf, so a test has one module at a time. The
        // returned raw pointer stays valid only until the next call or cleanup.
        m_dmf = std::make_unique<TdmfZW>(m_f.db->db(), m_f.config());
        m_dmf->qryFV()->open();
        // locate makes the row with that FV_ID current. If it fails, qFatal stops the whole run,
        // because every check after it would be about the wrong invoice.
        if (!m_dmf->qryFV()->locate("FV_ID", fvId))
            qFatal("no invoice %d", fvId);
        return m_dmf.get();
    }

    // Supplies the database, the config and the shown window; init starts it and cleanup stops it.
    test::WindowFixture m_f;
    // Owns the module that windows receive as a raw pointer, so it must outlive any window built
    // on it.
    std::unique_ptr<TdmfZW> m_dmf;
};

void TestInvoiceWindows::init()
{
    m_f.start();
}

void TestInvoiceWindows::cleanup()
{
    // The window before the module it shows, the module before the database.
    m_f.window.reset();
    m_dmf.reset();
    m_f.stop();
}

void TestInvoiceWindows::layout_data()
{
    QTest::addColumn<test::WindowLayout>("layout");
    // The empty menu title and menu mean the invoice window is expected to have no menu of its
    // own, only the positions toolbar and grid.
    QTest::newRow("TFaktura") << test::WindowLayout {
        .caption = "Faktura ",
        .menuTitle = {},
        .menu = {},
        .toolbar
        = {"!&Pierwszy", "!P&oprzedni", "&Następny", "Os&tatni", "-", "Odświe&rz", "-", "&Szukaj"},
        .columns = {"Lp.", "Kod tow. lub us.", "Towar lub usługa", "Cena", "Ilość", "Jedn. miary",
                    "% VAT", "Wart. netto", "Kwota VAT", "Wart. brutto", "Nr sys."},
    };
}

void TestInvoiceWindows::layout()
{
    QFETCH(test::WindowLayout, layout);
    auto dmf = moduleOn(1);
    auto *window = m_f.show(new TFaktura(dmf));
    test::checkLayout(window, layout);
    // The positions grid's search must answer to Ctrl+F and must search the position-number column
    // FVP_LP.
    QCOMPARE(window->positionsView()->action(ActionKind::Search)->shortcut(),
             QKeySequence("Ctrl+F"));
    QCOMPARE(window->positionsView()->searchData().columnField, "FVP_LP");
    // Tooltips are compared word for word, spelling included, so any change to the window's texts
    // has to be made here too.
    QCOMPARE(window->findChild<QPushButton *>("btnDrukuj")->toolTip(), "Drukuj fakturę");
    QCOMPARE(window->findChild<QPushButton *>("btnZamknij")->toolTip(), "Zamknij formularz");
    QCOMPARE(window->findChild<QLineEdit *>("edtDataFaktury")->toolTip(),
             "Data wystaiwnia faktury");
    // Masking out the two hints and comparing with empty flags checks that neither a minimise nor
    // a maximise button is offered, whatever other flags the window has.
    QCOMPARE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint),
             Qt::WindowFlags());
    // Nothing of the invoice takes typing.
    for (QLineEdit *edit : window->findChildren<QLineEdit *>()) {
        // Line edits whose parent is the positions view belong to the grid, not to the invoice
        // form, so the read-only rule skips them.
        if (edit->parent() != window->positionsView())
            QVERIFY2(edit->isReadOnly(), qPrintable(edit->objectName()));
    }
    for (QPlainTextEdit *memo : window->findChildren<QPlainTextEdit *>())
        QVERIFY(memo->isReadOnly());
}

void TestInvoiceWindows::invoiceShown_data()
{
    QTest::addColumn<int>("fvId");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<bool>("bankEnabled");
    // The VAT-rate column of the positions, one entry per position. Its length also sets how many
    // positions are expected.
    QTest::addColumn<QStringList>("rates");
    // Number, date, order, issuer; seller and buyer; discount, net, VAT, gross; payment.
    QTest::newRow("transfer") << 1
                              << QStringList {"1/12/2026",
                                              "2026-12-08",
                                              "ZW/2026/5",
                                              "Marek Wiśniewski",
                                              "Auto Serwis GARO Marek Wiśniewski",
                                              "ul. Puławska 38",
                                              "05-500 Piaseczno",
                                              "1230834519",
                                              "Transport Drogowy Kaczmarek Sp. j.",
                                              "ul. Pijarska 44",
                                              "05-530 Góra Kalwaria",
                                              "1230597189",
                                              "10,00",
                                              "989,41",
                                              "219,33",
                                              "1208,74",
                                              "przelew",
                                              "2026-12-22",
                                              "PKO Bank Polski S.A.",
                                              "55 1020 1039 0000 2702 0123 4567"}
                              << true
                              << QStringList {"23%", "23%", "8%", "23%", "23%", "23%", "23%", "np"};
    // A cash invoice has zero discount. Its bank boxes still hold text but must be disabled, which
    // the false in this row expresses.
    QTest::newRow("cash") << 2
                          << QStringList {"2/12/2026",
                                          "2026-12-11",
                                          "ZW/2026/6",
                                          "Marek Wiśniewski",
                                          "Auto Serwis GARO Marek Wiśniewski",
                                          "ul. Puławska 38",
                                          "05-500 Piaseczno",
                                          "1230834519",
                                          "Gospodarstwo Ogrodnicze Zielony Zakątek Piotr Król",
                                          "ul. Główna 47",
                                          "05-505 Prażmów",
                                          "1231739059",
                                          "0,00",
                                          "207,59",
                                          "44,31",
                                          "251,90",
                                          "gotówka",
                                          "2026-12-17",
                                          "PKO Bank Polski S.A.",
                                          "55 1020 1039 0000 2702 0123 4567"}
                          << false << QStringList {"23%", "23%", "23%", "5%"};
}

void TestInvoiceWindows::invoiceShown()
{
    QFETCH(int, fvId);
    QFETCH(QStringList, header);
    QFETCH(bool, bankEnabled);
    QFETCH(QStringList, rates);
    auto dmf = moduleOn(fvId);
    auto *window = m_f.show(new TFaktura(dmf));
    // The order must match the header lists in invoiceShown_data, entry for entry, because the two
    // lists are compared whole.
    const QStringList boxes = {
        "edtNrFaktury",    "edtDataFaktury", "edtNrZlecenia",   "edtWystawil", "memSpNazwa",
        "edtSpAdres",      "edtSpKodPoczta", "edtSpNip",        "memNabNazwa", "edtNabAdres",
        "edtNabKodPoczta", "edtNabNip",      "edtRabatProcent", "edtNettoR",   "edtKwotaVat",
        "edtBrutto",       "edtFormaPlatn",  "edtDataPlatn",    "edtBank",     "edtBankRachunek"};
    QStringList texts;
    for (const QString &name : boxes)
        texts << shown(window, name);
    QCOMPARE(texts, header);
    // For a cash invoice the bank boxes keep their text, so this check is on enabled state, not on
    // content.
    QCOMPARE(window->findChild<QLineEdit *>("edtBank")->isEnabled(), bankEnabled);
    QCOMPARE(window->findChild<QLineEdit *>("edtBankRachunek")->isEnabled(), bankEnabled);

    RegisterView *positions = window->positionsView();
    QCOMPARE(columnTexts(positions, "clc_st_vat_skrot"), rates);
    // Positions must be numbered 1 to n in display order. With four rates, FVP_LP must read 1, 2,
    // 3, 4.
    QStringList numbers;
    for (int lp = 1; lp <= rates.size(); ++lp)
        numbers << QString::number(lp);
    QCOMPARE(columnTexts(positions, "FVP_LP"), numbers);
}

void TestInvoiceWindows::showInvoiceIsModalOnTheCurrentInvoice()
{
    auto dmf = moduleOn(2);
    QString number, firstPosition;
    bool modal = false;
    // The callback is installed before ShowInvoice because ShowInvoice blocks until the modal
    // window closes. Clicking btnZamknij is what lets that call return.
    onNextModal([&](QWidget *window) {
        modal = window->isModal();
        number = shown(window, "edtNrFaktury");
        // value(0) gives an empty string rather than failing when the grid has no rows.
        firstPosition = columnTexts(window->findChild<RegisterView *>(), "FVP_NAZ_TOW_US").value(0);
        click(window, "btnZamknij");
    });
    ShowInvoice(nullptr, dmf);
    QVERIFY(modal);
    QCOMPARE(number, "2/12/2026");
    QCOMPARE(firstPosition, "Diagnostyka komputerowa");
    // The module stays with its owner, on the same invoice.
    QVERIFY(dmf->qryFV()->isOpen());
    QCOMPARE(dmf->qryFV()->value("FV_ID").toInt(), 2);
}

void TestInvoiceWindows::printOpensThePreview()
{
    auto dmf = moduleOn(1);
    auto *window = m_f.show(new TFaktura(dmf));
    QString title;
    // The preview is modal, so this runs during the click. Only the title is kept, and it is
    // checked after click returns.
    onNextModal([&](QWidget *preview) {
        QVERIFY(qobject_cast<QPrintPreviewDialog *>(preview));
        title = preview->windowTitle();
    });
    click(window, "btnDrukuj");
    // endsWith is used because the title may carry text before the document name. The number is
    // that of invoice FV_ID 1.
    QVERIFY2(title.endsWith("Faktura VAT 1/12/2026"), qPrintable(title));
}

QTEST_MAIN(TestInvoiceWindows)
#include "tst_invoicewindows.moc"
