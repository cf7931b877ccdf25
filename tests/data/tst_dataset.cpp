/*
 * Tests Dataset, a set of rows held in memory over a query. It covers parameters, field metadata,
 * the Inactive, Browse, Edit and Insert states with their signals, and INSERT, UPDATE and DELETE
 * statements either generated from an update table or given in full. It also covers NULL and empty
 * text, value checks and change handlers, calculated fields, where the cursor lands on insert and
 * refresh, and master-detail links. Before each test function init() builds a fresh TestDatabase
 * with the small registers added, and cleanup() drops it, so every test starts from the same demo
 * rows. Most tests open a Dataset, move the cursor, change values with setValue() and post(), then
 * check the table through scalar() queries.
 */
#include "data/connection.h"
#include "data/dataset.h"
#include "data/errors.h"
#include "smallregisters.h"
#include "testdb.h"

#include <QSignalSpy>
#include <QtTest>

using namespace garo;
using State = Dataset::State;
using test::kVehicleSelect;

class TestDataset : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openWithParams();
    void fieldsFromMetadata();
    void stateTransitions();
    void rowRemovedWithACurrentRowThatExists();
    void generatedStatements();
    void editWritesOnlyChangedColumns();
    void explicitStatementsUseOldKey();
    void nullReachesDatabaseAsNull();
    void columnDefaultFilledOnInsert_data();
    void columnDefaultFilledOnInsert();
    void emptyTextStaysEmpty();
    void fieldChangeHandlerRunsOnEveryAssignment();
    void calculatedFields();
    void textLongerThanColumnRefused();
    void controlCharactersRefusedNamingTheField_data();
    void controlCharactersRefusedNamingTheField();
    void unstorableCharacterNamedWithItsField_data();
    void unstorableCharacterNamedWithItsField();
    void valueCheckRefusesBeforeStoring();
    void insertAtCursor();
    void masterDetail_data();
    void masterDetail();
    void refreshAndRelocate();
    void refreshStaysOnRecordByKey_data();
    void refreshStaysOnRecordByKey();

private:
    QSqlDatabase db() const { return m_db->db(); }
    // An open Dataset over marki from the shared test helpers; generatedStatements and
    // insertAtCursor work on it.
    std::unique_ptr<Dataset> brands() const { return test::openBrands(db()); }
    // Reads a single value, used to count the rows that match a condition.
    int count(const QString &sql) const { return m_db->scalar(sql).toInt(); }
    std::unique_ptr<test::TestDatabase> m_db;
};

void TestDataset::init()
{
    m_db = std::make_unique<test::TestDatabase>(false);
    test::addSmallRegisters(*m_db);
}

void TestDataset::cleanup()
{
    // Dropping the database here keeps one test's writes from reaching the next.
    m_db.reset();
}

void TestDataset::openWithParams()
{
    Dataset ds(db(), "SELECT * FROM kontrahenci WHERE k_id <> :k_ua_id ORDER BY k_id");
    // A parameter never set is NULL, and "<> NULL" holds for no row.
    ds.open();
    QCOMPARE(ds.rowCount(), 0);
    QCOMPARE(ds.currentRow(), -1);
    QVERIFY(ds.value("K_ID").isNull());

    // Parameter names match with or without the colon and in any case; refresh() runs the query
    // again with the new value.
    ds.setParam("k_ua_id", 1);
    ds.refresh();
    QCOMPARE(ds.rowCount(), 2);
    QCOMPARE(ds.currentRow(), 0);
    // k_ua_id 1 leaves out the first record, so the first row shown has k_id 2.
    QCOMPARE(ds.value("K_ID").toInt(), 2);
    QCOMPARE(ds.value(1, ds.fieldIndex("k_nazwa")).toString(), QString("Żak"));

    // No k_id equals -1, so all three records come back.
    ds.setParam(":K_UA_ID", -1);
    ds.refresh();
    QCOMPARE(ds.rowCount(), 3);
}

void TestDataset::fieldsFromMetadata()
{
    Dataset ds(db(), kVehicleSelect);
    // A field declared before open() keeps its label and gets the column's metadata; field names
    // match in any case.
    ds.addField("P_NR_REJ").setLabel("Nr rejestracyjny");
    ds.open();
    QCOMPARE(ds.field("p_nr_rej").label(), QString("Nr rejestracyjny"));
    QCOMPARE(ds.field("P_ID").type(), FieldType::Integer);
    QCOMPARE(ds.field("P_NR_REJ").type(), FieldType::Text);
    QCOMPARE(ds.field("P_NR_REJ").size(), 32);
    QCOMPARE(ds.field("M_NAZWA").size(), 32); // joined column, from its own table
    QCOMPARE(ds.field("M_NAZWA").tableName(), QString("MARKI"));
    // Required flags come with the edited table, and only for its columns.
    QVERIFY(!ds.field("P_NR_REJ").isRequired());
    ds.setUpdateTable("pojazdy", "P_ID");
    QVERIFY(ds.field("P_NR_REJ").isRequired());
    QVERIFY(!ds.field("P_MODEL").isRequired());
    QVERIFY(!ds.field("M_NAZWA").isRequired());
    // setRequired overrides what the metadata said.
    ds.field("P_MODEL").setRequired(true);
    QVERIFY(ds.field("P_MODEL").isRequired());

    // Columns from two tables map a date, a double-precision number and a timestamp to their
    // FieldType.
    Dataset typed(db(),
                  "SELECT zw_data, zw_rabat_procent, pu_data FROM zlecenia_warsztatowe,"
                  " planowane_uslugi");
    typed.open();
    QCOMPARE(typed.field("ZW_DATA").type(), FieldType::Date);
    QCOMPARE(typed.field("ZW_RABAT_PROCENT").type(), FieldType::Double);
    QCOMPARE(typed.field("PU_DATA").type(), FieldType::Timestamp);

    // A declared field that the query does not return makes open() throw.
    Dataset missing(db(), "SELECT m_id FROM marki");
    missing.addField("M_NAZWA");
    QVERIFY_THROWS_EXCEPTION(Error, missing.open());
}

void TestDataset::stateTransitions()
{
    Dataset ds(db(), "SELECT * FROM marki ORDER BY m_id");
    ds.setUpdateTable("marki", "M_ID");
    // The spy records every state change, and the list checked at the end is their order.
    QSignalSpy states(&ds, &Dataset::stateChanged);
    QCOMPARE(ds.state(), State::Inactive);
    // A dataset that is not open refuses append().
    QVERIFY_THROWS_EXCEPTION(Error, ds.append());

    ds.open();
    QCOMPARE(ds.state(), State::Browse);
    QVERIFY_THROWS_EXCEPTION(Error, ds.setValue("M_NAZWA", "x")); // not editing

    ds.setCurrentRow(1);
    ds.edit();
    QCOMPARE(ds.state(), State::Edit);
    ds.setValue("M_NAZWA", "Fiacik");
    // Until post, oldValue gives the stored value, and cancel() brings it back.
    QCOMPARE(ds.oldValue("M_NAZWA").toString(), QString("Fiat"));
    ds.cancel();
    QCOMPARE(ds.state(), State::Browse);
    QCOMPARE(ds.value("M_NAZWA").toString(), QString("Fiat"));

    // append() adds the row at the end and makes it current.
    ds.append();
    QCOMPARE(ds.state(), State::Insert);
    QCOMPARE(ds.rowCount(), 4);
    QCOMPARE(ds.currentRow(), 3);
    ds.cancel();
    QCOMPARE(ds.rowCount(), 3);
    QCOMPARE(ds.currentRow(), 1); // back on the row current before the insert

    ds.close();
    QCOMPARE(ds.state(), State::Inactive);
    QCOMPARE(ds.rowCount(), 0);
    const QList<State> expected {State::Browse, State::Edit,   State::Browse,
                                 State::Insert, State::Browse, State::Inactive};
    QCOMPARE(states.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(states[i][0].value<State>(), expected[i]);
    // Nothing was posted, so marki still has its 3 rows.
    QCOMPARE(count("SELECT COUNT(*) FROM marki"), 3);
}

void TestDataset::rowRemovedWithACurrentRowThatExists()
{
    // A window's actions read the current row when told a row went: the last row deleted, and
    // a new row dropped, leave one that exists.
    Dataset ds(db(), "SELECT * FROM marki ORDER BY m_id");
    ds.setUpdateTable("marki", "M_ID");
    ds.open();
    QStringList seen;
    // The handler checks that the cursor is already inside the remaining rows when rowRemoved
    // arrives and records the current name. That gives Opel after the cancelled insert and Fiat
    // after the last row is deleted.
    connect(&ds, &Dataset::rowRemoved, this, [&] {
        QVERIFY(ds.currentRow() < ds.rowCount());
        seen << ds.text("M_NAZWA");
    });
    ds.append();
    ds.cancel();
    QVERIFY(ds.last());
    QVERIFY(ds.remove());
    QCOMPARE(seen, QStringList({"Opel", "Fiat"}));
}

void TestDataset::generatedStatements()
{
    const auto brandsDs = brands();
    Dataset &ds = *brandsDs;
    // The after-insert handler takes the next key from g_marki, so every appended row has its key
    // before any other field is set.
    ds.setAfterInsert([](Dataset &d) { d.setValue("M_ID", nextKey("g_marki", d.database())); });
    ds.append();
    QCOMPARE(ds.value("M_ID").toInt(), 11); // the sequence restarted at 10
    ds.setValue("M_NAZWA", "Škoda");
    QVERIFY(ds.post());
    QCOMPARE(ds.state(), State::Browse);
    QCOMPARE(m_db->scalar("SELECT m_nazwa FROM marki WHERE m_id = 11").toString(),
             QString("Škoda"));

    ds.edit();
    ds.setValue("M_NAZWA", "Skoda");
    QVERIFY(ds.post());
    QCOMPARE(m_db->scalar("SELECT m_nazwa FROM marki WHERE m_id = 11").toString(),
             QString("Skoda"));

    // Deleting the last row leaves 3 rows and moves the cursor to the new last one.
    QVERIFY(ds.remove());
    QCOMPARE(count("SELECT COUNT(*) FROM marki WHERE m_id = 11"), 0);
    QCOMPARE(ds.rowCount(), 3);
    QCOMPARE(ds.currentRow(), 2); // the row before the deleted last one
}

// Two windows (or workstations) on one row, each changing another column: neither save puts
// back the value the other had replaced.
void TestDataset::editWritesOnlyChangedColumns()
{
    Dataset first(db(), "SELECT * FROM kontrahenci ORDER BY k_id");
    Dataset second(db(), "SELECT * FROM kontrahenci ORDER BY k_id");
    for (Dataset *ds : {&first, &second}) {
        ds->setUpdateTable("kontrahenci", "K_ID");
        ds->open();
        ds->edit();
    }
    // Each dataset changes a different column of the same row. The second post must not write back
    // the K_TEL it read earlier, so both new values survive.
    first.setValue("K_TEL", "111");
    second.setValue("K_FAX", "222");
    QVERIFY(first.post());
    QVERIFY(second.post());
    const QString row = "SELECT COUNT(*) FROM kontrahenci WHERE k_id = 1 AND %1";
    // Row k_id 1 must carry both changes.
    QCOMPARE(count(row.arg("k_tel = '111' AND k_fax = '222'")), 1);

    // An assignment of the value the row had is no change: nothing is written over what was
    // saved meanwhile.
    m_db->exec("UPDATE kontrahenci SET k_nazwa = 'Inna' WHERE k_id = 1");
    first.edit();
    first.setValue("K_NAZWA", first.value("K_NAZWA"));
    QVERIFY(first.post());
    QCOMPARE(count(row.arg("k_nazwa = 'Inna' AND k_tel = '111' AND k_fax = '222'")), 1);
}

void TestDataset::explicitStatementsUseOldKey()
{
    Dataset ds(db(), kVehicleSelect);
    // UPDATE and DELETE find the row by the key it was read with through OLD_ parameters, written
    // in either case; updateTable() is derived from these statements, in upper case.
    ds.setUpdateStatements(
        "INSERT INTO pojazdy (p_id, p_nr_rej, p_k_id, p_m_id, p_f_ciezarowy)"
        " VALUES (:p_id, :p_nr_rej, :p_k_id, :p_m_id, :p_f_ciezarowy)",
        "UPDATE pojazdy SET p_id = :p_id, p_nr_rej = :p_nr_rej WHERE p_id = :OLD_P_ID",
        "DELETE FROM pojazdy WHERE p_id = :old_p_id");
    QCOMPARE(ds.updateTable(), QString("POJAZDY"));
    ds.open();

    ds.append();
    ds.setValue("P_ID", nextKey("g_pojazdy", db()));
    ds.setValue("P_NR_REJ", "PO 77");
    ds.setValue("P_K_ID", 3);
    ds.setValue("P_M_ID", 3);
    ds.setValue("P_F_CIEZAROWY", 0);
    QVERIFY(ds.post()); // the joined M_NAZWA is neither written nor required
    // The generator's next key here is 11, and the row is stored with the owner that was set.
    QCOMPARE(count("SELECT COUNT(*) FROM pojazdy WHERE p_id = 11 AND p_k_id = 3"), 1);

    // Changing the key itself: the row is found by the key it had.
    QVERIFY(ds.locate("P_NR_REJ", "KR 3"));
    ds.edit();
    ds.setValue("P_ID", 30);
    ds.setValue("P_NR_REJ", "KR 30");
    QVERIFY(ds.post());
    QCOMPARE(count("SELECT COUNT(*) FROM pojazdy WHERE p_id = 3"), 0);
    QCOMPARE(m_db->scalar("SELECT p_nr_rej FROM pojazdy WHERE p_id = 30").toString(),
             QString("KR 30"));

    // The delete also uses the old key, which after the last post is 30.
    QVERIFY(ds.remove());
    QCOMPARE(count("SELECT COUNT(*) FROM pojazdy WHERE p_id = 30"), 0);
}

void TestDataset::nullReachesDatabaseAsNull()
{
    Dataset ds(db(), "SELECT * FROM kontrahenci ORDER BY k_id");
    ds.setUpdateTable("kontrahenci", "K_ID");
    ds.open();
    ds.edit();
    // clearValue() sets NULL rather than an empty text, and the UPDATE sends that NULL.
    ds.clearValue("K_IMIE");
    QVERIFY(ds.post());
    QCOMPARE(count("SELECT COUNT(*) FROM kontrahenci WHERE k_id = 1 AND k_imie IS NULL"), 1);

    // With the data layer's check switched off the database itself refuses a NULL flag; it
    // must not be sent as 0.
    ds.field("K_F_KLIENT").setRequired(false);
    ds.edit();
    ds.clearValue("K_F_KLIENT");
    // The failed post throws DbError and leaves the dataset in Edit; the stored row keeps
    // k_f_klient 1.
    QVERIFY_THROWS_EXCEPTION(DbError, ds.post());
    QCOMPARE(ds.state(), State::Edit);
    QCOMPARE(count("SELECT COUNT(*) FROM kontrahenci WHERE k_id = 1 AND k_f_klient = 1"), 1);
}

void TestDataset::columnDefaultFilledOnInsert_data()
{
    QTest::addColumn<bool>("generated");
    // Both ways of writing rows get the same check: a generated INSERT and one given in full.
    QTest::newRow("generated statements") << true;
    QTest::newRow("explicit statements") << false;
}

void TestDataset::columnDefaultFilledOnInsert()
{
    QFETCH(bool, generated);
    // Every column the explicit INSERT lists, including ZW_RABAT_PROCENT, which the test never
    // sets.
    static const QStringList columns {"ZW_ID",
                                      "ZW_NR",
                                      "ZW_DATA",
                                      "ZW_F_ZAKONCZONE",
                                      "ZW_F_CZEKA_NA_CZE",
                                      "ZW_F_GWARANCYJNE",
                                      "ZW_F_JAZDA_PR",
                                      "ZW_F_FAKTURA",
                                      "ZW_F_PRZEGLAD",
                                      "ZW_F_NIEZGL",
                                      "ZW_F_ZAPLACONO",
                                      "ZW_RABAT_PROCENT"};
    Dataset ds(db(), "SELECT * FROM zlecenia_warsztatowe");
    if (generated) {
        ds.setUpdateTable("zlecenia_warsztatowe", "ZW_ID");
    } else {
        // Each column is bound to a parameter of the same name, such as :ZW_ID; the UPDATE and
        // DELETE statements are left empty.
        ds.setUpdateStatements(QString("INSERT INTO zlecenia_warsztatowe (%1) VALUES (:%2)")
                                   .arg(columns.join(", "), columns.join(", :")),
                               {}, {});
    }
    ds.open();
    // The rate is required, yet post succeeds without it being set: the new row gets the column's
    // default, so the row in memory and the stored value both read 0.
    QVERIFY(ds.field("ZW_RABAT_PROCENT").isRequired());
    ds.append();
    for (const QString &c : columns) {
        if (c.startsWith("ZW_F_"))
            ds.setValue(c, c == "ZW_F_PRZEGLAD" ? QVariant("0") : QVariant(0));
    }
    ds.setValue("ZW_ID", 1);
    ds.setValue("ZW_NR", "ZW/2024/1");
    ds.setValue("ZW_DATA", QDate(2024, 3, 1));
    QVERIFY(ds.post());
    QCOMPARE(ds.value("ZW_RABAT_PROCENT"), QVariant(0.0));
    QCOMPARE(m_db->scalar("SELECT zw_rabat_procent FROM zlecenia_warsztatowe").toDouble(), 0.0);
}

void TestDataset::emptyTextStaysEmpty()
{
    // The numbering series relies on '' being stored as '' and on a column left empty taking
    // its '' default.
    Dataset ds(db(), "SELECT * FROM auto_gen_nr");
    ds.setUpdateTable("auto_gen_nr", "AGN_ID");
    ds.open();
    ds.append();
    ds.setValue("AGN_ID", 1);
    ds.setValue("AGN_OBJECT", "FAKTURA");
    // The empty prefix must reach the database as '', not NULL, and the suffix, never set, must
    // read '' after post.
    ds.setValue("AGN_PREFIX", "");
    ds.setValue("AGN_SEPARATOR", "/");
    ds.setValue("AGN_NR", 0);
    QVERIFY(ds.post());
    QCOMPARE(ds.value("AGN_SUFFIX"), QVariant(QString("")));
    QCOMPARE(count("SELECT COUNT(*) FROM auto_gen_nr WHERE agn_prefix = '' AND agn_suffix = ''"),
             1);
}

void TestDataset::fieldChangeHandlerRunsOnEveryAssignment()
{
    Dataset ds(db(), "SELECT * FROM kontrahenci ORDER BY k_id");
    int discountRuns = 0, firmRuns = 0;
    // The handler assigns K_FIRMA, which runs that field's handler, and reassigns its own field;
    // that inner assignment does not run this handler again.
    ds.setFieldChangeHandler("K_RABAT_PROCENT", [&](Dataset &d, Field &f) {
        ++discountRuns;
        QCOMPARE(f.name(), QString("K_RABAT_PROCENT"));
        d.setValue("K_FIRMA", "zmieniona");
        d.setValue("K_RABAT_PROCENT", d.value("K_RABAT_PROCENT")); // must not recurse
    });
    ds.setFieldChangeHandler("k_firma", [&](Dataset &, Field &) { ++firmRuns; });
    ds.setAfterInsert([](Dataset &d) { d.setValue("K_RABAT_PROCENT", 0); });
    ds.open();
    ds.edit();
    ds.setValue("K_RABAT_PROCENT", 5); // the value it already has
    QCOMPARE(discountRuns, 1);
    QCOMPARE(firmRuns, 1);
    // A second equal assignment runs both handlers again, so they run on every setValue whether or
    // not the value changed.
    ds.setValue("K_RABAT_PROCENT", 5);
    QCOMPARE(discountRuns, 2);
    QCOMPARE(firmRuns, 2);
    QCOMPARE(ds.value("K_FIRMA").toString(), QString("zmieniona"));
    ds.cancel();
    ds.append(); // assignments of the after-insert handler run handlers too
    QCOMPARE(discountRuns, 3);
    QCOMPARE(firmRuns, 3);
}

void TestDataset::calculatedFields()
{
    Dataset ds(db(), "SELECT * FROM kontrahenci ORDER BY k_id");
    ds.addCalculatedField("clc_klient", FieldType::Text, 40).setLabel("Klient");
    ds.addCalculatedField("clc_f_klient", FieldType::Text, 1);
    // Runs for each row: clc_klient is K_NAZWA, or when that is empty the initial of K_IMIE with
    // K_NAZWISKO, or K_NAZWISKO alone; clc_f_klient is + or - from the flag.
    ds.setCalcHandler([](CalcRow &row) {
        const QString first = row.text("K_IMIE").trimmed();
        QString name = row.text("K_NAZWA");
        if (name.isEmpty())
            name = first.isEmpty() ? row.text("K_NAZWISKO")
                                   : first.left(1) + ". " + row.text("K_NAZWISKO");
        row.setValue("clc_klient", name);
        row.setValue("CLC_F_KLIENT", row.value("K_F_KLIENT").toInt() ? "+" : "-");
    });
    ds.open();
    const int column = ds.fieldIndex("clc_klient");
    QVERIFY(ds.field(column).isCalculated());
    QVERIFY(ds.field(column).isReadOnly());
    // Row 0 has a name; row 1 has none, so its client is built from the initial and the surname.
    QCOMPARE(ds.value(0, column).toString(), QString("Auto-Kowal"));
    QCOMPARE(ds.value(1, column).toString(), QString("A. Nowak"));
    QCOMPARE(ds.displayText(2, ds.fieldIndex("clc_f_klient")), QString("-"));

    // Edits recompute the calculated fields at once, and cancel() brings back the values of the
    // stored row.
    ds.edit();
    ds.setValue("K_NAZWA", "");
    QCOMPARE(ds.value("clc_klient").toString(), QString("J. Kowalski"));
    ds.setValue("K_F_KLIENT", 0);
    QCOMPARE(ds.value("clc_f_klient").toString(), QString("-"));
    // A calculated field is read-only, so assigning it throws.
    QVERIFY_THROWS_EXCEPTION(Error, ds.setValue("clc_klient", "x"));
    ds.cancel();
    QCOMPARE(ds.value("clc_klient").toString(), QString("Auto-Kowal"));
    QCOMPARE(ds.value("clc_f_klient").toString(), QString("+"));
}

// Nothing is cut to fit: the boxes stop typing at the size, and a longer text from code is
// an error that leaves the field as it was.
void TestDataset::textLongerThanColumnRefused()
{
    Dataset ds(db(), "SELECT * FROM kontrahenci ORDER BY k_id");
    ds.setUpdateTable("kontrahenci", "K_ID");
    ds.open();
    // K_NR_DOMU holds 4 characters, so 12345 is refused with the field's label or name in the
    // message, and the old value stays.
    QCOMPARE(ds.field("K_NR_DOMU").size(), 4);
    const QVariant before = ds.value("K_NR_DOMU");
    ds.edit();
    try {
        ds.setValue("K_NR_DOMU", "12345");
        QFAIL("a text longer than its column was taken");
    } catch (const ConversionError &e) {
        QVERIFY2(e.text().contains("'Nr domu'") || e.text().contains("'K_NR_DOMU'"),
                 qPrintable(e.text()));
    }
    QCOMPARE(ds.value("K_NR_DOMU"), before);
    ds.setValue("K_NR_DOMU", "1234");
    ds.setValue("K_NAZWA", QString(40, QChar(0x0105))); // exactly the size, Polish letters
    QVERIFY(ds.post());
    QCOMPARE(m_db->scalar("SELECT k_nr_domu FROM kontrahenci WHERE k_id = 1").toString(),
             QString("1234"));
    QCOMPARE(m_db->scalar("SELECT k_nazwa FROM kontrahenci WHERE k_id = 1").toString(),
             QString(40, QChar(0x0105)));
}

void TestDataset::controlCharactersRefusedNamingTheField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<bool>("taken");
    // The tab is always taken; NUL, escape and bell never are; CR and LF only in a field declared
    // multi-line; DEL passes together with Polish letters.
    QTest::newRow("tab") << "a\tb" << false << true;
    QTest::newRow("NUL") << QString("a") + QChar(0) + "b" << false << false;
    QTest::newRow("escape") << "a\x1b[0m" << true << false;
    QTest::newRow("bell in a note") << "dzwonek\a" << true << false;
    QTest::newRow("line break in one line") << "a\nb" << false << false;
    QTest::newRow("carriage return in one line") << "a\rb" << false << false;
    QTest::newRow("line breaks in a note") << "pierwsza\r\ndruga\nL" << true << true;
    QTest::newRow("delete and Polish letters") << "ąę\x7f" << false << true;
}

// A control character cannot be seen and would be kept behind the user's back: refused on
// assignment, naming the field; a note keeps its line breaks and the tab passes everywhere.
void TestDataset::controlCharactersRefusedNamingTheField()
{
    QFETCH(QString, text);
    QFETCH(bool, multiLine);
    QFETCH(bool, taken);
    Dataset ds(db(), "SELECT * FROM kontrahenci ORDER BY k_id");
    ds.setUpdateTable("kontrahenci", "K_ID");
    // declareFields gives the label the message must quote and says whether line breaks are
    // allowed.
    declareFields(ds, {{.name = "K_NAZWA", .label = "Skrót", .multiLine = multiLine}});
    ds.open();
    const QVariant before = ds.value("K_NAZWA");
    ds.edit();
    try {
        ds.setValue("K_NAZWA", text);
        // Reaching here means setValue took the text; only rows marked taken may do so, and then
        // the text must be stored unchanged.
        QVERIFY2(taken, "a control character was taken");
        QVERIFY(ds.post());
        QCOMPARE(m_db->scalar("SELECT k_nazwa FROM kontrahenci WHERE k_id = 1").toString(), text);
    } catch (const ConversionError &e) {
        QVERIFY2(!taken, qPrintable(e.text()));
        QVERIFY2(e.text().contains("'Skrót'") && e.text().contains("sterujący"),
                 qPrintable(e.text()));
        // A refused assignment leaves the value it had before.
        QCOMPARE(ds.value("K_NAZWA"), before);
    }
}

void TestDataset::unstorableCharacterNamedWithItsField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("code");
    // Each text holds one character the column cannot store, with the U+ code the message must
    // show.
    QTest::newRow("car") << "Auto 🚗 serwis"
                         << "🚗"
                         << "U+1F697";
    QTest::newRow("Cyrillic") << "Жuk"
                              << "Ж"
                              << "U+0416";
    QTest::newRow("Chinese") << "ąę中"
                             << "中"
                             << "U+4E2D";
}

// The database says only that a character could not be converted: the message names the
// field and the character, with the database's text below.
void TestDataset::unstorableCharacterNamedWithItsField()
{
    QFETCH(QString, text);
    Dataset ds(db(), "SELECT * FROM kontrahenci ORDER BY k_id");
    ds.setUpdateTable("kontrahenci", "K_ID");
    declareFields(ds, {{.name = "K_MIEJSCOWOSC", .label = "Miejscowość"}});
    ds.open();
    ds.edit();
    // setValue accepts the character; only post fails, when the database cannot convert it.
    ds.setValue("K_MIEJSCOWOSC", text);
    try {
        ds.post();
        QFAIL("a character the database cannot store was saved");
    } catch (const DbError &e) {
        // The message starts with the field's label, quotes the character with its code, and
        // includes the database's own text.
        QVERIFY2(e.text().startsWith("Pole 'Miejscowość' zawiera znak „"), qPrintable(e.text()));
        QFETCH(QString, character);
        QFETCH(QString, code);
        QVERIFY2(e.text().contains("„" + character + "” (" + code + ")"), qPrintable(e.text()));
        QVERIFY2(e.text().contains("Szczegóły błędu: ") && e.text().contains("transliterate"),
                 qPrintable(e.text()));
    }
    // The failed post leaves the row in Edit.
    QCOMPARE(ds.state(), State::Edit);
}

void TestDataset::valueCheckRefusesBeforeStoring()
{
    Dataset ds(db(), "SELECT * FROM kontrahenci ORDER BY k_id");
    // The check runs before the value is stored; a throw leaves the value as it was and skips the
    // change handler.
    ds.addField("K_RABAT_PROCENT").setValueCheck([](const QVariant &v) {
        if (v.toDouble() > 100)
            throw Error("za duży");
    });
    int handlerRuns = 0;
    ds.setFieldChangeHandler("K_RABAT_PROCENT", [&](Dataset &, Field &) { ++handlerRuns; });
    ds.open();
    ds.edit();
    ds.setValue("K_RABAT_PROCENT", 7.5);
    // The text 150 is converted before the check, which refuses it; the value stays 7.5 and the
    // handler has run only for 7.5.
    QVERIFY_THROWS_EXCEPTION(Error, ds.setValue("K_RABAT_PROCENT", "150"));
    QCOMPARE(ds.value("K_RABAT_PROCENT").toDouble(), 7.5);
    QCOMPARE(handlerRuns, 1);
}

// A new row goes where the cursor stands, before the current row, and stays there.
void TestDataset::insertAtCursor()
{
    const auto brandsDs = brands();
    Dataset &ds = *brandsDs; // Opel, Fiat, Łada by key
    QVERIFY(ds.setCurrentRow(1));
    const QString second = ds.text("M_NAZWA");
    // insert() places the new row at the current index 1 and pushes the old second row to index 2.
    ds.insert();
    QCOMPARE(ds.state(), State::Insert);
    QCOMPARE(ds.currentRow(), 1);
    QCOMPARE(ds.rowCount(), 4);
    QCOMPARE(ds.value(2, ds.fieldIndex("M_NAZWA")).toString(), second);
    ds.cancel();
    QCOMPARE(ds.currentRow(), 1);
    QCOMPARE(ds.text("M_NAZWA"), second);

    ds.insert();
    ds.setValue("M_ID", 20);
    ds.setValue("M_NAZWA", "Dacia");
    // After post the new row stays at index 1 instead of moving to its place by key.
    QVERIFY(ds.post());
    QCOMPARE(ds.currentRow(), 1);
    QCOMPARE(ds.value(1, ds.fieldIndex("M_NAZWA")).toString(), QString("Dacia"));
    QCOMPARE(ds.value(2, ds.fieldIndex("M_NAZWA")).toString(), second);

    Dataset empty(db(), "SELECT * FROM marki WHERE m_id < 0");
    empty.open();
    // On an empty dataset the new row takes index 0; after cancel() there is no current row, so
    // the index is -1.
    empty.insert();
    QCOMPARE(empty.currentRow(), 0);
    empty.cancel();
    QCOMPARE(empty.currentRow(), -1);
}

void TestDataset::masterDetail_data()
{
    QTest::addColumn<QString>("detailSql");
    // The detail either runs its query again with :k_id bound to the master key, or reads every
    // vehicle and keeps those whose P_K_ID matches.
    QTest::newRow("re-read with the master key")
        << "SELECT * FROM pojazdy WHERE p_k_id = :k_id ORDER BY p_id";
    QTest::newRow("narrowed in memory") << "SELECT * FROM pojazdy ORDER BY p_id";
}

void TestDataset::masterDetail()
{
    QFETCH(QString, detailSql);
    Dataset customers(db(), "SELECT * FROM kontrahenci ORDER BY k_id");
    Dataset vehicles(db(), detailSql);
    // Links the detail's P_K_ID to the master's K_ID; every move of the master selects the detail
    // rows again.
    vehicles.setMaster(&customers, "K_ID", "P_K_ID");
    QVariant ownerSeen;
    vehicles.setAfterInsert([&](Dataset &d) { ownerSeen = d.value("P_K_ID"); });
    // Joins the plates of all detail rows, so one comparison checks the current customer's
    // vehicles.
    auto plates = [&] {
        QStringList out;
        for (int r = 0; r < vehicles.rowCount(); ++r)
            out << vehicles.value(r, vehicles.fieldIndex("P_NR_REJ")).toString();
        return out.join(',');
    };

    vehicles.open(); // the master is closed: no rows
    QCOMPARE(vehicles.rowCount(), 0);
    customers.open();
    QCOMPARE(plates(), QString("WX 1,WX 2"));
    QVERIFY(customers.next());
    QCOMPARE(plates(), QString("KR 3"));
    QVERIFY(customers.next());
    // The third customer owns no vehicle, so the detail is empty and has no current row.
    QCOMPARE(plates(), QString(""));
    QCOMPARE(vehicles.currentRow(), -1);

    // append() on the detail fills P_K_ID from the current customer, k_id 3.
    vehicles.append();
    QCOMPARE(ownerSeen, QVariant(3)); // filled before the after-insert handler
    vehicles.cancel();

    customers.append(); // no key yet: no vehicles
    QCOMPARE(vehicles.rowCount(), 0);
    customers.setValue("K_ID", 2); // the key assigned: the detail follows at once
    QCOMPARE(plates(), QString("KR 3"));
    // Cancelling the master's insert returns it to customer 3, and first() goes back to the
    // customer with two vehicles.
    customers.cancel();
    QCOMPARE(customers.value("K_ID").toInt(), 3);
    QVERIFY(customers.first());
    QCOMPARE(plates(), QString("WX 1,WX 2"));
    customers.close();
    // Closing the master empties the detail.
    QCOMPARE(vehicles.rowCount(), 0);
}

void TestDataset::refreshAndRelocate()
{
    Dataset ds(db(), "SELECT * FROM marki");
    ds.setSort("M_NAZWA");
    ds.open();
    QVERIFY(ds.locate("M_ID", 3)); // Fiat, Łada, Opel
    QCOMPARE(ds.currentRow(), 1);

    m_db->exec("INSERT INTO marki VALUES (4, 'Audi')");
    // Re-reads the rows and moves to the one with the same M_ID. Audi now sorts first, so M_ID 3
    // is at index 2.
    garo::refreshAndRelocate(ds, "M_ID");
    QCOMPARE(ds.rowCount(), 4);
    QCOMPARE(ds.value("M_ID").toInt(), 3);
    QCOMPARE(ds.currentRow(), 2);

    // The current row deleted meanwhile: the cursor stays where the refresh put it.
    m_db->exec("DELETE FROM marki WHERE m_id = 3");
    // With M_ID 3 gone, the cursor keeps index 2, which now holds Opel.
    garo::refreshAndRelocate(ds, "M_ID");
    QCOMPARE(ds.rowCount(), 3);
    QCOMPARE(ds.currentRow(), 2);
    QCOMPARE(ds.value("M_NAZWA").toString(), QString("Opel"));
}

void TestDataset::refreshStaysOnRecordByKey_data()
{
    QTest::addColumn<QString>("how");
    // Four ways a key can be known: from the update table, from :old_m_id in the given statements,
    // named with setKeyField, or none at all.
    QTest::newRow("generated statements") << "generated";
    QTest::newRow("given statements") << "given";
    QTest::newRow("key named") << "named";
    QTest::newRow("no key") << "";
}

// Another workstation adds and deletes rows: a refresh (what a title click and the refresh
// action do) stays on the record, not on its row number, so the next edit or delete acts on
// the record the user sees.
void TestDataset::refreshStaysOnRecordByKey()
{
    QFETCH(QString, how);
    Dataset ds(db(), "SELECT * FROM marki");
    if (how == "generated")
        ds.setUpdateTable("marki", "M_ID");
    else if (how == "given")
        ds.setUpdateStatements({}, "UPDATE marki SET m_nazwa = :m_nazwa WHERE m_id = :old_m_id",
                               "DELETE FROM marki WHERE m_id = :old_m_id");
    else if (how == "named")
        ds.setKeyField("m_id");
    // keyField() is M_ID in the first three cases, upper case even when named in lower case, and
    // empty when there is no key.
    QCOMPARE(ds.keyField(), how.isEmpty() ? QString() : QString("M_ID"));
    ds.setSort("M_NAZWA");
    ds.open();
    QVERIFY(ds.locate("M_NAZWA", "Opel")); // Fiat, Łada, Opel
    QCOMPARE(ds.currentRow(), 2);

    m_db->exec("INSERT INTO marki VALUES (4, 'Audi')");
    m_db->exec("INSERT INTO marki VALUES (5, 'BMW')");
    // Audi and BMW sort before Opel, moving it from index 2 to index 4. With a key the refresh
    // follows Opel; without one the cursor stays at index 2, which now holds Fiat.
    ds.refresh();
    QCOMPARE(ds.rowCount(), 5);
    // Without a key only the row number can be kept.
    QCOMPARE(ds.text("M_NAZWA"), how.isEmpty() ? QString("Fiat") : QString("Opel"));
    if (how.isEmpty())
        return;
    // Reversing the order puts Opel first, and the refresh again follows the key, to index 0.
    ds.setSort("M_NAZWA", Qt::DescendingOrder);
    ds.refresh();
    QCOMPARE(ds.text("M_NAZWA"), QString("Opel"));
    QCOMPARE(ds.currentRow(), 0);

    // Gone: the same row number, limited to the rows there are.
    QVERIFY(ds.locate("M_NAZWA", "Audi"));
    m_db->exec("DELETE FROM marki WHERE m_id = 4");
    // Audi was at index 4 in descending order; after its deletion that index no longer exists, so
    // the cursor goes to the last row, index 3.
    ds.refresh();
    QCOMPARE(ds.rowCount(), 4);
    QCOMPARE(ds.currentRow(), 3);
}

QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
