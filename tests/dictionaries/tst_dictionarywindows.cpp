/*
 * Drives the mechanics register and the dictionary windows through their actions, grids and
 * dialogs, with a fixture that owns the database and records message boxes. Data-driven layout
 * rows name each window by its class name, and showWindow turns that name into a new window.
 * onDialog registers a handler for the next modal window before running the action that opens it,
 * because that action only returns once the dialog is closed. The other tests edit rows through
 * the windows and then check the dataset's state and row count, the recorded messages and the
 * stored values.
 */
#include "dictionaries/dictionarywindows.h"
#include "dictionaries/dmfmechanicy.h"
#include "dictionaries/mechanicswindow.h"
#include "windowtest.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace garo;

// The mechanics register with its dialog, and the dictionaries edited in their grids.
class TestDictionaryWindows : public QObject
{
    Q_OBJECT
private slots:
    // Each test function runs between m_f.start here and m_f.stop in cleanup, and the windows it
    // opens get their connection through db().
    void init();
    void cleanup();
    void layout_data();
    void layout();
    void mechanicsRegisterSortsAndSearches();
    void mechanicAddedEditedCancelledDeleted();
    void dialogKeepsInputWhenRequiredFieldMissing();
    void dictionaryGrids_data();
    void dictionaryGrids();
    void rowInsertedInGridPostedByLeavingIt();
    void escapeDropsNewRowButUsesKey();
    void invalidRateRefused();
    void lastInvoiceNumberWindow();

private:
    // Hands the window to the fixture to show and returns it with its own type, so window-specific
    // calls stay available.
    template<typename Window> Window *show(Window *window) { return m_f.show(window); }
    RegisterView *showWindow(const QString &window);
    // Runs `fill` on the modal dialog that `open` shows, then clicks `button` in it; a dialog
    // that stayed open (refused save) is closed the way the user would.
    void onDialog(const std::function<void()> &open, const std::function<void(QDialog *)> &fill,
                  const QString &button);
    QSqlDatabase db() const { return m_f.db->db(); }

    test::WindowFixture m_f;
};

void TestDictionaryWindows::init()
{
    m_f.start();
}

void TestDictionaryWindows::cleanup()
{
    m_f.stop();
}

// Maps a window class name, as used in data tags, to a newly shown window; any name not matched
// gives TOstNrFakt.
RegisterView *TestDictionaryWindows::showWindow(const QString &window)
{
    if (window == "TMechanicy")
        return show(new TMechanicy(db()));
    if (window == "TJednostkiMiary")
        return show(new TJednostkiMiary(db()));
    if (window == "TStVAT")
        return show(new TStVAT(db()));
    if (window == "TMarki")
        return show(new TMarki(db()));
    if (window == "TPktUs")
        return show(new TPktUs(db()));
    return show(new TOstNrFakt(db()));
}

void TestDictionaryWindows::onDialog(const std::function<void()> &open,
                                     const std::function<void(QDialog *)> &fill,
                                     const QString &button)
{
    // Stays false if no modal window appears, so the check after open() fails instead of passing
    // silently.
    bool seen = false;
    // Registered before open(), because the dialog's event loop runs inside open() and only this
    // handler can fill it and press a button.
    test::onNextModal([&](QWidget *window) {
        auto *dialog = qobject_cast<QDialog *>(window);
        QVERIFY(dialog);
        seen = true;
        fill(dialog);
        // Only the first button whose text equals `button` exactly is clicked; if none matches,
        // nothing is clicked.
        for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
            if (b->text() == button) {
                b->click();
                break;
            }
        }
    });
    open();
    QVERIFY(seen);
}

void TestDictionaryWindows::layout_data()
{
    QTest::addColumn<test::WindowLayout>("layout");
    // A leading "!" marks an action expected to be disabled: the TOstNrFakt row marks Dodaj and
    // Usuń that way, and lastInvoiceNumberWindow checks both are disabled in its menu.
    const QStringList nav = {"!Pierwszy", "!Poprzedni", "Następny", "Ostatni", "-"};
    // Add, edit, delete, post, cancel: the dictionaries' toolbar before their refresh.
    const QStringList edits = {"&Dodaj", "&Popraw", "&Usuń", "!&Zapisz", "!&Anuluj"};
    // The mechanics menu adds Szukaj before the edit actions, while its toolbar has no Zapisz or
    // Anuluj and puts Szukaj last.
    QTest::newRow("TMechanicy") << test::WindowLayout {
        .caption = "Mechanicy",
        .menuTitle = "&Mechanicy",
        .menu = nav
            + QStringList {"&Szukaj", "-", "&Dodaj", "&Popraw", "&Usuń", "!&Zapisz", "!&Anuluj",
                           "&Odśwież"},
        .toolbar = nav + QStringList {"&Dodaj", "&Popraw", "&Usuń", "&Odśwież", "-", "&Szukaj"},
        .columns = {"Imię", "Nazwisko", "Aktywny", "Nr sys."},
    };
    // Each window keeps its own order and accelerator: the units menu has no Zapisz, and its
    // refresh reads "Odś&wierz" in both menu and toolbar.
    QTest::newRow("TJednostkiMiary") << test::WindowLayout {
        .caption = "Jednostki miary",
        .menuTitle = "&Jednostki miary",
        .menu = nav + QStringList {"&Dodaj", "&Popraw", "&Usuń", "!&Anuluj", "Odś&wierz"},
        .toolbar = nav + edits + QStringList {"Odś&wierz"},
        .columns = {"Nazwa", "Skrót", "Nr sys."},
    };
    QTest::newRow("TStVAT") << test::WindowLayout {
        .caption = "Stawki VAT",
        .menuTitle = "&Stawki VAT",
        .menu = nav
            + QStringList {"&Dodaj", "&Popraw", "&Usuń", "!&Anuluj", "!&Zapisz", "&Odśwież"},
        .toolbar = nav + edits + QStringList {"&Odśwież"},
        .columns = {"Kod", "Wartość", "Nr sys."},
    };
    QTest::newRow("TMarki") << test::WindowLayout {
        .caption = "Marki pojazdów",
        .menuTitle = "&Marki pojazdów",
        .menu = nav
            + QStringList {"&Dodaj", "&Popraw", "&Usuń", "Odś&wież", "!&Zapisz", "!&Anuluj"},
        .toolbar = nav + edits + QStringList {"Odś&wież"},
        .columns = {"Nazwa", "Nr sys."},
    };
    QTest::newRow("TPktUs") << test::WindowLayout {
        .caption = "Punkty obsługowe",
        .menuTitle = "Punkty &obsługowe",
        .menu = nav
            + QStringList {"&Dodaj", "&Popraw", "&Usuń", "!&Anuluj", "!&Zapisz", "&Odśwież"},
        .toolbar = nav + edits + QStringList {"&Odśwież"},
        .columns = {"Nazwa", "Nr sys."},
    };
    // Adding and deleting stand in the menu, never enabled there. The demo data have several
    // invoice series.
    QTest::newRow("TOstNrFakt") << test::WindowLayout {
        .caption = "Ostatni numer faktury",
        .menuTitle = "Ostatni &numer faktury",
        .menu = nav
            + QStringList {"!&Dodaj", "&Popraw", "!&Usuń", "!&Anuluj", "!&Zapisz", "&Odśwież"},
        .toolbar = nav + edits + QStringList {"&Odśwież"},
        .columns = {"Nr kolejny", "Przyrostek", "Nr faktury", "Nr sys."},
    };
}

// The data tag is the window class name, so the same name selects both the window and its expected
// layout.
void TestDictionaryWindows::layout()
{
    QFETCH(test::WindowLayout, layout);
    test::checkLayout(showWindow(QTest::currentDataTag()), layout);
}

void TestDictionaryWindows::mechanicsRegisterSortsAndSearches()
{
    auto *w = show(new TMechanicy(db()));
    QCOMPARE(w->action("actDodajMechanika")->shortcut(), QKeySequence("Ctrl+D"));
    QCOMPARE(w->action("actSearch")->toolTip(), "Szukaj wg zadanej frazy");
    // Sorted by the first name on show, the search primed with that column.
    QCOMPARE(w->model()->markedColumn(), 0);
    QCOMPARE(w->searchData().columnCaption, "Imię");
    QCOMPARE(w->dataset()->currentRow(), 0);
    // Moves to an inactive mechanic, whose "Aktywny" cell (column 2) shows "-".
    QVERIFY(w->dataset()->locate("MCH_F_AKTYWNY", 0));
    QCOMPARE(w->model()->data(w->model()->index(w->dataset()->currentRow(), 2)).toString(), "-");
    // A title click moves the search to that column.
    w->model()->toggleSortByColumn(1);
    QCOMPARE(w->searchData().columnField, "MCH_NAZWISKO");
}

void TestDictionaryWindows::mechanicAddedEditedCancelledDeleted()
{
    auto *w = show(new TMechanicy(db()));
    Dataset &q = *w->dataset();
    const int rows = q.rowCount();

    // Added: active unless cleared.
    onDialog([&] { w->action("actDodajMechanika")->trigger(); },
             [](QDialog *d) {
                 QCOMPARE(d->windowTitle(), "Mechanik");
                 QVERIFY(d->findChild<QCheckBox *>("chkAktywny")->isChecked());
                 QTest::keyClicks(d->findChild<QLineEdit *>("edtImie"), "Zbigniew");
                 QTest::keyClicks(d->findChild<QLineEdit *>("edtNazwisko"), "Zolkiewski");
             },
             "Zapisz");
    // Saving the dialog adds one row and leaves the dataset browsing, with the new row current.
    QCOMPARE(q.rowCount(), rows + 1);
    QCOMPARE(q.state(), Dataset::State::Browse);
    QCOMPARE(q.text("MCH_NAZWISKO"), "Zolkiewski");
    const int key = q.value("MCH_ID").toInt();
    const QString active = "SELECT mch_f_aktywny FROM mechanicy WHERE mch_id = %1";
    // The checkbox was left checked, so the stored flag is 1.
    QCOMPARE(m_f.db->scalar(active.arg(key)).toInt(), 1);

    // Edited.
    onDialog([&] { w->action("actPoprawMechanika")->trigger(); },
             [](QDialog *d) { d->findChild<QCheckBox *>("chkAktywny")->click(); }, "Zapisz");
    // The calculated field clc_f_aktywny shows "-" once the flag is cleared.
    QCOMPARE(q.text("clc_f_aktywny"), "-");

    // Cancelled: no row, but the key is used up.
    onDialog([&] { w->action("actDodajMechanika")->trigger(); },
             [](QDialog *d) { QTest::keyClicks(d->findChild<QLineEdit *>("edtImie"), "Nikt"); },
             "Anuluj");
    // The cancelled add still took a generator value. With the saved row at `key`, the cancelled
    // one used key + 1, so the next append gets key + 2.
    QCOMPARE(q.rowCount(), rows + 1);
    QCOMPARE(q.state(), Dataset::State::Browse);
    q.append();
    QCOMPARE(q.value("MCH_ID").toInt(), key + 2);
    q.cancel();

    // Deleted after the question.
    QVERIFY(q.locate("MCH_ID", key));
    // The answer is set before the delete action runs, because the action asks its question as
    // soon as it is triggered.
    m_f.messages->answer(true);
    w->action("DataSetDelete1")->trigger();
    QCOMPARE(m_f.messages->shown().last().text, "Usunąć bieżący zapis?");
    QCOMPARE(q.rowCount(), rows);
    QVERIFY(!q.locate("MCH_ID", key));
    m_f.messages->clear();
}

// Saving with the required surname empty must show one message naming Nazwisko and keep the dialog
// open with the typed first name; Anuluj then closes it and the dataset goes back to browsing.
void TestDictionaryWindows::dialogKeepsInputWhenRequiredFieldMissing()
{
    auto *w = show(new TMechanicy(db()));
    bool stayedOpen = false;
    onDialog([&] { w->action("actDodajMechanika")->trigger(); },
             [&](QDialog *d) {
                 QTest::keyClicks(d->findChild<QLineEdit *>("edtImie"), "Jan");
                 d->findChild<QPushButton *>("btnSaveAndClose")->click();
                 stayedOpen = d->isVisible();
                 QCOMPARE(d->findChild<QLineEdit *>("edtImie")->text(), "Jan");
             },
             "Anuluj");
    QVERIFY(stayedOpen);
    QCOMPARE(m_f.messages->shown().size(), 1);
    QVERIFY(m_f.messages->shown()[0].text.contains("Nazwisko"));
    QCOMPARE(w->dataset()->state(), Dataset::State::Browse);
    m_f.messages->clear();
}

void TestDictionaryWindows::dictionaryGrids_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("refreshHint");
    QTest::newRow("units") << "TJednostkiMiary"
                           << "Odśwież dane jednostki miary";
    QTest::newRow("vat") << "TStVAT"
                         << "Odśwież dane stawki VAT";
    QTest::newRow("brands") << "TMarki"
                            << "Odśwież dane marki pojazdu";
    // The points window's refresh hint is a plain "Odśwież" with no name after it.
    QTest::newRow("points") << "TPktUs"
                            << "Odśwież";
}

void TestDictionaryWindows::dictionaryGrids()
{
    QFETCH(QString, window);
    QFETCH(QString, refreshHint);
    RegisterView *w = showWindow(window);
    QCOMPARE(w->action(ActionKind::Refresh)->toolTip(), refreshHint);
    // In every dictionary grid the last column is the read-only system key, while the first column
    // can be edited.
    QCOMPARE(w->model()->caption(w->model()->columnCount() - 1), "Nr sys.");
    QVERIFY(!w->model()->isCellEditable(w->model()->columnCount() - 1));
    QVERIFY(w->model()->isCellEditable(0));
}

void TestDictionaryWindows::rowInsertedInGridPostedByLeavingIt()
{
    auto *w = show(new TMarki(db()));
    Dataset &q = *w->dataset();
    const int rows = q.rowCount();
    w->action(ActionKind::Add)->trigger();
    QCOMPARE(q.state(), Dataset::State::Insert);
    // The key shows before the row is saved.
    const QModelIndex keyCell = w->model()->index(q.currentRow(), 1);
    QVERIFY(w->model()->data(keyCell).toInt() > 0);
    auto *editor = w->grid()->findChild<QLineEdit *>();
    QVERIFY(editor && editor->isVisible());
    QTest::keyClicks(editor, "Syrena");
    QTest::keyClick(editor, Qt::Key_Return);
    // Return only closes the cell editor; the row is still being inserted until the grid leaves
    // it.
    QCOMPARE(q.state(), Dataset::State::Insert);
    // Leaving the row saves it.
    QTest::keyClick(w->grid(), Qt::Key_Up);
    QCOMPARE(q.state(), Dataset::State::Browse);
    QCOMPARE(q.rowCount(), rows + 1);
    QCOMPARE(m_f.db->scalar("SELECT COUNT(*) FROM marki WHERE m_nazwa = 'Syrena'").toInt(), 1);
}

void TestDictionaryWindows::escapeDropsNewRowButUsesKey()
{
    auto *w = show(new TJednostkiMiary(db()));
    Dataset &q = *w->dataset();
    const int rows = q.rowCount();
    w->action(ActionKind::Add)->trigger();
    const int key = q.value("JM_ID").toInt();
    auto *editor = w->grid()->findChild<QLineEdit *>();
    QVERIFY(editor && editor->hasFocus());
    // Two Escapes are needed: the first closes the cell editor and the second, on the grid, drops
    // the inserted row.
    QTest::keyClick(editor, Qt::Key_Escape); // closes the cell editor
    QTest::keyClick(w->grid(), Qt::Key_Escape); // drops the row
    QCOMPARE(q.state(), Dataset::State::Browse);
    QCOMPARE(q.rowCount(), rows);
    w->action(ActionKind::Add)->trigger();
    // The dropped row's key is not given back: the next insert gets key + 1.
    QCOMPARE(q.value("JM_ID").toInt(), key + 1);
    w->action(ActionKind::Cancel)->trigger();
    QCOMPARE(q.rowCount(), rows);
}

void TestDictionaryWindows::invalidRateRefused()
{
    auto *w = show(new TStVAT(db()));
    Dataset &q = *w->dataset();
    w->action(ActionKind::Edit)->trigger();
    // Column 1 is the rate value ("Wartość").
    const QModelIndex value = w->model()->index(q.currentRow(), 1);
    w->grid()->setCurrentIndex(value);
    // Types into the value cell and leaves it with Return.
    auto typeRate = [&](const char *text) {
        w->grid()->edit(value);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the cell editor hands its text over when queued
    };
    // Text that is not a number is refused in a box captioned "Błąd", and editing goes on.
    typeRate("duzo");
    QCOMPARE(m_f.messages->shown().size(), 1);
    QCOMPARE(m_f.messages->shown()[0].caption, "Błąd");
    QCOMPARE(q.state(), Dataset::State::Edit);
    // A percent typed where a fraction belongs is refused in the general error box.
    const QVariant rate = q.value("SVAT_WARTOSC");
    // A whole percent such as 22 is refused in a box with the application's caption, and the field
    // keeps the rate it had before.
    typeRate("22");
    QCOMPARE(m_f.messages->shown().size(), 2);
    QCOMPARE(m_f.messages->shown()[1].caption, kAppTitle);
    QVERIFY(m_f.messages->shown()[1].text.contains("0,23 dla stawki 23%"));
    QCOMPARE(q.state(), Dataset::State::Edit);
    QCOMPARE(q.value("SVAT_WARTOSC"), rate);
    // A decimal comma is accepted: "0,07" is stored as 0.07.
    typeRate("0,07");
    w->action(ActionKind::Post)->trigger();
    QCOMPARE(q.state(), Dataset::State::Browse);
    QCOMPARE(q.value("SVAT_WARTOSC").toDouble(), 0.07);
    m_f.messages->clear();
}

void TestDictionaryWindows::lastInvoiceNumberWindow()
{
    auto *w = show(new TOstNrFakt(db()));
    Dataset &q = *w->dataset();
    QCOMPARE(w->windowTitle(), "Ostatni numer faktury");
    QCOMPARE(w->windowMenu()->title(), "Ostatni &numer faktury");
    // Adding and deleting stand in the menu, never enabled there.
    for (QAction *a : w->windowMenu()->actions()) {
        if (a->text() == "&Dodaj" || a->text() == "&Usuń")
            QVERIFY(!a->isEnabled());
    }
    // The menu's Dodaj is disabled, but the toolbar's Add action is enabled and is the one
    // triggered below.
    QVERIFY(w->action(ActionKind::Add)->isEnabled());
    QCOMPARE(w->model()->caption(2), "Nr faktury");
    // The current row's suffix is reused to make the new row a duplicate.
    const QString suffix = q.text("AGN_SUFFIX");

    w->action(ActionKind::Add)->trigger();
    q.setValue("AGN_NR", 12);
    q.setValue("AGN_SUFFIX", suffix);
    w->action(ActionKind::Post)->trigger();
    // A duplicate suffix gives exactly one message, and the row stays in Insert so that the suffix
    // can be changed.
    QCOMPARE(m_f.messages->texts(), QStringList {"Przyrostek " + suffix + " już istnieje."});
    QCOMPARE(q.state(), Dataset::State::Insert);
    q.setValue("AGN_SUFFIX", "1/2027");
    w->action(ActionKind::Post)->trigger();
    QCOMPARE(q.state(), Dataset::State::Browse);
    // The invoice number is built as number, slash, suffix: 12 and "1/2027" give "12/1/2027".
    QCOMPARE(q.text("clc_fakt_nr"), "12/1/2027");
    m_f.messages->clear();
}

// QTEST_MAIN is used here because the windows need a full widget application.
QTEST_MAIN(TestDictionaryWindows)
#include "tst_dictionarywindows.moc"
