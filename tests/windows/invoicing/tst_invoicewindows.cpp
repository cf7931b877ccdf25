/*
 * Drives the invoice list window TFaktury and the single-invoice window TFaktura against the
 * fixture's demo database, checking captions, menus, columns, shortcuts, field values, modal
 * opening, printing, deleting, filtering, sorting and searching. Each test starts the fixture in
 * init, and cleanup takes things down in a fixed order. Dialogs that run modally are handled by
 * registering a callback with onNextModal before the action that opens them. The callback copies
 * what it sees into local variables, which are checked once the action returns. showList moves
 * demo invoices 1 and 2 to dates relative to today, so the outcome of the default date filter does
 * not depend on the day the test runs.
 */
#include "app/mainwindow.h"
#include "modules/workorders/dmfzw.h"
#include "ui/registerview.h"
#include "windows/invoicing/invoicewindows.h"
#include "windowtest.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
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
    // Reads through the model rather than the visible grid, so rows scrolled out of view still
    // count, and rows come in the model's current order, so the result reflects the active sort
    // and filter.
    QStringList texts;
    const int column = view->model()->columnOfField(field);
    for (int row = 0; row < view->model()->rowCount(); ++row)
        texts << view->model()->index(row, column).data().toString();
    return texts;
}

// Looks the name up first as a line edit, then as a multi-line memo. A missing widget gives a
// marker string rather than an empty one, so a wrong name fails the comparison visibly instead of
// matching an expected empty value.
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
    void openedFromTheMainMenu();
    void listOpensTheCurrentInvoice();
    void deleteAsksFirst();
    void defaultFilterAndSwitch();
    void filterEdited_data();
    void filterEdited();
    void sortedColumnIsSearched();
    void emptyList();

private:
    // A module as the invoice list has it: every invoice, the one with key `fvId` current.
    TdmfZW *moduleOn(int fvId)
    {
        // Replacing the unique_ptr destroys any module made by an earlier call in the same test.
        m_dmf = std::make_unique<TdmfZW>(m_f.db->db(), m_f.config());
        m_dmf->qryFV()->open();
        // qFatal aborts the whole run rather than failing one check, since everything after it
        // would read the wrong invoice.
        if (!m_dmf->qryFV()->locate("FV_ID", fvId))
            qFatal("no invoice %d", fvId);
        return m_dmf.get();
    }

    // The list with the demo invoices 1 and 2 dated `days1` and `days2` from today: in the
    // default filter's range, whatever day the test runs, unless a test says otherwise.
    TFaktury *showList(int days1 = 0, int days2 = 0)
    {
        dateInvoice(1, days1);
        dateInvoice(2, days2);
        // The dates are written before the window is built, so the list reads them when it first
        // loads its data.
        return m_f.show(new TFaktury(m_f.db->db(), m_f.config()));
    }
    void dateInvoice(int fvId, int days) const
    {
        // Dates go in as ISO text; for example, days = -15 run on 2026-12-20 writes '2026-12-05'.
        m_f.db->exec(QString("UPDATE faktury SET fv_data = '%1' WHERE fv_id = %2")
                         .arg(QDate::currentDate().addDays(days).toString(Qt::ISODate))
                         .arg(fvId));
    }
    int count(const QString &table, const QString &condition) const
    {
        // The condition is pasted into the SQL as it stands, so callers pass a whole WHERE body
        // such as "fv_id = 1".
        return m_f.db->scalar("SELECT COUNT(*) FROM " + table + " WHERE " + condition).toInt();
    }

    // Holds the database, the message capture and the shown window for the current test; started
    // in init and stopped in cleanup.
    test::WindowFixture m_f;
    // Keeps the module made by moduleOn alive for as long as the window that shows it, until
    // cleanup resets it.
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
    // Navigation, the invoice, the list, its filter, the search, the export and the KSeF send.
    const QStringList listItems
        = QStringList {"!Pierwszy", "!Poprzedni", "Następny", "Ostatni", "-"}
        + QStringList {"Przeglądaj fa&kturę", "-", "&Usuń", "&Odśwież", "-"}
        + QStringList {"&Edytuj filtr", "&Filtruj dane", "-", "&Szukaj", "-"}
        + QStringList {"Eksport do KSeF (XML)…", "Wyślij niewysłane do KSeF"};
    // The list's menu and toolbar carry the same items in the same order, so a single list feeds
    // both.
    QTest::newRow("TFaktury") << test::WindowLayout {
        .caption = "Faktury zleceń warsztatowych",
        .menuTitle = "&Faktury",
        .menu = listItems,
        .toolbar = listItems,
        .columns = {"Nr faktury", "Rodzaj", "Do faktury", "Data faktury", "Nabywca", "NIP nabywcy",
                    "Termin płatn. [dni]", "Data płatn.", "Nr zlecenia war.", "Rabat [%]", "KSeF",
                    "Wart. netto", "Kwota VAT", "Wart. brutto", "Nr sys.", "Różnica brutto",
                    "Zapłacono", "Pozostało", "Stan"},
    };
    // The caption keeps its trailing space, and there is no menu at all; the columns listed are
    // those of the invoice's positions grid.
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
    // The two data rows need different windows, so the data tag chooses which one to build, and
    // the TFaktury branch returns early.
    if (QTest::currentDataTag() == QLatin1String("TFaktury")) {
        TFaktury *list = showList();
        test::checkLayout(list, layout);
        const QList<QPair<QString, QString>> shortcuts
            = {{"actViewInvoice", "Ctrl+V"},  {"DataSetDelete1", "Ctrl+U"},
               {"DataSetRefresh1", "Ctrl+O"}, {"actSzukaj", "Ctrl+S"},
               {"actFilterEdit", "Ctrl+E"},   {"actFiltr", "Ctrl+F"},
               {"DataSetPost1", "Ctrl+Z"},    {"DataSetCancel1", "Ctrl+A"}};
        for (const auto &[name, keys] : shortcuts)
            QCOMPARE(list->action(name)->shortcut(), QKeySequence(keys));
        QCOMPARE(list->action("actSzukaj")->toolTip(), "Szukaj zlecenia warsztatowego");
        // Opened sorted by number, on the first invoice, searching by number.
        QCOMPARE(columnTexts(list, "FV_NR"), QStringList({"1/12/2026", "2/12/2026"}));
        // Column 0 is "Nr faktury" in the layout above, matching the FV_NR ordering checked just
        // before.
        QCOMPARE(list->model()->markedColumn(), 0);
        QCOMPARE(list->searchData().columnField, "FV_NR");
        // Row 0 is invoice 1/12/2026, the first in number order.
        QCOMPARE(list->dataset()->currentRow(), 0);
        return;
    }
    auto dmf = moduleOn(1);
    auto *window = m_f.show(new TFaktura(dmf));
    test::checkLayout(window, layout);
    // On the positions grid Ctrl+F is search, whereas on the list Ctrl+F toggles the filter and
    // search is Ctrl+S.
    QCOMPARE(window->positionsView()->action(ActionKind::Search)->shortcut(),
             QKeySequence("Ctrl+F"));
    QCOMPARE(window->positionsView()->searchData().columnField, "FVP_LP");
    QCOMPARE(window->findChild<QPushButton *>("btnDrukuj")->toolTip(), "Drukuj fakturę");
    QCOMPARE(window->findChild<QPushButton *>("btnZamknij")->toolTip(), "Zamknij formularz");
    // The hints as the window has always shown them, misspellings and the last blank included.
    const QList<QPair<QString, QString>> hints = {
        {"edtRabatProcent", "Rabat udzielony nabywcy na przedmiotową usługę"},
        {"edtNettoR", "Wartość netto faktury po uwzględnieniu rabatu"},
        {"edtKwotaVat", "Kwota VAT"},
        {"edtBrutto", "Wartość brutto po uwzględnieniu rabatu"},
        {"edtDataPlatn", "Data, do której nabywca powinien dokonać płatności"},
        {"edtBank", "Nazwa banku lub odziału banku sprzedawcy"},
        {"edtBankRachunek", "Nr rachunku bankowego sprzedawcy, na który nalezy dokonać płatności "},
        {"edtNrFaktury", "Nr faktury"},
        {"edtDataFaktury", "Data wystaiwnia faktury"},
        {"edtNrZlecenia", "Nr zlecenia, do którego wystawiono fakturę"}};
    for (const auto &[name, hint] : hints)
        QCOMPARE(window->findChild<QLineEdit *>(name)->toolTip(), hint);
    // Only the two button hints are masked out, so an empty result means the window asks for
    // neither a minimise nor a maximise button.
    QCOMPARE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint),
             Qt::WindowFlags());
    // Nothing of the invoice takes typing.
    for (QLineEdit *edit : window->findChildren<QLineEdit *>()) {
        // Line edits whose direct parent is the positions grid are left out of the read-only
        // check; every other line edit in the window must refuse typing.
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
    // One flag covers both bank boxes, edtBank and edtBankRachunek.
    QTest::addColumn<bool>("bankEnabled");
    // There is one VAT rate per position, in display order, so the list's length is also the
    // expected position count. In the transfer row, net 989,41 plus VAT 219,33 gives the gross
    // 1208,74.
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
    // The cash row still shows the bank name and account, but its bankEnabled is false. It has
    // four positions, and net 207,59 plus VAT 44,31 gives 251,90.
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
    // The names are in the same order as each data row's header strings, so a single list
    // comparison checks every box.
    const QStringList boxes = {
        "edtNrFaktury",    "edtDataFaktury", "edtNrZlecenia",   "edtWystawil", "memSpNazwa",
        "edtSpAdres",      "edtSpKodPoczta", "edtSpNip",        "memNabNazwa", "edtNabAdres",
        "edtNabKodPoczta", "edtNabNip",      "edtRabatProcent", "edtNettoR",   "edtKwotaVat",
        "edtBrutto",       "edtFormaPlatn",  "edtDataPlatn",    "edtBank",     "edtBankRachunek"};
    QStringList texts;
    for (const QString &name : boxes)
        texts << shown(window, name);
    QCOMPARE(texts, header);
    // A disabled bank box still shows its text, as the cash row's header expects.
    QCOMPARE(window->findChild<QLineEdit *>("edtBank")->isEnabled(), bankEnabled);
    QCOMPARE(window->findChild<QLineEdit *>("edtBankRachunek")->isEnabled(), bankEnabled);

    RegisterView *positions = window->positionsView();
    QCOMPARE(columnTexts(positions, "clc_st_vat_skrot"), rates);
    QStringList numbers;
    // Positions are expected to be numbered 1 to n with n = rates.size(); the cash invoice's four
    // rates give 1, 2, 3, 4.
    for (int lp = 1; lp <= rates.size(); ++lp)
        numbers << QString::number(lp);
    QCOMPARE(columnTexts(positions, "FVP_LP"), numbers);
}

void TestInvoiceWindows::showInvoiceIsModalOnTheCurrentInvoice()
{
    auto dmf = moduleOn(2);
    QString number, firstPosition;
    bool modal = false;
    // The callback runs once the dialog is up. Clicking btnZamknij closes it, which lets
    // ShowInvoice return before the checks below.
    onNextModal([&](QWidget *window) {
        modal = window->isModal();
        number = shown(window, "edtNrFaktury");
        // value(0) yields an empty string if the grid has no rows, so an empty invoice fails the
        // comparison instead of crashing.
        firstPosition = columnTexts(window->findChild<RegisterView *>(), "FVP_NAZ_TOW_US").value(0);
        click(window, "btnZamknij");
    });
    // A null parent is passed; the dialog works from the module alone.
    ShowInvoice(nullptr, dmf);
    QVERIFY(modal);
    QCOMPARE(number, "2/12/2026");
    QCOMPARE(firstPosition, "Diagnostyka komputerowa");
    // The module stays with its owner, on the same invoice.
    QVERIFY(dmf->qryFV()->isOpen());
    // After the dialog closes, the module's invoice query is still on key 2.
    QCOMPARE(dmf->qryFV()->value("FV_ID").toInt(), 2);
}

void TestInvoiceWindows::printOpensThePreview()
{
    auto dmf = moduleOn(1);
    auto *window = m_f.show(new TFaktura(dmf));
    QString title;
    onNextModal([&](QWidget *preview) {
        QVERIFY(qobject_cast<QPrintPreviewDialog *>(preview));
        title = preview->windowTitle();
    });
    click(window, "btnDrukuj");
    // Only the end is compared, since the preview's title may carry text before the invoice name.
    QVERIFY2(title.endsWith("Faktura VAT 1/12/2026"), qPrintable(title));
}

void TestInvoiceWindows::openedFromTheMainMenu()
{
    auto *main = m_f.show(new TMain(m_f.config(), m_f.db->db()));
    QAction *entry = main->action("actFaktury");
    QVERIFY(entry->isEnabled());
    entry->trigger();
    // The entry opens its window as the MDI area's current subwindow, which must hold a TFaktury
    // shown maximised.
    QMdiSubWindow *sub = main->mdiArea()->currentSubWindow();
    QVERIFY(sub);
    QVERIFY(qobject_cast<TFaktury *>(sub->widget()));
    QVERIFY(sub->isMaximized());
}

void TestInvoiceWindows::listOpensTheCurrentInvoice()
{
    TFaktury *list = showList();
    // In number order the last row is invoice 2/12/2026.
    list->dataset()->last();
    QString number;
    int positions = 0;
    onNextModal([&](QWidget *window) {
        QVERIFY(qobject_cast<TFaktura *>(window));
        number = shown(window, "edtNrFaktury");
        positions = window->findChild<RegisterView *>()->model()->rowCount();
    });
    list->action("actViewInvoice")->trigger();
    QCOMPARE(number, "2/12/2026");
    // Four positions, matching the four rates in the cash row of invoiceShown_data.
    QCOMPARE(positions, 4);
    // The list stays on that invoice.
    QCOMPARE(list->dataset()->value("FV_NR").toString(), "2/12/2026");
}

void TestInvoiceWindows::deleteAsksFirst()
{
    TFaktury *list = showList();
    // The next confirmation is answered no, so the invoice must still exist afterwards.
    m_f.messages->answer(false);
    list->action("DataSetDelete1")->trigger();
    QCOMPARE(m_f.messages->texts(), QStringList {"Usunąć bieżący zapis?"});
    m_f.messages->clear();
    QCOMPARE(count("faktury", "fv_id = 1"), 1);

    m_f.messages->answer(true);
    list->action("DataSetDelete1")->trigger();
    QCOMPARE(m_f.messages->texts(), QStringList {"Usunąć bieżący zapis?"});
    m_f.messages->clear();
    QCOMPARE(count("faktury", "fv_id = 1"), 0);
    // Deleting an invoice also removes its rows in fv_pozycje.
    QCOMPARE(count("fv_pozycje", "fvp_fv_id = 1"), 0);
    // The list drops the deleted row without a manual refresh.
    QCOMPARE(columnTexts(list, "FV_NR"), QStringList {"2/12/2026"});
}

void TestInvoiceWindows::defaultFilterAndSwitch()
{
    // The default range takes in the 14th day after today, not the 15th day before.
    TFaktury *list = showList(14, -15);
    QAction *toggle = list->action("actFiltr");
    // Invoice 1, dated 14 days ahead, passes the filter; invoice 2, dated 15 days back, does not.
    QCOMPARE(columnTexts(list, "FV_NR"), QStringList {"1/12/2026"});
    QVERIFY(toggle->isCheckable());
    QVERIFY(toggle->isChecked());
    QCOMPARE(toggle->toolTip(), "Włącz/wyłącz filtr danych");

    // Ctrl+F sent to the grid reaches the checkable actFiltr; each press flips both the action's
    // state and the rows shown.
    QTest::keyClick(list->grid(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(columnTexts(list, "FV_NR"), QStringList({"1/12/2026", "2/12/2026"}));
    QVERIFY(!toggle->isChecked());
    QTest::keyClick(list->grid(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(columnTexts(list, "FV_NR"), QStringList {"1/12/2026"});
    QVERIFY(toggle->isChecked());
    // The export takes what the list shows.
    QCOMPARE(list->listedInvoices(), QList<int> {1});
}

void TestInvoiceWindows::filterEdited_data()
{
    // The buyers' tax numbers are 1230597189 and 1231739059.
    QTest::addColumn<QString>("nip");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("whole") << "1231739059" << QStringList {"2/12/2026"};
    // "123" begins both numbers, so the filter matches on the beginning of the tax number.
    QTest::newRow("beginning") << "123" << QStringList({"1/12/2026", "2/12/2026"});
    // Without its hyphen, "123-17" begins only 1231739059.
    QTest::newRow("beginning with hyphens") << "123-17" << QStringList {"2/12/2026"};
    // The country prefix and space are expected to be ignored, leaving the whole of the first
    // buyer's number.
    QTest::newRow("with country prefix") << "PL 1230597189" << QStringList {"1/12/2026"};
    // "727" begins neither number, so no rows are left.
    QTest::newRow("another number") << "727" << QStringList();
}

void TestInvoiceWindows::filterEdited()
{
    QFETCH(QString, nip);
    QFETCH(QStringList, shown);
    TFaktury *list = showList();
    QCOMPARE(columnTexts(list, "FV_NR"), QStringList({"1/12/2026", "2/12/2026"}));
    QString caption;
    onNextModal([&](QWidget *dialog) {
        caption = dialog->windowTitle();
        // The typed number goes into the dialog's NIP box, and btnSelectAndClose applies it and
        // closes the dialog.
        test::type(dialog, "edtNIP", nip);
        click(dialog, "btnSelectAndClose");
    });
    // Ctrl+E triggers actFilterEdit, which opens the dialog handled above.
    QTest::keyClick(list->grid(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(caption, "Warunek filtra danych faktur");
    QCOMPARE(columnTexts(list, "FV_NR"), shown);
    // Applying an edited filter leaves the filter switch on.
    QVERIFY(list->action("actFiltr")->isChecked());
}

void TestInvoiceWindows::sortedColumnIsSearched()
{
    TFaktury *list = showList();
    QHeaderView *header = list->grid()->horizontalHeader();
    const int section = list->model()->columnOfField("FV_NAB_NAZWA");
    // The click lands 10 pixels into the buyer column's title, halfway down the header, so it hits
    // that section whatever its width.
    const QPoint title(header->sectionViewportPosition(section) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    // The first click orders by buyer, which puts invoice 2 first; the second click reverses that
    // order.
    QCOMPARE(columnTexts(list, "FV_NR"), QStringList({"2/12/2026", "1/12/2026"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    QCOMPARE(columnTexts(list, "FV_NR"), QStringList({"1/12/2026", "2/12/2026"}));

    // The search starts on invoice 2, so landing on invoice 1 shows that the search moved the
    // cursor.
    list->dataset()->last();
    QString caption;
    onNextModal([&](QWidget *dialog) {
        caption = dialog->windowTitle();
        // The phrase matches only invoice 1's buyer name.
        test::type(dialog, "edtSzukanaFraza", "transport");
        click(dialog, "btnZamknij");
    });
    QTest::keyClick(list->grid(), Qt::Key_S, Qt::ControlModifier);
    // The caption names the column the list was last sorted on, so the search follows the sort.
    QCOMPARE(caption, "Wyszukiwanie po kolumnie Nabywca");
    QCOMPARE(list->dataset()->value("FV_NR").toString(), "1/12/2026");
}

void TestInvoiceWindows::emptyList()
{
    m_f.db->exec("DELETE FROM wplaty");
    m_f.db->exec("DELETE FROM faktury");
    // With no invoices left, showList's date updates match nothing and the list opens empty.
    TFaktury *list = showList();
    QCOMPARE(list->model()->rowCount(), 0);
    QVERIFY(!list->action("actEksportKsef")->isEnabled());
    // The starting values differ from the expected ones, so a callback that never ran fails every
    // check below.
    QString number = "<not shown>";
    int positions = -1;
    bool canPrint = true;
    onNextModal([&](QWidget *window) {
        number = shown(window, "edtNrFaktury");
        positions = window->findChild<RegisterView *>()->model()->rowCount();
        canPrint = window->findChild<QPushButton *>("btnDrukuj")->isEnabled();
    });
    list->action("actViewInvoice")->trigger();
    // With no invoice current, the window opens with an empty number, no positions and printing
    // disabled.
    QCOMPARE(number, QString());
    QCOMPARE(positions, 0);
    QVERIFY(!canPrint);
}

QTEST_MAIN(TestInvoiceWindows)
#include "tst_invoicewindows.moc"
