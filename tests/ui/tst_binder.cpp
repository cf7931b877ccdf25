/*
 * Drives Binder, which ties Qt editing widgets to the fields of a Dataset, with real key and mouse
 * events on a shown window. init runs before every test function and builds a fresh database with
 * three mechanics and two work orders. It also sets up a lookup dataset of active mechanics and an
 * orders dataset with a read-only number, a formatted cost and a change handler on the inspection
 * text, plus a window whose controls are found later by object name. Messages the code would show
 * go to ScriptedMessages; cleanup fails any test that left one unconsumed, then tears down the
 * window before the datasets.
 */
#include "data/dataset.h"
#include "scriptedmessages.h"
#include "testdb.h"
#include "ui/binder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace garo;

// An edit window over two work orders, as the order's detail window binds them.
class TestBinder : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void controlsShowTheCurrentRow();
    void typedTextReachesTheFieldWhenLeft();
    void typedNumbers_data();
    void typedNumbers();
    void saveButtonReportsARefusalOnce();
    void memoAndCommit();
    void checkBoxes_data();
    void checkBoxes();
    void readOnlyControlsRefuseTheUser();
    void lookupStoresTheKey();
    void datePickers();
    void pickersOfOneTimestamp();
    void disabledControlsWaitForResume();

private:
    // Finds a control by the object name init gave it; a wrong name gives null.
    template<typename T> T *control(const QString &name) const
    {
        return m_window->findChild<T *>(name);
    }
    void type(QWidget *control, const QString &text);
    static void tick(QCheckBox *box);

    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<ScriptedMessages> m_messages;
    std::unique_ptr<Dataset> m_orders;
    std::unique_ptr<Dataset> m_mechanics;
    std::unique_ptr<QWidget> m_window;
    Binder *m_binder = nullptr;
    // Counts runs of the ZW_PRZEGLAD change handler; tests read it to see when, and how often,
    // typed text reached the field.
    int m_inspectionChanges = 0;
};

void TestBinder::init()
{
    // A new database for every test function, so each test starts from the two orders below.
    m_db = std::make_unique<test::TestDatabase>(false);
    m_db->exec("INSERT INTO mechanicy VALUES (1, 'Jan', 'Zając', 1)");
    m_db->exec("INSERT INTO mechanicy VALUES (2, 'Piotr', 'Adamski', 1)");
    // Ewa Łukasik is inactive and so absent from the lookup list; order 2 points at her to test a
    // key with no item.
    m_db->exec("INSERT INTO mechanicy VALUES (3, 'Ewa', 'Łukasik', 0)");
    const QString columns
        = "INSERT INTO zlecenia_warsztatowe (zw_id, zw_nr, zw_data, zw_term_realiz, "
          "zw_f_zakonczone, zw_f_czeka_na_cze, zw_f_gwarancyjne, zw_f_jazda_pr, zw_f_faktura, "
          "zw_f_przeglad, zw_f_niezgl, zw_f_zaplacono, zw_rabat_procent, "
          "zw_mch_id, zw_koszt_szac, zw_przeglad, zw_opis_czyn, zw_stan_licznika) VALUES ";
    // Order 1: no inspection with flag '0', cost 1500, mechanic 2 (Adamski), meter 120000.
    m_db->exec(columns
               + "(1, 'ZW/2024/1', '2024-03-01', NULL, 0, 0, 0, 0, 0, '0', 0, 0, 0, "
                 "2, 1500, NULL, 'Wymiana oleju', 120000)");
    // Order 2: finished, inspection 'Roczny' with flag '1', no cost, description or meter, so
    // those controls show empty.
    m_db->exec(columns
               + "(2, 'ZW/2024/2', '2024-03-05', '2024-03-10', 1, 0, 0, 0, 0, '1', "
                 "0, 0, 0, 3, NULL, 'Roczny', NULL, NULL)");

    m_messages = std::make_unique<ScriptedMessages>();
    // Active mechanics by surname, Adamski then Zając; the combo's items follow this order.
    m_mechanics = std::make_unique<Dataset>(
        m_db->db(),
        "SELECT mch_id, mch_nazwisko FROM mechanicy WHERE mch_f_aktywny = 1 "
        "ORDER BY mch_nazwisko");
    m_mechanics->setUpdateTable("mechanicy", "MCH_ID");
    m_mechanics->open();
    m_orders = std::make_unique<Dataset>(m_db->db(),
                                         "SELECT * FROM zlecenia_warsztatowe ORDER BY zw_id");
    // The read-only field makes its bound line edit read-only. The '0.00' format gives the cost
    // two decimals, shown with a decimal comma, so 1500 appears as '1500,00'.
    m_orders->addField("ZW_NR").setReadOnly(true);
    m_orders->addField("ZW_KOSZT_SZAC").setDisplayFormat("0.00");
    m_orders->setUpdateTable("zlecenia_warsztatowe", "ZW_ID");
    // Typing an inspection ticks "Przegląd", emptying it clears the tick.
    m_inspectionChanges = 0;
    // Runs when written text reaches the field, not on every key; the setValue inside it has to
    // show up in chkPrzeglad as well.
    m_orders->setFieldChangeHandler("ZW_PRZEGLAD", [this](Dataset &orders, Field &) {
        ++m_inspectionChanges;
        orders.setValue("ZW_F_PRZEGLAD",
                        orders.text("ZW_PRZEGLAD").trimmed().isEmpty() ? "0" : "1");
    });
    m_orders->open();

    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    // Sets the object name that control<T>() looks up and adds the widget to the vertical layout.
    auto add = [&](QWidget *w, const QString &name) {
        w->setObjectName(name);
        layout->addWidget(w);
    };
    m_binder = new Binder(m_orders.get(), m_window.get());
    for (const auto &[name, field] : {std::pair {"edtNr", "ZW_NR"},
                                      {"edtPrzeglad", "ZW_PRZEGLAD"},
                                      {"edtKoszt", "ZW_KOSZT_SZAC"},
                                      {"edtLicznik", "ZW_STAN_LICZNIKA"}}) {
        auto *edit = new QLineEdit;
        add(edit, name);
        m_binder->bind(edit, field);
    }
    auto *memo = new QPlainTextEdit;
    add(memo, "edtOpis");
    m_binder->bind(memo, "ZW_OPIS_CZYN");
    for (const auto &[name, field] :
         {std::pair {"chkZakonczone", "ZW_F_ZAKONCZONE"}, {"chkPrzeglad", "ZW_F_PRZEGLAD"}}) {
        auto *box = new QCheckBox(name);
        add(box, name);
        m_binder->bind(box, field);
    }
    auto *mechanic = new QComboBox;
    add(mechanic, "cmbMechanik");
    // Shows MCH_NAZWISKO from m_mechanics while storing the chosen row's MCH_ID into ZW_MCH_ID.
    m_binder->bindLookup(mechanic, "ZW_MCH_ID", m_mechanics.get(), "MCH_NAZWISKO", "MCH_ID");
    for (const auto &[name, field] :
         {std::pair {"dtpData", "ZW_DATA"}, {"dtpTermin", "ZW_TERM_REALIZ"}}) {
        auto *picker = new QDateEdit;
        picker->setDisplayFormat("yyyy-MM-dd");
        add(picker, name);
        m_binder->bind(picker, field);
    }
    auto *save = new QPushButton("Zapisz");
    add(save, "btnZapisz");
    // With m_binder as the context object, the connection ends with the binder. commit() writes
    // any text still waiting in a box, and post() runs only if commit() accepted everything.
    connect(save, &QPushButton::clicked, m_binder, [this] {
        if (m_binder->commit())
            m_orders->post();
    });
    m_window->show();
    // Focus and key clicks need an active window, so init waits until the window is active.
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestBinder::cleanup()
{
    // Checked first, so a test that leaves a message unconsumed fails even if all its own checks
    // passed.
    QCOMPARE(m_messages->texts(), QStringList()); // tests clear the boxes they expect
    // The window, and with it every bound control, goes before the datasets those controls show.
    m_window.reset();
    m_orders.reset();
    m_mechanics.reset();
    m_messages.reset();
    m_db.reset();
}

// Focuses the control and types into it like a user, without leaving it.
void TestBinder::type(QWidget *control, const QString &text)
{
    // TabFocusReason gives focus as the Tab key would; the check stops the test at once if the
    // window could not take focus. Ctrl+A then selects the whole content, so the typed keys
    // replace it.
    control->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), control);
    QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(control, text);
}

// A click on the box's square (the middle of a wide check box is no part of it).
void TestBinder::tick(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

void TestBinder::controlsShowTheCurrentRow()
{
    auto *inspection = control<QLineEdit>("edtPrzeglad");
    auto *cost = control<QLineEdit>("edtKoszt");
    QCOMPARE(control<QLineEdit>("edtNr")->text(), "ZW/2024/1");
    QCOMPARE(inspection->text(), "");
    QCOMPARE(cost->text(), "1500,00");
    QCOMPARE(control<QLineEdit>("edtLicznik")->text(), "120000");
    QCOMPARE(control<QPlainTextEdit>("edtOpis")->toPlainText(), "Wymiana oleju");
    // The size of the column limits the text; numbers have no limit of their own.
    QCOMPARE(inspection->maxLength(), 32);
    QCOMPARE(cost->maxLength(), 32767);
    QVERIFY(control<QLineEdit>("edtNr")->isReadOnly());
    QVERIFY(!inspection->isReadOnly());

    // Moving to order 2 refreshes every control without putting the row into Edit.
    m_orders->next();
    QCOMPARE(control<QLineEdit>("edtNr")->text(), "ZW/2024/2");
    QCOMPARE(inspection->text(), "Roczny");
    QCOMPARE(cost->text(), "");
    QCOMPARE(control<QPlainTextEdit>("edtOpis")->toPlainText(), "");
    QVERIFY(control<QCheckBox>("chkZakonczone")->isChecked());

    // Values assigned by code show at once.
    m_orders->edit();
    m_orders->setValue("ZW_KOSZT_SZAC", 99.5);
    QCOMPARE(cost->text(), "99,50");
    m_orders->cancel();
    QCOMPARE(cost->text(), "");

    // No row, nothing to edit.
    m_orders->close();
    QCOMPARE(inspection->text(), "");
    QVERIFY(inspection->isReadOnly());
    QVERIFY(m_binder->isReadOnly(control<QCheckBox>("chkZakonczone")));
}

void TestBinder::typedTextReachesTheFieldWhenLeft()
{
    auto *inspection = control<QLineEdit>("edtPrzeglad");
    // type() does not leave the box, so the field still holds the row's NULL.
    type(inspection, "Okresowy");
    // The first key puts the row into Edit; the field waits until the box is left.
    QCOMPARE(m_orders->state(), Dataset::State::Edit);
    QVERIFY(m_orders->isNull("ZW_PRZEGLAD"));
    QCOMPARE(inspection->text(), "Okresowy");
    QCOMPARE(m_inspectionChanges, 0);

    // Tab moves the focus away, and leaving the box writes the text and runs the handler once.
    QTest::keyClick(inspection, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != inspection);
    QCOMPARE(m_orders->text("ZW_PRZEGLAD"), "Okresowy");
    QCOMPARE(m_inspectionChanges, 1);
    // The change handler's own assignment shows in its control.
    QCOMPARE(m_orders->text("ZW_F_PRZEGLAD"), "1");
    QVERIFY(control<QCheckBox>("chkPrzeglad")->isChecked());

    // Enter writes too; a text longer than the column is cut by the box.
    type(inspection, QString(40, 'x'));
    // maxLength 32 already dropped the last 8 of the 40 keys, so the field receives 32 'x'. Return
    // writes without leaving the box.
    QTest::keyClick(inspection, Qt::Key_Return);
    QCOMPARE(m_orders->text("ZW_PRZEGLAD"), QString(32, 'x'));
    QCOMPARE(m_inspectionChanges, 2);

    // With no text typed, the Ctrl+A selection stays; Delete empties the box, and the empty text
    // makes the handler store '0'.
    type(inspection, "");
    QTest::keyClick(inspection, Qt::Key_Delete);
    QTest::keyClick(inspection, Qt::Key_Tab);
    QCOMPARE(m_orders->text("ZW_F_PRZEGLAD"), "0");

    QVERIFY(m_orders->post());
    // The table itself now holds '0', so the handler's assignment was posted with the row.
    QCOMPARE(m_db->scalar("SELECT zw_f_przeglad FROM zlecenia_warsztatowe WHERE zw_id = 1"), "0");
}

void TestBinder::typedNumbers_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored"); // null when refused
    QTest::addColumn<QString>("message");
    // Comma and dot are both read as the decimal separator, and a space between digit groups is
    // accepted.
    QTest::newRow("decimal comma") << "edtKoszt"
                                   << "12,5" << QVariant(12.5) << "";
    QTest::newRow("decimal dot") << "edtKoszt"
                                 << "12.5" << QVariant(12.5) << "";
    QTest::newRow("digit groups") << "edtKoszt"
                                  << "1 200,75" << QVariant(1200.75) << "";
    QTest::newRow("letters") << "edtKoszt"
                             << "abc" << QVariant() << "'abc' nie jest poprawną liczbą.";
    // A comma and a dot together are refused rather than read as grouping.
    QTest::newRow("two separators") << "edtKoszt"
                                    << "1,2.3" << QVariant() << "'1,2.3' nie jest poprawną liczbą.";
    QTest::newRow("whole number") << "edtLicznik"
                                  << "120500" << QVariant(120500) << "";
    // The meter field takes only whole numbers, so a fraction gets its own message.
    QTest::newRow("fraction for a whole number")
        << "edtLicznik"
        << "12,5" << QVariant() << "'12,5' nie jest poprawną liczbą całkowitą.";
}

void TestBinder::typedNumbers()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    QFETCH(QString, message);
    // Both fields belong to order 1, where the cost is 1500 and the meter 120000.
    const QString field = box == "edtKoszt" ? "ZW_KOSZT_SZAC" : "ZW_STAN_LICZNIKA";
    const QVariant before = m_orders->value(field);
    auto *edit = control<QLineEdit>(box);
    type(edit, typed);
    QTest::keyClick(edit, Qt::Key_Tab);
    // Lets any queued reaction to the focus change run before the checks.
    QCoreApplication::processEvents();
    // The row is in Edit because the first typed key put it there, whether or not the text is
    // accepted.
    QCOMPARE(m_orders->state(), Dataset::State::Edit);
    QCOMPARE(m_messages->texts(), QStringList());
    if (message.isEmpty()) {
        QCOMPARE(m_orders->value(field), stored);
        return;
    }
    // Leaving the box says nothing (the user may be on the way to "Anuluj"); the text waits
    // in the box, and saving refuses it.
    QCOMPARE(m_orders->value(field), before);
    QCOMPARE(edit->text(), typed);
    QVERIFY(QApplication::focusWidget() != edit);
    // commit() reports the refusal, leaves the field unchanged and gives the box back its focus so
    // the user can correct the text.
    QVERIFY(!m_binder->commit());
    QCOMPARE(m_messages->texts(), QStringList {message});
    QCOMPARE(m_messages->shown().first().caption, "Błąd");
    QCOMPARE(m_orders->value(field), before);
    QCOMPARE(edit->text(), typed);
    QCOMPARE(QApplication::focusWidget(), edit);
    m_messages->clear();
    // Cancelling drops the refused text as well.
    m_orders->cancel();
    // Cancel rebuilds the text from the stored value: '1500,00' for the cost, '120000' for the
    // meter.
    QCOMPARE(edit->text(), field == "ZW_KOSZT_SZAC" ? "1500,00" : "120000");
}

// A click on a save button first takes the focus from the box, then commits: one box.
void TestBinder::saveButtonReportsARefusalOnce()
{
    auto *cost = control<QLineEdit>("edtKoszt");
    // '1O0' has a capital letter O in the middle, so it is refused.
    type(cost, "1O0");
    // The click first takes the focus silently, as leaving any box does, and then commit() in the
    // clicked slot reports the refusal: one message, not two.
    QTest::mouseClick(control<QPushButton>("btnZapisz"), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(m_messages->texts(), QStringList {"'1O0' nie jest poprawną liczbą."});
    QCOMPARE(m_orders->state(), Dataset::State::Edit);
    QCOMPARE(QApplication::focusWidget(), cost);
    // Every new attempt is reported again.
    QTest::mouseClick(control<QPushButton>("btnZapisz"), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(m_messages->texts().size(), 2);
    m_messages->clear();

    // A valid text: commit succeeds, post runs, and the row is back in Browse with 100 stored.
    type(cost, "100");
    QTest::mouseClick(control<QPushButton>("btnZapisz"), Qt::LeftButton);
    QCOMPARE(m_orders->state(), Dataset::State::Browse);
    QCOMPARE(m_db->scalar("SELECT zw_koszt_szac FROM zlecenia_warsztatowe WHERE zw_id = 1"), 100.0);
}

// A memo writes when left; commit() writes what a save action would otherwise miss.
void TestBinder::memoAndCommit()
{
    auto *memo = control<QPlainTextEdit>("edtOpis");
    type(memo, "Wymiana klockow");
    // Return in a memo starts a new line; unlike in a line edit, it does not write.
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "i tarcz");
    QCOMPARE(m_orders->text("ZW_OPIS_CZYN"), "Wymiana oleju");
    // Moving the focus to another control is what writes the memo.
    control<QLineEdit>("edtKoszt")->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_orders->text("ZW_OPIS_CZYN"), "Wymiana klockow\ni tarcz");

    type(control<QLineEdit>("edtPrzeglad"), "Po kolizji");
    QVERIFY(m_binder->commit());
    QCOMPARE(m_orders->text("ZW_PRZEGLAD"), "Po kolizji");
    QCOMPARE(m_inspectionChanges, 1);
    QVERIFY(m_binder->commit()); // nothing pending: the handler does not run again
    QCOMPARE(m_inspectionChanges, 1);
    QVERIFY(m_orders->post());

    // A post that does not come from the box (a toolbar button takes no focus) takes the
    // typed text along; a text the field refuses stops it.
    type(control<QLineEdit>("edtPrzeglad"), "Okresowy");
    // post() commits the box's pending text itself, so 'Okresowy' reaches the table without the
    // focus leaving the box.
    QVERIFY(m_orders->post());
    QCOMPARE(m_db->scalar("SELECT zw_przeglad FROM zlecenia_warsztatowe WHERE zw_id = 1"),
             "Okresowy");
    type(control<QLineEdit>("edtKoszt"), "abc");
    // The refused cost stops post with exactly one message and keeps the row in Edit.
    QVERIFY(!m_orders->post());
    QCOMPARE(m_orders->state(), Dataset::State::Edit);
    QCOMPARE(m_messages->shown().size(), 1);
    m_messages->clear();
    m_orders->cancel();

    // The memo takes no more than its column holds, typed or pasted, and says nothing.
    type(memo, QString(520, 'o'));
    // 520 keys give 512 characters, the column's size.
    QCOMPARE(memo->toPlainText(), QString(512, 'o'));
    memo->moveCursor(QTextCursor::Start);
    // Pasting at the start of a full memo inserts nothing.
    memo->insertPlainText("wklejone ");
    QCOMPARE(memo->toPlainText(), QString(512, 'o'));
    QVERIFY(m_binder->commit());
    QVERIFY(m_orders->post());
    QCOMPARE(m_db->scalar("SELECT zw_opis_czyn FROM zlecenia_warsztatowe WHERE zw_id = 1"),
             QString(512, 'o'));
    QCOMPARE(m_messages->texts(), QStringList());
}

void TestBinder::checkBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("ticked");
    QTest::addColumn<QVariant>("cleared");
    // ZW_F_ZAKONCZONE holds numbers and ZW_F_PRZEGLAD text, so the stored value keeps each
    // column's type: 1 and 0 against '1' and '0'.
    QTest::newRow("number flag") << "chkZakonczone"
                                 << "ZW_F_ZAKONCZONE" << QVariant(1) << QVariant(0);
    QTest::newRow("text flag") << "chkPrzeglad"
                               << "ZW_F_PRZEGLAD" << QVariant("1") << QVariant("0");
}

void TestBinder::checkBoxes()
{
    QFETCH(QString, box);
    QFETCH(QString, field);
    auto *check = control<QCheckBox>(box);
    // Both flags are clear in order 1.
    QVERIFY(!check->isChecked());
    tick(check);
    QCOMPARE(m_orders->state(), Dataset::State::Edit);
    QTEST(m_orders->value(field), "ticked");
    check->setFocus();
    // Space toggles a focused box like a click, clearing the field again.
    QTest::keyClick(check, Qt::Key_Space);
    QTEST(m_orders->value(field), "cleared");
    // Ticked a third time, so the ticked value is what gets posted.
    tick(check);
    QVERIFY(m_orders->post());
    QTEST(m_db->scalar(QString("SELECT %1 FROM zlecenia_warsztatowe WHERE zw_id = 1").arg(field)),
          "ticked");
    m_orders->next();
    QVERIFY(check->isChecked()); // both flags are set in the second order
}

void TestBinder::readOnlyControlsRefuseTheUser()
{
    auto *check = control<QCheckBox>("chkZakonczone");
    auto *mechanic = control<QComboBox>("cmbMechanik");
    auto *cost = control<QLineEdit>("edtKoszt");
    for (QWidget *w : {static_cast<QWidget *>(check), static_cast<QWidget *>(mechanic),
                       static_cast<QWidget *>(cost)})
        m_binder->setReadOnly(w, true);
    // A line edit is made read-only itself; a check box and a combo box have no such property in
    // Qt, so the binder has to refuse their changes on its own.
    QVERIFY(cost->isReadOnly());
    tick(check);
    check->setFocus();
    QTest::keyClick(check, Qt::Key_Space);
    mechanic->setFocus();
    QTest::keyClick(mechanic, Qt::Key_Down);
    QTest::keyClicks(cost, "5");
    QVERIFY(!check->isChecked());
    // Adamski is still shown, so Down did not move to Zając.
    QCOMPARE(mechanic->currentText(), "Adamski");
    // None of the refused input put the row into Edit.
    QCOMPARE(m_orders->state(), Dataset::State::Browse);

    // Read-only stays across rows, until lifted.
    m_orders->next();
    QVERIFY(cost->isReadOnly());
    m_binder->setReadOnly(check, false);
    tick(check);
    // Order 2 is finished, so once the box is writable again the tick clears its flag to 0.
    QCOMPARE(m_orders->value("ZW_F_ZAKONCZONE"), 0);
}

void TestBinder::lookupStoresTheKey()
{
    auto *mechanic = control<QComboBox>("cmbMechanik");
    // Two items, because Łukasik is inactive; order 1's key 2 selects Adamski.
    QCOMPARE(mechanic->count(), 2);
    QCOMPARE(mechanic->itemText(0), "Adamski");
    QCOMPARE(mechanic->currentText(), "Adamski");

    mechanic->setFocus();
    // Down selects the next surname, Zając, and the field stores its MCH_ID 1, not the text.
    QTest::keyClick(mechanic, Qt::Key_Down);
    QCOMPARE(mechanic->currentText(), "Zając");
    QCOMPARE(m_orders->state(), Dataset::State::Edit);
    QCOMPARE(m_orders->value("ZW_MCH_ID"), 1);
    QVERIFY(m_orders->post());
    QCOMPARE(m_db->scalar("SELECT zw_mch_id FROM zlecenia_warsztatowe WHERE zw_id = 1"), 1);

    // A mechanic no longer listed shows no item, and the stored key stays.
    m_orders->next();
    // Order 2's key 3 is not in the list, so the combo selects nothing and the stored key is left
    // alone.
    QCOMPARE(mechanic->currentIndex(), -1);
    QCOMPARE(m_orders->value("ZW_MCH_ID"), 3);

    // The list follows its dataset.
    m_db->exec("UPDATE mechanicy SET mch_f_aktywny = 1 WHERE mch_id = 3");
    // Refreshing rebuilds the combo with three items and selects Łukasik for key 3, without
    // editing the row.
    m_mechanics->refresh();
    QCOMPARE(mechanic->count(), 3);
    QCOMPARE(mechanic->currentText(), "Łukasik");
    QCOMPARE(m_orders->state(), Dataset::State::Browse);
}

void TestBinder::datePickers()
{
    auto *date = control<QDateEdit>("dtpData");
    auto *due = control<QDateEdit>("dtpTermin");
    QCOMPARE(date->date(), QDate(2024, 3, 1));
    // No date shows as an empty picker.
    QCOMPARE(due->text().trimmed(), "");

    date->setFocus();
    // Up on the day section adds a day, turning 1 March into 2 March, and the change puts the row
    // into Edit.
    date->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(date, Qt::Key_Up);
    QCOMPARE(m_orders->state(), Dataset::State::Edit);
    QCOMPARE(m_orders->value("ZW_DATA"), QDate(2024, 3, 2));

    due->setDate(QDate(2024, 3, 20)); // as the calendar drop-down does
    QCOMPARE(m_orders->value("ZW_TERM_REALIZ"), QDate(2024, 3, 20));
    QVERIFY(m_orders->post());
    QCOMPARE(m_db->scalar("SELECT zw_term_realiz FROM zlecenia_warsztatowe WHERE zw_id = 1"),
             QDate(2024, 3, 20));

    m_orders->next();
    QCOMPARE(due->date(), QDate(2024, 3, 10));
    // The picker's minimum date-time stands for no date: the field becomes NULL and the picker
    // shows empty again.
    due->setDateTime(due->minimumDateTime());
    QVERIFY(m_orders->isNull("ZW_TERM_REALIZ"));
    QCOMPARE(due->text().trimmed(), "");
}

// The planned-service dialog edits one timestamp with a date picker and a time picker.
void TestBinder::pickersOfOneTimestamp()
{
    // A separate dataset and a local Binder built with a single argument; both pickers below bind
    // the same PU_DATA.
    m_db->exec("INSERT INTO planowane_uslugi (pu_id, pu_data, pu_data_rejestr) "
               "VALUES (1, '2024-04-02 09:30', '2024-03-01 12:00')");
    Dataset services(m_db->db(), "SELECT * FROM planowane_uslugi");
    services.setUpdateTable("planowane_uslugi", "PU_ID");
    services.open();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *date = new QDateEdit;
    auto *time = new QTimeEdit;
    time->setDisplayFormat("HH:mm");
    layout->addWidget(date);
    layout->addWidget(time);
    Binder binder(&services);
    binder.bind(date, "PU_DATA");
    binder.bind(time, "PU_DATA");
    QCOMPARE(date->date(), QDate(2024, 4, 2));
    QCOMPARE(time->time(), QTime(9, 30));

    // Changing the date keeps the time part, 09:30.
    date->setDate(QDate(2024, 4, 5));
    QCOMPARE(services.value("PU_DATA").toDateTime(), QDateTime(QDate(2024, 4, 5), QTime(9, 30)));
    // Changing the time keeps the new date, 5 April, and does not reset the date picker.
    time->setTime(QTime(14, 15));
    QCOMPARE(services.value("PU_DATA").toDateTime(), QDateTime(QDate(2024, 4, 5), QTime(14, 15)));
    QCOMPARE(date->date(), QDate(2024, 4, 5));
    QVERIFY(services.post());
    QCOMPARE(m_db->scalar("SELECT pu_data FROM planowane_uslugi").toDateTime(),
             QDateTime(QDate(2024, 4, 5), QTime(14, 15)));
}

void TestBinder::disabledControlsWaitForResume()
{
    auto *inspection = control<QLineEdit>("edtPrzeglad");
    // Counts every text update of the box, to show how many updates enableControls causes.
    QSignalSpy shown(inspection, &QLineEdit::textChanged);
    // While controls are disabled, neither the move to order 2 nor the two assignments reach any
    // control.
    m_orders->disableControls();
    m_orders->next();
    m_orders->edit();
    m_orders->setValue("ZW_PRZEGLAD", "Pogwarancyjny");
    m_orders->setValue("ZW_PRZEGLAD", "Gwarancyjny");
    QCOMPARE(inspection->text(), "");
    QCOMPARE(shown.size(), 0);
    // Re-enabling shows only the current row's latest values: one textChanged, carrying
    // 'Gwarancyjny', and order 2's number in edtNr.
    m_orders->enableControls();
    QCOMPARE(inspection->text(), "Gwarancyjny");
    QCOMPARE(control<QLineEdit>("edtNr")->text(), "ZW/2024/2");
    QCOMPARE(shown.size(), 1);
    m_orders->cancel();
}

// Generates a main() that builds the QApplication the widgets need and runs each private slot,
// with init before and cleanup after every one.
QTEST_MAIN(TestBinder)
#include "tst_binder.moc"
