/*
 * Drives the column search dialog TSzukajDLG over a mechanics Dataset read from a test database,
 * and checks which row becomes current as text is typed. initTestCase fills the table once. For
 * each test, init opens a fresh dataset sorted by surname and shows a host window, and cleanup
 * destroys both and requires that no message text was recorded. openDialog builds a TrSearchData
 * through setSearchColumn, hands it with the dataset to prepareSearch, and shows the dialog as a
 * child of the host window; typeText then sends one key event per character. The last test goes
 * through showSearchDialog, which runs the dialog modally.
 */
#include "data/dataset.h"
#include "scriptedmessages.h"
#include "testdb.h"
#include "ui/searchdialog.h"
#include "windowtest.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace garo;

// Mechanics whose surnames differ in case and Polish letters, whose keys begin alike and whose
// days (2024-01-01 plus the key) fall in different months.
class TestSearchDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void textsAndControls();
    void search_data();
    void search();
    void everyKeystrokeSearchesFromTheTop();
    void clearButton();
    void closing_data();
    void closing();
    void searchAction();

private:
    TSzukajDLG *openDialog(const QString &caption, const QString &field);
    // Surname of the dataset's current row; the tests read each search result from here rather
    // than from the dialog.
    QString currentName() const { return m_mechanics->text("MCH_NAZWISKO"); }
    // Types like the keyboard, also letters outside Latin-1.
    static void typeText(QWidget *edit, const QString &text);

    // Lives for the whole test case; the other three members are rebuilt by init for every test
    // function.
    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<ScriptedMessages> m_messages;
    std::unique_ptr<Dataset> m_mechanics;
    std::unique_ptr<QWidget> m_window;
};

void TestSearchDialog::initTestCase()
{
    m_db = std::make_unique<test::TestDatabase>(false);
    // Ids 12, 120 and 1234 share the text prefix 12, and Abacki and abc share ab, which the number
    // and letter-case searches rely on; Łukasik is the only row whose active flag is 0.
    for (const char *row :
         {"5, 'Jan', 'Bab', 1", "12, 'Adam', 'abc', 1", "120, 'Ewa', 'Abacki', 1",
          "1234, 'Piotr', 'Łukasik', 0", "7, 'Anna', 'Żak', 1", "8, 'Ola', 'łoś', 1"})
        m_db->exec(QString("INSERT INTO mechanicy VALUES (%1)").arg(row));
}

void TestSearchDialog::init()
{
    m_messages = std::make_unique<ScriptedMessages>();
    // DZIEN adds the id as days, so id 12 gives 2024-01-13 and id 120 gives 2024-04-30, which lets
    // date searches tell months apart.
    m_mechanics
        = std::make_unique<Dataset>(m_db->db(),
                                    "SELECT mch_id, mch_nazwisko, mch_f_aktywny, "
                                    "CAST('2024-01-01' AS DATE) + mch_id AS dzien FROM mechanicy");
    // A fresh dataset per test keeps the sort and filter set by one data row of search from
    // carrying over to the next.
    m_mechanics->setSort("MCH_NAZWISKO");
    m_mechanics->open();
    m_window = std::make_unique<QWidget>();
    m_window->resize(600, 400);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestSearchDialog::cleanup()
{
    // The window goes first, so any dialog still parented to it is destroyed before the dataset
    // that prepareSearch gave it.
    m_window.reset();
    m_mechanics.reset();
    // Any message text recorded during the test fails it here.
    QCOMPARE(m_messages->texts(), QStringList());
    m_messages.reset();
}

void TestSearchDialog::cleanupTestCase()
{
    m_db.reset();
}

TSzukajDLG *TestSearchDialog::openDialog(const QString &caption, const QString &field)
{
    TrSearchData search;
    setSearchColumn(caption, field, search);
    // Parented to the host window, so a dialog that a test leaves open is destroyed in cleanup.
    auto *dialog = new TSzukajDLG(m_window.get());
    dialog->prepareSearch(m_mechanics.get(), search);
    dialog->show();
    // The focus checks and key events need the dialog active; if activation fails, only a warning
    // is logged and the later comparisons report the effect.
    QApplication::setActiveWindow(dialog);
    if (!QTest::qWaitForWindowActive(dialog))
        qWarning("the search dialog did not become active");
    return dialog;
}

void TestSearchDialog::typeText(QWidget *edit, const QString &text)
{
    // Each character is a separate click with Qt::Key_unknown and the character as event text, so
    // letters such as ł or ż need no key code and every character is its own keystroke.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void TestSearchDialog::textsAndControls()
{
    // Without prepareSearch the dialog shows its default label; it is deleted at once, never
    // shown.
    auto *fresh = new TSzukajDLG(m_window.get());
    QCOMPARE(fresh->findChild<QLabel *>()->text(), "Fraza:");
    delete fresh;

    TSzukajDLG *dialog = openDialog("Nazwisko", "MCH_NAZWISKO");
    QCOMPARE(dialog->windowTitle(), "Wyszukiwanie po kolumnie Nazwisko");
    QCOMPARE(dialog->findChild<QLabel *>()->text(), "Nazwisko:");
    auto *edit = dialog->findChild<QLineEdit *>("edtSzukanaFraza");
    auto *clear = dialog->findChild<QToolButton *>("btnClear");
    auto *ok = dialog->findChild<QPushButton *>("btnZamknij");
    QVERIFY(edit && clear && ok);
    QCOMPARE(edit->text(), "");
    QCOMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(edit->toolTip(), "Wpisz szukaną frazę");
    QCOMPARE(clear->toolTip(), "Wyczyść pole poszukiwanej frazy");
    QCOMPARE(ok->text(), "&OK");
    QCOMPARE(ok->toolTip(), "Zakończ szukanie podanej frazy");
    // The label stands above the edit, the clear button left of it.
    const auto *label = dialog->findChild<QLabel *>();
    QVERIFY(label->geometry().bottom() <= edit->geometry().top());
    QVERIFY(clear->geometry().right() <= edit->geometry().left());
    // The OK button's origin is mapped into the dialog's coordinates, unlike the label and the
    // edit, whose own geometries are compared directly.
    QVERIFY(ok->mapTo(dialog, QPoint(0, 0)).y() >= edit->geometry().bottom());
    // A fixed border: the dialog cannot be resized.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    // Opening the dialog moves nothing.
    QCOMPARE(m_mechanics->currentRow(), 0);
    QCOMPARE(dialog->searchData().columnField, "MCH_NAZWISKO");
    dialog->close();
}

// Each row types a phrase into the dialog over the list in a given order and filter, the
// current row being the last one; `found` is the surname current afterwards, empty when the
// row must not move.
void TestSearchDialog::search_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("found");
    const QString name = "MCH_NAZWISKO";
    QTest::newRow("ab: the first of Abacki and abc") << name << false << ""
                                                     << "ab"
                                                     << "Abacki";
    QTest::newRow("ab in reverse order") << name << true << ""
                                         << "ab"
                                         << "abc";
    QTest::newRow("letter case") << name << false << ""
                                 << "AB"
                                 << "Abacki";
    QTest::newRow("ba finds Bab") << name << false << ""
                                  << "ba"
                                  << "Bab";
    QTest::newRow("small ł finds either") << name << false << ""
                                          << "ł"
                                          << "łoś";
    QTest::newRow("capital Ł finds small ł") << name << false << ""
                                             << "ŁO"
                                             << "łoś";
    QTest::newRow("small ł finds capital Ł") << name << false << ""
                                             << "łu"
                                             << "Łukasik";
    QTest::newRow("ż") << name << true << ""
                       << "ż"
                       << "Żak";
    QTest::newRow("no match stays") << name << false << ""
                                    << "x"
                                    << "";
    // a and ab land on Abacki, then abd matches nothing, so the row stays on Abacki instead of
    // going back to the last row.
    QTest::newRow("no match stays on the last found") << name << false << ""
                                                      << "abd"
                                                      << "Abacki";
    // The filter hides Łukasik, so ł lands on łoś and łu then finds no visible row, leaving łoś
    // current.
    QTest::newRow("a hidden row is never found") << name << false << "MCH_F_AKTYWNY = 1"
                                                 << "łu"
                                                 << "łoś";
    QTest::newRow("number by its text") << "MCH_ID" << false << ""
                                        << "12"
                                        << "abc";
    // Descending by id, 1234 comes before 120 and 12, so Łukasik is found first.
    QTest::newRow("number, other order") << "MCH_ID" << true << ""
                                         << "12"
                                         << "Łukasik";
    // Ids match from the start of their text, so 2 matches neither 12 nor 120 and the last row
    // stays current.
    QTest::newRow("number: no partial digit match") << "MCH_ID" << false << ""
                                                    << "2"
                                                    << "";
    // Only id 120 falls in April, on 2024-04-30.
    QTest::newRow("date by its text") << "DZIEN" << false << ""
                                      << "2024-04"
                                      << "Abacki";
    // Of the January days 06, 08, 09 and 13, only 2024-01-13 of id 12 begins with 2024-01-1.
    QTest::newRow("date, more of it") << "DZIEN" << false << ""
                                      << "2024-01-1"
                                      << "abc";
}

void TestSearchDialog::search()
{
    QFETCH(QString, field);
    QFETCH(bool, descending);
    QFETCH(QString, filter);
    QFETCH(QString, phrase);
    // Sort and filter are set before last(), so the row kept as the fallback is the last one in
    // that order and filter.
    m_mechanics->setSort(field, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_mechanics->setFilter(filter);
    m_mechanics->last();
    const QString last = currentName();
    TSzukajDLG *dialog = openDialog("Kolumna", field);
    typeText(dialog->findChild<QLineEdit *>("edtSzukanaFraza"), phrase);
    QFETCH(QString, found);
    // An empty found means the search must leave the row where last() put it.
    QCOMPARE(currentName(), found.isEmpty() ? last : found);
    dialog->close();
}

void TestSearchDialog::everyKeystrokeSearchesFromTheTop()
{
    TSzukajDLG *dialog = openDialog("Nazwisko", "MCH_NAZWISKO");
    auto *edit = dialog->findChild<QLineEdit *>("edtSzukanaFraza");
    const QList<std::pair<QString, QString>> steps
        = {{"a", "Abacki"}, {"b", "Abacki"}, {"c", "abc"}, {"x", "abc"}};
    for (const auto &[key, name] : steps) {
        typeText(edit, key);
        QCOMPARE(currentName(), name);
    }
    // Going back to ab must land on Abacki, which lies above the current abc, so the search cannot
    // merely continue down from the current row.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), "ab");
    QCOMPARE(currentName(), "Abacki");
    dialog->close();
}

// Clearing the phrase searches for the empty phrase, which every row begins with.
void TestSearchDialog::clearButton()
{
    TSzukajDLG *dialog = openDialog("Nazwisko", "MCH_NAZWISKO");
    auto *edit = dialog->findChild<QLineEdit *>("edtSzukanaFraza");
    typeText(edit, "ż");
    QCOMPARE(currentName(), "Żak");
    // Typing ż first moves the row off row 0, so the return to row 0 after clearing can be seen.
    QTest::mouseClick(dialog->findChild<QToolButton *>("btnClear"), Qt::LeftButton);
    QCOMPARE(edit->text(), "");
    QCOMPARE(m_mechanics->currentRow(), 0);
    QCOMPARE(QApplication::focusWidget(), edit);
    dialog->close();
}

void TestSearchDialog::closing_data()
{
    QTest::addColumn<int>("key"); // 0: the OK button
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("OK") << 0;
}

// However it closes, the dialog goes away and the row found stays current.
void TestSearchDialog::closing()
{
    QFETCH(int, key);
    // QPointer turns null once the dialog is deleted, which is how the test sees it went away.
    QPointer<TSzukajDLG> dialog = openDialog("Nazwisko", "MCH_NAZWISKO");
    auto *edit = dialog->findChild<QLineEdit *>("edtSzukanaFraza");
    typeText(edit, "Ba");
    if (key)
        QTest::keyClick(edit, Qt::Key(key));
    else
        QTest::mouseClick(dialog->findChild<QPushButton *>("btnZamknij"), Qt::LeftButton);
    // The dialog's deletion is deferred, so pending deferred deletes are run before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog.isNull());
    // Bab was found from Ba regardless of letter case, and it stays current even when Escape
    // closed the dialog.
    QCOMPARE(currentName(), "Bab");
}

// The window's search action: a modal dialog on the window's dataset and search record.
void TestSearchDialog::searchAction()
{
    TrSearchData search;
    setSearchColumn("Nr sys.", "MCH_ID", search);
    m_mechanics->setSort("MCH_ID");
    QString title;
    // The hook runs once the modal dialog is up; its Escape closes the dialog, which lets
    // showSearchDialog return.
    test::onNextModal([&](QWidget *window) {
        auto *dialog = qobject_cast<TSzukajDLG *>(window);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        auto *edit = dialog->findChild<QLineEdit *>("edtSzukanaFraza");
        // Sorted by id, 8 is the only id whose text begins with 8, so łoś becomes current.
        typeText(edit, "8");
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    showSearchDialog(m_window.get(), m_mechanics.get(), search);
    QCOMPARE(title, "Wyszukiwanie po kolumnie Nr sys.");
    QCOMPARE(currentName(), "łoś");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // After the deferred deletes run, no TSzukajDLG is left among the window's children.
    QVERIFY(!m_window->findChild<TSzukajDLG *>());
}

QTEST_MAIN(TestSearchDialog)
#include "tst_searchdialog.moc"
