/*
 * Checks how the common rules handle a refused save or delete and the delete question.
 * `postErrorRule` turns a duplicate key, code -803, into one message and leaves the dataset in
 * Insert or Edit with the typed values. Other post errors and a missing required value are thrown
 * instead. `deleteErrorRule` and `deleteWithConfirmation` report or ask through the same messages,
 * and `databaseExceptionMessage` pulls the user text out of an engine exception. Each test
 * function gets a new database with the small registers from `init`, which `cleanup` drops, so
 * rows one test changes never reach the next.
 */
#include "data/errorrules.h"
#include "data/errors.h"
#include "scriptedmessages.h"
#include "smallregisters.h"
#include "testdb.h"

#include <QtTest>

using namespace garo;
using State = Dataset::State;
using test::kVehicleSelect;

// What the common rules make of refused saves and deletes, and of the delete question.
class TestErrorRules : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void duplicateKeyAbortsAndKeepsRow();
    void otherPostErrorPropagates();
    void editOfVanishedRowIsNotSaved();
    void requiredFieldRefused_data();
    void requiredFieldRefused();
    void deleteOfReferencedRowRefused();
    void deleteWithConfirmation();
    void exceptionMessage_data();
    void exceptionMessage();

private:
    QSqlDatabase db() const { return m_db->db(); }
    // Each call opens a new brands dataset on the current database; tests keep the pointer alive
    // and work through a reference.
    std::unique_ptr<Dataset> brands() const { return test::openBrands(db()); }
    // Reads straight from the database rather than the dataset, so it shows what was really stored
    // or deleted.
    int count(const QString &sql) const { return m_db->scalar(sql).toInt(); }
    std::unique_ptr<test::TestDatabase> m_db;
};

void TestErrorRules::init()
{
    m_db = std::make_unique<test::TestDatabase>(false);
    test::addSmallRegisters(*m_db);
}

void TestErrorRules::cleanup()
{
    m_db.reset();
}

void TestErrorRules::duplicateKeyAbortsAndKeepsRow()
{
    ScriptedMessages messages;
    const auto brandsDs = brands();
    Dataset &ds = *brandsDs;
    // The name given here starts the message's first line, "Marka pojazdu o takim kluczu już
    // istnieje.".
    ds.setPostErrorHandler(postErrorRule("Marka pojazdu"));
    // The labels matter: the second line of the message names the clashing field by its label, not
    // by its column name.
    ds.field("M_ID").setLabel("Nr sys.");
    ds.field("M_NAZWA").setLabel("Nazwa");
    // The record's name as the rule has it, then the field that holds the same value in
    // another record, which need not be one the user sees.
    const QString duplicate = "Marka pojazdu o takim kluczu już istnieje.\n"
                              "Inny zapis ma już taką samą wartość w polu „%1”: %2.";

    // Id 11 is free but the name Opel is taken, so the clash is on the name and the message names
    // "Nazwa".
    ds.append();
    ds.setValue("M_ID", 11);
    ds.setValue("M_NAZWA", "Opel");
    // With a handler that deals with the error, post returns false instead of throwing.
    QVERIFY(!ds.post());
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown()[0].text, duplicate.arg("Nazwa", "Opel"));
    QCOMPARE(messages.shown()[0].caption, QString("Błąd zapisu do bazy danych"));
    QCOMPARE(messages.shown()[0].icon, Messages::Icon::Error);
    QCOMPARE(ds.state(), State::Insert);
    QCOMPARE(ds.value("M_NAZWA").toString(), QString("Opel"));
    // Three saved brands plus the appended row, which stays unsaved in Insert for the user to
    // correct.
    QCOMPARE(ds.rowCount(), 4);

    // Now the key itself clashes, so the message names "Nr sys." with the value "1".
    ds.setValue("M_ID", 1);
    ds.setValue("M_NAZWA", "Volvo");
    QVERIFY(!ds.post());
    QCOMPARE(messages.shown()[1].text, duplicate.arg("Nr sys.", "1"));
    ds.setValue("M_ID", 11);
    QVERIFY(ds.post());
    QCOMPARE(count("SELECT COUNT(*) FROM marki WHERE m_id = 11"), 1);

    // The same in Edit state: the old values stay for cancel.
    messages.clear();
    // The row just saved as Volvo is renamed to a name another row holds.
    ds.edit();
    ds.setValue("M_NAZWA", "Fiat");
    QVERIFY(!ds.post());
    QCOMPARE(messages.texts(), QStringList {duplicate.arg("Nazwa", "Fiat")});
    QCOMPARE(ds.state(), State::Edit);
    QCOMPARE(ds.value("M_NAZWA").toString(), QString("Fiat"));
    ds.cancel();
    QCOMPARE(ds.value("M_NAZWA").toString(), QString("Volvo"));
}

void TestErrorRules::otherPostErrorPropagates()
{
    ScriptedMessages messages;
    Dataset ds(db(), kVehicleSelect);
    ds.setUpdateTable("pojazdy", "P_ID");
    ds.setPostErrorHandler(postErrorRule("Pojazd"));
    ds.open();
    ds.append();
    ds.setValue("P_ID", 20);
    ds.setValue("P_NR_REJ", "XX 1");
    ds.setValue("P_K_ID", 1);
    // The failure here is a foreign key, not a duplicate, so the rule rethrows it with no message.
    ds.setValue("P_M_ID", 99); // no such brand
    ds.setValue("P_F_CIEZAROWY", 0);
    try {
        ds.post();
        QFAIL("no error");
    } catch (const DbError &e) {
        QVERIFY(e.code() != -803);
        QVERIFY(!e.text().isEmpty());
    }
    QVERIFY(messages.shown().isEmpty());
    QCOMPARE(ds.state(), State::Insert);
    // The refused values stay in the row, so the user can correct and save again.
    QCOMPARE(ds.value("P_M_ID").toInt(), 99);

    // Without a handler even a duplicate key propagates, with its code.
    const auto bareDs = brands();
    Dataset &bare = *bareDs;
    bare.append();
    bare.setValue("M_ID", 1);
    bare.setValue("M_NAZWA", "Inna");
    try {
        bare.post();
        QFAIL("no error");
    } catch (const DbError &e) {
        QCOMPARE(e.code(), -803);
    }
    QCOMPARE(bare.state(), State::Insert);
}

void TestErrorRules::editOfVanishedRowIsNotSaved()
{
    // Another window or workstation deleted the row: the save must not pass for done.
    ScriptedMessages messages;
    const auto brandsDs = brands();
    Dataset &ds = *brandsDs;
    ds.setPostErrorHandler(postErrorRule("Marka pojazdu"));
    // The row is found first and then deleted behind the dataset's back, so edit still sees it.
    QVERIFY(ds.locate("M_ID", 3));
    m_db->exec("DELETE FROM marki WHERE m_id = 3");
    ds.edit();
    ds.setValue("M_NAZWA", "Lada");
    // A save that changes no row is thrown as an error, not shown as a message or taken as done.
    QVERIFY_THROWS_EXCEPTION(Error, ds.post());
    QVERIFY(messages.shown().isEmpty());
    QCOMPARE(ds.state(), State::Edit);
    QCOMPARE(ds.value("M_NAZWA").toString(), QString("Lada"));
}

void TestErrorRules::requiredFieldRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");
    // A null and an empty string are both refused as missing.
    QTest::newRow("null") << "K_NAZWISKO" << QVariant() << "Pole 'Nazwisko' musi mieć wartość.";
    QTest::newRow("empty text") << "K_NAZWISKO" << QVariant(QString(""))
                                << "Pole 'Nazwisko' musi mieć wartość.";
    QTest::newRow("flag") << "K_F_KLIENT" << QVariant() << "Pole 'Klient' musi mieć wartość.";
    // `K_IMIE` is required only because the dataset marks it so with `setRequired`.
    QTest::newRow("marked required") << "K_IMIE" << QVariant() << "Pole 'Imię' musi mieć wartość.";
}

void TestErrorRules::requiredFieldRefused()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    ScriptedMessages messages;
    Dataset ds(db(), "SELECT * FROM kontrahenci");
    ds.setUpdateTable("kontrahenci", "K_ID");
    ds.setPostErrorHandler(postErrorRule("Kontrahent"));
    ds.addField("K_NAZWISKO").setLabel("Nazwisko");
    ds.addField("K_F_KLIENT").setLabel("Klient");
    // Each label becomes the name in the message "Pole '…' musi mieć wartość.".
    ds.addField("K_IMIE").setLabel("Imię").setRequired(true);
    ds.open();
    ds.append();
    // Every column gets a valid value; only the column named by the data row gets that row's value
    // instead.
    const QList<std::pair<const char *, QVariant>> values {
        {"K_ID", 20},        {"K_FIRMA", "F"},          {"K_NAZWA", "N"},
        {"K_IMIE", "Ewa"},   {"K_NAZWISKO", "Lis"},     {"K_F_KLIENT", 1},
        {"K_F_DOSTAWCA", 0}, {"K_F_PRZEDSIEBIORCA", 0}, {"K_F_PRODUCENT", 0}};
    for (const auto &[name, v] : values)
        ds.setValue(name, QString(name) == field ? value : v);
    try {
        ds.post();
        QFAIL("no error");
    } catch (const Error &e) {
        QCOMPARE(e.text(), message);
    }
    QVERIFY(messages.shown().isEmpty());
    QCOMPARE(ds.state(), State::Insert);
    QCOMPARE(count("SELECT COUNT(*) FROM kontrahenci WHERE k_id = 20"), 0);
}

void TestErrorRules::deleteOfReferencedRowRefused()
{
    ScriptedMessages messages;
    const auto brandsDs = brands();
    Dataset &ds = *brandsDs;
    // The name is given in the form the message puts after "Nie można usunąć".
    ds.setDeleteErrorHandler(deleteErrorRule("marki pojazdu"));
    QVERIFY(ds.locate("M_NAZWA", "Fiat"));
    // Fiat is expected to be in use, so the delete is refused: remove returns false and shows one
    // message.
    QVERIFY(!ds.remove());
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown()[0].text,
             QString("Nie można usunąć marki pojazdu ponieważ jest w użyciu"));
    QCOMPARE(messages.shown()[0].caption, QString("Błąd usuwania zapisu"));
    // The row stays in the dataset, the cursor stays on it, and the state stays Browse.
    QCOMPARE(ds.rowCount(), 3);
    QCOMPARE(ds.value("M_NAZWA").toString(), QString("Fiat"));
    QCOMPARE(ds.state(), State::Browse);
    QCOMPARE(count("SELECT COUNT(*) FROM marki"), 3);

    // With the handler cleared, the same refusal is thrown as a `DbError`.
    ds.setDeleteErrorHandler({});
    QVERIFY_THROWS_EXCEPTION(DbError, ds.remove());
    QCOMPARE(ds.rowCount(), 3);
}

void TestErrorRules::deleteWithConfirmation()
{
    ScriptedMessages messages;
    const auto brandsDs = brands();
    Dataset &ds = *brandsDs;
    // Łada is the row with `m_id` 3, as the counts below check.
    QVERIFY(ds.locate("M_NAZWA", "Łada"));

    // A No answer deletes nothing and makes the call return false after exactly one warning.
    messages.answer(false);
    QVERIFY(!garo::deleteWithConfirmation(ds));
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown()[0].text, QString("Usunąć bieżący zapis?"));
    QCOMPARE(messages.shown()[0].icon, Messages::Icon::Warning);
    QCOMPARE(ds.rowCount(), 3);
    QCOMPARE(count("SELECT COUNT(*) FROM marki WHERE m_id = 3"), 1);

    // A Yes answer deletes the row from both the dataset and the table.
    messages.answer(true);
    QVERIFY(garo::deleteWithConfirmation(ds));
    QCOMPARE(ds.rowCount(), 2);
    QCOMPARE(count("SELECT COUNT(*) FROM marki WHERE m_id = 3"), 0);
}

void TestErrorRules::exceptionMessage_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("message");
    // In one-line form, the text between the exception name and "At trigger" is kept, including an
    // inner " - ".
    QTest::newRow("one line") << "exception 1 - E_X - Nie wolno - tak jest. - At trigger 'T_BD' "
                                 "line: 6, col: 9"
                              << "Nie wolno - tak jest.";
    // In multi-line form, each part starts with "-", and only the message line is kept.
    QTest::newRow("lines") << "exception 3\n-E_X\n-Faktura w KSeF.\n-At trigger 'T_BD' line: 1"
                           << "Faktura w KSeF.";
    // An error that is not an exception gives an empty string.
    QTest::newRow("no exception") << "violation of FOREIGN KEY constraint \"FK_X\" on table \"T\""
                                  << QString();
}

void TestErrorRules::exceptionMessage()
{
    QFETCH(QString, error);
    QFETCH(QString, message);
    QCOMPARE(databaseExceptionMessage(error), message);
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestErrorRules)
#include "tst_errorrules.moc"
