/*
 * Tests the filter actions of a register list window built over the work-order query, with a
 * `ListFilter<TZW_DF>` attached to the view. `init` builds a fresh MDI window for each test and
 * `cleanup` drops it, so `m_view` is valid only between them. Tests drive the filter the way a
 * user does: Ctrl+E opens the dialog through `editFilter`, which runs a callback on the next modal
 * dialog, and Ctrl+F presses the switch. Each result is checked by comparing the order numbers in
 * the view's dataset with the numbers that plain SQL over the same database returns for an
 * equivalent condition.
 */
#include "modules/workorders/dmfzw.h"
#include "ui/registerview.h"
#include "windows/search/filterdialogs.h"
#include "windows/search/listfilter.h"
#include "windowtest.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QSqlQuery>
#include <QToolBar>
#include <QToolButton>

using namespace garo;
using test::click;
using test::onNextModal;
using test::type;

// The filter actions of a list window, on a small list of the demo's work orders.
class TestListFilter : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensWithDefaultFilter();
    void cancelAfterDefaultsChangesNothing_data();
    void cancelAfterDefaultsChangesNothing();
    void everyCriterionOffShowsAllAndCannotSwitchOn();
    void switchRestoresTheSameFilter();
    void textWithApostrophe();
    void textMatchesTheBeginning_data();
    void textMatchesTheBeginning();
    void reversedRangeShowsNothing();
    void refreshKeepsTheFilter();
    void windowNamesItsActions();

private:
    // With the default names the switch is found as "actFiltr", and windowNamesItsActions, which
    // passes only `.toggle`, still finds the edit action as "actFilterEdit".
    RegisterView *showList(const FilterActionNames &names = {});
    // The order numbers the list shows, sorted.
    QStringList shown() const;
    // The condition is pasted into the SQL verbatim, so callers write it against the `zw` and `p`
    // aliases. This gives the expected set independently of the condition text the filter itself
    // builds.
    QStringList numbersWhere(const QString &condition) const;
    // Runs the edit action with `act` on the dialog.
    void editFilter(const std::function<void(QWidget *)> &act);
    // The switch, by its shortcut, as the user presses it in the list.
    void pressSwitch();
    // Null when the window was built with another switch name, which is why windowNamesItsActions
    // uses its own local pointer instead.
    QAction *toggle() const { return m_view->action("actFiltr"); }
    // Looked up on each call rather than stored, so it follows `m_view` when a test replaces the
    // window.
    ListFilterBase *filter() const { return ListFilterBase::of(*m_view); }

    test::WindowFixture m_f;
    // Set by init; windowNamesItsActions points it at a second window.
    RegisterView *m_view = nullptr;
};

void TestListFilter::init()
{
    m_f.start();
    m_view = showList();
}

void TestListFilter::cleanup()
{
    m_view = nullptr;
    m_f.stop();
}

RegisterView *TestListFilter::showList(const FilterActionNames &names)
{
    // The view gets `dmf` as its third argument, and the ListFilter below gets the view; the test
    // keeps neither pointer.
    auto *dmf = new TdmfZW(m_f.db->db(), m_f.config());
    const RegisterDecl decl {
        .objectName = "ZwList",
        .caption = "Zlecenia warsztatowe",
        .keyField = "ZW_ID",
        .columns = {{.title = "Nr zlecenia", .field = "ZW_NR"},
                    {.title = "Data zlecenia", .field = "ZW_DATA"},
                    {.title = "Nr rejestracyjny", .field = "P_NR_REJ"}},
        .actions = QList<ActionDecl> {{.kind = ActionKind::Refresh}} + filterActions(names),
        .toolbar = {"DataSetRefresh1", "-", names.edit, names.toggle},
    };
    auto *view = new RegisterView(decl, dmf->qryZW(), dmf);
    // Opened only after the view is built over the query.
    dmf->qryZW()->open();
    // The pointer is not kept; tests reach the filter through `filter()`. As
    // opensWithDefaultFilter checks, the list starts already filtered by the defaults.
    new ListFilter<TZW_DF>(view);
    // An MDI child of a main window, as the registers are.
    auto *main = new QMainWindow;
    main->resize(1000, 700);
    auto *area = new QMdiArea(main);
    main->setCentralWidget(area);
    // Maximized, so the dialog-centring check in editFilter can compare against the main window.
    area->addSubWindow(view)->showMaximized();
    m_f.show(main);
    // The key clicks in editFilter and pressSwitch are sent to the grid, so the shortcuts have to
    // fire from there.
    view->grid()->setFocus();
    return view;
}

QStringList TestListFilter::shown() const
{
    // Reads the dataset rather than the grid, so these are the rows the current query returned.
    const Dataset &ds = *m_view->dataset();
    QStringList numbers;
    for (int row = 0; row < ds.rowCount(); ++row)
        numbers << ds.value(row, ds.fieldIndex("ZW_NR")).toString();
    // Sorted, like numbersWhere, so comparisons do not depend on the query's row order.
    numbers.sort();
    return numbers;
}

QStringList TestListFilter::numbersWhere(const QString &condition) const
{
    QSqlQuery query(m_f.db->db());
    query.exec("SELECT zw.zw_nr FROM zlecenia_warsztatowe zw"
               " LEFT JOIN pojazdy p ON p.p_id = zw.zw_p_id WHERE "
               + condition);
    QStringList numbers;
    while (query.next())
        numbers << query.value(0).toString();
    numbers.sort();
    return numbers;
}

void TestListFilter::editFilter(const std::function<void(QWidget *)> &act)
{
    // A failing QVERIFY or QCOMPARE inside the lambda returns from the lambda only. `ran` then
    // stays false, and the check after the key click reports the failure.
    bool ran = false;
    // The key click below blocks while the dialog runs modally, and the callback acts on it during
    // that time.
    QPointer<QTimer> watch = onNextModal([&](QWidget *dialog) {
        QVERIFY(qobject_cast<TZW_DF *>(dialog));
        QCOMPARE(dialog->parentWidget(), m_view);
        // Centred on the main window.
        const QPoint offset = dialog->geometry().center() - m_view->window()->geometry().center();
        // Tolerates rounding, e.g. an offset of (2, 1) has length 3 and passes, while (3, 1) has
        // length 4 and fails; the message shows only the x part.
        QVERIFY2(offset.manhattanLength() < 4, qPrintable(QString::number(offset.x())));
        act(dialog);
        ran = true;
    });
    QTest::keyClick(m_view->grid(), Qt::Key_E, Qt::ControlModifier);
    // Stops the watch if no dialog appeared, so it cannot act on some later modal. The QPointer is
    // null if the watch is already gone, and deleting null does nothing.
    delete watch.data();
    QVERIFY(ran);
    // The list is the active window again, as after a modal dialog on a desktop.
    QApplication::setActiveWindow(m_view->window());
    QVERIFY(QTest::qWaitForWindowActive(m_view->window()));
    m_view->grid()->setFocus();
}

void TestListFilter::pressSwitch()
{
    QTest::keyClick(m_view->grid(), Qt::Key_F, Qt::ControlModifier);
}

void TestListFilter::opensWithDefaultFilter()
{
    TrFltZW defaults;
    defaultsZW(defaults);
    const QDate today = QDate::currentDate();
    // The default date window runs from 14 days before today to 14 days after, both in ISO form.
    const QString between = QString("zw.zw_data BETWEEN '%1' AND '%2'")
                                .arg(today.addDays(-14).toString(Qt::ISODate),
                                     today.addDays(14).toString(Qt::ISODate));

    QCOMPARE(filter()->condition(), conditionZW(defaults));
    QVERIFY(filter()->isFiltering());
    QVERIFY(toggle()->isCheckable());
    QVERIFY(toggle()->isChecked());
    // Only counts are compared; the exact text is checked against conditionZW above.
    QCOMPARE(shown().size(), numbersWhere(between).size());
    // The toolbar shows the switch as a check button, pressed while the list is filtered.
    auto *button = qobject_cast<QToolButton *>(m_view->toolBar()->widgetForAction(toggle()));
    QVERIFY(button && button->isCheckable() && button->isChecked());
}

void TestListFilter::cancelAfterDefaultsChangesNothing_data()
{
    QTest::addColumn<QString>("close");
    // An empty name means closing through the window's close box instead of a button.
    QTest::newRow("Anuluj") << "btnCancelAndClose";
    QTest::newRow("close box") << QString();
}

void TestListFilter::cancelAfterDefaultsChangesNothing()
{
    QFETCH(QString, close);
    editFilter([](QWidget *dialog) {
        // Narrows the list to one plate first, so the cancel has a filter to keep.
        dialog->findChild<QCheckBox *>("chkDwData")->setChecked(false);
        type(dialog, "edtNrRej", "WPI 2975F");
        click(dialog, "btnSelectAndClose");
    });
    const QStringList before = shown();
    const QString condition = filter()->condition();
    QCOMPARE(before, numbersWhere("p.p_nr_rej = 'WPI 2975F'"));
    QVERIFY(!before.isEmpty());

    editFilter([&](QWidget *dialog) {
        QCOMPARE(dialog->findChild<QLineEdit *>("edtNrRej")->text(), "WPI 2975F");
        // Defaults clears the plate in the dialog only; leaving without selecting must keep the
        // earlier filter.
        click(dialog, "btnSetDefaults");
        QCOMPARE(dialog->findChild<QLineEdit *>("edtNrRej")->text(), QString());
        if (close.isEmpty())
            dialog->close();
        else
            click(dialog, close);
    });
    QCOMPARE(shown(), before);
    QCOMPARE(filter()->condition(), condition);
    QVERIFY(toggle()->isChecked());

    // The next edit opens on what was chosen last, not on the defaults.
    editFilter([](QWidget *dialog) {
        QCOMPARE(dialog->findChild<QLineEdit *>("edtNrRej")->text(), "WPI 2975F");
        QVERIFY(!dialog->findChild<QCheckBox *>("chkDwData")->isChecked());
    });
}

void TestListFilter::everyCriterionOffShowsAllAndCannotSwitchOn()
{
    editFilter([](QWidget *dialog) {
        dialog->findChild<QCheckBox *>("chkDwData")->setChecked(false);
        click(dialog, "btnSelectAndClose");
    });
    // "1 = 1" selects every order, the size of the unfiltered list.
    const QStringList all = numbersWhere("1 = 1");
    QCOMPARE(shown().size(), all.size());
    QVERIFY(!filter()->isFiltering());
    QVERIFY(!toggle()->isChecked());

    // With no criterion set, the switch cannot turn filtering on.
    pressSwitch();
    QVERIFY(!filter()->isFiltering());
    QVERIFY(!toggle()->isChecked());
    // A click on the toolbar's check button marks it before the action runs: the mark must
    // come back off.
    toggle()->trigger();
    QVERIFY(!toggle()->isChecked());
    QCOMPARE(shown().size(), all.size());
}

void TestListFilter::switchRestoresTheSameFilter()
{
    editFilter([](QWidget *dialog) {
        dialog->findChild<QCheckBox *>("chkDwData")->setChecked(false);
        dialog->findChild<QRadioButton *>("rdgrpZwZakonczone2")->click();
        click(dialog, "btnSelectAndClose");
    });
    const QStringList unfinished = numbersWhere("zw.zw_f_zakonczone = 0");
    QCOMPARE(shown().size(), unfinished.size());
    QVERIFY(!unfinished.isEmpty());
    const QString condition = filter()->condition();
    // The filter's condition names the dataset fields in upper case, unlike the aliased SQL in
    // numbersWhere.
    QCOMPARE(condition, "ZW_F_ZAKONCZONE = 0");

    // Switching off shows every order but keeps the condition, so switching back on restores
    // exactly the same rows.
    pressSwitch();
    QVERIFY(!toggle()->isChecked());
    QCOMPARE(shown().size(), numbersWhere("1 = 1").size());
    QCOMPARE(filter()->condition(), condition);

    pressSwitch();
    QVERIFY(toggle()->isChecked());
    QCOMPARE(shown().size(), unfinished.size());
    QCOMPARE(filter()->condition(), condition);
}

void TestListFilter::textWithApostrophe()
{
    // The apostrophe is doubled inside the SQL literal, and the filter's condition must double it
    // the same way.
    m_f.db->exec("UPDATE pojazdy SET p_nr_rej = 'O''NEIL 1' WHERE p_id = 4");
    // Reloads the list so it reflects the changed plate before the filter is edited.
    m_view->refresh();
    editFilter([](QWidget *dialog) {
        dialog->findChild<QCheckBox *>("chkDwData")->setChecked(false);
        type(dialog, "edtNrRej", "O'NEIL 1");
        click(dialog, "btnSelectAndClose");
    });
    QCOMPARE(filter()->condition(), "P_NR_REJ STARTING WITH 'O''NEIL 1'");
    QCOMPARE(shown(), numbersWhere("p.p_id = 4"));
    QVERIFY(!shown().isEmpty());
}

void TestListFilter::textMatchesTheBeginning_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("where"); // the same orders in SQL
    QTest::newRow("number") << "edtNrZW"
                            << "ZW/2026/"
                            << "zw.zw_nr STARTING WITH 'ZW/2026/'";
    // The plate is typed in lower case, yet the expected SQL upper-cases the stored plate, so the
    // plate match ignores case. The number row compares as typed.
    QTest::newRow("plate, lower case") << "edtNrRej"
                                       << "wpi 2"
                                       << "UPPER(p.p_nr_rej) STARTING WITH 'WPI 2'";
}

void TestListFilter::textMatchesTheBeginning()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, where);
    editFilter([&](QWidget *dialog) {
        dialog->findChild<QCheckBox *>("chkDwData")->setChecked(false);
        type(dialog, edit, typed);
        click(dialog, "btnSelectAndClose");
    });
    QVERIFY(!shown().isEmpty());
    QCOMPARE(shown(), numbersWhere(where));
}

void TestListFilter::reversedRangeShowsNothing()
{
    editFilter([](QWidget *dialog) {
        // The start date is later than the end date. The condition keeps both bounds as entered,
        // so no row matches, and the switch still counts as filtering.
        dialog->findChild<QDateEdit *>("dtpkrDwData0")->setDate(QDate(2026, 12, 31));
        dialog->findChild<QDateEdit *>("dtpkrDwData1")->setDate(QDate(2025, 1, 1));
        click(dialog, "btnSelectAndClose");
    });
    QCOMPARE(filter()->condition(), "ZW_DATA >= '2026-12-31' AND ZW_DATA <= '2025-01-01'");
    QCOMPARE(shown(), QStringList());
    QVERIFY(toggle()->isChecked());
}

void TestListFilter::refreshKeepsTheFilter()
{
    editFilter([](QWidget *dialog) {
        dialog->findChild<QCheckBox *>("chkDwData")->setChecked(false);
        type(dialog, "edtNrZW", "ZW/2026/4");
        click(dialog, "btnSelectAndClose");
    });
    // In the demo data this prefix matches a single order.
    QCOMPARE(shown(), QStringList {"ZW/2026/4"});
    // A number that begins alike comes in, one that no longer begins so goes.
    m_f.db->exec("UPDATE zlecenia_warsztatowe SET zw_nr = 'ZW/2026/40' WHERE zw_nr = 'ZW/2026/4'");
    // The refresh reruns the query under the same condition, so it picks up the renamed number.
    m_view->action(ActionKind::Refresh)->trigger();
    QCOMPARE(shown(), QStringList {"ZW/2026/40"});
    m_f.db->exec("UPDATE zlecenia_warsztatowe SET zw_nr = 'ZW/2025/4' WHERE zw_nr = 'ZW/2026/40'");
    m_view->action(ActionKind::Refresh)->trigger();
    QCOMPARE(shown(), QStringList());
    QVERIFY(toggle()->isChecked());
}

void TestListFilter::windowNamesItsActions()
{
    // Builds a second window while the one from init is still open, using a custom switch name and
    // the default edit name.
    m_view = showList({.toggle = "actFilter"});
    QVERIFY(!m_view->action("actFiltr"));
    QAction *edit = m_view->action("actFilterEdit");
    QAction *toggle = m_view->action("actFilter");
    QVERIFY(edit && toggle);
    QCOMPARE(edit->text(), "&Edytuj filtr");
    QCOMPARE(edit->toolTip(), "Edytuj filtr danych");
    QCOMPARE(edit->shortcut(), QKeySequence("Ctrl+E"));
    QCOMPARE(toggle->text(), "&Filtruj dane");
    QCOMPARE(toggle->toolTip(), "Włącz/wyłącz filtr danych");
    QCOMPARE(toggle->shortcut(), QKeySequence("Ctrl+F"));
    // The new window also opens with the default filter switched on.
    QVERIFY(toggle->isChecked());
    pressSwitch();
    QVERIFY(!toggle->isChecked());
}

QTEST_MAIN(TestListFilter)
#include "tst_listfilter.moc"
