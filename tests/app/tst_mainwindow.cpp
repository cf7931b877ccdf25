/*
 * Tests of the main window TMain on a test database held by test::WindowFixture: init starts the
 * fixture and shows a new TMain for each test, cleanup stops it. They check the frame and font,
 * the order of every menu, the end question on each way of closing, registers opening once and
 * coming back restored with their own menu between "Ustawienia" and "Okno", the Window actions,
 * the help and about boxes, a TMain built from a given table of menu entries, and "Połącz
 * ponownie" reading every open window again. Actions are found by object name through
 * TMain::action and triggered directly.
 */
#include "app/mainwindow.h"
#include "data/dataset.h"
#include "data/errors.h"
#include "ui/registerview.h"
#include "windowtest.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

using namespace garo;

namespace {
// How a register opens in the main window.
enum class Shown { Normal, Maximised };
} // namespace

// The fixture's messages record the boxes of tests that do not make their own ScriptedMessages.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void frame();
    void menusInOrder();
    void everyClosePathAsks_data();
    void everyClosePathAsks();
    void noKeepsOpenWindowsAndEdits();
    void registersOpenOnceAndComeBack_data();
    void registersOpenOnceAndComeBack();
    void chosenRegisterComesBackNormal();
    void childMenuFollowsActiveWindow();
    void windowActionsFollowChildren();
    void userManualMissing();
    void aboutBox();
    void menuTable();
    void reconnectReadsTheWindowsAgain();

private:
    // Owns the test database, the config and the recorded messages that each test reaches through
    // it.
    test::WindowFixture m_f;
    TMain *m_main = nullptr;
};

// Texts of the menu bar's top entries, including a child window's own menu while one is active.
static QStringList topMenus(QMainWindow *window)
{
    return test::actionTexts(window->menuBar()->actions());
}

// Separators appear as "-" in the lists this returns, as the expected lists below show.
static QStringList menuTexts(const QMenu *menu)
{
    return test::actionTexts(menu->actions());
}

void TestMainWindow::init()
{
    // The main window reads the workshop's own record key when it is made.
    m_f.start();
    // Made only after start, since the constructor reads from the database.
    m_main = m_f.show(new TMain(m_f.config(), m_f.db->db()));
}

void TestMainWindow::cleanup()
{
    m_f.stop();
}

void TestMainWindow::frame()
{
    QCOMPARE(m_main->windowTitle(), "Motoral v1.0");
    QCOMPARE(m_main->centralWidget()->size().width(), 944);
    QCOMPARE(m_main->font().family(), "Tahoma");
    QCOMPARE(m_main->font().pixelSize(), 11);
}

void TestMainWindow::menusInOrder()
{
    QStringList titles;
    // With no child window open the bar holds nine menus.
    const QList<QAction *> top = m_main->menuBar()->actions();
    for (QAction *a : top)
        titles << a->text();
    QCOMPARE(titles,
             QStringList({"Plik", "Edycja", "Warsztat", "Rozliczenia", "Kartoteki", "Raporty",
                          "Ustawienia", "Okno", "Pomoc"}));
    QCOMPARE(menuTexts(top[0]->menu()),
             QStringList({"Kopia &zapasowa bazy danych…", "&Odtwórz z kopii…", "&Połącz ponownie",
                          "-", "Za&kończ"}));
    QCOMPARE(menuTexts(top[1]->menu()),
             QStringList({"Wy&tnij", "&Kopiuj", "Wkl&ej", "Zazn&acz wszystko"}));
    QCOMPARE(menuTexts(top[2]->menu()),
             QStringList({"&Zlecenia warsztatowe", "&Faktury", "-", "&Planowane usługi",
                          "P&rzypomnienia"}));
    QCOMPARE(menuTexts(top[3]->menu()), QStringList({"&Należności", "&Import wyciągu bankowego…"}));
    QCOMPARE(menuTexts(top[4]->menu()),
             QStringList({"&Pojazdy", "&Kontrahenci", "M&ateriały i części", "&Czynności obsługowe",
                          "&Mechanicy"}));
    QCOMPARE(menuTexts(top[5]->menu()), QStringList({"Rejestr &sprzedaży VAT"}));
    QCOMPARE(menuTexts(top[6]->menu()),
             QStringList({"&Dane użytkownika", "&Słowniki", "&Ostatni numer faktury", "&KSeF",
                          "&Poczta", "P&rzypomnienia", "&JPK"}));
    // actions()[1] of "Ustawienia" is the "&Słowniki" entry, whose submenu holds the dictionaries.
    QCOMPARE(
        menuTexts(top[6]->menu()->actions()[1]->menu()),
        QStringList({"&Jednostki miary", "Stawki &VAT", "&Marki pojazdów", "&Punkty obsługowe"}));
    QCOMPARE(menuTexts(top[7]->menu()),
             QStringList({"&Minimalizuj wszystkie", "&Zamknij", "-", "Ułóż &kaskadowo",
                          "Ułóż obok siebie p&ionowo", "Ułóż obok siebie p&oziomo"}));
    QCOMPARE(menuTexts(top[8]->menu()), QStringList({"&Podręcznik użytkownika", "&O programie"}));
    QCOMPARE(m_main->action("EditCopy1")->shortcut(), QKeySequence("Ctrl+C"));
    QCOMPARE(m_main->action("actJednMiary")->toolTip(), "Jedndnostki miary");
}

void TestMainWindow::everyClosePathAsks_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("yes");
    // Each of the three ways of closing, answered both yes and no: six rows.
    for (const char *path : {"Za&kończ", "close box", "Alt+F4"}) {
        QTest::addRow("%s, Tak", path) << path << true;
        QTest::addRow("%s, Nie", path) << path << false;
    }
}

void TestMainWindow::everyClosePathAsks()
{
    QFETCH(QString, path);
    QFETCH(bool, yes);
    ScriptedMessages messages;
    messages.answer(yes);
    if (path == "Za&kończ")
        m_main->action("FileExit1")->trigger();
    else if (path == "close box")
        m_main->close();
    else
        QTest::keyClick(m_main, Qt::Key_F4, Qt::AltModifier);
    // On the offscreen platform no window manager turns Alt+F4 into a close request.
    if (path == "Alt+F4" && messages.shown().isEmpty())
        QSKIP("Alt+F4 belongs to the window manager");
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown()[0].text, "Zakończyć program?");
    QCOMPARE(messages.shown()[0].caption, "Decyzja");
    QCOMPARE(messages.shown()[0].icon, Messages::Icon::Question);
    // "Tak" hides the main window; "Nie" leaves it shown.
    QCOMPARE(m_main->isVisible(), !yes);
}

void TestMainWindow::noKeepsOpenWindowsAndEdits()
{
    ScriptedMessages messages;
    // Opens the units register and starts an unsaved insert before answering "Nie" to the end
    // question.
    m_main->action("actJednMiary")->trigger();
    auto *view = qobject_cast<RegisterView *>(m_main->mdiArea()->currentSubWindow()->widget());
    QVERIFY(view);
    view->dataset()->append();
    view->dataset()->setValue("JM_NAZWA", "niezapisana");
    messages.answer(false);
    m_main->close();
    // After "Nie" the main window, its one subwindow and the insert in progress all stay as they
    // were.
    QVERIFY(m_main->isVisible());
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 1);
    QCOMPARE(view->dataset()->state(), Dataset::State::Insert);
    QCOMPARE(view->dataset()->text("JM_NAZWA"), "niezapisana");
}

void TestMainWindow::registersOpenOnceAndComeBack_data()
{
    // shown says whether the register opens maximised; menu is the title of its own menu on the
    // menu bar.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<Shown>("shown");
    QTest::addColumn<QString>("menu");
    QTest::newRow("work orders") << "actZW"
                                 << "Zlecenia warsztatowe" << Shown::Maximised
                                 << "&Zlecenia warsztatowe";
    QTest::newRow("invoices") << "actFaktury"
                              << "Faktury zleceń warsztatowych" << Shown::Maximised << "&Faktury";
    QTest::newRow("receivables") << "actNaleznosci"
                                 << "Należności" << Shown::Maximised << "&Należności";
    QTest::newRow("mechanics") << "actMechanicy"
                               << "Mechanicy" << Shown::Maximised << "&Mechanicy";
    QTest::newRow("planned services")
        << "actPlanUs"
        << "Planowane usługi" << Shown::Maximised << "&Planowane usługi";
    QTest::newRow("reminders") << "actPrzypomnienia"
                               << "Przypomnienia" << Shown::Maximised << "&Przypomnienia";
    QTest::newRow("units") << "actJednMiary"
                           << "Jednostki miary" << Shown::Normal << "&Jednostki miary";
    QTest::newRow("vat") << "actStawkiVAT"
                         << "Stawki VAT" << Shown::Normal << "&Stawki VAT";
    QTest::newRow("brands") << "actMarki"
                            << "Marki pojazdów" << Shown::Normal << "&Marki pojazdów";
    QTest::newRow("points") << "actPktUs"
                            << "Punkty obsługowe" << Shown::Normal << "Punkty &obsługowe";
    QTest::newRow("invoice number")
        << "actOstNrFakt"
        << "Ostatni numer faktury" << Shown::Normal << "Ostatni &numer faktury";
}

void TestMainWindow::registersOpenOnceAndComeBack()
{
    QFETCH(QString, action);
    QFETCH(QString, caption);
    QFETCH(Shown, shown);
    QFETCH(QString, menu);
    QAction *open = m_main->action(action);
    QVERIFY(open->isEnabled());
    open->trigger();
    QMdiSubWindow *sub = m_main->mdiArea()->currentSubWindow();
    QVERIFY(sub);
    QCOMPARE(sub->windowTitle(), caption);
    QCOMPARE(sub->isMaximized(), shown == Shown::Maximised);
    // The window's own menu stands between "Ustawienia" and "Okno" while it is active.
    QCOMPARE(topMenus(m_main),
             QStringList({"Plik", "Edycja", "Warsztat", "Rozliczenia", "Kartoteki", "Raporty",
                          "Ustawienia", menu, "Okno", "Pomoc"}));

    // Triggered again while minimised: the same subwindow comes back in normal state and no second
    // one is made.
    sub->showMinimized();
    open->trigger();
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 1);
    QCOMPARE(m_main->mdiArea()->currentSubWindow(), sub);
    QVERIFY(!sub->isMinimized() && !sub->isMaximized());

    sub->close();
    // Polled, since the closed subwindow leaves the list only after its events are processed.
    QTRY_COMPARE(m_main->mdiArea()->subWindowList().size(), 0);
    // The register's own menu goes with it, leaving the nine menus.
    QCOMPARE(topMenus(m_main).size(), 9);
    open->trigger();
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 1);
    // Opening again after a close makes a new subwindow.
    QVERIFY(m_main->mdiArea()->currentSubWindow() != sub);
}

// A register chosen from the menu while another one fills the frame comes to the front in its
// own state: normal when first opened so, restored when open already.
void TestMainWindow::chosenRegisterComesBackNormal()
{
    QMdiArea *mdi = m_main->mdiArea();
    m_main->action("actMechanicy")->trigger();
    QMdiSubWindow *mechanics = mdi->currentSubWindow();
    QVERIFY(mechanics->isMaximized());
    // Opening "Marki pojazdów" over the maximised mechanics window leaves the new window normal.
    m_main->action("actMarki")->trigger();
    QMdiSubWindow *brands = mdi->currentSubWindow();
    QVERIFY(brands != mechanics);
    QVERIFY(!brands->isMaximized());
    m_main->action("actMechanicy")->trigger();
    QCOMPARE(mdi->currentSubWindow(), mechanics);
    QVERIFY(!mechanics->isMaximized() && !mechanics->isMinimized());

    // Maximised by hand, then covered by the brands window: coming back, it is still not
    // maximised.
    mechanics->showMaximized();
    m_main->action("actMarki")->trigger();
    QCOMPARE(mdi->currentSubWindow(), brands);
    QVERIFY(!brands->isMaximized());
    m_main->action("actMechanicy")->trigger();
    QCOMPARE(mdi->currentSubWindow(), mechanics);
    QVERIFY(!mechanics->isMaximized());
}

void TestMainWindow::childMenuFollowsActiveWindow()
{
    m_main->action("actMarki")->trigger();
    m_main->action("actPktUs")->trigger();
    QVERIFY(topMenus(m_main).contains("Punkty &obsługowe"));
    QVERIFY(!topMenus(m_main).contains("&Marki pojazdów"));
    // Activating the other subwindow swaps the register menu on the bar.
    m_main->mdiArea()->activatePreviousSubWindow();
    QVERIFY(topMenus(m_main).contains("&Marki pojazdów"));
    QVERIFY(!topMenus(m_main).contains("Punkty &obsługowe"));
}

void TestMainWindow::windowActionsFollowChildren()
{
    // The Window menu's arranging actions are disabled while no subwindow is open.
    QVERIFY(!m_main->action("WindowCascade1")->isEnabled());
    m_main->action("actMarki")->trigger();
    QTRY_VERIFY(m_main->action("WindowCascade1")->isEnabled());
    QVERIFY(m_main->action("WindowClose1")->isEnabled());
    m_main->action("WindowClose1")->trigger();
    // Polled because the closed subwindow leaves the area only after its events run.
    QTRY_VERIFY(!m_main->action("WindowCascade1")->isEnabled());
}

void TestMainWindow::userManualMissing()
{
    ScriptedMessages messages;
    // No manual file lies in the fixture's folder, so one error box names the path where it was
    // looked for.
    m_main->action("actUserManual")->trigger();
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown()[0].caption, "Błąd");
    QCOMPARE(messages.shown()[0].text,
             "Nie znaleziono pliku pomocy. \rPlik pomocy: " + m_f.db->folder() + "/garo.qch.");
}

void TestMainWindow::aboutBox()
{
    TAboutBox box(m_main);
    QCOMPARE(box.windowTitle(), "O programie");
    QCOMPARE(box.size(), QSize(258, 195));
    bool textFound = false;
    for (QLabel *l : box.findChildren<QLabel *>())
        textFound |= l->text() == "Program wspomagający prowadzenie warsztatu samochodowego.";
    QVERIFY(textFound);
    // The picture, at its full size, stands inside the panel, the panel inside the dialog.
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto *panel = box.findChild<QFrame *>("pnlAbout");
    auto *picture = box.findChild<QLabel *>("imgAbout");
    QVERIFY(panel && picture);
    QCOMPARE(picture->size(), QSize(226, 58));
    // The picture's rectangle in panel coordinates; on failure the message prints it as x,y WxH.
    const QRect inPanel(picture->mapTo(panel, QPoint()), picture->size());
    QVERIFY2(panel->contentsRect().contains(inPanel),
             qPrintable(QString("%1,%2 %3x%4")
                            .arg(inPanel.x())
                            .arg(inPanel.y())
                            .arg(inPanel.width())
                            .arg(inPanel.height())));
    QVERIFY(box.rect().contains(panel->geometry()));
}

void TestMainWindow::menuTable()
{
    // Two entries: one with no create function, and one under the "&Słowniki" submenu with a
    // separator before it and maximised off.
    const QList<MenuEntry> entries = {
        {.menu = "Warsztat", .name = "actNic", .caption = "&Nic"},
        {.menu = "Ustawienia/&Słowniki",
         .name = "actOkno",
         .caption = "&Okno",
         .hint = "Okno próbne",
         .create = [](const WindowContext &) { return new QLabel("próbne"); },
         .maximised = false,
         .separatorBefore = true},
    };
    // Built from this table alone, the window's menus hold only the table's items, as the checks
    // below show.
    TMain main(m_f.config(), m_f.db->db(), entries);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    const QList<QAction *> top = main.menuBar()->actions();
    QCOMPARE(menuTexts(top[2]->menu()), QStringList {"&Nic"});
    QCOMPARE(menuTexts(top[6]->menu()->actions()[1]->menu()), QStringList({"-", "&Okno"}));
    // An item whose window is not part of the program yet stands there disabled.
    QVERIFY(!main.action("actNic")->isEnabled());
    QAction *open = main.action("actOkno");
    // The category is the title of the top menu the entry's path starts with.
    QCOMPARE(open->property("category").toString(), "Ustawienia");
    QCOMPARE(open->toolTip(), "Okno próbne");
    open->trigger();
    QMdiSubWindow *sub = main.mdiArea()->currentSubWindow();
    QVERIFY(sub);
    QVERIFY(!sub->isMaximized());
    QCOMPARE(qobject_cast<QLabel *>(sub->widget())->text(), "próbne");

    // An entry naming a menu the main menu does not have is a mistake found at once.
    const QList<MenuEntry> wrong = {{.menu = "Kartoteka", .name = "actX", .caption = "&X"}};
    // "Kartoteka" is not a top menu title, so the constructor throws Error.
    QVERIFY_THROWS_EXCEPTION(Error, TMain(m_f.config(), m_f.db->db(), wrong));
}

// "Połącz ponownie" opens the connection again and every open window reads its rows again;
// an edit in progress stays in its window.
void TestMainWindow::reconnectReadsTheWindowsAgain()
{
    m_main->action("actMechanicy")->trigger();
    QMdiSubWindow *sub = m_main->mdiArea()->currentSubWindow();
    QVERIFY(sub);
    Dataset *mechanics = nullptr;
    // The open dataset with MCH_NAZWISKO and no master is the register's own list, not a detail of
    // it.
    for (Dataset *d : sub->findChildren<Dataset *>()) {
        if (d->isOpen() && d->fieldIndex("MCH_NAZWISKO") >= 0 && !d->master())
            mechanics = d;
    }
    QVERIFY(mechanics);
    const int rows = mechanics->rowCount();
    // Inserted past the program, so only a fresh read can show the row.
    m_f.db->exec("INSERT INTO mechanicy (mch_id, mch_imie, mch_nazwisko, mch_f_aktywny)"
                 " VALUES (GEN_ID(g_mechanicy, 1), 'Jan', 'Nowy', 1)");
    m_main->action("actPolaczPonownie")->trigger();
    // One message reports the new connection, and the list has read the inserted row.
    QCOMPARE(m_f.messages->shown().size(), 1);
    QCOMPARE(m_f.messages->shown().last().text, "Połączono ponownie z serwerem bazy danych.");
    QCOMPARE(mechanics->rowCount(), rows + 1);
    m_f.messages->clear();

    // Once more with an edit under way: it is kept, and saved on the new attachment.
    mechanics->edit();
    mechanics->setValue("MCH_IMIE", "Janusz");
    m_main->action("actPolaczPonownie")->trigger();
    // The edit in progress survives the reconnect with its value, and only the reconnect message
    // is shown.
    QCOMPARE(mechanics->state(), Dataset::State::Edit);
    QCOMPARE(mechanics->text("MCH_IMIE"), "Janusz");
    QCOMPARE(m_f.messages->texts(), QStringList {"Połączono ponownie z serwerem bazy danych."});
    m_f.messages->clear();
    // The kept edit is saved on the new connection.
    QVERIFY(mechanics->post());
}

// QTEST_MAIN makes the application object and runs every slot of TestMainWindow.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
