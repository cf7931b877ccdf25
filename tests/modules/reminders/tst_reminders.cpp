/*
 * Integration tests for the reminder data module, each run on a new test database. init builds the
 * database and the module, then ties items 24, 30 and 31 to the oil change, inspection and tyre
 * kinds. Test vehicles and orders are written with SQL, and due dates are read back through
 * qryPrzypomnienia filtered to one vehicle and kind. setToday fixes the module's date so results
 * do not follow the clock. The scripted messages object answers and records the questions put
 * while an order is saved in odometerOnSave.
 */
#include "data/config.h"
#include "data/errors.h"
#include "data/messages.h"
#include "modules/reminders/dmfprzypomnienia.h"
#include "modules/workorders/dmfzw.h"
#include "orderfixture.h"
#include "scriptedmessages.h"
#include "testdb.h"

#include <QtTest>

using namespace garo;

// The reminders on a real database: fulfilment by finished orders and "wykonano gdzie
// indziej", typed dates, the due list's filters and contacts, consents, and the question about
// an odometer reading when an order is saved.
class TestReminders : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fulfilment();
    void typedDate();
    void filtersAndContacts();
    void consents();
    void csvExport();
    void odometerOnSave();
    void kindsAndSettings();

private:
    // A vehicle of its own (owner: customer 3, without consents in the demo), with no orders.
    int addVehicle(const QString &plate);
    // An order with one position of `item` (by default 25, brake pads: tied to no kind).
    int addOrder(int vehicle, const QDate &date, int km, bool finished, int item = 25);
    // The due date of the kind for the vehicle; "absent" without a row, "none" when not due.
    QString due(int vehicle, int kind);

    // The module works on this database's connection. cleanup resets the module first so it never
    // outlives the database.
    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<TdmfPrzypomnienia> m_dm;
    ScriptedMessages m_messages;
};

void TestReminders::init()
{
    m_db = std::make_unique<test::TestDatabase>();
    m_dm = std::make_unique<TdmfPrzypomnienia>(m_db->db());
    // Only positions with a tied item fulfil a reminder. Default orders use item 25, which is tied
    // to no kind.
    m_dm->setTiedItems(kReminderOilChange, {24});
    m_dm->setTiedItems(kReminderInspection, {30});
    m_dm->setTiedItems(kReminderTyres, {31});
    // Old answers or shown texts must not leak from one test into the next.
    m_messages.clear();
}

void TestReminders::cleanup()
{
    m_dm.reset();
    m_db.reset();
}

int TestReminders::addVehicle(const QString &plate)
{
    // The owner is always customer 3. The key comes from the generator and is returned by
    // RETURNING.
    return test::runReturning(m_db->db(),
                              "INSERT INTO pojazdy (P_ID, P_NR_REJ, P_K_ID, P_M_ID,"
                              " P_F_CIEZAROWY) VALUES (GEN_ID(g_pojazdy, 1), ?, 3, 1, 0)"
                              " RETURNING P_ID",
                              {plate})
        .toInt();
}

int TestReminders::addOrder(int vehicle, const QDate &date, int km, bool finished, int item)
{
    // A zero km is written as NULL, so the order gives no reading. The item is set on every
    // position of the order, which holds exactly one.
    const int order = test::addOrder(
        m_db->db(), {.date = date, .vehicle = vehicle, .positions = {{.price = 100}}});
    m_db->exec(QString("UPDATE zlecenia_warsztatowe SET ZW_STAN_LICZNIKA = %1,"
                       " ZW_F_ZAKONCZONE = %2 WHERE ZW_ID = %3")
                   .arg(km > 0 ? QString::number(km) : "NULL")
                   .arg(finished ? 1 : 0)
                   .arg(order));
    m_db->exec(
        QString("UPDATE zw_pozycje SET ZWP_A_ID = %1 WHERE ZWP_ZW_ID = %2").arg(item).arg(order));
    return order;
}

QString TestReminders::due(int vehicle, int kind)
{
    Dataset *q = m_dm->qryPrzypomnienia();
    q->setFilter(QString("P_ID = %1 AND PR_ID = %2").arg(vehicle).arg(kind));
    // Refreshing reruns the query under the new filter. It is opened only the first time.
    q->isOpen() ? q->refresh() : q->open();
    // No row, as for a stopped reminder, and several rows are both reported as "absent".
    if (q->rowCount() != 1)
        return "absent";
    const QDate date = q->value("clc_termin").toDate();
    // An invalid clc_termin means the reminder exists but is not due.
    return date.isValid() ? date.toString(Qt::ISODate) : "none";
}

void TestReminders::fulfilment()
{
    m_dm->setToday(QDate(2030, 6, 1));
    const int v = addVehicle("TST 001");
    QCOMPARE(due(v, kReminderOilChange), "none");
    // The oil changed at 100 000 km: 12 months or, at the workshop's 40 km a day, 375 days.
    addOrder(v, QDate(2030, 1, 10), 100000, true, 24);
    QCOMPARE(due(v, kReminderOilChange), "2031-01-10");
    // Another order without the item gives a second reading: 100 km a day, 115 000 in 50 days.
    addOrder(v, QDate(2030, 4, 20), 110000, true);
    QCOMPARE(due(v, kReminderOilChange), "2030-06-09");
    QCOMPARE(m_dm->qryPrzypomnienia()->value("clc_km").toInt(), 115000);
    // Today, 2030-06-01, is before 2030-06-09, so the reminder is not counted as overdue.
    QCOMPARE(m_dm->qryPrzypomnienia()->value("clc_zalegle").toInt(), 0);
    // An unfinished order with the item fulfils nothing yet ...
    const int open = addOrder(v, QDate(2030, 5, 1), 0, false, 24);
    QCOMPARE(due(v, kReminderOilChange), "2030-06-09");
    // ... finished, it starts the next interval from its date and reading.
    m_db->exec(QString("UPDATE zlecenia_warsztatowe SET ZW_F_ZAKONCZONE = 1,"
                       " ZW_STAN_LICZNIKA = 111000 WHERE ZW_ID = %1")
                   .arg(open));
    // The interval now runs from 111 000 km on 2030-05-01. The km target at the readings' rate
    // falls on 2030-09-30, before the 12 months.
    QCOMPARE(due(v, kReminderOilChange), "2030-09-30");
    // Done elsewhere later, the customer not knowing the odometer: the months alone.
    m_dm->markDoneElsewhere(v, kReminderOilChange, QDate(2030, 8, 1), 0);
    // A zero km sets no km target, so the date is 2030-08-01 plus 12 months.
    QCOMPARE(due(v, kReminderOilChange), "2031-08-01");
    // A sold vehicle's reminder stops, and starts again.
    m_dm->setStopped(v, kReminderOilChange, true);
    // A stopped reminder has no row at all, not an empty due date.
    QCOMPARE(due(v, kReminderOilChange), "absent");
    m_dm->setStopped(v, kReminderOilChange, false);
    QCOMPARE(due(v, kReminderOilChange), "2031-08-01");
    // Tyres: only once the vehicle had a tyre item, or when switched on.
    QCOMPARE(due(v, kReminderTyres), "none");
    m_dm->setSwitchedOn(v, kReminderTyres, true);
    // Switched on with no tyre item, the first season day after today, 2030-06-01, is due.
    QCOMPARE(due(v, kReminderTyres), "2030-10-15");
    m_dm->setSwitchedOn(v, kReminderTyres, false);
    addOrder(v, QDate(2030, 11, 2), 0, true, 31);
    // A tyre item on 2030-11-02 makes the next spring day due, even after switching off.
    QCOMPARE(due(v, kReminderTyres), "2031-03-15");
}

void TestReminders::typedDate()
{
    m_dm->setToday(QDate(2030, 6, 1));
    const int v = addVehicle("TST 002");
    QCOMPARE(due(v, kReminderInspection), "none");
    m_dm->setTypedDate(v, kReminderInspection, QDate(2030, 6, 30));
    QCOMPARE(due(v, kReminderInspection), "2030-06-30");
    // An inspection done at the workshop after the date was typed closes it.
    addOrder(v, QDate(2030, 6, 20), 0, true, 30);
    // The date was typed on 2030-06-01, and the finished inspection order of 2030-06-20 is later,
    // so the typed date is closed.
    QCOMPARE(due(v, kReminderInspection), "none");
    // Until the next date is typed from the certificate.
    m_dm->setToday(QDate(2030, 6, 21));
    // A date typed after that fulfilment makes the reminder due again.
    m_dm->setTypedDate(v, kReminderInspection, QDate(2031, 6, 20));
    QCOMPARE(due(v, kReminderInspection), "2031-06-20");
}

void TestReminders::filtersAndContacts()
{
    m_dm->setToday(QDate(2030, 6, 1));
    const int overdue = addVehicle("TST 003");
    const int soon = addVehicle("TST 004");
    const int later = addVehicle("TST 005");
    m_dm->setTypedDate(overdue, kReminderOcPolicy, QDate(2030, 5, 20));
    m_dm->setTypedDate(soon, kReminderOcPolicy, QDate(2030, 6, 10));
    m_dm->setTypedDate(later, kReminderOcPolicy, QDate(2030, 9, 1));
    m_dm->setTypedDate(soon, kReminderInspection, QDate(2030, 6, 12));
    Dataset *q = m_dm->qryPrzypomnienia();
    const auto shown = [&](const DueFilter &filter) {
        m_dm->applyFilter(filter);
        q->refresh();
        QStringList rows;
        for (bool more = q->first(); more; more = q->next()) {
            // Demo vehicles in the database are ignored, so only the vehicles added here are
            // compared.
            if (q->text("P_NR_REJ").startsWith("TST"))
                rows << q->text("P_NR_REJ") + "/" + q->text("PR_ID");
        }
        return rows.join(", ");
    };
    // Kind 2 is the OC policy and kind 1 the inspection. Only 2030-05-20 is before today.
    QCOMPARE(shown({.overdueOnly = true}), "TST 003/2");
    // Rows are ordered by due date. 30 days reaches 2030-07-01, so 2030-09-01 is left out.
    QCOMPARE(shown({.withinDays = 30}), "TST 003/2, TST 004/2, TST 004/1");
    QCOMPARE(shown({.withinDays = 30, .kind = kReminderInspection}), "TST 004/1");
    QCOMPARE(shown({.withinDays = 100}), "TST 003/2, TST 004/2, TST 004/1, TST 005/2");
    // A contact takes the vehicle off the list for the pause, then it returns while unfulfilled.
    m_dm->recordContact({.vehicle = soon,
                         .kind = kReminderOcPolicy,
                         .date = QDate(2030, 6, 1),
                         .channel = kChannelPhone,
                         .who = "Anna"});
    // The contact was about the OC policy, yet both of the vehicle's rows disappear. The contact
    // hides the whole vehicle.
    QCOMPARE(shown({.withinDays = 30}), "TST 003/2");
    // The list itself is not empty, since the other rows are still shown.
    QCOMPARE(q->rowCount() > 0, true);
    m_dm->setToday(QDate(2030, 6, 15));
    // On 2030-06-15, 14 days after the contact, the vehicle is back because the policy is still
    // unfulfilled.
    QCOMPARE(shown({.withinDays = 30}), "TST 003/2, TST 004/2, TST 004/1");
    QCOMPARE(test::runReturning(m_db->db(),
                                "SELECT PRK_KTO || '/' || PRK_KANAL FROM przypomnienia_kontakty"
                                " WHERE PRK_P_ID = ?",
                                {soon})
                 .toString(),
             "Anna/telefon");
}

void TestReminders::consents()
{
    m_dm->setToday(QDate(2030, 6, 1));
    const int v = addVehicle("TST 006");
    m_dm->setTypedDate(v, kReminderOcPolicy, QDate(2030, 6, 10));
    Dataset *q = m_dm->qryPrzypomnienia();
    const auto channels = [&] {
        due(v, kReminderOcPolicy);
        // The digits are the allowed flags for e-mail, SMS, phone and letter, in that order.
        return QString("%1%2%3%4")
            .arg(q->value("clc_email").toInt())
            .arg(q->value("clc_sms").toInt())
            .arg(q->value("clc_telefon").toInt())
            .arg(q->value("clc_list").toInt());
    };
    // Nothing recorded: letters only.
    QCOMPARE(channels(), "0001");
    const QDateTime start(QDate(2030, 1, 1), QTime(10, 0));
    m_dm->recordConsent({.customer = 3,
                         .channel = kChannelEmail,
                         .given = true,
                         .who = "Anna",
                         .how = "na piśmie",
                         .wording = defaultConsentWording(),
                         .when = start});
    m_dm->recordConsent({.customer = 3,
                         .channel = kChannelSms,
                         .given = true,
                         .who = "Anna",
                         .how = "w warsztacie",
                         .when = start});
    // Phone has no record, so it stays off. The letter has no objection, so it stays on.
    QCOMPARE(channels(), "1101");
    QCOMPARE(q->text("clc_zgody"), "e-mail, SMS, list");
    // Withdrawn later, and letters objected to: the history stays, the latest holds.
    m_dm->recordConsent({.customer = 3,
                         .channel = kChannelSms,
                         .given = false,
                         .who = "Jan",
                         .how = "e-mailem",
                         .when = start.addDays(3)});
    m_dm->recordConsent({.customer = 3,
                         .channel = kChannelLetter,
                         .given = false,
                         .who = "Jan",
                         .how = "na piśmie",
                         .when = start.addDays(4)});
    // Only the latest record per channel counts. SMS was withdrawn and letters were objected to,
    // which leaves only e-mail.
    QCOMPARE(channels(), "1000");
    const QHash<QString, bool> latest = m_dm->latestConsents(3);
    // The true default would show a missing key, so false proves a stored withdrawal.
    QCOMPARE(latest.value(kChannelSms, true), false);
    QCOMPARE(latest.value(kChannelEmail), true);
    Dataset *history = m_dm->qryZgody();
    history->setParam("K_ID", 3);
    history->open();
    // Every record is kept: two given, one withdrawn and one objection.
    QCOMPARE(history->rowCount(), 4);
    QCOMPARE(history->text("clc_zgoda"), "sprzeciw");
    QCOMPARE(history->text("ZG_TRESC"), QString());
    QVERIFY(history->locate("ZG_SPOSOB", "na piśmie"));
}

void TestReminders::csvExport()
{
    m_dm->setToday(QDate(2030, 6, 1));
    m_db->exec("UPDATE kontrahenci SET K_TEL_KOM = '600 100 200', K_EMAIL = 'jan@example.pl',"
               " K_ULICA = 'Długa', K_NR_DOMU = '5', K_NR_LOKALU = NULL,"
               " K_KOD_POCZTOWY = '05-500', K_MIEJSCOWOSC = 'Piaseczno' WHERE K_ID = 3");
    const int v = addVehicle("TST 008");
    m_dm->setTypedDate(v, kReminderOcPolicy, QDate(2030, 6, 10));
    const auto csv = [&] {
        due(v, kReminderOcPolicy);
        return QString::fromUtf8(m_dm->csvOfShownRows());
    };
    // The export starts with a byte order mark, separates fields with semicolons and ends lines
    // with CRLF. The km column stays empty for a typed-date kind.
    const QString header = "\uFEFFNr rej.;Przypomnienie;Termin;Przy stanie licznika;Właściciel;"
                           "Adres;Tel. kom.;E-mail\r\n";
    // Letters only: no number, no e-mail.
    const QString letters = csv();
    const QString owner = m_dm->qryPrzypomnienia()->text("clc_klient");
    QVERIFY(!owner.isEmpty());
    QCOMPARE(letters,
             header + "TST 008;Koniec polisy OC;2030-06-10;;" + owner
                 + ";ul. Długa 5, 05-500 Piaseczno;;\r\n");
    m_dm->recordConsent(
        {.customer = 3, .channel = kChannelSms, .given = true, .who = "A", .how = "w warsztacie"});
    m_dm->recordConsent(
        {.customer = 3, .channel = kChannelLetter, .given = false, .who = "A", .how = "na piśmie"});
    QCOMPARE(csv(),
             header + "TST 008;Koniec polisy OC;2030-06-10;;" + owner + ";;600 100 200;\r\n");
    // Nothing allowed: the row is left out.
    m_dm->recordConsent(
        {.customer = 3, .channel = kChannelSms, .given = false, .who = "A", .how = "w warsztacie"});
    // No channel is allowed any more, so the export holds only the header.
    QCOMPARE(csv(), header);
}

void TestReminders::odometerOnSave()
{
    const int v = addVehicle("TST 007");
    // The earlier finished order gives the previous reading, 199 105 on 2030-01-10.
    addOrder(v, QDate(2030, 1, 10), 199105, true);
    const int order = addOrder(v, QDate(2030, 4, 10), 0, false);
    test::writeGaroIni(m_db->folder(), test::kUserRecordIni);
    TdmfZW zw(m_db->db(), Config(m_db->folder()));
    zw.qryZW()->open();
    QVERIFY(zw.qryZW()->locate("ZW_ID", order));
    const auto save = [&](int km, bool answer) {
        zw.qryZW()->edit();
        zw.qryZW()->setValue("ZW_STAN_LICZNIKA", km);
        // Clearing before each post makes shown() count only the questions from this save.
        m_messages.clear();
        m_messages.answer(answer);
        const bool saved = zw.qryZW()->post();
        if (!saved)
            zw.qryZW()->cancel();
        return saved;
    };
    QVERIFY(!save(1999105, false));
    QCOMPARE(m_messages.shown().size(), 1);
    QVERIFY2(m_messages.texts().first().contains("przybyło 1\u00a0800\u00a0000 km"),
             qPrintable(m_messages.texts().first()));
    QVERIFY(!save(191050, false));
    QVERIFY(m_messages.texts().first().contains("niższy niż w poprzednim zleceniu"));
    // Answering yes saves the lower reading. The check reads it back from the table.
    QVERIFY(save(191050, true));
    QCOMPARE(m_db->scalar(QString("SELECT ZW_STAN_LICZNIKA FROM zlecenia_warsztatowe"
                                  " WHERE ZW_ID = %1")
                              .arg(order))
                 .toInt(),
             191050);
    // A usual reading is saved without a question.
    QVERIFY(save(205000, false));
    QVERIFY(m_messages.shown().isEmpty());
}

void TestReminders::kindsAndSettings()
{
    // These are the defaults before any settings are written.
    ReminderSettings s = readReminderSettings(m_db->db());
    QCOMPARE(s.kmPerDay, 40.0);
    QCOMPARE(s.pauseDays, 14);
    QCOMPARE(s.consentWording, defaultConsentWording());
    s.kmPerDay = 55;
    s.pauseDays = 7;
    s.seasons = tyreSeasons("04-01", "11-02");
    s.subject = "Zapraszamy: {nr_rej}";
    writeReminderSettings(m_db->db(), s);
    const ReminderSettings read = readReminderSettings(m_db->db());
    QCOMPARE(read.kmPerDay, 55.0);
    QCOMPARE(read.pauseDays, 7);
    QCOMPARE(nextSeasonDay(read.seasons, QDate(2030, 1, 1)), QDate(2030, 4, 1));
    QCOMPARE(nextSeasonDay(read.seasons, QDate(2030, 4, 1)), QDate(2030, 11, 2));
    QCOMPARE(read.subject, "Zapraszamy: {nr_rej}");
    // The body was never set, so the default body is read back.
    QCOMPARE(read.body, defaultReminderBody());

    // Items tied by their codes; an unknown code ties nothing.
    m_dm->setTiedCodes(kReminderOilChange, "US-OLEJ, CA-GTX-10W40");
    // The listed codes are turned into item ids, returned in ascending order.
    QCOMPARE(m_dm->tiedItems(kReminderOilChange), QList<int>({6, 24}));
    // One unknown code rejects the whole list. The ties already set stay as they were.
    QVERIFY_THROWS_EXCEPTION(Error, m_dm->setTiedCodes(kReminderOilChange, "US-OLEJ NIE-MA"));
    QCOMPARE(m_dm->tiedItems(kReminderOilChange), QList<int>({6, 24}));
    Dataset *kinds = m_dm->qryRodzaje();
    kinds->open();
    QVERIFY(kinds->locate("PR_ID", kReminderOilChange));
    // The codes come in no fixed order, so they are sorted before the comparison.
    QStringList codes = kinds->text("POZYCJE").split(", ");
    codes.sort();
    QCOMPARE(codes, QStringList({"CA-GTX-10W40", "US-OLEJ"}));
    // A kind of the workshop's own: every 30 000 km, e.g. the timing belt's check.
    kinds->append();
    kinds->setValue("PR_NAZWA", "Kontrola paska");
    kinds->setValue("PR_KM", 30000);
    QVERIFY(kinds->post());
    // kinds() reads the new kind straight after the post, as the last entry.
    QVERIFY(m_dm->kinds().last().name == "Kontrola paska");
    // The built-in ones stay.
    QVERIFY(kinds->locate("PR_ID", kReminderInspection));
    QVERIFY_THROWS_EXCEPTION(Error, kinds->remove());
    // The count is still five, including the kind just added, so the failed removal deleted
    // nothing.
    QCOMPARE(m_db->scalar("SELECT COUNT(*) FROM przypomnienia_rodzaje").toInt(), 5);
}

QTEST_GUILESS_MAIN(TestReminders)
#include "tst_reminders.moc"
