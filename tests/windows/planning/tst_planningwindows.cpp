/*
 * Exercises the planned-services register and its booking dialog against the demo database. It
 * covers the column and menu layout, the current-month filter and its toggle, the filter dialog,
 * and adding a booking, which is stored as soon as the dialog opens and deleted again if
 * abandoned. It also covers editing, overlapping bookings, the customer address shown, and a
 * refused advance save. Rows are inserted with book or plain SQL before the register is shown, and
 * checks look both at the window's dataset and at the table itself. The key generator is read
 * without being advanced, so lastDrawn() + 1 is the key a new booking should get.
 */
#include "modules/planning/dmfplanus.h"
#include "modules/search/criteria.h"
#include "ui/binder.h"
#include "windows/planning/planningwindows.h"
#include "windows/search/filterdialogs.h"
#include "windowtest.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>

using namespace garo;
using test::click;
using test::onNextModal;
using test::type;

// The planned services: the list filtered to the current month, a booking added (stored at
// once, removed again when abandoned), edited and saved, and the booking dialog.
class TestPlanningWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void layout_data();
    void layout();
    void opensOnCurrentMonth();
    void switchRestoresTheSameFilter();
    void filterEdited_data();
    void filterEdited();
    void addAbandoned_data();
    void addAbandoned();
    void addSaved();
    void doubleBookingAsked_data();
    void doubleBookingAsked();
    void editAbandoned_data();
    void editAbandoned();
    void pickersEditOneField();
    void editOnEmptyList_data();
    void editOnEmptyList();
    void streetAddress_data();
    void streetAddress();
    void withoutServicePointOne();
    void advanceSaveRefused();

private:
    TPlanowaneUslugi *showRegister()
    {
        return m_f.show(new TPlanowaneUslugi(m_f.db->db(), m_f.config()));
    }
    // A NULL result becomes 0 through toInt.
    int scalar(const QString &sql) const { return m_f.db->scalar(sql).toInt(); }
    int bookings() const { return scalar("SELECT COUNT(*) FROM planowane_uslugi"); }
    int lastDrawn() const
    {
        // GEN_ID with a step of 0 reads the generator's current value without drawing a new one.
        return scalar("SELECT GEN_ID(g_planowane_uslugi, 0) FROM RDB$DATABASE");
    }
    // The keys of the bookings the list shows.
    static QList<int> shownKeys(const Dataset &list)
    {
        // Keys in display order, so callers can check both membership and sort order.
        QList<int> keys;
        for (int row = 0; row < list.rowCount(); ++row)
            keys << list.value(row, list.fieldIndex("PU_ID")).toInt();
        return keys;
    }
    // A booking stored for `moment` without mechanic, point or vehicle.
    void book(int key, const QDateTime &moment) const
    {
        // The moment is spliced into the SQL to the minute; seconds are dropped, which the
        // minute-based checks allow.
        m_f.db->exec(QString("INSERT INTO planowane_uslugi (pu_id, pu_data, pu_data_rejestr) "
                             "VALUES (%1, '%2', CURRENT_TIMESTAMP)")
                         .arg(key)
                         .arg(moment.toString("yyyy-MM-dd HH:mm")));
    }

    test::WindowFixture m_f;
};

void TestPlanningWindows::init()
{
    m_f.start();
}

void TestPlanningWindows::cleanup()
{
    m_f.stop();
}

// Ends the booking dialog as the user would: a button, or the close box when `button` is "".
static void finish(QWidget *dialog, const QString &button)
{
    if (button.isEmpty())
        dialog->close();
    else
        click(dialog, button);
}

// Selects the entry whose text matches exactly and then raises activated by hand, because
// setCurrentIndex alone never emits the signal a user's choice sends.
static void choose(QWidget *dialog, const QString &combo, const QString &text)
{
    auto *box = dialog->findChild<QComboBox *>(combo);
    const int index = box->findText(text);
    // A missing entry fails with the searched text as the message.
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

static QString shown(QWidget *dialog, const QString &box)
{
    return dialog->findChild<QLineEdit *>(box)->text();
}

// Chooses the vehicle `key` in the vehicle lookup that the dialog's button opens.
static void chooseVehicle(QWidget *dialog, int key)
{
    // Registered before the button click, which opens the lookup modally over the booking dialog.
    onNextModal([key](QWidget *lookup) {
        QCOMPARE(lookup->windowTitle(), "Pojazdy");
        // Locating moves the lookup's current row to the vehicle, and the select button then takes
        // that row.
        QVERIFY(lookup->findChild<RegisterView *>()->dataset()->locate("P_ID", key));
        click(lookup, "btnSelectAndClose");
    });
    click(dialog, "btnPojazd");
}

void TestPlanningWindows::layout_data()
{
    QTest::addColumn<test::WindowLayout>("layout");
    // Column captions in display order.
    const QStringList columns = QStringList {"Data i czas usługi", "Punkt obsługowy", "Mechanik"}
        + QStringList {"Czas trw. [h]", "Klient - notatka", "Opis usługi", "Nr rejestracyjny"}
        + QStringList {"Marka", "Klient", "Data rejestracji", "Nr sys."};
    QTest::newRow("TPlanowaneUslugi") << test::WindowLayout {
        .caption = "Planowane usługi",
        .menuTitle = "&Planowane usługi",
        .menu = {"!Pierwszy", "!Poprzedni", "Następny", "Ostatni", "-", "&Szukaj", "&Filtruj dane",
                 "&Edytuj filtr", "-", "&Dodaj ", "&Popraw", "&Usuń", "!&Anuluj", "&Odśwież"},
        .toolbar = {"!Pierwszy", "!Poprzedni", "Następny", "Ostatni", "-", "&Dodaj ", "&Popraw",
                    "&Usuń", "&Odśwież", "-", "&Edytuj filtr", "&Filtruj dane", "&Szukaj"},
        .columns = columns,
    };
}

void TestPlanningWindows::layout()
{
    QFETCH(test::WindowLayout, layout);
    test::checkLayout(showRegister(), layout);
}

void TestPlanningWindows::opensOnCurrentMonth()
{
    // The edges of the month: its first and last minutes are in, the next month's first is not.
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    book(100, QDateTime(endOfMonth(today), QTime(23, 30)));
    book(101, QDateTime(first, QTime(0, 0)));
    book(102, QDateTime(endOfMonth(today).addDays(1), QTime(0, 0)));
    book(103, QDateTime(first.addDays(-1), QTime(23, 59)));
    TPlanowaneUslugi *w = showRegister();
    Dataset &list = *w->dataset();
    TrFltPlanUs defaults;
    defaultsPlanUs(defaults);
    // The register opens with the default criteria, the filter active and the toggle checked.
    QVERIFY(w->filter().criteria() == defaults);
    QVERIFY(w->filter().isFiltering());
    QVERIFY(w->action("actFilter")->isChecked());
    const QList<int> keys = shownKeys(list);
    // Every shown row lies between the first and the last day of the month.
    for (int row = 0; row < list.rowCount(); ++row) {
        const QDate day = list.value(row, list.fieldIndex("PU_DATA")).toDate();
        QVERIFY(day >= first && day <= endOfMonth(today));
    }
    QVERIFY(keys.contains(100));
    QVERIFY(keys.contains(101));
    QVERIFY(!keys.contains(102));
    QVERIFY(!keys.contains(103));
    // The demo's bookings of the month, made whenever the database is, are all listed.
    for (int key = 4; key <= 8; ++key)
        QVERIFY(keys.contains(key));
    // Sorted by the planned moment; the search looks in that column.
    QCOMPARE(keys.first(), 101);
    QCOMPARE(keys.last(), 100);
    QCOMPARE(w->model()->markedColumn(), 0);
    QCOMPARE(w->searchData().columnCaption, "Data i czas usługi");
    QCOMPARE(w->searchData().columnField, "PU_DATA");

    // The joined names, and empty ones for a booking without mechanic and vehicle.
    QVERIFY(list.locate("PU_ID", 4));
    // Booking 4 is on the month's third day at 08:00.
    QCOMPARE(list.displayText("PU_DATA"), first.addDays(2).toString("yyyy-MM-dd") + " 08:00");
    QCOMPARE(list.text("PUS_NAZWA"), "Stanowisko 1");
    QCOMPARE(list.text("clc_mechanik"), "Kamiński R.");
    // The duration shows two decimals with a comma: 1.5 hours as "1,50".
    QCOMPARE(list.displayText("PU_CZAS_TRWANIA"), "1,50");
    QCOMPARE(list.text("P_NR_REJ"), "WPI 4K721");
    QCOMPARE(list.text("M_NAZWA"), "Volkswagen");
    QCOMPARE(list.text("clc_klient"), "Nowak Anna");
    QVERIFY(list.locate("PU_ID", 6));
    QCOMPARE(list.text("clc_mechanik"), "");
    QCOMPARE(list.text("P_NR_REJ"), "");
    QCOMPARE(list.text("clc_klient"), "");
}

void TestPlanningWindows::switchRestoresTheSameFilter()
{
    const QDate nextMonth = endOfMonth(QDate::currentDate()).addDays(1);
    book(100, QDateTime(nextMonth, QTime(8, 0)));
    TPlanowaneUslugi *w = showRegister();
    const Dataset &list = *w->dataset();
    const QList<int> month = shownKeys(list);
    QVERIFY(!month.contains(100));
    // The condition text is kept so it can be compared after the filter is switched back on.
    const QString condition = w->filter().condition();
    QAction *toggle = w->action("actFilter");

    toggle->trigger();
    QVERIFY(!toggle->isChecked());
    QVERIFY(!w->filter().isFiltering());
    // Unfiltered, the list has every row of the table, including next month's booking 100.
    QCOMPARE(list.rowCount(), bookings());
    QVERIFY(shownKeys(list).contains(100));

    toggle->trigger();
    QVERIFY(toggle->isChecked());
    QCOMPARE(w->filter().condition(), condition);
    // Back on, the filter shows the same keys in the same order.
    QCOMPARE(shownKeys(list), month);
}

void TestPlanningWindows::filterEdited_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("column");
    QTest::newRow("service point") << "edtPktObs"
                                   << "Podnośnik"
                                   << "pus_nazwa";
    QTest::newRow("mechanic") << "edtMchNazwisko"
                              << "Zając"
                              << "mch_nazwisko";
    QTest::newRow("plate") << "edtNrRej"
                           << "WPI 4K721"
                           << "p_nr_rej";
}

void TestPlanningWindows::filterEdited()
{
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(QString, column);
    TPlanowaneUslugi *w = showRegister();
    const Dataset &list = *w->dataset();
    const QList<int> month = shownKeys(list);
    const TrFltPlanUs criteria = w->filter().criteria();
    // Cancelled: nothing changes. Chosen: the month's bookings of that point, mechanic or
    // vehicle.
    for (const QString button : {"btnCancelAndClose", "btnSelectAndClose"}) {
        onNextModal([&](QWidget *d) {
            QVERIFY(qobject_cast<TPlanUs_DF *>(d));
            type(d, edit, text);
            click(d, button);
        });
        w->action("actFilterEdit")->trigger();
        // Only the cancelled pass is checked inside the loop; the chosen pass is checked after it.
        if (button == "btnCancelAndClose") {
            QVERIFY(w->filter().criteria() == criteria);
            QCOMPARE(shownKeys(list), month);
        }
    }
    const QDate today = QDate::currentDate();
    // The count the list should show: rows whose column starts with the text, from the month's
    // first day up to, but not including, the next month's first day.
    const QString where
        = QString(" FROM planowane_uslugi LEFT JOIN punkty_uslugowe ON pu_pus_id = pus_id"
                  " LEFT JOIN mechanicy ON pu_mch_id = mch_id LEFT JOIN pojazdy ON pu_p_id = p_id"
                  " WHERE %1 STARTING WITH '%2' AND pu_data >= '%3' AND pu_data < '%4'")
              .arg(column, text, QDate(today.year(), today.month(), 1).toString(Qt::ISODate),
                   endOfMonth(today).addDays(1).toString(Qt::ISODate));
    const QList<int> keys = shownKeys(list);
    QVERIFY(!keys.isEmpty());
    QCOMPARE(keys.size(), scalar("SELECT COUNT(*)" + where));
    // The edited filter keeps the month bound, so its rows are a subset of the month's rows.
    for (int key : keys)
        QVERIFY(month.contains(key));
    QVERIFY(w->action("actFilter")->isChecked());
}

void TestPlanningWindows::addAbandoned_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Anuluj") << "btnCancelAndClose";
    QTest::newRow("close box") << "";
}

void TestPlanningWindows::addAbandoned()
{
    QFETCH(QString, button);
    TPlanowaneUslugi *w = showRegister();
    Dataset &list = *w->dataset();
    // Standing on booking 5 first shows that the list returns to it after the abandoned insert.
    QVERIFY(list.locate("PU_ID", 5));
    const int rows = list.rowCount();
    const int before = bookings();
    const int key = lastDrawn() + 1;
    int storedWhileOpen = 0;
    onNextModal([&](QWidget *d) {
        auto *dialog = qobject_cast<TPUsluga *>(d);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), "Planowana usługa");
        // The dialog reports the freshly drawn key and that it will delete the booking if it is
        // left unsaved.
        QCOMPARE(dialog->newId(), key);
        QVERIFY(dialog->deleteUnsaved());
        // Stored with its defaults before the user sees it.
        storedWhileOpen = bookings();
        // Edit, not Insert: the row already exists in the table.
        QCOMPARE(list.state(), Dataset::State::Edit);
        QCOMPARE(list.value("PU_ID").toInt(), key);
        const QDateTime now = QDateTime::currentDateTime();
        // The planned moment defaults to now, allowed one minute of slack, and the registration
        // moment is the same value.
        QVERIFY(qAbs(list.value("PU_DATA").toDateTime().secsTo(now)) < 60);
        QCOMPARE(list.value("PU_DATA_REJESTR"), list.value("PU_DATA"));
        QCOMPARE(shown(d, "edtCzasTrwania"), "1,00");
        // The default point is the one with key 1; when that point is deleted,
        // withoutServicePointOne sees no point chosen.
        QCOMPARE(d->findChild<QComboBox *>("cmbxPktUs")->currentText(), "Stanowisko 1");
        QCOMPARE(d->findChild<QComboBox *>("cmbxMechanik")->currentIndex(), -1);
        QCOMPARE(shown(d, "edtNrRej"), "");
        QCOMPARE(shown(d, "edtKlientNazwa"), "");
        QCOMPARE(shown(d, "edtKlAdres"), "");
        // What is typed and chosen goes with the booking.
        d->findChild<QPlainTextEdit *>("mmoOpisUslugi")->setPlainText("Wymiana opon");
        chooseVehicle(d, 7);
        finish(d, button);
        QVERIFY(!d->isVisible());
    });
    w->action("actDodaj")->trigger();
    // Counted while the dialog was open, the table held one row more than before.
    QCOMPARE(storedWhileOpen, before + 1);
    // Only a used key is left.
    QCOMPARE(bookings(), before);
    const QString stored = "SELECT COUNT(*) FROM planowane_uslugi WHERE pu_id = %1";
    QCOMPARE(scalar(stored.arg(key)), 0);
    // The generator is not rolled back: the drawn key stays used and the next booking gets key +
    // 1.
    QCOMPARE(lastDrawn(), key);
    QCOMPARE(list.state(), Dataset::State::Browse);
    QCOMPARE(list.rowCount(), rows);
    // The list is back in Browse state with its old row count, standing on booking 5 again.
    QCOMPARE(list.value("PU_ID").toInt(), 5);
}

void TestPlanningWindows::addSaved()
{
    TPlanowaneUslugi *w = showRegister();
    Dataset &list = *w->dataset();
    const int before = bookings();
    const int rows = list.rowCount();
    const int key = lastDrawn() + 1;
    // The last day of the month at 23:15 keeps the booking inside the current-month filter and
    // sorts it last, which the currentRow check relies on.
    const QDate day = endOfMonth(QDate::currentDate());
    onNextModal([&](QWidget *d) {
        // Choosing the vehicle shows it with its owner's name, town and address at once.
        chooseVehicle(d, 1);
        QCOMPARE(shown(d, "edtNrRej"), "WPI 4K721");
        QCOMPARE(shown(d, "edtMarka"), "Volkswagen");
        QCOMPARE(shown(d, "edtModel"), "Golf V");
        QCOMPARE(shown(d, "edtKlientNazwa"), "Nowak Anna");
        QCOMPARE(shown(d, "edtKlMiejscowosc"), "Piaseczno");
        QCOMPARE(shown(d, "edtKlAdres"), "ul. Kościuszki 12/4");
        // Zając Ł. and Podnośnik are mechanic 2 and point 3, as checked below.
        choose(d, "cmbxMechanik", "Zając Ł.");
        choose(d, "cmbxPktUs", "Podnośnik");
        type(d, "edtCzasTrwania", "2,5");
        d->findChild<QDateEdit *>("dtpkrPlanDataUsData")->setDate(day);
        d->findChild<QTimeEdit *>("dtpkrPlanDataUsCzas")->setTime(QTime(23, 15));
        d->findChild<QPlainTextEdit *>("mmoKlientNotatka")->setPlainText("tel. 604 318 772");
        d->findChild<QPlainTextEdit *>("mmoOpisUslugi")->setPlainText("Wymiana sprzęgła");
        click(d, "btnSaveAndClose");
        QVERIFY(!d->isVisible());
    });
    w->action("actDodaj")->trigger();
    // No message box: no overlap question and no save error.
    QVERIFY(m_f.messages->shown().isEmpty());
    // One booking, not two, with what was entered.
    QCOMPARE(bookings(), before + 1);
    const QString where = QString(" FROM planowane_uslugi WHERE pu_id = %1").arg(key);
    QCOMPARE(m_f.db->scalar("SELECT pu_data" + where).toDateTime(), QDateTime(day, QTime(23, 15)));
    QCOMPARE(scalar("SELECT pu_p_id" + where), 1);
    QCOMPARE(scalar("SELECT pu_mch_id" + where), 2);
    QCOMPARE(scalar("SELECT pu_pus_id" + where), 3);
    QCOMPARE(m_f.db->scalar("SELECT pu_czas_trwania" + where).toDouble(), 2.5);
    // The description edit is stored in pu_notatka and the customer note in pu_dane_klienta.
    QCOMPARE(m_f.db->scalar("SELECT pu_notatka" + where).toString(), "Wymiana sprzęgła");
    QCOMPARE(m_f.db->scalar("SELECT pu_dane_klienta" + where).toString(), "tel. 604 318 772");
    // The list stands on it, read again with its joined names.
    QCOMPARE(list.state(), Dataset::State::Browse);
    QCOMPARE(list.rowCount(), rows + 1);
    QCOMPARE(list.value("PU_ID").toInt(), key);
    // The new row is last in the list, being the latest moment of the month.
    QCOMPARE(list.currentRow(), list.rowCount() - 1);
    QCOMPARE(list.text("P_NR_REJ"), "WPI 4K721");
    QCOMPARE(list.text("clc_klient"), "Nowak Anna");
    QCOMPARE(list.text("clc_mechanik"), "Zając Ł.");
    QCOMPARE(list.text("PUS_NAZWA"), "Podnośnik");
}

void TestPlanningWindows::doubleBookingAsked_data()
{
    // Podnośnik is booked from 10:00 to 12:00 for vehicle WPI 4K721.
    QTest::addColumn<QString>("point");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<bool>("yes"); // the answer, when asked
    QTest::addColumn<bool>("asked");
    // 11:00 for one hour overlaps 10:00–12:00; 9:00 for one hour ends exactly at 10:00, which is
    // not asked about; another point does not clash.
    QTest::newRow("overlapping, saved anyway") << "Podnośnik" << QTime(11, 0) << true << true;
    QTest::newRow("overlapping, not saved") << "Podnośnik" << QTime(11, 0) << false << true;
    QTest::newRow("ending as the other starts") << "Podnośnik" << QTime(9, 0) << true << false;
    QTest::newRow("another point") << "Diagnostyka" << QTime(11, 0) << true << false;
}

void TestPlanningWindows::doubleBookingAsked()
{
    QFETCH(QString, point);
    QFETCH(QTime, time);
    QFETCH(bool, yes);
    QFETCH(bool, asked);
    const QDate day(2031, 3, 4);
    // Booking 901 takes point 3 (Podnośnik) for vehicle 1 for two hours.
    m_f.db->exec("INSERT INTO planowane_uslugi (pu_id, pu_data, pu_data_rejestr, pu_pus_id,"
                 " pu_p_id, pu_czas_trwania) VALUES (901, '2031-03-04 10:00', CURRENT_TIMESTAMP,"
                 " 3, 1, 2)");
    TPlanowaneUslugi *w = showRegister();
    const int before = bookings();
    const int key = lastDrawn() + 1;
    bool stayedOpen = false;
    // Set before the dialog opens, because the question is asked from inside it.
    m_f.messages->answer(yes);
    onNextModal([&](QWidget *d) {
        choose(d, "cmbxPktUs", point);
        type(d, "edtCzasTrwania", "1");
        d->findChild<QDateEdit *>("dtpkrPlanDataUsData")->setDate(day);
        d->findChild<QTimeEdit *>("dtpkrPlanDataUsCzas")->setTime(time);
        click(d, "btnSaveAndClose");
        // A declined overlap keeps the dialog open, and cancelling it then drops the
        // advance-stored row.
        stayedOpen = d->isVisible();
        if (stayedOpen)
            click(d, "btnCancelAndClose");
    });
    w->action("actDodaj")->trigger();
    const QStringList question {"Punkt Podnośnik jest już zarezerwowany na 2031-03-04 10:00–12:00 "
                                "(WPI 4K721). Zapisać mimo to?"};
    QCOMPARE(m_f.messages->texts(), asked ? question : QStringList());
    QCOMPARE(stayedOpen, !yes);
    // int(yes) counts one new row only when the booking is saved.
    QCOMPARE(bookings(), before + int(yes));
    if (!yes)
        return;
    QCOMPARE(
        m_f.db->scalar(QString("SELECT pu_data FROM planowane_uslugi WHERE pu_id = %1").arg(key))
            .toDateTime(),
        QDateTime(day, time));

    // Edited again without moving it, it is not asked about a second time.
    m_f.messages->clear();
    // Filter switched off, because the booking lies outside the current month and would not be
    // listed.
    w->action("actFilter")->trigger();
    QVERIFY(w->dataset()->locate("PU_ID", key));
    onNextModal([&](QWidget *d) {
        d->findChild<QPlainTextEdit *>("mmoOpisUslugi")->setPlainText("Wymiana sprzęgła");
        click(d, "btnSaveAndClose");
        QVERIFY(!d->isVisible());
    });
    w->action("actPopraw")->trigger();
    // Moment and point are unchanged, so no question is asked.
    QCOMPARE(m_f.messages->texts(), QStringList());
    QCOMPARE(
        m_f.db->scalar(QString("SELECT pu_notatka FROM planowane_uslugi WHERE pu_id = %1").arg(key))
            .toString(),
        "Wymiana sprzęgła");
}

void TestPlanningWindows::editAbandoned_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Anuluj") << "btnCancelAndClose";
    QTest::newRow("close box") << "";
}

void TestPlanningWindows::editAbandoned()
{
    QFETCH(QString, button);
    TPlanowaneUslugi *w = showRegister();
    Dataset &list = *w->dataset();
    QVERIFY(list.locate("PU_ID", 7));
    const QString described = list.text("PU_NOTATKA");
    onNextModal([&](QWidget *d) {
        auto *dialog = qobject_cast<TPUsluga *>(d);
        // newId is 0 when an existing booking is edited rather than added.
        QCOMPARE(dialog->newId(), 0);
        QCOMPARE(shown(d, "edtNrRej"), "WPI 1R772");
        QCOMPARE(d->findChild<QComboBox *>("cmbxMechanik")->currentText(), "Pawłowski D.");
        d->findChild<QPlainTextEdit *>("mmoOpisUslugi")->setPlainText("Inny opis");
        // Choosing vehicle 5 updates the dialog at once, yet abandoning the dialog must undo that
        // change.
        chooseVehicle(d, 5);
        QCOMPARE(shown(d, "edtNrRej"), "WPI 6S104");
        finish(d, button);
    });
    w->action("actPopraw")->trigger();
    // Never deleted, never changed.
    QCOMPARE(scalar("SELECT COUNT(*) FROM planowane_uslugi WHERE pu_id = 7"), 1);
    QCOMPARE(m_f.db->scalar("SELECT pu_notatka FROM planowane_uslugi WHERE pu_id = 7").toString(),
             described);
    // The vehicle is still 12, shown as WPI 1R772, not the chosen 5.
    QCOMPARE(scalar("SELECT pu_p_id FROM planowane_uslugi WHERE pu_id = 7"), 12);
    QCOMPARE(list.state(), Dataset::State::Browse);
    QCOMPARE(list.value("PU_ID").toInt(), 7);
    QCOMPARE(list.text("PU_NOTATKA"), described);
    QCOMPARE(list.text("P_NR_REJ"), "WPI 1R772");
}

void TestPlanningWindows::pickersEditOneField()
{
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    book(100, QDateTime(first.addDays(3), QTime(9, 15)));
    TPlanowaneUslugi *w = showRegister();
    Dataset &list = *w->dataset();
    QVERIFY(list.locate("PU_ID", 100));
    onNextModal([&](QWidget *d) {
        auto *date = d->findChild<QDateEdit *>("dtpkrPlanDataUsData");
        auto *time = d->findChild<QTimeEdit *>("dtpkrPlanDataUsCzas");
        QCOMPARE(date->date(), first.addDays(3));
        QCOMPARE(time->time(), QTime(9, 15));
        // The day keeps the time, the time keeps the day.
        date->setDate(first.addDays(11));
        // Setting the date writes PU_DATA at once and keeps the 09:15 time.
        QCOMPARE(list.value("PU_DATA").toDateTime(), QDateTime(first.addDays(11), QTime(9, 15)));
        // Typed as the user types it, from the hours on: each digit goes to the booking.
        time->setFocus();
        time->setSelectedSection(QDateTimeEdit::HourSection);
        // Real key events: the typed colon matches the separator and moves input on to the
        // minutes.
        QTest::keyClicks(time, "16:40");
        QCOMPARE(list.value("PU_DATA").toDateTime(), QDateTime(first.addDays(11), QTime(16, 40)));
        // The registration moment's edit is read-only through the dialog's binder.
        QVERIFY(qobject_cast<TPUsluga *>(d)->binder()->isReadOnly(
            d->findChild<QLineEdit *>("edtDataRejUs")));
        click(d, "btnSaveAndClose");
    });
    w->action("actPopraw")->trigger();
    QCOMPARE(m_f.db->scalar("SELECT pu_data FROM planowane_uslugi WHERE pu_id = 100").toDateTime(),
             QDateTime(first.addDays(11), QTime(16, 40)));
    // Read again in its new place in the order, and still current.
    QCOMPARE(list.value("PU_ID").toInt(), 100);
    // prior succeeds, so the moved booking is not the first row, and the row before it is no
    // later.
    QVERIFY(list.prior());
    QVERIFY(list.value("PU_DATA").toDateTime() <= QDateTime(first.addDays(11), QTime(16, 40)));
}

void TestPlanningWindows::editOnEmptyList_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("stored");
    QTest::newRow("Anuluj") << "btnCancelAndClose" << 0;
    QTest::newRow("Zapisz") << "btnSaveAndClose" << 1;
}

void TestPlanningWindows::editOnEmptyList()
{
    QFETCH(QString, button);
    QFETCH(int, stored);
    // An empty table, so "Popraw" has no row to edit.
    m_f.db->exec("DELETE FROM planowane_uslugi");
    TPlanowaneUslugi *w = showRegister();
    int storedWhileOpen = -1;
    onNextModal([&](QWidget *d) {
        // A new row with the defaults, not stored ahead.
        storedWhileOpen = bookings();
        QCOMPARE(w->dataset()->state(), Dataset::State::Insert);
        QCOMPARE(shown(d, "edtCzasTrwania"), "1,00");
        click(d, button);
    });
    // On an empty list, "Popraw" acts as an insert: Cancel stores nothing and Save stores one row.
    w->action("actPopraw")->trigger();
    QCOMPARE(storedWhileOpen, 0);
    QCOMPARE(bookings(), stored);
    QCOMPARE(w->dataset()->rowCount(), stored);
    QCOMPARE(w->dataset()->state(), Dataset::State::Browse);
}

void TestPlanningWindows::streetAddress_data()
{
    QTest::addColumn<QString>("street");
    QTest::addColumn<QString>("house");
    QTest::addColumn<QString>("flat");
    QTest::addColumn<QString>("address");
    // Expected rule: "ul. " plus the street, then the trimmed house number, then "/" and the flat
    // only when a house number is present; without a street the address is empty.
    QTest::newRow("street") << "Długa"
                            << ""
                            << ""
                            << "ul. Długa";
    QTest::newRow("house") << "Długa"
                           << "5 "
                           << ""
                           << "ul. Długa 5";
    QTest::newRow("house and flat") << "Długa"
                                    << "5 "
                                    << " 3"
                                    << "ul. Długa 5/3";
    QTest::newRow("flat alone") << "Długa"
                                << ""
                                << "3"
                                << "ul. Długa";
    QTest::newRow("blank house") << "Długa"
                                 << "  "
                                 << "3"
                                 << "ul. Długa";
    QTest::newRow("no street") << ""
                               << "5"
                               << "3"
                               << "";
}

void TestPlanningWindows::streetAddress()
{
    QFETCH(QString, street);
    QFETCH(QString, house);
    QFETCH(QString, flat);
    QFETCH(QString, address);
    // Booking 4 is for vehicle 1 of customer 2.
    const auto literal = [](const QString &text) {
        // Empty test values become SQL NULL, while a blank "  " is stored as it stands.
        return text.isEmpty() ? QString("NULL") : "'" + text + "'";
    };
    m_f.db->exec(QString("UPDATE kontrahenci SET k_ulica = %1, k_nr_domu = %2, k_nr_lokalu = %3 "
                         "WHERE k_id = 2")
                     .arg(literal(street), literal(house), literal(flat)));
    TPlanowaneUslugi *w = showRegister();
    QVERIFY(w->dataset()->locate("PU_ID", 4));
    QString shownAddress;
    onNextModal([&](QWidget *d) {
        // Read while the dialog is open, then compared after it closes.
        shownAddress = shown(d, "edtKlAdres");
        click(d, "btnCancelAndClose");
    });
    w->action("actPopraw")->trigger();
    QCOMPARE(shownAddress, address);
}

void TestPlanningWindows::withoutServicePointOne()
{
    // Bookings are moved off point 1 first, so none still refers to it when it is deleted.
    m_f.db->exec("UPDATE planowane_uslugi SET pu_pus_id = 2 WHERE pu_pus_id = 1");
    m_f.db->exec("DELETE FROM punkty_uslugowe WHERE pus_id = 1");
    TPlanowaneUslugi *w = showRegister();
    const int key = lastDrawn() + 1;
    onNextModal([&](QWidget *d) {
        // Without point 1, the dialog preselects no point.
        QCOMPARE(d->findChild<QComboBox *>("cmbxPktUs")->currentIndex(), -1);
        click(d, "btnSaveAndClose");
    });
    w->action("actDodaj")->trigger();
    QVERIFY(m_f.messages->shown().isEmpty());
    // Saved with no point: the column stays NULL and no error box appears.
    QVERIFY(
        m_f.db->scalar(QString("SELECT pu_pus_id FROM planowane_uslugi WHERE pu_id = %1").arg(key))
            .isNull());
    // The list stands on the new booking after the save.
    QCOMPARE(w->dataset()->value("PU_ID").toInt(), key);
}

void TestPlanningWindows::advanceSaveRefused()
{
    // The next key is taken already: the advance save is refused and no dialog opens.
    m_f.db->exec("SET GENERATOR g_planowane_uslugi TO 3");
    TPlanowaneUslugi *w = showRegister();
    Dataset &list = *w->dataset();
    const int rows = list.rowCount();
    const int before = bookings();
    // The save is refused before any dialog; a dialog opening would fail the test, and deleting
    // the timer afterwards stops that check.
    QPointer<QTimer> watch = onNextModal([](QWidget *) { QFAIL("the dialog opened"); });
    w->action("actDodaj")->trigger();
    delete watch;
    // The second line names the field that clashes: the key.
    QCOMPARE(m_f.messages->texts(),
             {"Planowana usługa o takim kluczu już istnieje.\n"
              "Inny zapis ma już taką samą wartość w polu „Nr sys.”: 4."});
    // The refusal comes as a database-write error box.
    QCOMPARE(m_f.messages->shown()[0].caption, "Błąd zapisu do bazy danych");
    m_f.messages->clear();
    // The new row waits in the list until it is cancelled.
    QCOMPARE(list.state(), Dataset::State::Insert);
    // The cancel action is enabled while the unsaved row waits; triggering it drops the row.
    QVERIFY(w->action("DataSetCancel1")->isEnabled());
    w->action("DataSetCancel1")->trigger();
    QCOMPARE(list.state(), Dataset::State::Browse);
    QCOMPARE(list.rowCount(), rows);
    // The table is left as before: the clash stored nothing.
    QCOMPARE(bookings(), before);
}

QTEST_MAIN(TestPlanningWindows)
#include "tst_planningwindows.moc"
