/*
 * Tests TdmfKontrahenci, which each test builds from the test database and a Config that config()
 * writes just before. init also creates one ScriptedMessages object that lives until cleanup, so
 * messages raised while the module is built are recorded along with those from later posts and
 * deletes. Tests open the datasets they need and move master datasets with locate. They read how
 * the detail datasets follow and compare fields, states and recorded messages with direct SQL
 * through scalar(). Two kinds of refusal are checked. A missing required field or an out-of-range
 * discount throws Error. A duplicate value, or a delete of a row in use, makes post or remove
 * return false with one recorded message.
 */
#include "modules/customers/dmfkontrahenci.h"
#include "scriptedmessages.h"
#include "testdb.h"

#include <QtTest>

using namespace garo;

// TdmfKontrahenci on the demo data: the own record left out, flags and names, defaults,
// the master/detail links, the error messages and the service history.
class TestCustomerModule : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void ownRecordLeftOut_data();
    void ownRecordLeftOut();
    void flagsAndDisplayNames_data();
    void flagsAndDisplayNames();
    void newRowDefaults();
    void detailsFollowTheirMaster();
    void requiredFieldsRefusePost_data();
    void requiredFieldsRefusePost();
    void duplicateKeyAndInUse_data();
    void duplicateKeyAndInUse();
    void historyListsServicesOnly();
    void discountOutsideRangeRefused_data();
    void discountOutsideRangeRefused();

private:
    // Writes a [parameters] section holding the given line, then returns a Config on the same
    // folder. It has to run before the module is built, because a bad k_ua_id is already reported
    // by the time the constructor returns.
    Config config(const QByteArray &userKeyLine = "k_ua_id=1") const;
    int scalar(const QString &sql) const { return m_db->scalar(sql).toInt(); }

    std::unique_ptr<test::TestDatabase> m_db;
    // Created in init rather than inside each test so that messages from module construction are
    // caught too; cleanup resets it before the database.
    std::unique_ptr<ScriptedMessages> m_messages;
};

void TestCustomerModule::init()
{
    m_db = std::make_unique<test::TestDatabase>();
    m_messages = std::make_unique<ScriptedMessages>();
}

void TestCustomerModule::cleanup()
{
    m_messages.reset();
    m_db.reset();
}

Config TestCustomerModule::config(const QByteArray &userKeyLine) const
{
    test::writeGaroIni(m_db->folder(), "[parameters]\n" + userKeyLine + "\n");
    return Config(m_db->folder());
}

// Reads the field from every row by index and sorts the keys, so the comparison does not depend on
// the dataset's row order.
static QList<int> keys(Dataset &q, const QString &field)
{
    QList<int> out;
    for (int row = 0; row < q.rowCount(); ++row)
        out << q.value(row, q.fieldIndex(field)).toInt();
    std::sort(out.begin(), out.end());
    return out;
}

// leftOut is the customer key expected to be missing from the list, and reported says whether one
// error message is expected at construction. A valid number that matches no customer leaves
// everyone in without a message.
void TestCustomerModule::ownRecordLeftOut_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("leftOut"); // 0: nobody
    QTest::addColumn<bool>("reported");
    QTest::newRow("own record") << QByteArray("k_ua_id=1") << 1 << false;
    QTest::newRow("another key") << QByteArray("k_ua_id = 7") << 7 << false;
    QTest::newRow("no such customer") << QByteArray("k_ua_id=999") << 0 << false;
    // A key with trailing letters is not taken as 1; like a missing key, it is reported and nobody
    // is left out.
    QTest::newRow("not a number") << QByteArray("k_ua_id=1a") << 0 << true;
    QTest::newRow("missing") << QByteArray("other=1") << 0 << true;
}

void TestCustomerModule::ownRecordLeftOut()
{
    QFETCH(QByteArray, line);
    QFETCH(int, leftOut);
    QFETCH(bool, reported);
    TdmfKontrahenci dmf(m_db->db(), config(line));
    // A bad key is told once, in the general error box, and the module still works.
    QCOMPARE(m_messages->shown().size(), reported ? 1 : 0);
    if (reported)
        QCOMPARE(m_messages->shown()[0].caption, kAppTitle);
    Dataset &q = *dmf.qryKontrah();
    q.open();
    const int all = scalar("SELECT COUNT(*) FROM kontrahenci");
    // With N customers and k_ua_id=7 the list has N-1 rows; with 999, or with a rejected key, all
    // N stay.
    QCOMPARE(q.rowCount(), leftOut ? all - 1 : all);
    // For rows whose leftOut is 0, this relies on no customer having K_ID 0.
    QCOMPARE(q.locate("K_ID", leftOut), false);
}

// The rows cover the three ways the display name is built. The short name is used when it is set.
// Otherwise the name is the first name's initial, a dot and the surname. Without a first name it
// is the surname alone. The truck flag shows "+" and "Tak" only for 1, so 2 is shown like 0.
void TestCustomerModule::flagsAndDisplayNames_data()
{
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("roles"); // client, supplier, business, producer as stored
    QTest::addColumn<int>("truck");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("truckText");
    QTest::newRow("short name") << "Firma X"
                                << "Jan"
                                << "1,0,1,0" << 1 << "+-+-"
                                << "Firma X"
                                << "Tak";
    QTest::newRow("initial and surname") << ""
                                         << "Jan"
                                         << "0,1,0,1" << 0 << "-+-+"
                                         << "J. Kowalski"
                                         << "Nie";
    QTest::newRow("surname alone") << ""
                                   << ""
                                   << "0,0,0,0" << 2 << "----"
                                   << "Kowalski"
                                   << "Nie";
}

void TestCustomerModule::flagsAndDisplayNames()
{
    QFETCH(QString, shortName);
    QFETCH(QString, firstName);
    QFETCH(QString, roles);
    QFETCH(int, truck);
    QFETCH(QString, flags);
    QFETCH(QString, displayName);
    QFETCH(QString, truckText);
    // Customer 100 and its vehicle 100 go in before the module is built, so its first open sees
    // them; roles is pasted in as the four flag values.
    m_db->exec(QString("INSERT INTO kontrahenci (k_id, k_firma, k_nazwa, k_imie, k_nazwisko, "
                       "k_f_klient, k_f_dostawca, k_f_przedsiebiorca, k_f_producent) "
                       "VALUES (100, 'F', '%1', '%2', 'Kowalski', %3)")
                   .arg(shortName, firstName, roles));
    m_db->exec(QString("INSERT INTO pojazdy (p_id, p_nr_rej, p_k_id, p_m_id, p_f_ciezarowy) "
                       "VALUES (100, 'WX 100', 100, 1, %1)")
                   .arg(truck));
    TdmfKontrahenci dmf(m_db->db(), config());
    Dataset &k = *dmf.qryKontrah();
    k.open();
    QVERIFY(k.locate("K_ID", 100));
    // The four calculated flag texts come in the stored order, so roles "1,0,1,0" give "+-+-".
    QCOMPARE(k.text("clc_f_klient") + k.text("clc_f_dostawca") + k.text("clc_f_przedsiebiorca")
                 + k.text("clc_f_producent"),
             flags);
    Dataset &p = *dmf.qryPojazdy();
    p.open();
    // The owner dataset follows the vehicle list: once P_ID 100 is located, it holds customer 100,
    // whose display name must match.
    dmf.qryKontrahPojazdow()->open();
    QVERIFY(p.locate("P_ID", 100));
    QCOMPARE(p.text("clc_klient"), displayName);
    QCOMPARE(dmf.qryKontrahPojazdow()->text("clc_klient"), displayName);
    QCOMPARE(p.text("clc_f_ciezarowy"), truck == 1 ? "+" : "-");
    // The printout dataset is selected by vehicle key, so the parameter is set before open.
    dmf.qryPrtPojazd()->setParam("p_id", 100);
    dmf.qryPrtPojazd()->open();
    QCOMPARE(dmf.qryPrtPojazd()->text("clc_klient"), displayName);
    QCOMPARE(dmf.qryPrtPojazd()->text("clc_ciezarowy"), truckText);
}

void TestCustomerModule::newRowDefaults()
{
    TdmfKontrahenci dmf(m_db->db(), config());
    Dataset &k = *dmf.qryKontrah();
    k.open();
    // GEN_ID with step 0 reads the generator's current value, so the next customer key is that
    // value plus 1.
    const int nextCustomer = scalar("SELECT GEN_ID(g_kontrahenci, 0) FROM rdb$database") + 1;
    k.append();
    QCOMPARE(k.value("K_ID").toInt(), nextCustomer);
    // A new customer is a client only and has no discount.
    QCOMPARE(QList<int>({k.value("K_F_KLIENT").toInt(), k.value("K_F_DOSTAWCA").toInt(),
                         k.value("K_F_PRZEDSIEBIORCA").toInt(), k.value("K_F_PRODUCENT").toInt()}),
             QList<int>({1, 0, 0, 0}));
    QCOMPARE(k.value("K_RABAT_PROCENT").toDouble(), 0.0);
    k.cancel();

    const int nextVehicle = scalar("SELECT GEN_ID(g_pojazdy, 0) FROM rdb$database") + 1;
    Dataset &owned = *dmf.qryPojazdyKontrah();
    owned.open();
    // owned follows k: after customer 5 is located, a vehicle appended to owned takes P_K_ID 5.
    QVERIFY(k.locate("K_ID", 5));
    owned.append();
    QCOMPARE(owned.value("P_K_ID").toInt(), 5);
    QCOMPARE(owned.value("P_ID").toInt(), nextVehicle);
    QCOMPARE(owned.value("P_F_CIEZAROWY").toInt(), 0);
    owned.cancel();

    Dataset &all = *dmf.qryPojazdy();
    all.open();
    all.append();
    // A vehicle added from the full list has no owner yet.
    QVERIFY(all.isNull("P_K_ID"));
    // The key is nextVehicle + 1 because the key drawn for the vehicle cancelled in owned is not
    // given back, and both vehicle datasets draw from g_pojazdy.
    QCOMPARE(all.value("P_ID").toInt(), nextVehicle + 1);
    QCOMPARE(all.value("P_F_CIEZAROWY").toInt(), 0);
}

void TestCustomerModule::detailsFollowTheirMaster()
{
    TdmfKontrahenci dmf(m_db->db(), config());
    Dataset &k = *dmf.qryKontrah();
    Dataset &owned = *dmf.qryPojazdyKontrah();
    k.open();
    owned.open();
    // Maps each customer key to its vehicles' sorted keys. Customer 15 has none, which checks that
    // the detail also empties.
    const QList<QPair<int, QList<int>>> expected = {{4, {3, 4}}, {15, {}}, {11, {11, 15}}};
    for (const auto &[customer, vehicles] : expected) {
        QVERIFY(k.locate("K_ID", customer));
        QCOMPARE(keys(owned, "P_ID"), vehicles);
    }

    Dataset &p = *dmf.qryPojazdy();
    Dataset &owner = *dmf.qryKontrahPojazdow();
    Dataset &history = *dmf.qryCzynObs();
    p.open();
    owner.open();
    history.open();
    for (int vehicle : {1, 3, 16}) {
        QVERIFY(p.locate("P_ID", vehicle));
        // Exactly one owner row, and it is the customer named by the vehicle's P_K_ID.
        QCOMPARE(owner.rowCount(), 1);
        QCOMPARE(owner.value("K_ID"), p.value("P_K_ID"));
        // The history holds only the positions with zwp_f_usluga = 1 from the vehicle's orders.
        QCOMPARE(history.rowCount(),
                 scalar(QString("SELECT COUNT(*) FROM zw_pozycje JOIN zlecenia_warsztatowe "
                                "ON zwp_zw_id = zw_id WHERE zwp_f_usluga = 1 AND zw_p_id = %1")
                            .arg(vehicle)));
    }
    // A new vehicle has no owner until one is chosen.
    p.append();
    QCOMPARE(owner.rowCount(), 0);
    // Setting the owner key on the unsaved row moves the owner dataset at once, before any post.
    p.setValue("P_K_ID", 5);
    QCOMPARE(owner.value("K_ID").toInt(), 5);
}

// Each row leaves one required field unset; label is the field caption expected in the message.
void TestCustomerModule::requiredFieldsRefusePost_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("left"); // the field left empty
    QTest::addColumn<QString>("label");
    QTest::newRow("customer without surname") << "qryKontrah"
                                              << "K_NAZWISKO"
                                              << "Nazwisko";
    QTest::newRow("vehicle without owner") << "qryPojazdy"
                                           << "P_K_ID"
                                           << "Klient";
    QTest::newRow("vehicle without plate") << "qryPojazdy"
                                           << "P_NR_REJ"
                                           << "Nr rejestracyjny";
}

void TestCustomerModule::requiredFieldsRefusePost()
{
    QFETCH(QString, query);
    QFETCH(QString, left);
    QFETCH(QString, label);
    TdmfKontrahenci dmf(m_db->db(), config());
    // Datasets are found by object name, so the row's query text must match the child's
    // objectName.
    Dataset &q = *dmf.findChild<Dataset *>(query);
    q.open();
    q.append();
    // A full set of valid values for each table; the loop sets all of them except the one left
    // out.
    const QMap<QString, QVariant> values = query == "qryKontrah"
        ? QMap<QString, QVariant> {{"K_FIRMA", "F"}, {"K_NAZWA", "N"}, {"K_NAZWISKO", "Nowak"}}
        : QMap<QString, QVariant> {{"P_NR_REJ", "WX 1"}, {"P_M_ID", 1}, {"P_K_ID", 5}};
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (it.key() != left)
            q.setValue(it.key(), it.value());
    }
    try {
        // A missing required field makes post throw Error instead of returning false, so a normal
        // return fails the test; the refused row stays in insert.
        q.post();
        QFAIL("the post went through");
    } catch (const Error &error) {
        QCOMPARE(error.text(), QString("Pole '%1' musi mieć wartość.").arg(label));
    }
    QCOMPARE(q.state(), Dataset::State::Insert);
}

// duplicateOf is SQL for a value another row already holds, and usedKey is SQL for a key
// referenced elsewhere. A nonzero customer is located first so that qryPojazdyKontrah lists that
// customer's vehicles, which the last row and the used key then come from.
void TestCustomerModule::duplicateKeyAndInUse_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("customer"); // the master row for the customer's vehicles
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("duplicateOf");
    QTest::addColumn<QString>("postMessage");
    QTest::addColumn<QString>("usedKey");
    QTest::addColumn<QString>("deleteMessage");
    // The second line names the field and the value another record holds.
    const QString customer = "Kontrahent o takim kluczu już istnieje.\n"
                             "Inny zapis ma już taką samą wartość w polu „PESEL”: %1.";
    const QString vehicle = "Pojazd o takim kluczu już istnieje.\n"
                            "Inny zapis ma już taką samą wartość w polu „Nr rejestracyjny”: %1.";
    QTest::newRow("customers") << "qryKontrah" << 0 << "K_PESEL"
                               << "SELECT k_pesel FROM kontrahenci WHERE k_id = 2" << customer
                               << "SELECT MIN(p_k_id) FROM pojazdy"
                               << "Nie można usunąć kontrahenta ponieważ jest w użyciu";
    QTest::newRow("vehicles") << "qryPojazdy" << 0 << "P_NR_REJ"
                              << "SELECT p_nr_rej FROM pojazdy WHERE p_id = 1" << vehicle
                              << "SELECT MIN(zw_p_id) FROM zlecenia_warsztatowe"
                              << "Nie można usunąć pojazdu ponieważ jest w użyciu";
    QTest::newRow("customer's vehicles") << "qryPojazdyKontrah" << 8 << "P_NR_REJ"
                                         << "SELECT p_nr_rej FROM pojazdy WHERE p_id = 1" << vehicle
                                         << "SELECT p_id FROM pojazdy WHERE p_k_id = 8"
                                         << "Nie można usunąć pojazdu ponieważ jest w użyciu";
}

void TestCustomerModule::duplicateKeyAndInUse()
{
    QFETCH(QString, query);
    QFETCH(int, customer);
    QFETCH(QString, field);
    QFETCH(QString, duplicateOf);
    QFETCH(QString, postMessage);
    QFETCH(QString, usedKey);
    QFETCH(QString, deleteMessage);
    TdmfKontrahenci dmf(m_db->db(), config());
    Dataset &q = *dmf.findChild<Dataset *>(query);
    // The customer list is opened for every row because the customer's vehicles follow it.
    dmf.qryKontrah()->open();
    q.open();
    if (customer)
        QVERIFY(dmf.qryKontrah()->locate("K_ID", customer));
    const QString key = query == "qryKontrah" ? "K_ID" : "P_ID";

    // A duplicate: one message, the row stays in edit state with the typed value.
    QVERIFY(q.setCurrentRow(q.rowCount() - 1));
    q.edit();
    const QString duplicate = m_db->scalar(duplicateOf).toString();
    q.setValue(field, duplicate);
    QVERIFY(!q.post());
    // Exactly one message, with the duplicate value in place of %1.
    QCOMPARE(m_messages->texts(), QStringList {postMessage.arg(duplicate)});
    QCOMPARE(m_messages->shown()[0].caption, "Błąd zapisu do bazy danych");
    QCOMPARE(q.state(), Dataset::State::Edit);
    QCOMPARE(q.text(field), duplicate);
    q.cancel();

    // A row in use stays.
    m_messages->clear();
    const QVariant used = m_db->scalar(usedKey);
    QVERIFY(q.locate(key, used));
    const int rows = q.rowCount();
    QVERIFY(!q.remove());
    QCOMPARE(m_messages->texts(), QStringList {deleteMessage});
    QCOMPARE(m_messages->shown()[0].caption, "Błąd usuwania zapisu");
    // The refused delete leaves both the row count and the current row unchanged.
    QCOMPARE(q.rowCount(), rows);
    QCOMPARE(q.value(key), used);
}

// The range is 0 to 100 inclusive. NULL is taken, a text with a decimal comma such as "7,5" is
// parsed, and "150" given as text is refused like a number.
void TestCustomerModule::discountOutsideRangeRefused_data()
{
    QTest::addColumn<QVariant>("discount");
    QTest::addColumn<bool>("taken");
    QTest::newRow("none") << QVariant() << true;
    QTest::newRow("0") << QVariant(0) << true;
    QTest::newRow("7,5 typed") << QVariant("7,5") << true;
    QTest::newRow("100") << QVariant(100.0) << true;
    QTest::newRow("-5") << QVariant(-5) << false;
    QTest::newRow("just below 0") << QVariant(-0.01) << false;
    QTest::newRow("just above 100") << QVariant(100.01) << false;
    QTest::newRow("150 typed") << QVariant("150") << false;
}

// Outside 0-100 % a discount would make work-order positions and invoices negative: it is
// refused with a message that says what a discount is, and the field keeps its value.
void TestCustomerModule::discountOutsideRangeRefused()
{
    QFETCH(QVariant, discount);
    QFETCH(bool, taken);
    TdmfKontrahenci dmf(m_db->db(), config());
    Dataset &q = *dmf.qryKontrah();
    q.open();
    QVERIFY(q.locate("K_ID", 3)); // 5 %
    q.edit();
    // Accepted values must also post.
    if (taken) {
        q.setValue("K_RABAT_PROCENT", discount);
        QVERIFY(q.post());
        return;
    }
    try {
        // The refusal comes from setValue itself, before any post.
        q.setValue("K_RABAT_PROCENT", discount);
        QFAIL("a discount outside 0-100 was taken");
    } catch (const Error &e) {
        QVERIFY2(e.text().contains("od 0 do 100"), qPrintable(e.text()));
    }
    QCOMPARE(q.value("K_RABAT_PROCENT").toDouble(), 5.0);
}

void TestCustomerModule::historyListsServicesOnly()
{
    // Vehicle 1 gets an earlier order, without mechanic, with one service and one part.
    m_db->exec("INSERT INTO zlecenia_warsztatowe (zw_id, zw_nr, zw_data, zw_term_realiz, "
               "zw_f_zakonczone, zw_f_czeka_na_cze, zw_f_gwarancyjne, zw_f_jazda_pr, "
               "zw_f_faktura, zw_f_przeglad, zw_f_niezgl, zw_p_id, "
               "zw_f_zaplacono) VALUES (50, 'ZW/2024/1', DATE '2024-03-01', "
               "DATE '2024-03-02', 1, 0, 0, 0, 0, '0', 0, 1, 1)");
    // Positions for order 50 go in column order, since no column list is given. One has flag 1 and
    // code US-A, the other flag 0 and code CZ-A; the second has NULL where the first has 'Opis'.
    for (const char *values : {"(500, 1, 50, 1, 24, 'US-A', 'Usługa', 1, 'szt.', 10, 23, 10, "
                               "'Opis', 10, 1)",
                               "(501, 0, 50, 2, 1, 'CZ-A', 'Część', 1, 'szt.', 10, 23, 10, "
                               "NULL, 10, 1)"})
        m_db->exec(QString("INSERT INTO zw_pozycje VALUES %1").arg(values));

    // Built after the inserts, so the first open of the history includes them.
    TdmfKontrahenci dmf(m_db->db(), config());
    Dataset &p = *dmf.qryPojazdy();
    Dataset &history = *dmf.qryCzynObs();
    p.open();
    history.open();
    QVERIFY(p.locate("P_ID", 1));
    QStringList codes;
    for (int row = 0; row < history.rowCount(); ++row)
        codes << history.value(row, history.fieldIndex("ZWP_A_KOD")).toString();
    codes.sort();
    // Only flag-1 positions appear: US-A added above plus the two the vehicle already had, while
    // CZ-A is left out.
    QCOMPARE(codes, QStringList({"US-A", "US-PASEK", "US-ROZRZAD"}));
    QVERIFY(history.locate("ZWP_A_KOD", "US-A"));
    // The order added above has no mechanic, so the calculated mechanic text is empty; an order
    // with a mechanic gives surname and initial.
    QCOMPARE(history.text("clc_mechanik"), "");
    QVERIFY(history.locate("ZWP_A_KOD", "US-PASEK"));
    QCOMPARE(history.text("clc_mechanik"), "Grabowski A.");

    // The printout's list: the same rows, the oldest first whatever the screen's order.
    history.setSort("ZW_TERM_REALIZ", Qt::DescendingOrder);
    dmf.qryPrtPojazd()->setParam("p_id", 1);
    dmf.qryPrtPojazd()->open();
    // The printout history is opened after the printout vehicle is opened with p_id 1, and it
    // lists that vehicle's three flag-1 positions.
    dmf.qryPrtCzynObs()->open();
    QCOMPARE(dmf.qryPrtCzynObs()->rowCount(), 3);
    // text() reads the current row after open, which is expected to be US-A from the order added
    // above.
    QCOMPARE(dmf.qryPrtCzynObs()->text("ZWP_A_KOD"), "US-A");
}

QTEST_MAIN(TestCustomerModule)
#include "tst_customermodule.moc"
