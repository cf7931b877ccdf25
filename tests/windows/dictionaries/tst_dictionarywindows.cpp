/*
 * Qt Test cases that open each dictionary register window and check its menu, toolbar and columns.
 * They then drive adding, editing, cancelling and deleting rows, either through the mechanics'
 * modal dialog or by typing into the grid's cell editors. The fixture is started in init and
 * stopped in cleanup around every slot. Results are read back both from the window's dataset and
 * by direct SQL through the fixture. Message boxes go to the fixture's recorder, which a test
 * answers before the action that asks and clears afterwards. Helpers open a window from its class
 * name, script the next modal dialog, and type into a grid cell one character at a time.
 */
#include "modules/dictionaries/dmfmechanicy.h"
#include "windows/dictionaries/dictionarywindows.h"
#include "windows/dictionaries/mechanicswindow.h"
#include "windowtest.h"

#include "data/numbering.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>

using namespace garo;

// The mechanics register with its dialog, and the dictionaries edited in their grids.
class TestDictionaryWindows : public QObject
{
    Q_OBJECT
private slots:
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
    void cancelDropsEditWhateverCellHolds_data();
    void cancelDropsEditWhateverCellHolds();
    void shortcutsWorkInsideCellEditor();
    void newRowAtCursor();
    void reReadStaysOnRecord();
    void lastInvoiceNumberWindow();
    void savedSuffixLeavesCounterDrawnMeanwhile();

private:
    // Forwards to the fixture's show but returns the pointer as the window's own class, so tests
    // can call members of TMechanicy, TStVAT and the others directly.
    template<typename Window> Window *show(Window *window) { return m_f.show(window); }
    RegisterView *showWindow(const QString &window);
    // Runs `fill` on the modal dialog that `open` shows, then clicks `button` in it; a dialog
    // that stayed open (refused save) is closed the way the user would.
    void onDialog(const std::function<void()> &open, const std::function<void(QDialog *)> &fill,
                  const QString &button);
    QSqlDatabase db() const { return m_f.db->db(); }
    // Opens the cell editor of `column` in the current row and types `text` into it.
    static QLineEdit *typeInCell(RegisterView *w, int column, const QString &text);

    // Owns the database, the message recorder and the shown windows. Every slot relies on init
    // having started it, and cleanup stops it.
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

// Maps a class name, as used by data tags and rows, to a new window of that class. Any name not
// listed opens TOstNrFakt, which is how the layout row tagged TOstNrFakt reaches it.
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
    // The handler is registered before open() runs, because the dialog is modal and open() returns
    // only after it closes. seen proves the handler ran, so a dialog that never appeared fails the
    // test instead of passing unnoticed.
    bool seen = false;
    test::onNextModal([&](QWidget *window) {
        auto *dialog = qobject_cast<QDialog *>(window);
        QVERIFY(dialog);
        seen = true;
        fill(dialog);
        // Only the first button whose visible text equals `button` exactly is clicked. If none
        // matches, no button is clicked here.
        for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
            if (b->text() == button) {
                b->click();
                break;
            }
        }
    });
    open();
    // QVERIFY inside the lambda returns only from the lambda, so this check is what fails the slot
    // when no dialog was shown.
    QVERIFY(seen);
}

void TestDictionaryWindows::layout_data()
{
    QTest::addColumn<test::WindowLayout>("layout");
    // A leading "!" marks an action that must be disabled, and "-" marks a separator. On show the
    // cursor stands on the first row, so first and previous start disabled.
    const QStringList nav = {"!Pierwszy", "!Poprzedni", "Następny", "Ostatni", "-"};
    // Add, edit, delete, post, cancel: the dictionaries' toolbar before their refresh.
    const QStringList edits = {"&Dodaj", "&Popraw", "&Usuń", "!&Zapisz", "!&Anuluj"};
    // Each window orders its menu differently, so the menu list is spelled out per row rather than
    // built from `edits`. The mechanics toolbar has no post or cancel entries.
    QTest::newRow("TMechanicy") << test::WindowLayout {
        .caption = "Mechanicy",
        .menuTitle = "&Mechanicy",
        .menu = nav
            + QStringList {"&Szukaj", "-", "&Dodaj", "&Popraw", "&Usuń", "!&Zapisz", "!&Anuluj",
                           "&Odśwież"},
        .toolbar = nav + QStringList {"&Dodaj", "&Popraw", "&Usuń", "&Odśwież", "-", "&Szukaj"},
        .columns = {"Imię", "Nazwisko", "Aktywny", "Nr sys."},
    };
    // The units menu carries cancel but no post entry, and its refresh caption is spelled
    // "Odś&wierz", unlike the other windows.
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
        .menu
        = nav + QStringList {"&Dodaj", "&Popraw", "&Usuń", "!&Anuluj", "!&Zapisz", "&Odśwież"},
        .toolbar = nav + edits + QStringList {"&Odśwież"},
        .columns = {"Kod", "Wartość", "Nr sys."},
    };
    QTest::newRow("TMarki") << test::WindowLayout {
        .caption = "Marki pojazdów",
        .menuTitle = "&Marki pojazdów",
        .menu
        = nav + QStringList {"&Dodaj", "&Popraw", "&Usuń", "Odś&wież", "!&Zapisz", "!&Anuluj"},
        .toolbar = nav + edits + QStringList {"Odś&wież"},
        .columns = {"Nazwa", "Nr sys."},
    };
    QTest::newRow("TPktUs") << test::WindowLayout {
        .caption = "Punkty obsługowe",
        .menuTitle = "Punkty &obsługowe",
        .menu
        = nav + QStringList {"&Dodaj", "&Popraw", "&Usuń", "!&Anuluj", "!&Zapisz", "&Odśwież"},
        .toolbar = nav + edits + QStringList {"&Odśwież"},
        .columns = {"Nazwa", "Nr sys."},
    };
    // Adding and deleting stand in the menu, never enabled there. The demo data have several
    // invoice series.
    QTest::newRow("TOstNrFakt") << test::WindowLayout {
        .caption = "Ostatni numer faktury",
        .menuTitle = "Ostatni &numer faktury",
        .menu
        = nav + QStringList {"!&Dodaj", "&Popraw", "!&Usuń", "!&Anuluj", "!&Zapisz", "&Odśwież"},
        .toolbar = nav + edits + QStringList {"&Odśwież"},
        .columns = {"Nr kolejny", "Przyrostek", "Nr faktury", "Nr sys."},
    };
}

void TestDictionaryWindows::layout()
{
    QFETCH(test::WindowLayout, layout);
    // The data tag doubles as the class name, so showWindow opens the window that the row
    // describes.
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
    // Moves onto an inactive mechanic (flag 0); its column 2 must render as "-".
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
    // Row count before the test, so each step is checked relative to the demo data rather than to
    // a fixed number.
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
    QCOMPARE(q.rowCount(), rows + 1);
    QCOMPARE(q.state(), Dataset::State::Browse);
    QCOMPARE(q.text("MCH_NAZWISKO"), "Zolkiewski");
    // The new key is read from the dataset after the post. The SQL then confirms the stored flag
    // is 1, because the checkbox was left as the dialog opened it.
    const int key = q.value("MCH_ID").toInt();
    const QString active = "SELECT mch_f_aktywny FROM mechanicy WHERE mch_id = %1";
    QCOMPARE(m_f.db->scalar(active.arg(key)).toInt(), 1);

    // Edited.
    onDialog([&] { w->action("actPoprawMechanika")->trigger(); },
             [](QDialog *d) { d->findChild<QCheckBox *>("chkAktywny")->click(); }, "Zapisz");
    // The click clears the checkbox, and the calculated column clc_f_aktywny then shows "-" for
    // the saved row.
    QCOMPARE(q.text("clc_f_aktywny"), "-");

    // Cancelled: no row, but the key is used up.
    onDialog([&] { w->action("actDodajMechanika")->trigger(); },
             [](QDialog *d) { QTest::keyClicks(d->findChild<QLineEdit *>("edtImie"), "Nikt"); },
             "Anuluj");
    QCOMPARE(q.rowCount(), rows + 1);
    QCOMPARE(q.state(), Dataset::State::Browse);
    // Appending and cancelling probes the next key. The cancelled dialog took key + 1, so the
    // probe gets key + 2 (for example, key 7: 8 is lost and the probe shows 9).
    q.append();
    QCOMPARE(q.value("MCH_ID").toInt(), key + 2);
    q.cancel();

    // Deleted after the question.
    QVERIFY(q.locate("MCH_ID", key));
    // The answer is queued before the delete, because the confirmation box is shown synchronously
    // inside trigger().
    m_f.messages->answer(true);
    w->action("DataSetDelete1")->trigger();
    QCOMPARE(m_f.messages->shown().last().text, "Usunąć bieżący zapis?");
    QCOMPARE(q.rowCount(), rows);
    QVERIFY(!q.locate("MCH_ID", key));
    // Clears the recorded messages so none carry over to the next test.
    m_f.messages->clear();
}

void TestDictionaryWindows::dialogKeepsInputWhenRequiredFieldMissing()
{
    auto *w = show(new TMechanicy(db()));
    bool stayedOpen = false;
    onDialog([&] { w->action("actDodajMechanika")->trigger(); },
             [&](QDialog *d) {
                 QTest::keyClicks(d->findChild<QLineEdit *>("edtImie"), "Jan");
                 // Save is pressed inside the fill step while the dialog is still open. It is
                 // refused because Nazwisko is empty, so the dialog stays visible with the typed
                 // first name. onDialog then closes it with "Anuluj".
                 d->findChild<QPushButton *>("btnSaveAndClose")->click();
                 stayedOpen = d->isVisible();
                 QCOMPARE(d->findChild<QLineEdit *>("edtImie")->text(), "Jan");
             },
             "Anuluj");
    QVERIFY(stayedOpen);
    // Exactly one message, and it names the missing field.
    QCOMPARE(m_f.messages->shown().size(), 1);
    QVERIFY(m_f.messages->shown()[0].text.contains("Nazwisko"));
    // Cancelling after the refusal leaves the dataset browsing, with nothing inserted.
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
    QTest::newRow("points") << "TPktUs"
                            << "Odśwież";
}

void TestDictionaryWindows::dictionaryGrids()
{
    QFETCH(QString, window);
    QFETCH(QString, refreshHint);
    RegisterView *w = showWindow(window);
    QCOMPARE(w->action(ActionKind::Refresh)->toolTip(), refreshHint);
    // In each of these grids the last column is the system key "Nr sys.", which cannot be edited,
    // while the first column can.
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
    // Adding opens the cell editor at once, without a separate edit step.
    auto *editor = w->grid()->findChild<QLineEdit *>();
    QVERIFY(editor && editor->isVisible());
    QTest::keyClicks(editor, "Syrena");
    // Return only closes the cell editor; the row stays in Insert until the cursor leaves it.
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(q.state(), Dataset::State::Insert);
    // Leaving the row saves it (the new row stands at the cursor, the first row).
    QCOMPARE(q.currentRow(), 0);
    // Moving down off the new row is what posts it, and the SQL count confirms it reached the
    // table once.
    QTest::keyClick(w->grid(), Qt::Key_Down);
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
    QTest::keyClick(editor, Qt::Key_Escape); // closes the cell editor
    QTest::keyClick(w->grid(), Qt::Key_Escape); // drops the row
    QCOMPARE(q.state(), Dataset::State::Browse);
    QCOMPARE(q.rowCount(), rows);
    w->action(ActionKind::Add)->trigger();
    // The dropped row's key was not given back: the next added row gets key + 1.
    QCOMPARE(q.value("JM_ID").toInt(), key + 1);
    // Cancels the probe row so the table ends as it began.
    w->action(ActionKind::Cancel)->trigger();
    QCOMPARE(q.rowCount(), rows);
}

void TestDictionaryWindows::invalidRateRefused()
{
    auto *w = show(new TStVAT(db()));
    Dataset &q = *w->dataset();
    // Puts the current row into Edit first, so each refused value can be checked against a row
    // still in Edit.
    w->action(ActionKind::Edit)->trigger();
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
        // Without this, the editor's text would not yet have reached the dataset when the checks
        // below run.
        QCoreApplication::processEvents(); // the cell editor hands its text over when queued
    };
    // Text that is not a number is refused in a box captioned "Błąd", and the row stays in Edit.
    typeRate("duzo");
    QCOMPARE(m_f.messages->shown().size(), 1);
    QCOMPARE(m_f.messages->shown()[0].caption, "Błąd");
    QCOMPARE(q.state(), Dataset::State::Edit);
    // A percent typed where a fraction belongs is refused in the general error box.
    const QVariant rate = q.value("SVAT_WARTOSC");
    // "22" parses as a number but is read as a percent. It is refused in the box captioned with
    // the application title, its text cites 0,23 for 23%, and the stored value stays as it was.
    typeRate("22");
    QCOMPARE(m_f.messages->shown().size(), 2);
    QCOMPARE(m_f.messages->shown()[1].caption, kAppTitle);
    QVERIFY(m_f.messages->shown()[1].text.contains("0,23 dla stawki 23%"));
    QCOMPARE(q.state(), Dataset::State::Edit);
    QCOMPARE(q.value("SVAT_WARTOSC"), rate);
    // A fraction with a decimal comma is accepted and posts as 0.07. QCOMPARE on doubles compares
    // fuzzily.
    typeRate("0,07");
    w->action(ActionKind::Post)->trigger();
    QCOMPARE(q.state(), Dataset::State::Browse);
    QCOMPARE(q.value("SVAT_WARTOSC").toDouble(), 0.07);
    m_f.messages->clear();
}

QLineEdit *TestDictionaryWindows::typeInCell(RegisterView *w, int column, const QString &text)
{
    const QModelIndex cell = w->model()->index(w->dataset()->currentRow(), column);
    w->grid()->setCurrentIndex(cell);
    // The grid gets focus first so that the opened editor becomes the focus widget, which is how
    // the editor is found. If the cell opens no QLineEdit, nullptr is returned.
    w->grid()->setFocus();
    w->grid()->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!editor)
        return nullptr;
    editor->selectAll();
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
    return editor;
}

void TestDictionaryWindows::cancelDropsEditWhateverCellHolds_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("newRow");
    // Four ways of cancelling times a new or an edited row give eight rows, tagged for example
    // "Escape, new row".
    for (const char *how : {"toolbar", "Ctrl+A", "Escape", "close"}) {
        QTest::addRow("%s, new row", how) << how << true;
        QTest::addRow("%s, edited row", how) << how << false;
    }
}

// Letters in the rate's cell and "Anuluj" (its button, its shortcut, Escape, or closing the
// window): the edit goes at once, without a word about the letters.
void TestDictionaryWindows::cancelDropsEditWhateverCellHolds()
{
    QFETCH(QString, how);
    QFETCH(bool, newRow);
    auto *w = show(new TStVAT(db()));
    Dataset &q = *w->dataset();
    const int rows = q.rowCount();
    const QVariant rate = q.value("SVAT_WARTOSC");
    if (newRow) {
        w->action(ActionKind::Add)->trigger();
        // A new row gets "X" in its first cell before the rate cell, so both cases end with the
        // letters "abc" open in the rate's editor.
        QVERIFY(typeInCell(w, 0, "X"));
    }
    QLineEdit *editor = typeInCell(w, 1, "abc");
    QVERIFY(editor);
    QCOMPARE(q.state(), newRow ? Dataset::State::Insert : Dataset::State::Edit);
    if (how == "toolbar") {
        // Clicks the toolbar's real button widget rather than triggering the action, so the click
        // comes from outside the open cell editor.
        QWidget *button = w->toolBar()->widgetForAction(w->action(ActionKind::Cancel));
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (how == "Ctrl+A") {
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    } else if (how == "Escape") {
        QTest::keyClick(editor, Qt::Key_Escape);
    } else {
        // Closing must succeed without any message. The window is not checked after this; the
        // table must still hold the starting number of rows.
        QVERIFY(w->close());
        QCOMPARE(m_f.messages->texts(), QStringList());
        QCOMPARE(m_f.db->scalar("SELECT COUNT(*) FROM stawki_vat").toInt(), rows);
        return;
    }
    // Lets queued editor events run before the state is checked.
    QCoreApplication::processEvents();
    QCOMPARE(m_f.messages->texts(), QStringList());
    QCOMPARE(q.state(), Dataset::State::Browse);
    QCOMPARE(q.rowCount(), rows);
    QCOMPARE(q.value("SVAT_WARTOSC"), rate);
    // The cell editor must be closed as well, not only the row cancelled.
    QVERIFY(!w->grid()->isEditingCell());
}

// The window's shortcuts as its menu shows them, pressed while a cell is being typed in: the
// typed text goes to the row first, or is refused as the toolbar button would refuse it.
void TestDictionaryWindows::shortcutsWorkInsideCellEditor()
{
    auto *w = show(new TStVAT(db()));
    Dataset &q = *w->dataset();
    // Typing in a row puts it into Edit, so saving and cancelling are at hand.
    QLineEdit *editor = typeInCell(w, 0, "VAT 5");
    QCOMPARE(q.state(), Dataset::State::Edit);
    QVERIFY(w->action(ActionKind::Post)->isEnabled());
    // The key is kept as text to build the SQL that reads the saved code back.
    const QString key = q.text("SVAT_ID");
    // Ctrl+Z saves the row from inside the editor, and the SQL shows the typed code reached the
    // table.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(q.state(), Dataset::State::Browse);
    QCOMPARE(m_f.db->scalar("SELECT svat_kod FROM stawki_vat WHERE svat_id = " + key), "VAT 5");

    // A text the rate refuses is refused: the cell keeps it, the row stays in Edit.
    editor = typeInCell(w, 1, "pół");
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCOMPARE(m_f.messages->texts(), QStringList {"'pół' nie jest poprawną liczbą."});
    m_f.messages->clear();
    QCOMPARE(q.state(), Dataset::State::Edit);
    QVERIFY(w->grid()->isEditingCell());
    QCOMPARE(editor->text(), "pół");

    // Ctrl+A drops it, rather than selecting the cell's text.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(q.state(), Dataset::State::Browse);
    QCOMPARE(m_f.messages->texts(), QStringList());

    // Ctrl+D adds a row from inside a cell too, after saving what was typed.
    editor = typeInCell(w, 0, "VAT 5a");
    // The typed code is saved to the current row's key before the new row opens in Insert.
    QTest::keyClick(editor, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(q.state(), Dataset::State::Insert);
    QCOMPARE(m_f.db->scalar("SELECT svat_kod FROM stawki_vat WHERE svat_id = " + key), "VAT 5a");
    // Cancels the new row left open by Ctrl+D.
    w->action(ActionKind::Cancel)->trigger();
}

void TestDictionaryWindows::newRowAtCursor()
{
    auto *w = show(new TMarki(db()));
    Dataset &q = *w->dataset();
    // Third row. Adding inserts at the cursor, so the former third name moves down to row 3.
    QVERIFY(q.setCurrentRow(2));
    const QString third = q.text("M_NAZWA");
    w->action(ActionKind::Add)->trigger();
    QCOMPARE(q.currentRow(), 2);
    QCOMPARE(w->grid()->currentIndex().row(), 2);
    QCOMPARE(w->model()->data(w->model()->index(3, 0)).toString(), third);
    QLineEdit *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClicks(editor, "Autosan");
    // Ctrl+Z posts the new name, and the cursor stays on row 2, where it was typed.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(q.state(), Dataset::State::Browse);
    QCOMPARE(q.currentRow(), 2);
    QCOMPARE(q.text("M_NAZWA"), "Autosan");
}

// Rows added and removed at another workstation: the refresh action and a title click read
// the rows again and stay on the record the user was on.
void TestDictionaryWindows::reReadStaysOnRecord()
{
    auto *w = show(new TMarki(db()));
    Dataset &q = *w->dataset();
    // A middle row, so the rows inserted below cannot leave the cursor on the same index by
    // chance.
    QVERIFY(q.setCurrentRow(q.rowCount() / 2));
    const QString name = q.text("M_NAZWA");
    // Direct SQL stands in for another workstation; the window learns of these rows only when it
    // reads again.
    m_f.db->exec("INSERT INTO marki VALUES (GEN_ID(g_marki, 1), 'AAA')");
    m_f.db->exec("INSERT INTO marki VALUES (GEN_ID(g_marki, 1), 'AAB')");
    // The refresh must return to the same record by its name, and the grid's cursor must agree
    // with the dataset's.
    w->action(ActionKind::Refresh)->trigger();
    QCOMPARE(q.text("M_NAZWA"), name);
    QCOMPARE(w->grid()->currentIndex().row(), q.currentRow());
    m_f.db->exec("DELETE FROM marki WHERE m_nazwa = 'AAA'");
    // The click lands 5 pixels inside the first column's title. Because that column is already the
    // sort column, the order flips to descending.
    QTest::mouseClick(w->grid()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(w->grid()->horizontalHeader()->sectionViewportPosition(0) + 5, 5));
    QCOMPARE(q.sortOrder(), Qt::DescendingOrder);
    // The same record is found again after the deleted row and the reversed order.
    QCOMPARE(q.text("M_NAZWA"), name);
    QCOMPARE(w->grid()->currentIndex().row(), q.currentRow());
}

void TestDictionaryWindows::lastInvoiceNumberWindow()
{
    auto *w = show(new TOstNrFakt(db()));
    Dataset &q = *w->dataset();
    QCOMPARE(w->windowTitle(), "Ostatni numer faktury");
    QCOMPARE(w->windowMenu()->title(), "Ostatni &numer faktury");
    // Adding and deleting stand in the menu, never enabled there.
    for (QAction *a : w->windowMenu()->actions()) {
        // In the menu Add and Delete are always disabled, while the toolbar's Add action is
        // enabled.
        if (a->text() == "&Dodaj" || a->text() == "&Usuń")
            QVERIFY(!a->isEnabled());
    }
    QVERIFY(w->action(ActionKind::Add)->isEnabled());
    QCOMPARE(w->model()->caption(2), "Nr faktury");
    // The current series' suffix, reused below so the first post hits a duplicate.
    const QString suffix = q.text("AGN_SUFFIX");

    w->action(ActionKind::Add)->trigger();
    q.setValue("AGN_NR", 12);
    q.setValue("AGN_SUFFIX", suffix);
    w->action(ActionKind::Post)->trigger();
    // The duplicate suffix is refused with one message naming it, and the row stays in Insert.
    QCOMPARE(m_f.messages->texts(), QStringList {"Przyrostek " + suffix + " już istnieje."});
    QCOMPARE(q.state(), Dataset::State::Insert);
    q.setValue("AGN_SUFFIX", "1/2027");
    w->action(ActionKind::Post)->trigger();
    QCOMPARE(q.state(), Dataset::State::Browse);
    // The calculated invoice number joins the counter and the suffix with "/": 12 and "1/2027"
    // give "12/1/2027".
    QCOMPARE(q.text("clc_fakt_nr"), "12/1/2027");
    m_f.messages->clear();
}

// The window stays open while invoices are numbered elsewhere; retyping a series' suffix and
// saving does not put its counter back, so no number is given twice.
void TestDictionaryWindows::savedSuffixLeavesCounterDrawnMeanwhile()
{
    auto *w = show(new TOstNrFakt(db()));
    Dataset &q = *w->dataset();
    const QString suffix = q.text("AGN_SUFFIX");
    const int counter = q.value("AGN_NR").toInt();
    // Draws two numbers as invoicing elsewhere would. For example, with a counter of 5 the numbers
    // are "6/suffix" and then "7/suffix".
    for (int i = 1; i <= 2; ++i) {
        QCOMPARE(nextNumber(kInvoiceObject, "", suffix, "/", db()),
                 QString("%1/%2").arg(counter + i).arg(suffix));
    }
    // Retypes the same suffix and saves with Ctrl+Z. The next number drawn is still counter + 3,
    // so the save did not write back the counter the window had read.
    QLineEdit *editor = typeInCell(w, 1, suffix);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(q.state(), Dataset::State::Browse);
    QCOMPARE(nextNumber(kInvoiceObject, "", suffix, "/", db()),
             QString("%1/%2").arg(counter + 3).arg(suffix));
    // A counter the user does change is saved, as before.
    typeInCell(w, 0, "100");
    w->action(ActionKind::Post)->trigger();
    QCOMPARE(nextNumber(kInvoiceObject, "", suffix, "/", db()), QString("101/%1").arg(suffix));
}

QTEST_MAIN(TestDictionaryWindows)
#include "tst_dictionarywindows.moc"
