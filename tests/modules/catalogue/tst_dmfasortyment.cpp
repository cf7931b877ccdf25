/*
 * Drives the TdmfAsortyment module against a new test database in every test. init creates the
 * database, writes a [defaults] section into the config file in its folder, and builds the module
 * from both. cleanup drops them in reverse order. Each test picks a listing with showKind and
 * works the module's qryAsortyment dataset through append, setValue, post, cancel or remove. It
 * checks the result with direct SQL. For refused posts and deletes it checks the texts and
 * captions that a ScriptedMessages object records.
 */
#include "data/errors.h"
#include "modules/catalogue/dmfasortyment.h"
#include "scriptedmessages.h"
#include "testdb.h"

#include <QFile>
#include <QtTest>

using namespace garo;

class TestDmfAsortyment : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void oneInstanceListsEitherKind();
    void joinedNames_data();
    void joinedNames();
    void defaultsAreReadAtEachInsert();
    void badDefaultStopsTheInsert_data();
    void badDefaultStopsTheInsert();
    void duplicateCode();
    void entryInUse_data();
    void entryInUse();

private:
    // Truncates the file, so any key left out of lines is gone afterwards; the "missing" rows of
    // badDefaultStopsTheInsert depend on that.
    void writeDefaults(const QByteArray &lines);
    // The condition goes into the SQL text as given, so callers pass it in SQL form, for example
    // "a_f_usluga = 1".
    int count(const QString &where) const;

    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<TdmfAsortyment> m_dmf;
};

void TestDmfAsortyment::init()
{
    m_db = std::make_unique<test::TestDatabase>();
    // The file must exist before the module is built. With both keys at 1, a new row gets unit and
    // VAT keys 1.
    writeDefaults("stawka_vat=1\njednostka_miary=1\n");
    m_dmf = std::make_unique<TdmfAsortyment>(m_db->db(), Config(m_db->folder()));
}

void TestDmfAsortyment::cleanup()
{
    // The module goes first, so it never outlives the database it was built on.
    m_dmf.reset();
    m_db.reset();
}

void TestDmfAsortyment::writeDefaults(const QByteArray &lines)
{
    QFile f(Config(m_db->folder()).path());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[defaults]\n" + lines);
}

int TestDmfAsortyment::count(const QString &where) const
{
    return m_db->scalar("SELECT COUNT(*) FROM asortyment WHERE " + where).toInt();
}

void TestDmfAsortyment::oneInstanceListsEitherKind()
{
    // Taken once before the loop, because showKind refills this same dataset rather than giving
    // out a new one.
    Dataset &q = *m_dmf->qryAsortyment();
    for (AsortKind kind :
         {AsortKind::MaterialOrPart, AsortKind::Service, AsortKind::MaterialOrPart}) {
        m_dmf->showKind(kind);
        QCOMPARE(m_dmf->kind(), kind);
        // The enum's numeric value is compared directly with the stored A_F_USLUGA flag.
        const int flag = int(kind);
        QCOMPARE(q.rowCount(), count(QString("a_f_usluga = %1").arg(flag)));
        // A non-empty listing keeps the per-row check below from passing on zero rows.
        QVERIFY(q.rowCount() > 0);
        for (int row = 0; row < q.rowCount(); ++row) {
            q.setCurrentRow(row);
            QCOMPARE(q.value("A_F_USLUGA").toInt(), flag);
        }
    }
}

// An empty producer or supplier means that joined text must come out empty for that key.
void TestDmfAsortyment::joinedNames_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("vat");
    QTest::addColumn<QString>("producer");
    QTest::addColumn<QString>("supplier");
    QTest::newRow("both") << 0 << 5 << "l"
                          << "23%"
                          << "Castrol"
                          << "Lubrex";
    QTest::newRow("no producer") << 0 << 10 << "szt."
                                 << "23%"
                                 << ""
                                 << "AutoPart";
    QTest::newRow("service") << 1 << 24 << "szt."
                             << "23%"
                             << ""
                             << "";
}

void TestDmfAsortyment::joinedNames()
{
    QFETCH(int, kind);
    QFETCH(int, key);
    QFETCH(QString, unit);
    QFETCH(QString, vat);
    QFETCH(QString, producer);
    QFETCH(QString, supplier);
    m_dmf->showKind(AsortKind(kind));
    Dataset &q = *m_dmf->qryAsortyment();
    QVERIFY(q.locate("A_ID", key));
    QCOMPARE(q.text("JM_SKROT"), unit);
    QCOMPARE(q.text("SVAT_KOD"), vat);
    // SVAT_ID comes from the joined rate, so matching the row's own A_SVAT_ID checks which column
    // the join uses.
    QCOMPARE(q.value("SVAT_ID").toInt(), q.value("A_SVAT_ID").toInt());
    QCOMPARE(q.text("K_NAZWA_PROD"), producer);
    QCOMPARE(q.text("K_NAZWA_DOST"), supplier);
}

void TestDmfAsortyment::defaultsAreReadAtEachInsert()
{
    m_dmf->showKind(AsortKind::MaterialOrPart);
    Dataset &q = *m_dmf->qryAsortyment();
    // append fills the key and the defaults at once, before anything is posted.
    q.append();
    const int firstKey = q.value("A_ID").toInt();
    QVERIFY(firstKey > m_db->scalar("SELECT MAX(a_id) FROM asortyment").toInt());
    QCOMPARE(q.value("A_JM_ID").toInt(), 1);
    QCOMPARE(q.value("A_SVAT_ID").toInt(), 1);
    QCOMPARE(q.value("A_CENA").toDouble(), 0.0);
    q.cancel();

    // The file changes while the module lives: the next entry takes the new values.
    writeDefaults("  stawka_vat = 2 \njednostka_miary=5\n");
    q.append();
    QCOMPARE(q.value("A_ID").toInt(), firstKey + 1); // the cancelled key stays unused
    QCOMPARE(q.value("A_JM_ID").toInt(), 5);
    QCOMPARE(q.value("A_SVAT_ID").toInt(), 2);
    q.setValue("A_NAZWA", "Linka holownicza");
    q.setValue("A_KOD", "LH-4T");
    q.setValue("A_F_USLUGA", 0);
    QVERIFY(q.post());
    QCOMPARE(count("a_id = " + QString::number(firstKey + 1)
                   + " AND a_jm_id = 5 AND a_svat_id = 2 AND a_cena = 0"),
             1);
}

// Each row spoils exactly one of the two keys and leaves the other valid, so each failure has a
// single cause.
void TestDmfAsortyment::badDefaultStopsTheInsert_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::newRow("unit missing") << QByteArray("stawka_vat=1\n");
    QTest::newRow("unit empty") << QByteArray("stawka_vat=1\njednostka_miary=\n");
    QTest::newRow("unit not a number") << QByteArray("stawka_vat=1\njednostka_miary=szt\n");
    QTest::newRow("rate missing") << QByteArray("jednostka_miary=1\n");
    QTest::newRow("rate not a number") << QByteArray("stawka_vat=23%\njednostka_miary=1\n");
}

void TestDmfAsortyment::badDefaultStopsTheInsert()
{
    QFETCH(QByteArray, ini);
    m_dmf->showKind(AsortKind::MaterialOrPart);
    Dataset &q = *m_dmf->qryAsortyment();
    // GEN_ID with step 0 reads the generator without advancing it, so the key that append draws is
    // before + 1.
    const int before = m_db->scalar("SELECT GEN_ID(g_asortyment, 0) FROM rdb$database").toInt();
    writeDefaults(ini);
    QVERIFY_THROWS_EXCEPTION(ConversionError, q.append());
    // The key was drawn before the defaults failed.
    QCOMPARE(q.value("A_ID").toInt(), before + 1);
}

void TestDmfAsortyment::duplicateCode()
{
    ScriptedMessages messages;
    m_dmf->showKind(AsortKind::MaterialOrPart);
    Dataset &q = *m_dmf->qryAsortyment();
    const int rows = q.rowCount();
    q.append();
    q.setValue("A_NAZWA", "Drugi filtr");
    // This code must already belong to another asortyment row for the post to be refused.
    q.setValue("A_KOD", "BO-0451103336");
    q.setValue("A_F_USLUGA", 0);
    QVERIFY(!q.post());
    // The other record may be a service, not in this list: the message names the code.
    QCOMPARE(messages.texts(),
             QStringList {"Pozycja asortymentowa o takim kluczu już istnieje.\n"
                          "Inny zapis ma już taką samą wartość w polu „Kod”: BO-0451103336."});
    QCOMPARE(messages.shown()[0].caption, "Błąd zapisu do bazy danych");
    // After the refusal the row stays in insert with what was typed, so it can be corrected and
    // posted again.
    QCOMPARE(q.state(), Dataset::State::Insert);
    QCOMPARE(q.text("A_NAZWA"), "Drugi filtr");
    q.cancel();
    QCOMPARE(q.rowCount(), rows);
}

void TestDmfAsortyment::entryInUse_data()
{
    QTest::addColumn<int>("kind"); // also the ZWP_F_USLUGA of the positions using it
    QTest::newRow("part") << 0;
    QTest::newRow("service") << 1;
}

void TestDmfAsortyment::entryInUse()
{
    QFETCH(int, kind);
    ScriptedMessages messages;
    m_dmf->showKind(AsortKind(kind));
    Dataset &q = *m_dmf->qryAsortyment();
    // MIN picks one entry used by positions of the same kind. A NULL there would become 0 through
    // toInt, and the locate below would fail.
    const QString firstUsed = "SELECT MIN(zwp_a_id) FROM zw_pozycje WHERE zwp_f_usluga = %1";
    const int used = m_db->scalar(firstUsed.arg(kind)).toInt();
    QVERIFY(q.locate("A_ID", used));
    QVERIFY(!q.remove());
    QCOMPARE(messages.texts(),
             QStringList {"Nie można usunąć pozycji asortymentowej ponieważ jest w użyciu"});
    QCOMPARE(messages.shown()[0].caption, "Błąd usuwania zapisu");
    // The delete is refused with a message instead of an exception, and the row is still both in
    // the dataset and in the table.
    QVERIFY(q.locate("A_ID", used));
    QCOMPARE(count("a_id = " + QString::number(used)), 1);
}

QTEST_MAIN(TestDmfAsortyment)
#include "tst_dmfasortyment.moc"
