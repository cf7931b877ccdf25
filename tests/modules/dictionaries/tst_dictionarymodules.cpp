/*
 * Tests TdmfMechanicy and TdmfSlowniki, which are built on the test database alone, with no
 * Config. Each test builds a module, opens one of its datasets and drives it through append or
 * edit, setValue, post, cancel or remove. It checks the result with direct SQL and, where a post
 * or delete is refused, with the messages a ScriptedMessages object records. dictionaryRules runs
 * one script over four datasets found by object name, filling every stored field of a new row
 * before the duplicate and in-use checks. The VAT test checks a range enforced as the value is
 * set, and the invoice test works on a dataset selected by a parameter before open.
 */
#include "modules/dictionaries/dmfmechanicy.h"
#include "modules/dictionaries/dmfslowniki.h"
#include "scriptedmessages.h"
#include "testdb.h"

#include <QtTest>

using namespace garo;

namespace {
// These give the two axes of vatRateIsAFraction's rows readable values instead of bools.
enum class Row { Edited, New };
enum class Rate { Accepted, Refused };
} // namespace

class TestDictionaryModules : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newMechanicIsActiveAndCancelUsesKey();
    void mechanicTexts();
    void mechanicRequiredNames();
    void mechanicInUse();
    void dictionaryRules_data();
    void dictionaryRules();
    void servicePointsSortedByName();
    void vatRateIsAFraction_data();
    void vatRateIsAFraction();
    void invoiceSeries();

private:
    std::unique_ptr<test::TestDatabase> m_db;
};

void TestDictionaryModules::init()
{
    m_db = std::make_unique<test::TestDatabase>();
}
void TestDictionaryModules::cleanup()
{
    m_db.reset();
}

void TestDictionaryModules::newMechanicIsActiveAndCancelUsesKey()
{
    TdmfMechanicy dmf(m_db->db());
    Dataset &q = *dmf.qryMechanicy();
    q.open();
    const int rows = q.rowCount();
    q.append();
    const int firstKey = q.value("MCH_ID").toInt();
    QCOMPARE(q.value("MCH_F_AKTYWNY").toInt(), 1);
    q.cancel();
    QCOMPARE(q.rowCount(), rows);
    q.append();
    // The cancelled key is not reused, so the next append gets firstKey + 1.
    QCOMPARE(q.value("MCH_ID").toInt(), firstKey + 1);
    q.setValue("MCH_IMIE", "Łukasz");
    q.setValue("MCH_NAZWISKO", "Żak");
    QVERIFY(q.post());
    // Reading back by the new key checks that the surname with non-ASCII letters was stored
    // unchanged.
    QCOMPARE(
        m_db->scalar(
                QString("SELECT mch_nazwisko FROM mechanicy WHERE mch_id = %1").arg(firstKey + 1))
            .toString(),
        "Żak");
}

void TestDictionaryModules::mechanicTexts()
{
    TdmfMechanicy dmf(m_db->db());
    Dataset &q = *dmf.qryMechanicy();
    q.open();
    QVERIFY(q.locate("MCH_F_AKTYWNY", 0));
    QCOMPARE(q.text("clc_f_aktywny"), "-");
    // The calculated name is the surname, a space, the first letter of the first name and a dot,
    // so Nowak with first name Adam gives "Nowak A.".
    QCOMPARE(q.text("clc_mechanik"),
             q.text("MCH_NAZWISKO") + " " + q.text("MCH_IMIE").left(1) + ".");
    QVERIFY(q.locate("MCH_F_AKTYWNY", 1));
    QCOMPARE(q.text("clc_f_aktywny"), "+");
}

void TestDictionaryModules::mechanicRequiredNames()
{
    ScriptedMessages messages;
    TdmfMechanicy dmf(m_db->db());
    Dataset &q = *dmf.qryMechanicy();
    q.open();
    q.append();
    // Only the surname is set, so post throws Error for the missing first name. The row stays in
    // insert and keeps the surname.
    q.setValue("MCH_NAZWISKO", "Nowak");
    QVERIFY_THROWS_EXCEPTION(Error, q.post());
    QCOMPARE(q.state(), Dataset::State::Insert);
    QCOMPARE(q.text("MCH_NAZWISKO"), "Nowak");
}

void TestDictionaryModules::mechanicInUse()
{
    ScriptedMessages messages;
    TdmfMechanicy dmf(m_db->db());
    Dataset &q = *dmf.qryMechanicy();
    q.open();
    // MIN picks a mechanic referenced by a work order, so deleting it must be refused.
    const int used = m_db->scalar("SELECT MIN(zw_mch_id) FROM zlecenia_warsztatowe").toInt();
    QVERIFY(q.locate("MCH_ID", used));
    QVERIFY(!q.remove());
    QCOMPARE(messages.texts(), QStringList {"Nie można usunąć mechanika ponieważ jest w użyciu"});
    QCOMPARE(messages.shown()[0].caption, "Błąd usuwania zapisu");
    QVERIFY(q.locate("MCH_ID", used));
}

// Each row names a dictionary dataset, its unique field, the first line of its duplicate message
// and its delete message.
void TestDictionaryModules::dictionaryRules_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("duplicateOf"); // SQL giving an existing unique value
    QTest::addColumn<QString>("postMessage");
    QTest::addColumn<QString>("usedKey"); // SQL giving a key that is referenced
    QTest::addColumn<QString>("deleteMessage");

    QTest::newRow("units") << "qryJM"
                           << "JM_SKROT"
                           << "SELECT FIRST 1 jm_skrot FROM jednostki_miary"
                           << "Jednostka miary o takim kluczu już istnieje."
                           << "SELECT MIN(a_jm_id) FROM asortyment"
                           << "Nie można usunąć jednostki miary ponieważ jest w użyciu";
    QTest::newRow("vat") << "qryStVAT"
                         << "SVAT_KOD"
                         << "SELECT FIRST 1 svat_kod FROM stawki_vat"
                         << "Stawka VAT o takim kluczu już istnieje."
                         << "SELECT MIN(a_svat_id) FROM asortyment"
                         << "Nie można usunąć stawki VAT ponieważ jest w użyciu";
    QTest::newRow("brands") << "qryMP"
                            << "M_NAZWA"
                            << "SELECT FIRST 1 m_nazwa FROM marki"
                            << "Marka pojazdu o takim kluczu już istnieje."
                            << "SELECT MIN(p_m_id) FROM pojazdy"
                            << "Nie można usunąć marki pojazdu ponieważ jest w użyciu";
    QTest::newRow("points") << "qryPktUs"
                            << "PUS_NAZWA"
                            << "SELECT FIRST 1 pus_nazwa FROM punkty_uslugowe"
                            << "Punkt usługowy o takim kluczu już istnieje."
                            << "SELECT MIN(pu_pus_id) FROM planowane_uslugi"
                            << "Nie można usunąć punktu usługowego ponieważ jest w użyciu";
}

void TestDictionaryModules::dictionaryRules()
{
    QFETCH(QString, query);
    QFETCH(QString, field);
    QFETCH(QString, duplicateOf);
    QFETCH(QString, postMessage);
    QFETCH(QString, usedKey);
    QFETCH(QString, deleteMessage);

    ScriptedMessages messages;
    TdmfSlowniki dmf(m_db->db());
    Dataset &q = *dmf.findChild<Dataset *>(query);
    q.open();
    // The first field is taken as the key, so every dataset tested here must have its key first.
    const QString keyField = q.field(0).name();

    // A new row shows its key at once.
    q.append();
    QVERIFY(q.value(keyField).toInt() > 0);
    // Every stored field except the key gets a value: "X" for text and 0.08 otherwise. 0.08 also
    // lies inside the 0 to 1 range the VAT rate field accepts.
    for (int i = 0; i < q.fieldCount(); ++i) {
        const Field &f = q.field(i);
        if (f.name() != keyField && !f.isCalculated())
            q.setValue(f.name(), f.isText() ? QVariant("X") : QVariant(0.08));
    }
    const QString duplicate = m_db->scalar(duplicateOf).toString();
    // The unique field is then overwritten with a value another row already holds.
    q.setValue(field, duplicate);
    QVERIFY(!q.post());
    // The record's name, then the field and the value another record holds.
    QCOMPARE(messages.texts().size(), 1);
    // section('\n', 0, 0) is the first line, and section('\n', 1) is the rest, which must end with
    // ": " followed by the duplicate value and ".".
    QCOMPARE(messages.texts()[0].section('\n', 0, 0), postMessage);
    QVERIFY2(messages.texts()[0].section('\n', 1).endsWith(": " + duplicate + "."),
             qPrintable(messages.texts()[0]));
    QCOMPARE(messages.shown()[0].caption, "Błąd zapisu do bazy danych");
    QCOMPARE(q.state(), Dataset::State::Insert);
    // Changing only the unique field lets the same refused row post.
    q.setValue(field, "Nowa wartość");
    QVERIFY(q.post());

    messages.clear();
    const QVariant used = m_db->scalar(usedKey);
    // A NULL would mean no referenced row exists, and the delete check would test nothing.
    QVERIFY(!used.isNull());
    QVERIFY(q.locate(keyField, used));
    QVERIFY(!q.remove());
    QCOMPARE(messages.texts(), QStringList {deleteMessage});
}

void TestDictionaryModules::servicePointsSortedByName()
{
    TdmfSlowniki dmf(m_db->db());
    Dataset &q = *dmf.qryPktUs();
    q.open();
    // Compared in upper case, so the case in which the sort field is named does not matter.
    QCOMPARE(q.sortField().toUpper(), "PUS_NAZWA");
    QStringList names;
    for (bool ok = q.first(); ok; ok = q.next())
        names << q.text("PUS_NAZWA");
    QStringList sorted = names;
    // localeAwareCompare sorts by the system locale, so the dataset's order must match that
    // collation rather than plain character codes.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
    QCOMPARE(names, sorted);
}

void TestDictionaryModules::vatRateIsAFraction_data()
{
    QTest::addColumn<Row>("row");
    QTest::addColumn<double>("value");
    QTest::addColumn<Rate>("rate");
    // Six values for both an edited and a new row. 0 up to 0.999 are taken, while 1, 22 and -0.05
    // are refused, since a rate is a fraction below 1.
    for (const Row row : {Row::Edited, Row::New}) {
        const char *kind = row == Row::New ? "new" : "edited";
        QTest::addRow("%s 0", kind) << row << 0.0 << Rate::Accepted;
        QTest::addRow("%s 0.23", kind) << row << 0.23 << Rate::Accepted;
        QTest::addRow("%s 0.999", kind) << row << 0.999 << Rate::Accepted;
        QTest::addRow("%s 22 meant as 22 %%", kind) << row << 22.0 << Rate::Refused;
        QTest::addRow("%s 1", kind) << row << 1.0 << Rate::Refused;
        QTest::addRow("%s -0.05", kind) << row << -0.05 << Rate::Refused;
    }
}

void TestDictionaryModules::vatRateIsAFraction()
{
    QFETCH(Row, row);
    QFETCH(double, value);
    QFETCH(Rate, rate);
    TdmfSlowniki dmf(m_db->db());
    Dataset &q = *dmf.qryStVAT();
    q.open();
    if (row == Row::New) {
        q.append();
        q.setValue("SVAT_KOD", "Nowa");
    } else {
        QVERIFY(q.locate("SVAT_ID", 2));
        q.edit();
    }
    // The value and state before the attempt, used to check that a refusal changes neither.
    const QVariant before = q.value("SVAT_WARTOSC");
    const Dataset::State state = q.state();
    if (rate == Rate::Accepted) {
        q.setValue("SVAT_WARTOSC", value);
        QVERIFY(q.post());
        const QString key = q.text("SVAT_ID");
        QCOMPARE(
            m_db->scalar("SELECT svat_wartosc FROM stawki_vat WHERE svat_id = " + key).toDouble(),
            value);
        return;
    }
    try {
        // The refusal comes from setValue itself, and its message must contain the example "0,23".
        q.setValue("SVAT_WARTOSC", value);
        QFAIL("a rate outside 0 to 1 was taken");
    } catch (const Error &error) {
        QVERIFY2(error.text().contains("0,23"), qPrintable(error.text()));
    }
    // Refused at entry: the row keeps what it had and stays open for a correct value.
    QCOMPARE(q.state(), state);
    QCOMPARE(q.value("SVAT_WARTOSC"), before);
    if (row == Row::Edited) {
        // The edited row still posts and stores its old value, which is 0.08 for rate 2.
        QVERIFY(q.post());
        QCOMPARE(m_db->scalar("SELECT svat_wartosc FROM stawki_vat WHERE svat_id = 2").toDouble(),
                 0.08);
    }
}

void TestDictionaryModules::invoiceSeries()
{
    ScriptedMessages messages;
    TdmfSlowniki dmf(m_db->db());
    Dataset &q = *dmf.qryOstNrFakt();
    // The parameter picks the series before open, and a new row takes AGN_OBJECT from it.
    q.setParam("agn_object", "FAKTURA");
    q.open();
    const QString existingSuffix = q.text("AGN_SUFFIX");
    QVERIFY(!existingSuffix.isEmpty());
    QCOMPARE(q.text("clc_fakt_nr"), q.text("AGN_NR") + "/" + existingSuffix);

    q.append();
    QCOMPARE(q.text("AGN_OBJECT"), "FAKTURA");
    QCOMPARE(q.text("AGN_SEPARATOR"), "/");
    // The prefix starts as an empty text, not NULL.
    QVERIFY(!q.isNull("AGN_PREFIX") && q.text("AGN_PREFIX").isEmpty());
    q.setValue("AGN_NR", 41);
    q.setValue("AGN_SUFFIX", existingSuffix);
    // A suffix already used in this series is refused with one message that names it.
    QVERIFY(!q.post());
    QCOMPARE(messages.texts(), QStringList {"Przyrostek " + existingSuffix + " już istnieje."});
    QCOMPARE(messages.shown()[0].caption, "Błąd zapisu do bazy danych");

    q.setValue("AGN_SUFFIX", "3/2009");
    QVERIFY(q.post());
    // With AGN_NR 41 and an empty prefix, the number is "41", then "/", then the suffix.
    QCOMPARE(q.text("clc_fakt_nr"), "41/3/2009");
    // Stored with empty texts, so the numbering finds the series again.
    QCOMPARE(m_db->scalar("SELECT COUNT(*) FROM auto_gen_nr WHERE agn_object = 'FAKTURA' "
                          "AND agn_prefix = '' AND agn_suffix = '3/2009'")
                 .toInt(),
             1);
}

// QTEST_GUILESS_MAIN runs the tests with a core application only, unlike the QTEST_MAIN used by
// the other two test files.
QTEST_GUILESS_MAIN(TestDictionaryModules)
#include "tst_dictionarymodules.moc"
