/*
 * Checks that numbers beyond a column's range are refused with a ConversionError, while edge
 * values are accepted and saved exactly. initTestCase opens three Datasets on one test database,
 * each with its update table and key, and labels the fields whose messages are checked. The
 * data-driven slots pick a dataset by table name through dataset(). Typed text goes through
 * readInput, assigned QVariants through setValue in edit mode, and edgeValuesStoredAsTyped posts
 * and reads the column back with a direct query. The slots share the three datasets, so each one
 * that edits a row cancels or posts it before it ends.
 */
#include "data/dataset.h"
#include "data/errors.h"
#include "data/fieldinput.h"
#include "testdb.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace garo;

// A number is stored as typed or refused: integer columns take their type's range (the
// driver would wrap anything beyond it into another number), and number columns of money and
// quantities a limit within which every grosz is kept.
class TestNumberRanges : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void typedNumbers_data();
    void typedNumbers();
    void assignedNumbers_data();
    void assignedNumbers();
    void edgeValuesStoredAsTyped();
    void refusedHandlerAssignmentTakesBackTheRow();

private:
    // Created first and reset last, because every dataset below is opened on its connection.
    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<Dataset> m_vehicles;
    std::unique_ptr<Dataset> m_invoices;
    std::unique_ptr<Dataset> m_items;
    // Any name other than "pojazdy" or "faktury" falls through to the asortyment dataset, so a
    // misspelt table in a data row tests prices without failing.
    Dataset *dataset(const QString &name) const
    {
        return name == "pojazdy" ? m_vehicles.get()
            : name == "faktury"  ? m_invoices.get()
                                 : m_items.get();
    }
};

void TestNumberRanges::initTestCase()
{
    m_db = std::make_unique<test::TestDatabase>();
    // Orders by the key so that first() always lands on the row with the lowest key, and the edits
    // in later slots touch the same row each run.
    const auto open = [this](const QString &table, const QString &key) {
        auto ds = std::make_unique<Dataset>(
            m_db->db(), QString("SELECT * FROM %1 ORDER BY %2").arg(table, key));
        ds->setUpdateTable(table, key);
        ds->open();
        return ds;
    };
    m_vehicles = open("pojazdy", "P_ID");
    // The labels are quoted in the expected messages of typedNumbers_data, so a label and its
    // message must change together.
    m_vehicles->field("P_ROK_PROD").setLabel("Rok produkcji");
    m_invoices = open("faktury", "FV_ID");
    m_invoices->field("FV_TERM_PLATN_DN").setLabel("Termin płatności");
    m_items = open("asortyment", "A_ID");
    m_items->field("A_CENA").setLabel("Cena");
}

// Datasets go before the database they were opened on, the reverse of their creation in
// initTestCase.
void TestNumberRanges::cleanupTestCase()
{
    m_items.reset();
    m_invoices.reset();
    m_vehicles.reset();
    m_db.reset();
}

void TestNumberRanges::typedNumbers_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored"); // invalid: refused
    QTest::addColumn<QString>("message");

    // The full range of a 32-bit int, which is what the year column takes.
    const QString year = "Pole 'Rok produkcji' przyjmuje liczby całkowite "
                         "od -2147483648 do 2147483647.";
    // The range of a 16-bit integer column.
    const QString term = "Pole 'Termin płatności' przyjmuje liczby całkowite od -32768 do 32767.";
    // Groups of digits apart by no-break spaces, as amounts are shown.
    const QString price = QString("Pole 'Cena' przyjmuje liczby od -999_999_999,99 do "
                                  "999_999_999,99.")
                              .replace('_', QChar(0x00A0));
    QTest::newRow("integer top") << "pojazdy"
                                 << "P_ROK_PROD"
                                 << "2147483647" << QVariant(2147483647) << "";
    QTest::newRow("integer bottom")
        << "pojazdy"
        << "P_ROK_PROD"
        << "-2147483648" << QVariant(std::numeric_limits<int>::min()) << "";
    // 4294969296 is 4294967296 + 2000, so cut to 32 bits it would become 2000, a believable year.
    // It must be refused rather than stored as that.
    QTest::newRow("2^32 + 2000 is no 2000") << "pojazdy"
                                            << "P_ROK_PROD"
                                            << "4294969296" << QVariant() << year;
    QTest::newRow("99999999999") << "pojazdy"
                                 << "P_ROK_PROD"
                                 << "99999999999" << QVariant() << year;
    QTest::newRow("one below the integer") << "pojazdy"
                                           << "P_ROK_PROD"
                                           << "-2147483649" << QVariant() << year;
    QTest::newRow("beyond 64 bits") << "pojazdy"
                                    << "P_ROK_PROD"
                                    << "99999999999999999999999" << QVariant() << year;
    // Blank-separated groups are read as one number, 3000000000, which lies above 2147483647.
    QTest::newRow("grouped beyond") << "pojazdy"
                                    << "P_ROK_PROD"
                                    << "3 000 000 000" << QVariant() << year;
    QTest::newRow("smallint top") << "faktury"
                                  << "FV_TERM_PLATN_DN"
                                  << "32767" << QVariant(32767) << "";
    QTest::newRow("smallint beyond") << "faktury"
                                     << "FV_TERM_PLATN_DN"
                                     << "32768" << QVariant() << term;
    QTest::newRow("smallint below") << "faktury"
                                    << "FV_TERM_PLATN_DN"
                                    << "-32769" << QVariant() << term;
    // Comma decimals with blank groups are accepted up to exactly 999999999.99.
    QTest::newRow("amount top") << "asortyment"
                                << "A_CENA"
                                << "999 999 999,99" << QVariant(999999999.99) << "";
    QTest::newRow("amount bottom") << "asortyment"
                                   << "A_CENA"
                                   << "-999999999.99" << QVariant(-999999999.99) << "";
    QTest::newRow("a billion") << "asortyment"
                               << "A_CENA"
                               << "1 000 000 000" << QVariant() << price;
    // The exponent form is read as a number and then refused by the range, not by the syntax.
    QTest::newRow("10^300") << "asortyment"
                            << "A_CENA"
                            << "1e300" << QVariant() << price;
    QTest::newRow("minus 10^12") << "asortyment"
                                 << "A_CENA"
                                 << "-1000000000000" << QVariant() << price;
}

// A valid "stored" expects acceptance, and an invalid one expects a ConversionError with exactly
// the "message" text.
void TestNumberRanges::typedNumbers()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    QFETCH(QString, message);
    const Field &f = dataset(table)->field(field);
    if (stored.isValid()) {
        const QVariant value = readInput(f, typed);
        // Integer results are compared as long long, so an int and a qlonglong variant with the
        // same value still match.
        if (f.type() == FieldType::Integer)
            QCOMPARE(value.toLongLong(), stored.toLongLong());
        else
            QCOMPARE(value.toDouble(), stored.toDouble());
        return;
    }
    try {
        readInput(f, typed);
        // Reached only if readInput returned instead of throwing.
        QFAIL("accepted");
    } catch (const ConversionError &e) {
        QCOMPARE(e.text(), message);
    }
}

void TestNumberRanges::assignedNumbers_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    // Assigns QVariants directly, skipping text parsing, so setValue itself must check the range.
    QTest::newRow("qlonglong into integer") << "pojazdy"
                                            << "P_ROK_PROD" << QVariant(qlonglong(4294969296));
    // A double far beyond any integer, given to an integer column.
    QTest::newRow("double into integer") << "pojazdy"
                                         << "P_ROK_PROD" << QVariant(1e300);
    // 40000 is above 32767, the top of the payment-term column.
    QTest::newRow("into smallint") << "faktury"
                                   << "FV_TERM_PLATN_DN" << QVariant(40000);
    QTest::newRow("10^300 into amount") << "asortyment"
                                        << "A_CENA" << QVariant(1e300);
    // Infinity and NaN have no place inside the amount limit either, so both must be refused.
    QTest::newRow("infinity into amount")
        << "asortyment"
        << "A_CENA" << QVariant(std::numeric_limits<double>::infinity());
    QTest::newRow("NaN into amount") << "asortyment"
                                     << "A_CENA" << QVariant(std::nan(""));
}

// Needs a non-empty table for first(). After the refusal, the field must still hold its old value.
void TestNumberRanges::assignedNumbers()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    Dataset &ds = *dataset(table);
    QVERIFY(ds.first());
    const QVariant before = ds.value(field);
    ds.edit();
    QVERIFY_THROWS_EXCEPTION(ConversionError, ds.setValue(field, value));
    QCOMPARE(ds.value(field), before);
    // Leaves the shared dataset browsing for the slots that follow.
    ds.cancel();
}

// Writes the top values into the first row of each table and keeps them for the rest of the run.
// Reading back through m_db->scalar checks the database, not the dataset's own copy.
void TestNumberRanges::edgeValuesStoredAsTyped()
{
    Dataset &vehicles = *m_vehicles;
    QVERIFY(vehicles.first());
    const int key = vehicles.value("P_ID").toInt();
    vehicles.edit();
    vehicles.setValue("P_ROK_PROD", readInput(vehicles.field("P_ROK_PROD"), "2147483647"));
    QVERIFY(vehicles.post());
    // The key is put into the query as an integer, so no quoting is needed.
    QCOMPARE(m_db->scalar(QString("SELECT p_rok_prod FROM pojazdy WHERE p_id = %1").arg(key))
                 .toLongLong(),
             2147483647LL);

    Dataset &items = *m_items;
    QVERIFY(items.first());
    const int item = items.value("A_ID").toInt();
    items.edit();
    items.setValue("A_CENA", readInput(items.field("A_CENA"), "999999999,99"));
    QVERIFY(items.post());
    QCOMPARE(
        m_db->scalar(QString("SELECT a_cena FROM asortyment WHERE a_id = %1").arg(item)).toDouble(),
        999999999.99);
}

void TestNumberRanges::refusedHandlerAssignmentTakesBackTheRow()
{
    // The handler of the price sets a value from it that the field refuses: the price typed
    // goes back with whatever the handler had changed before, and nothing half done is saved.
    Dataset items(m_db->db(), "SELECT * FROM asortyment ORDER BY a_id");
    items.setUpdateTable("asortyment", "A_ID");
    items.setFieldChangeHandler("A_CENA", [](Dataset &ds, Field &) {
        ds.setValue("A_KOD", "X");
        // With a price of 500000000.0, this gives 5000000000. That is above 2147483647, so it is
        // the handler's second assignment that gets refused, after A_KOD was already changed.
        ds.setValue("A_ID", ds.value("A_CENA").toDouble() * 10);
    });
    items.open();
    QVERIFY(items.first());
    const QVariant price = items.value("A_CENA");
    const QVariant code = items.value("A_KOD");
    items.edit();
    // 500000000.0 itself lies inside the price limit, so the throw can only come from the handler.
    QVERIFY_THROWS_EXCEPTION(ConversionError, items.setValue("A_CENA", 500000000.0));
    QCOMPARE(items.value("A_CENA"), price);
    QCOMPARE(items.value("A_KOD"), code);
    // With 5.0 the handler completes (A_ID becomes 50), which shows the earlier rollback was not
    // caused by a missing handler.
    items.setValue("A_CENA", 5.0);
    QCOMPARE(items.value("A_KOD").toString(), "X");
    // Discards the accepted edit, so nothing is written to the table.
    items.cancel();
}

// A main without a GUI application. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestNumberRanges)
#include "tst_numberranges.moc"
