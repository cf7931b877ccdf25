/*
 * Checks the filter dialogs of the work-order, invoice and planned-service lists: their captions,
 * control texts, tooltips and placement, and how criteria go in through SetCriteria and come back
 * through GetCriteria, GetCondition and IsAnySet. Each test builds its dialog fresh, directly or
 * by class name through makeDialog, and conditionOf reads the condition of whichever of the three
 * it is. The read-back reflects the controls only after btnSelectAndClose; after cancel it still
 * gives what SetCriteria put in. Each row pairs a check box that turns its criterion on with an
 * edit or two date pickers, and editing either ticks that box.
 */
#include "windows/search/filterdialogs.h"
#include "windowtest.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

using namespace garo;
using test::click;
using test::type;

// One control of a dialog: its object name, the text it shows (a check box's or button's
// text, a group's title) and its tooltip.
struct Control
{
    // Object name looked up with findChild.
    QString name;
    // Expected result of shownText: empty for edits and date pickers, which are neither buttons
    // nor groups.
    QString text;
    // Expected tooltip, compared exactly, trailing spaces included.
    QString hint;
};

// Lets Control, and TrFltInt on the next line, serve as column types of QTest data tables.
Q_DECLARE_METATYPE(Control)
Q_DECLARE_METATYPE(garo::TrFltInt)

namespace {

// The tooltip shared by every row's check box.
const QString kCheckHint = "Aktywuj/dezaktywuj warunek filtra";

// Check boxes, radio buttons and push buttons are all QAbstractButton; any other widget gives an
// empty string.
QString shownText(const QWidget *w)
{
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (auto *group = qobject_cast<const QGroupBox *>(w))
        return group->title();
    return QString();
}

// The three dialogs, by the name of their class.
std::unique_ptr<QDialog> makeDialog(const QString &dialog)
{
    // Any name other than the first two yields TPlanUs_DF.
    if (dialog == "TZW_DF")
        return std::make_unique<TZW_DF>();
    if (dialog == "TFV_DF")
        return std::make_unique<TFV_DF>();
    return std::make_unique<TPlanUs_DF>();
}

QString conditionOf(QDialog *dialog)
{
    // Tried in makeDialog's order; a dialog that is neither of the first two is cast to
    // TPlanUs_DF.
    if (auto *zw = qobject_cast<TZW_DF *>(dialog))
        return zw->GetCondition();
    if (auto *fv = qobject_cast<TFV_DF *>(dialog))
        return fv->GetCondition();
    return qobject_cast<TPlanUs_DF *>(dialog)->GetCondition();
}

// Unticks every row, so that a condition shows one criterion alone.
void untickAll(QDialog *dialog)
{
    // Only check boxes; the radio groups keep their buttons as they are.
    for (QCheckBox *check : dialog->findChildren<QCheckBox *>())
        check->setChecked(false);
}

// The work-order criteria with every criterion other than the defaults.
TrFltZW customZW()
{
    // Some rows on, some off: the off date range and plate still carry values, so
    // criteriaShownAndReadBack can see that unticked rows fill their controls too.
    TrFltZW c;
    setDateRange(false, c.zwData, QDate(2024, 3, 1), QDate(2024, 3, 29));
    setDateRange(true, c.zwTermRealiz, QDate(2024, 4, 1), QDate(2024, 4, 30));
    setText(true, "ZW/2024/7", c.zwNr);
    setText(false, "WX 12345", c.pNrRej);
    // A state value of 1 selects a group's second button and 0 its third; the first button stands
    // for the criterion being off, as stateGroups shows.
    setInt(true, 1, c.zwFZakonczone);
    setInt(true, 0, c.zwFCzekaNaCze);
    return c;
}

} // namespace

// The filter dialogs of the work-order, invoice and planned-service lists.
class TestFilterDialogs : public QObject
{
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void criteriaShownAndReadBack();
    void cancelReadsNothing();
    void defaultsRefillTheControls();
    void editTicksItsRow_data();
    void editTicksItsRow();
    void pickerTicksItsRow_data();
    void pickerTicksItsRow();
    void textsTrimmed();
    void stateGroups_data();
    void stateGroups();
    void registrationDateRange();
    void nextThirtyDays();
};

void TestFilterDialogs::layout_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("caption");
    // Top to bottom: for each row its check box (or group) and its edit or pickers.
    QTest::addColumn<QList<Control>>("rows");

    QTest::newRow("TZW_DF") << "TZW_DF"
                            << "Warunek filtra danych zeleceń warsztatowych"
                            << QList<Control> {
                                   {"chkNrZW", "Nr zlecemia war.:", kCheckHint},
                                   {"edtNrZW", "", "Numer zlecenia warsztatowego"},
                                   {"chkDwData", "Data zlecenia od:", kCheckHint},
                                   {"dtpkrDwData0", "", ""},
                                   {"dtpkrDwData1", "", ""},
                                   {"chkTermRealiz", "Termin realizacji od:", kCheckHint},
                                   {"dtpkrTermRealiz0", "", ""},
                                   {"dtpkrTermRealiz1", "", ""},
                                   {"chkNrRej", "Nr rejestracyjny:", kCheckHint},
                                   {"edtNrRej", "", "Nr rejestracyjny pojazdu"},
                                   {"rdgrpZwZakonczone", "Zlecenie zakończone",
                                    "Wybierz wg stanu zlecenia \"zakończony\""},
                                   {"rdgrpZwZakonczone0", "&Wszystkie", ""},
                                   {"rdgrpZwZakonczone1", "&Zakończone", ""},
                                   {"rdgrpZwZakonczone2", "&Niezakończone", ""},
                                   {"rdgrpCzekaNaCze", "Czeka na części",
                                    "Wybierz wg stanu zlecenia \"czeka na części\""},
                                   {"rdgrpCzekaNaCze0", "Wszystkie", ""},
                                   {"rdgrpCzekaNaCze1", "Czeka na części", ""},
                                   {"rdgrpCzekaNaCze2", "Części są dostępne", ""},
                               };
    QTest::newRow("TFV_DF") << "TFV_DF"
                            << "Warunek filtra danych faktur"
                            << QList<Control> {
                                   {"chkFvData", "Data faktury od:", kCheckHint},
                                   {"dtpkrFvData0", "", ""},
                                   {"dtpkrFvData1", "", ""},
                                   {"chkNIP", "NIP:", kCheckHint},
                                   {"edtNIP", "", "NIP nabywcy"},
                                   {"chkDataPlatn", "Data płatności:", kCheckHint},
                                   {"dtpkrDataPlatn0", "", ""},
                                   {"dtpkrDataPlatn1", "", ""},
                               };
    // Only this dialog gives its pickers tooltips and puts a push button on a date row.
    QTest::newRow("TPlanUs_DF") << "TPlanUs_DF"
                                << "Warunek filtra danych planowanych usług"
                                << QList<Control> {
                                       {"chkPuData", "Data usługi od:", kCheckHint},
                                       {"dtpkrPuData0", "", "Data początkowa planowanej usługi "},
                                       {"dtpkrPuData1", "", "Data końcowa planowanej usługi"},
                                       {"btnNext30Days", "Następne 30 dni", ""},
                                       {"chkPktObs", "Punkt obsługowy:", kCheckHint},
                                       {"edtPktObs", "", "Punkt obsługowy"},
                                       {"chkMchNazwisko", "Nazwisko mechanika:", kCheckHint},
                                       {"edtMchNazwisko", "",
                                        "Nazwisko mechanika przewidzianego do wykonania usługi"},
                                       {"chkNrRej", "Nr rejestracyjny:", kCheckHint},
                                       {"edtNrRej", "", "Numer rejestracyjny pojazdu"},
                                       {"chkRejData", "Data rejestr. od:", kCheckHint},
                                       {"dtpkrRejData0", "", "Data początkowa rejestracji usługi "},
                                       {"dtpkrRejData1", "", "Data końcowa rejestracji usługi"},
                                   };
}

void TestFilterDialogs::layout()
{
    QFETCH(QString, dialog);
    QFETCH(QString, caption);
    QFETCH(QList<Control>, rows);
    // The same three buttons close every dialog; their texts and tooltips are checked, and their
    // placement only against the last row.
    const QList<Control> buttons = {
        {"btnSetDefaults", "Ustaw domyślnie", "Ustaw domyślne wartości filtra"},
        {"btnSelectAndClose", "&Wybierz", "Zapisz warunek filtr danych "},
        {"btnCancelAndClose", "&Anuluj", "Zrezygnuj z zapisu filtra danych"},
    };
    std::unique_ptr<QDialog> d = makeDialog(dialog);
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    QCOMPARE(d->windowTitle(), caption);
    // A fixed border.
    QCOMPARE(d->minimumSize(), d->maximumSize());

    // Rows stand top to bottom, a row's controls left to right, the buttons below them all.
    QWidget *previous = nullptr;
    // Each control must be lower than the previous one, or on its line (within half its height)
    // and to its right, or inside it, as a radio button in its group; for example dtpkrDwData1
    // stands right of dtpkrDwData0 on the line of chkDwData.
    for (const Control &c : rows + buttons) {
        auto *w = d->findChild<QWidget *>(c.name);
        QVERIFY2(w, qPrintable(c.name));
        QCOMPARE(shownText(w), c.text);
        QCOMPARE(w->toolTip(), c.hint);
        // Positions in dialog coordinates, so controls inside groups compare with the rest.
        const QPoint at = w->mapTo(d.get(), QPoint(0, 0));
        if (previous) {
            const QPoint before = previous->mapTo(d.get(), QPoint(0, 0));
            const bool sameLine = qAbs(at.y() - before.y()) < previous->height() / 2;
            QVERIFY2(at.y() > before.y() || (sameLine && at.x() > before.x())
                         || previous->isAncestorOf(w) || c.name.startsWith("btn"),
                     qPrintable(c.name));
        }
        // Buttons never become previous, so after the loop it holds the last row's control.
        if (!c.name.startsWith("btn"))
            previous = w;
    }
    // Bottom edge of that control; the select button must start at or below it.
    const QPoint lastRow = previous->mapTo(d.get(), QPoint(0, previous->height()));
    QVERIFY(d->findChild<QWidget *>("btnSelectAndClose")->mapTo(d.get(), QPoint()).y()
            >= lastRow.y());
    auto *select = d->findChild<QPushButton *>("btnSelectAndClose");
    // The default button, so Enter accepts the dialog.
    QVERIFY(select->isDefault());
}

void TestFilterDialogs::criteriaShownAndReadBack()
{
    const TrFltZW custom = customZW();
    // Never shown: SetCriteria fills the controls of a hidden dialog too.
    TZW_DF d;
    d.SetCriteria(custom);
    QCOMPARE(d.findChild<QLineEdit *>("edtNrZW")->text(), "ZW/2024/7");
    QVERIFY(d.findChild<QCheckBox *>("chkNrZW")->isChecked());
    // Switched off, the registration number still shows its text.
    QCOMPARE(d.findChild<QLineEdit *>("edtNrRej")->text(), "WX 12345");
    QVERIFY(!d.findChild<QCheckBox *>("chkNrRej")->isChecked());
    QVERIFY(!d.findChild<QCheckBox *>("chkDwData")->isChecked());
    QCOMPARE(d.findChild<QDateEdit *>("dtpkrDwData0")->date(), QDate(2024, 3, 1));
    QCOMPARE(d.findChild<QDateEdit *>("dtpkrTermRealiz1")->date(), QDate(2024, 4, 30));
    QVERIFY(d.findChild<QCheckBox *>("chkTermRealiz")->isChecked());
    QVERIFY(d.findChild<QRadioButton *>("rdgrpZwZakonczone1")->isChecked());
    QVERIFY(d.findChild<QRadioButton *>("rdgrpCzekaNaCze2")->isChecked());

    // Accepting reads the controls back: the criteria equal the input and the condition equals
    // what conditionZW builds from them.
    click(&d, "btnSelectAndClose");
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(d.GetCriteria() == custom);
    QCOMPARE(d.GetCondition(), conditionZW(custom));
    QVERIFY(d.IsAnySet());
}

void TestFilterDialogs::cancelReadsNothing()
{
    const TrFltZW custom = customZW();
    TZW_DF d;
    d.SetCriteria(custom);
    d.show();
    // One edit of each kind before cancel, to a text, a check box and a radio group; none of them
    // may reach the read-back.
    type(&d, "edtNrRej", "KR 1");
    d.findChild<QCheckBox *>("chkNrZW")->click();
    d.findChild<QRadioButton *>("rdgrpZwZakonczone0")->click();
    click(&d, "btnCancelAndClose");
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QVERIFY(d.GetCriteria() == custom);
    QCOMPARE(d.GetCondition(), conditionZW(custom));
}

void TestFilterDialogs::defaultsRefillTheControls()
{
    TrFltPlanUs custom;
    // Unlike the defaults: planned dates off, a mechanic name on and a registration range on.
    setDateRange(false, custom.puData, QDate(2024, 1, 1), QDate(2024, 1, 2));
    setText(true, "Kowalski", custom.mchNazwisko);
    setDateRange(true, custom.puDataRejestr, QDate(2024, 1, 1), QDate(2024, 1, 2));
    TPlanUs_DF d;
    d.SetCriteria(custom);
    // The controls change at once, before any accept: the mechanic is emptied and unticked, the
    // planned-date row is ticked.
    click(&d, "btnSetDefaults");
    QCOMPARE(d.findChild<QLineEdit *>("edtMchNazwisko")->text(), QString());
    QVERIFY(!d.findChild<QCheckBox *>("chkMchNazwisko")->isChecked());
    QVERIFY(d.findChild<QCheckBox *>("chkPuData")->isChecked());
    click(&d, "btnSelectAndClose");

    TrFltPlanUs defaults;
    // defaultsPlanUs gives the same values the button put into the controls, as the accepted
    // read-back shows.
    defaultsPlanUs(defaults);
    QVERIFY(d.GetCriteria() == defaults);
}

void TestFilterDialogs::editTicksItsRow_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("column");
    // column is the field the condition names for that edit.
    QTest::newRow("order number") << "TZW_DF"
                                  << "edtNrZW"
                                  << "chkNrZW"
                                  << "ZW_NR";
    QTest::newRow("registration") << "TZW_DF"
                                  << "edtNrRej"
                                  << "chkNrRej"
                                  << "P_NR_REJ";
    QTest::newRow("tax number") << "TFV_DF"
                                << "edtNIP"
                                << "chkNIP"
                                << "FV_NAB_NIP";
    QTest::newRow("mechanic") << "TPlanUs_DF"
                              << "edtMchNazwisko"
                              << "chkMchNazwisko"
                              << "mch_nazwisko";
}

void TestFilterDialogs::editTicksItsRow()
{
    QFETCH(QString, dialog);
    QFETCH(QString, edit);
    QFETCH(QString, check);
    QFETCH(QString, column);
    std::unique_ptr<QDialog> d = makeDialog(dialog);
    d->show();
    auto *box = d->findChild<QCheckBox *>(check);
    // Untick after showing, so any tick seen next comes from typing alone.
    untickAll(d.get());

    // Typing any text ticks the row, and emptying the edit by keyboard unticks it again.
    type(d.get(), edit, "O'Neil");
    QVERIFY(box->isChecked());
    auto *e = d->findChild<QLineEdit *>(edit);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QVERIFY(!box->isChecked());

    // Ticked by hand over an empty edit: only empty values pass.
    box->click();
    click(d.get(), "btnSelectAndClose");
    // For the mechanic row the whole condition is mch_nazwisko = ''.
    QCOMPARE(conditionOf(d.get()), column + " = ''");
}

void TestFilterDialogs::pickerTicksItsRow_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("picker");
    QTest::addColumn<QString>("check");
    QTest::newRow("order date, start") << "TZW_DF"
                                       << "dtpkrDwData0"
                                       << "chkDwData";
    QTest::newRow("due date, end") << "TZW_DF"
                                   << "dtpkrTermRealiz1"
                                   << "chkTermRealiz";
    QTest::newRow("payment date, start") << "TFV_DF"
                                         << "dtpkrDataPlatn0"
                                         << "chkDataPlatn";
    QTest::newRow("planned date, end") << "TPlanUs_DF"
                                       << "dtpkrPuData1"
                                       << "chkPuData";
}

void TestFilterDialogs::pickerTicksItsRow()
{
    QFETCH(QString, dialog);
    QFETCH(QString, picker);
    QFETCH(QString, check);
    std::unique_ptr<QDialog> d = makeDialog(dialog);
    d->show();
    untickAll(d.get());
    auto *p = d->findChild<QDateEdit *>(picker);
    p->setFocus();
    QTest::keyClick(p, Qt::Key_Up); // one day on, as the user changes it
    QVERIFY(d->findChild<QCheckBox *>(check)->isChecked());
    // The change ticks its own row only; the others stay as untickAll left them.
    const QList<QCheckBox *> checks = d->findChildren<QCheckBox *>();
    QCOMPARE(std::count_if(checks.cbegin(), checks.cend(),
                           [](const QCheckBox *c) { return c->isChecked(); }),
             1);
}

void TestFilterDialogs::textsTrimmed()
{
    TFV_DF first;
    // Spaces around the text are trimmed in the criteria, which keep the dashes; the condition
    // strips the dashes too and matches the digits left as a prefix of the column's digits.
    type(&first, "edtNIP", "  526-10-00-645 ");
    click(&first, "btnSelectAndClose");
    QCOMPARE(first.GetCriteria().fvNabNip.fltText, "526-10-00-645");
    QVERIFY(first.GetCondition().contains("DIGITS(FV_NAB_NIP) STARTING WITH '5261000645'"));

    // A second dialog given the read-back criteria shows the trimmed text with its row ticked.
    TFV_DF again;
    again.SetCriteria(first.GetCriteria());
    QCOMPARE(again.findChild<QLineEdit *>("edtNIP")->text(), "526-10-00-645");
    QVERIFY(again.findChild<QCheckBox *>("chkNIP")->isChecked());
}

void TestFilterDialogs::stateGroups_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<TrFltInt>("finished");
    QTest::addColumn<TrFltInt>("waiting");
    // A default TrFltInt is an unset criterion, what a group's first button gives.
    const TrFltInt off;
    QTest::newRow("Niezakończone") << "rdgrpZwZakonczone2"
                                   << "ZW_F_ZAKONCZONE = 0" << TrFltInt {true, 0} << off;
    QTest::newRow("Zakończone") << "rdgrpZwZakonczone1"
                                << "ZW_F_ZAKONCZONE = 1" << TrFltInt {true, 1} << off;
    // All: no condition, IsAnySet false and both criteria unset.
    QTest::newRow("Wszystkie") << "rdgrpZwZakonczone0"
                               << "" << off << off;
    QTest::newRow("Czeka na części") << "rdgrpCzekaNaCze1"
                                     << "ZW_F_CZEKA_NA_CZE = 1" << off << TrFltInt {true, 1};
    QTest::newRow("Części są dostępne") << "rdgrpCzekaNaCze2"
                                        << "ZW_F_CZEKA_NA_CZE = 0" << off << TrFltInt {true, 0};
}

void TestFilterDialogs::stateGroups()
{
    QFETCH(QString, button);
    QFETCH(QString, condition);
    QFETCH(TrFltInt, finished);
    QFETCH(TrFltInt, waiting);
    // Both groups start on, so that "Wszystkie" shows it takes its criterion off.
    TrFltZW start;
    setInt(true, 1, start.zwFZakonczone);
    setInt(true, 0, start.zwFCzekaNaCze);
    TZW_DF d;
    d.SetCriteria(start);
    d.show();
    // The other group is moved to its first button beforehand, so the condition holds only the
    // group under test.
    const QString other = button.startsWith("rdgrpZw") ? "rdgrpCzekaNaCze0" : "rdgrpZwZakonczone0";
    d.findChild<QRadioButton *>(other)->click();
    d.findChild<QRadioButton *>(button)->click();
    click(&d, "btnSelectAndClose");
    QCOMPARE(d.GetCondition(), condition);
    // IsAnySet is true exactly when a condition was built.
    QCOMPARE(d.IsAnySet(), !condition.isEmpty());
    QVERIFY(d.GetCriteria().zwFZakonczone == finished);
    QVERIFY(d.GetCriteria().zwFCzekaNaCze == waiting);
}

void TestFilterDialogs::registrationDateRange()
{
    // Once with the plate row off and once on: ticked over an empty edit it adds P_NR_REJ = '',
    // and either way the registration range ends the condition.
    for (const bool plateTicked : {false, true}) {
        TPlanUs_DF d;
        d.show();
        d.findChild<QCheckBox *>("chkNrRej")->setChecked(plateTicked);
        d.findChild<QCheckBox *>("chkRejData")->click();
        d.findChild<QDateEdit *>("dtpkrRejData0")->setDate(QDate(2026, 1, 5));
        d.findChild<QDateEdit *>("dtpkrRejData1")->setDate(QDate(2026, 1, 9));
        click(&d, "btnSelectAndClose");

        const TrFltPlanUs c = d.GetCriteria();
        // Both picked ends are kept as given, and the condition includes both of them.
        QVERIFY(c.puDataRejestr == (TrFltDate {true, QDate(2026, 1, 5), QDate(2026, 1, 9)}));
        QCOMPARE(c.pNrRej.isSet, plateTicked);
        QVERIFY(d.GetCondition().endsWith(
            "PU_DATA_REJESTR >= '2026-01-05' AND PU_DATA_REJESTR <= '2026-01-09'"));
        QCOMPARE(d.GetCondition().contains("P_NR_REJ = ''"), plateTicked);
    }
}

void TestFilterDialogs::nextThirtyDays()
{
    const QDate today = QDate::currentDate();
    TPlanUs_DF d;
    d.show();
    d.findChild<QCheckBox *>("chkPuData")->setChecked(false);
    // Pressed twice: the second press finds the dates set and still ticks the row.
    for (int press = 0; press < 2; ++press) {
        d.findChild<QCheckBox *>("chkPuData")->setChecked(false);
        // The button leaves the dialog open, sets the pickers to today and today plus 30, and
        // ticks the date row even when the dates already match.
        click(&d, "btnNext30Days");
        QVERIFY(d.isVisible());
        QVERIFY(d.findChild<QCheckBox *>("chkPuData")->isChecked());
        QCOMPARE(d.findChild<QDateEdit *>("dtpkrPuData0")->date(), today);
        QCOMPARE(d.findChild<QDateEdit *>("dtpkrPuData1")->date(), today.addDays(30));
    }
    click(&d, "btnSelectAndClose");
    QVERIFY(d.GetCriteria().puData == (TrFltDate {true, today, today.addDays(30)}));
    // The planned-date range leads the condition, both dates in ISO form and both ends included.
    QVERIFY(d.GetCondition().startsWith(
        QString("PU_DATA >= '%1' AND PU_DATA <= '%2'")
            .arg(today.toString(Qt::ISODate), today.addDays(30).toString(Qt::ISODate))));
}

QTEST_MAIN(TestFilterDialogs)
#include "tst_filterdialogs.moc"
