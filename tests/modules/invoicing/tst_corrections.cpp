/*
 * Tests correction invoices end to end on a fresh test database for each test function and each
 * data row, so keys and numbers start anew each time. Each test issues one invoice with issue(),
 * takes its current state as a request with unchanged(), edits that request and passes it to
 * createCorrection. It then checks the stored differences, the invoice's state, the numbers and
 * rollback, the refusals and deletion, and the FA(3) KOR document that validDocument checks
 * against a schema loaded once.
 */
#include "data/dataset.h"
#include "data/errorrules.h"
#include "issuedinvoice.h"
#include "ksefxml.h"
#include "modules/invoicing/correction.h"
#include "modules/invoicing/ksefrecord.h"
#include "scriptedmessages.h"

#include <QDir>
#include <QtTest>

using namespace garo;

// Correction invoices made through the data module on a real database: the differences to the
// grosz by the invoices' money rule, the numbering, all or nothing, the refusals, deleting,
// and the FA(3) KOR document each makes, validated against the schema.
class TestCorrections : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void differences_data();
    void differences();
    void secondStartsFromFirst();
    void numbering();
    void allOrNothing();
    void refusals_data();
    void refusals();
    void deletion();
    void listedWithItsInvoice();
    void ksefNumberOfCorrected();

private:
    // The invoice of a new order: a service 1 × 200.00 at 23 %, a part 4 × 52.25 at 23 %, a
    // part 2 × 16.70 at 8 %; gross 539.14.
    int issue(const QDate &date = QDate(2026, 12, 10));
    // A request that changes nothing yet: the invoice's state as it stands.
    CorrectionRequest unchanged(int invoice, const QDate &date = QDate(2026, 12, 16));
    // The FA(3) document of `key`, valid against the schema, kept in build/test-output.
    QByteArray validDocument(int key, const QString &name);

    // Replaced in init() and reset in cleanup(), so no test sees another's invoices, corrections
    // or numbers.
    std::unique_ptr<test::TestDatabase> m_db;
    // Loaded once for the whole run; validDocument and ksefNumberOfCorrected validate every
    // generated document against it.
    std::unique_ptr<test::Schema> m_schema;
};

void TestCorrections::initTestCase()
{
    // If the schema fails to load, the verify below stops the whole run, since no document could
    // be validated without it.
    m_schema = std::make_unique<test::Schema>();
    QVERIFY2(m_schema->loadErrors().isEmpty(), qPrintable(m_schema->loadErrors()));
}

void TestCorrections::init()
{
    // init() runs before each test function and before each data row of differences and refusals,
    // so each row issues its invoice into an empty database.
    m_db = std::make_unique<test::TestDatabase>();
    test::writeGaroIni(m_db->folder(), test::kUserRecordIni);
}

void TestCorrections::cleanup()
{
    m_db.reset();
}

int TestCorrections::issue(const QDate &date)
{
    // Per-line VAT rounded to the grosz: 200.00 → 46.00, 209.00 → 48.07, 33.40 → 2.67 (from
    // 2.672), which gives net 442.40, VAT 96.74 and gross 539.14.
    return test::issueInvoice(
        *m_db,
        {.vehicle = 3,
         .invoiceDate = date,
         .due = date,
         .positions = {{.quantity = 1, .price = 200, .vatPercent = 23},
                       {.quantity = 4, .price = 52.25, .vatPercent = 23, .service = false},
                       {.quantity = 2, .price = 16.70, .vatPercent = 8, .service = false}}});
}

CorrectionRequest TestCorrections::unchanged(int invoice, const QDate &date)
{
    // The request carries the state key it was read at, which secondStartsFromFirst relies on to
    // show a stale request being refused.
    return requestFrom(readInvoiceState(m_db->db(), invoice), date, "Zwrot części");
}

QByteArray TestCorrections::validDocument(int key, const QString &name)
{
    // Returns an empty array when the key has no invoice or the XML fails the schema, so callers
    // only need to check isEmpty().
    const std::optional<KsefInvoice> invoice = readKsefInvoice(m_db->db(), key);
    if (!invoice)
        return {};
    const QByteArray xml = ksefDocument(*invoice);
    // The file is only written when GARO_TEST_OUTPUT names a folder that can be created; the
    // schema check runs either way.
    const QString dir = qEnvironmentVariable("GARO_TEST_OUTPUT");
    if (!dir.isEmpty() && QDir().mkpath(dir)) {
        QFile file(dir + "/korekta-" + name + ".xml");
        if (file.open(QIODevice::WriteOnly))
            file.write(xml);
    }
    const QStringList errors = m_schema->errors(xml);
    if (!errors.isEmpty())
        qWarning("%s", qPrintable(errors.join('\n')));
    return errors.isEmpty() ? xml : QByteArray();
}

// Chooses the edit differences() applies to the unchanged request; the data column stores it as an
// int and differences() casts it back.
enum class Change { ReturnedPart, PriceChanged, Removed, RateChanged, Address, ToZero };

void TestCorrections::differences_data()
{
    QTest::addColumn<int>("change");
    // Net, VAT and gross differences, and the positions changed; the VAT by rate as
    // "rate net vat".
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("vat");
    QTest::addColumn<QString>("gross");
    QTest::addColumn<int>("rows");
    // Each entry reads as "rate net vat" for one rate group whose difference is not zero, and the
    // list is compared after sorting.
    QTest::addColumn<QStringList>("byRate");
    // 3 × 52.25 = 156.75, its VAT 36.0525 → 36.05 (was 48.07 of 209.00).
    QTest::newRow("returned part") << int(Change::ReturnedPart) << "-52.25"
                                   << "-12.02"
                                   << "-64.27" << 1 << QStringList {"23% -52.25 -12.02"};
    // Service 1 × 200 → 180: net −20.00, VAT 46.00 − 41.40 = −4.60.
    QTest::newRow("price changed") << int(Change::PriceChanged) << "-20.00"
                                   << "-4.60"
                                   << "-24.60" << 1 << QStringList {"23% -20.00 -4.60"};
    // 2 × 16.70 = 33.40 at 8 %: VAT 2.672 → 2.67.
    QTest::newRow("position removed") << int(Change::Removed) << "-33.40"
                                      << "-2.67"
                                      << "-36.07" << 1 << QStringList {"8% -33.40 -2.67"};
    // At 23 % the same 33.40 bears 7.682 → 7.68.
    QTest::newRow("rate changed") << int(Change::RateChanged) << "0.00"
                                  << "5.01"
                                  << "5.01" << 1
                                  << QStringList {"23% 33.40 7.68", "8% -33.40 -2.67"};
    // Only the buyer's address changes, so every sum is zero and no position pair counts as
    // changed.
    QTest::newRow("address corrected") << int(Change::Address) << "0.00"
                                       << "0.00"
                                       << "0.00" << 0 << QStringList {};
    // All three lines are removed: 23 % net 200 + 209 = 409.00 with VAT 46.00 + 48.07 = 94.07,
    // plus 8 % 33.40 with 2.67, giving −539.14 in all.
    QTest::newRow("to zero") << int(Change::ToZero) << "-442.40"
                             << "-96.74"
                             << "-539.14" << 3
                             << QStringList {"23% -409.00 -94.07", "8% -33.40 -2.67"};
}

void TestCorrections::differences()
{
    QFETCH(int, change);
    QFETCH(QString, net);
    QFETCH(QString, vat);
    QFETCH(QString, gross);
    QFETCH(int, rows);
    QFETCH(QStringList, byRate);
    // The request's positions follow the invoice order: 0 the service, 1 the 4 × 52.25 part, 2 the
    // 8 % part.
    const int invoice = issue();
    CorrectionRequest request = unchanged(invoice);
    QList<KsefPosition> &lines = request.positions;
    switch (Change(change)) {
    case Change::ReturnedPart:
        lines[1].quantity = 3;
        break;
    case Change::PriceChanged:
        request.reason = "Cena uzgodniona po wykonaniu usługi";
        lines[0].price = 180;
        break;
    case Change::Removed:
        lines.removeAt(2);
        break;
    case Change::RateChanged:
        request.reason = "Błędna stawka VAT";
        lines[2].rateText = "23%";
        lines[2].rateFraction = 0.23;
        break;
    case Change::Address:
        request.reason = "Błędny adres nabywcy";
        request.buyerAddress = "ul. Poprawna 12";
        break;
    case Change::ToZero:
        request.reason = "Anulowanie faktury";
        lines.clear();
        break;
    }
    // Returns the key of the new correction row, which is itself read back as a KSeF invoice.
    const int key = createCorrection(m_db->db(), request);

    const std::optional<KsefInvoice> stored = readKsefInvoice(m_db->db(), key);
    QVERIFY(stored && stored->correction);
    QCOMPARE(stored->correction->correctedKey, invoice);
    // Compared as fixed two-place strings through Decimal so that double noise cannot fail a
    // grosz-exact comparison.
    QCOMPARE(Decimal::fromDouble(stored->netDiscounted).toFixed(2), net);
    QCOMPARE(Decimal::fromDouble(stored->vat).toFixed(2), vat);
    QCOMPARE(Decimal::fromDouble(stored->gross).toFixed(2), gross);
    // The amount in words is that of the difference, without its sign.
    QVERIFY(
        !m_db->scalar(QString("SELECT fv_brutto_slownie FROM faktury WHERE fv_id = %1").arg(key))
             .toString()
             .isEmpty());
    // The state before is the invoice whole; after it, what the request left.
    QCOMPARE(stored->correction->before.size(), 3);
    // Removal drops one of the three lines and ToZero drops all of them; every other change keeps
    // three positions after.
    QCOMPARE(stored->positions.size(),
             Change(change) == Change::ToZero        ? 0
                 : Change(change) == Change::Removed ? 2
                                                     : 3);
    // Counts only the pairs of before and after positions that differ: the expected rows, 0 for
    // the address case and 3 for ToZero.
    QCOMPARE(correctionPairs(stored->correction->before, stored->positions, true).size(), rows);
    QStringList rates;
    // Rate groups whose net and gross differences are both zero are left out, so an address
    // correction yields an empty list.
    for (const RateDifference &r : rateDifferences(stored->correction->before, stored->positions))
        if (r.difference.gross.sign() != 0 || r.difference.netDiscounted.sign() != 0)
            rates << QString("%1 %2 %3")
                         .arg(r.rateText, r.difference.netDiscounted.toFixed(2),
                              r.difference.vat.toFixed(2));
    // Sorted so the comparison does not depend on the order rateDifferences returns; "23%" sorts
    // before "8%".
    rates.sort();
    QCOMPARE(rates, byRate);
    // The invoice now stands as corrected.
    const InvoiceState now = readInvoiceState(m_db->db(), invoice);
    // The invoice's state now points at the correction, which later corrections start from.
    QCOMPARE(now.stateKey, key);
    QCOMPARE(now.corrections, 1);
    // Equal to the request's address in every case: changed for Address, unchanged for the rest.
    QCOMPARE(now.buyerAddress, request.buyerAddress);

    // Its KSeF document: KOR, with the header sums as differences, valid.
    const QByteArray xml = validDocument(key, QTest::currentDataTag());
    QVERIFY(!xml.isEmpty());
    test::Document doc(xml);
    QCOMPARE(doc.value("Fa/RodzajFaktury"), "KOR");
    // The header gross is the signed difference, for example −64.27 for the returned part.
    QCOMPARE(doc.value("Fa/P_15"), gross);
    QCOMPARE(doc.value("Fa/PrzyczynaKorekty"), request.reason);
    // The fixed correction type value this document carries for every change tested here.
    QCOMPARE(doc.value("Fa/TypKorekty"), "2");
    QCOMPARE(doc.value("Fa/DaneFaKorygowanej/NrFaKorygowanej"),
             m_db->scalar(QString("SELECT fv_nr FROM faktury WHERE fv_id = %1").arg(invoice))
                 .toString());
    // No KSeF number has been recorded for the invoice in this test; ksefNumberOfCorrected covers
    // the document after one is recorded.
    QCOMPARE(doc.value("Fa/DaneFaKorygowanej/NrKSeFN"), "1");
    QCOMPARE(doc.values("Fa/FaWiersz/StanPrzed").size(),
             Change(change) == Change::Address ? 0 : rows);
    // Each changed position appears twice, once marked with StanPrzed for its before state and
    // once as it stands after.
    QCOMPARE(doc.values("Fa/FaWiersz").size(), 2 * rows);
    if (Change(change) == Change::Address) {
        // The former address under the same buyer, the new one in Podmiot2.
        QCOMPARE(doc.value("Podmiot2/Adres/AdresL1"), "ul. Poprawna 12");
        QVERIFY(!doc.value("Fa/Podmiot2K/Adres/AdresL1").isEmpty());
        QVERIFY(doc.value("Fa/Podmiot2K/Adres/AdresL1") != "ul. Poprawna 12");
    } else {
        QVERIFY(doc.values("Fa/Podmiot2K").isEmpty());
    }
    if (Change(change) == Change::ReturnedPart) {
        // The before and after quantities and net values of the returned part: 4 × 52.25 = 209.00
        // and 3 × 52.25 = 156.75.
        QCOMPARE(doc.values("Fa/FaWiersz/P_8B"), (QStringList {"4", "3"}));
        QCOMPARE(doc.values("Fa/FaWiersz/P_11"), (QStringList {"209.00", "156.75"}));
        // The 23 % group's net and VAT differences, matching the header sums because only that
        // rate changed.
        QCOMPARE(doc.value("Fa/P_13_1"), "-52.25");
        QCOMPARE(doc.value("Fa/P_14_1"), "-12.02");
    }
}

void TestCorrections::secondStartsFromFirst()
{
    const int invoice = issue();
    CorrectionRequest first = unchanged(invoice);
    first.positions[1].quantity = 3;
    const int one = createCorrection(m_db->db(), first);

    // Made from a window opened before the first was saved: refused, nothing written.
    CorrectionRequest stale = first;
    stale.positions[1].quantity = 2;
    QVERIFY_THROWS_EXCEPTION(Error, createCorrection(m_db->db(), stale));

    CorrectionRequest second = unchanged(invoice);
    // A fresh read now starts from the first correction, with the part at 3 rather than the
    // invoice's 4.
    QCOMPARE(second.stateKey, one);
    QCOMPARE(second.positions[1].quantity, 3.0);
    second.positions[1].quantity = 2;
    const int two = createCorrection(m_db->db(), second);
    const std::optional<KsefInvoice> stored = readKsefInvoice(m_db->db(), two);
    // From 3 × 52.25 (156.75, VAT 36.05) to 2 × 52.25 (104.50, VAT 24.035 → 24.04): not from
    // the invoice's 4.
    QCOMPARE(Decimal::fromDouble(stored->netDiscounted).toFixed(2), "-52.25");
    QCOMPARE(Decimal::fromDouble(stored->vat).toFixed(2), "-12.01");
    QCOMPARE(Decimal::fromDouble(stored->gross).toFixed(2), "-64.26");
    QCOMPARE(stored->correction->before.at(1).quantity, 3.0);
    QCOMPARE(stored->correction->correctedKey, invoice);
    // Both corrections name the invoice; the second is the state now.
    QCOMPARE(readInvoiceState(m_db->db(), one).stateKey, two);
    QCOMPARE(readInvoiceState(m_db->db(), invoice).corrections, 2);
    QVERIFY(!validDocument(two, "druga").isEmpty());
}

void TestCorrections::numbering()
{
    const int invoice = issue();
    // Three corrections of one invoice, the third in a new month and year, with the price changed
    // each time so that every request changes something.
    CorrectionRequest request = unchanged(invoice, QDate(2026, 12, 20));
    request.positions[0].price = 190;
    const int one = createCorrection(m_db->db(), request);
    request = unchanged(invoice, QDate(2026, 12, 21));
    request.positions[0].price = 180;
    const int two = createCorrection(m_db->db(), request);
    request = unchanged(invoice, QDate(2027, 1, 4));
    request.positions[0].price = 170;
    const int three = createCorrection(m_db->db(), request);
    const auto number = [this](int key) {
        return m_db->scalar(QString("SELECT fv_nr FROM faktury WHERE fv_id = %1").arg(key))
            .toString();
    };
    // Numbers count from 1 within each month and year: two in December 2026, then 1 again in
    // January 2027.
    QCOMPARE(number(one), "KOR/1/12/2026");
    QCOMPARE(number(two), "KOR/2/12/2026");
    QCOMPARE(number(three), "KOR/1/1/2027");
}

void TestCorrections::allOrNothing()
{
    const int invoice = issue();
    const int before = m_db->scalar("SELECT COUNT(*) FROM fv_pozycje").toInt();
    CorrectionRequest request = unchanged(invoice);
    request.positions[1].quantity = 3;
    // The database refuses the last row (a name longer than its column) after the header and
    // the rows before it were written.
    KsefPosition added = request.positions[0];
    // Zero lp marks the copy as a new line; its 200-character name is what the database rejects.
    added.lp = 0;
    added.name = QString(200, QLatin1Char('x'));
    request.positions << added;
    // Thrown by the database after earlier inserts succeeded; the counts below show that none of
    // them remain.
    QVERIFY_THROWS_EXCEPTION(DbError, createCorrection(m_db->db(), request));
    QCOMPARE(m_db->scalar("SELECT COUNT(*) FROM faktury WHERE fv_kor_fv_id IS NOT NULL").toInt(),
             0);
    QCOMPARE(m_db->scalar("SELECT COUNT(*) FROM fv_pozycje").toInt(), before);
    // The number drawn went back with the rest.
    request.positions.removeLast();
    // The retry gets KOR/1, so the number taken by the failed attempt was not used up.
    const int key = createCorrection(m_db->db(), request);
    QCOMPARE(
        m_db->scalar(QString("SELECT fv_nr FROM faktury WHERE fv_id = %1").arg(key)).toString(),
        "KOR/1/12/2026");
}

void TestCorrections::refusals_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    // Each row's message is matched as a prefix of the thrown text.
    QTest::newRow("no reason") << 0 << "Pole 'Przyczyna korekty' musi mieć wartość.";
    QTest::newRow("nothing changed")
        << 1 << "Korekta niczego nie zmienia: zmień pozycje faktury albo dane nabywcy.";
    QTest::newRow("buyer NIP") << 2 << kWrongNipCorrection;
    QTest::newRow("negative quantity") << 3 << "Pole 'Ilość' nie może mieć wartości ujemnej.";
    QTest::newRow("before the invoice")
        << 4 << "Data korekty 2026-12-01 nie może być wcześniejsza niż data wystawienia faktury";
}

void TestCorrections::refusals()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    const int invoice = issue();
    CorrectionRequest request = unchanged(invoice);
    // Every kind except "nothing changed" changes a price, so that only the defect under test can
    // cause the refusal.
    if (kind != 1)
        request.positions[0].price = 150;
    switch (kind) {
    case 0:
        request.reason = "  ";
        break;
    case 2:
        request.buyerNip = "5260250274";
        break;
    case 3:
        request.positions[1].quantity = -1;
        break;
    case 4:
        // Nine days before the invoice's date of 2026-12-10.
        request.date = QDate(2026, 12, 1);
        break;
    }
    try {
        createCorrection(m_db->db(), request);
        QFAIL("the correction was made");
    } catch (const Error &error) {
        // Only a prefix is checked, so text after the message does not matter; the thrown text is
        // shown if the check fails.
        QVERIFY2(QString::fromUtf8(error.what()).startsWith(message), error.what());
    }
    // A refusal writes no correction row.
    QCOMPARE(m_db->scalar("SELECT COUNT(*) FROM faktury WHERE fv_kor_fv_id IS NOT NULL").toInt(),
             0);
}

void TestCorrections::deletion()
{
    const int invoice = issue();
    CorrectionRequest request = unchanged(invoice);
    request.positions[1].quantity = 3;
    const int one = createCorrection(m_db->db(), request);
    request = unchanged(invoice);
    request.positions[1].quantity = 2;
    const int two = createCorrection(m_db->db(), request);

    // Paid in cash at issue; without its payment only the corrections keep it.
    m_db->exec(QString("DELETE FROM wplaty WHERE wpl_fv_id = %1").arg(invoice));
    // Records the message boxes shown during deletion instead of displaying them; the refusal text
    // is read back from it.
    ScriptedMessages boxes;
    TdmfZW dm(m_db->db(), Config(m_db->folder()));
    Dataset &fv = *dm.qryFV();
    fv.open();
    // Returns false both when the row cannot be found and when the delete is refused.
    const auto removed = [&](int key) {
        if (!fv.locate("FV_ID", key))
            return false;
        return deleteWithConfirmation(fv);
    };
    // The invoice, and the first correction, that another one follows, stay.
    QVERIFY(!removed(invoice));
    QCOMPARE(boxes.shown().last().text,
             "Do faktury wystawiono fakturę korygującą i nie można jej usunąć.");
    // The first correction has a later one and is refused as well.
    QVERIFY(!removed(one));
    // The last correction, not in KSeF, goes; then the one before it.
    QVERIFY(removed(two));
    QVERIFY(removed(one));
    QCOMPARE(readInvoiceState(m_db->db(), invoice).stateKey, invoice);
}

void TestCorrections::listedWithItsInvoice()
{
    const int invoice = issue();
    CorrectionRequest request = unchanged(invoice);
    request.positions[1].quantity = 3;
    const int key = createCorrection(m_db->db(), request);
    TdmfZW dm(m_db->db(), Config(m_db->folder()));
    // The data module's invoice query shows the correction with the invoice it corrects and its
    // order's number.
    dm.qryFV()->open();
    QVERIFY(dm.qryFV()->locate("FV_ID", key));
    QCOMPARE(dm.qryFV()->value("FV_KOR_FV_ID").toInt(), invoice);
    QVERIFY(!dm.qryFV()->value("FV_KOR_NR").toString().isEmpty());
    QVERIFY(!dm.qryFV()->value("ZW_NR").toString().isEmpty());
    // The order still has one invoice: the correction is no invoice of an order.
    const int order
        = m_db->scalar(QString("SELECT fv_zw_id FROM faktury WHERE fv_id = %1").arg(invoice))
              .toInt();
    QVERIFY(InvoiceExists(dm, order));
    // Only the invoice itself names the order in fv_zw_id, so the correction does not count as the
    // order's invoice.
    QCOMPARE(m_db->scalar(QString("SELECT COUNT(*) FROM faktury WHERE fv_zw_id = %1").arg(order))
                 .toInt(),
             1);
}

void TestCorrections::ksefNumberOfCorrected()
{
    const int invoice = issue();
    CorrectionRequest request = unchanged(invoice);
    request.positions[1].quantity = 3;
    const int key = createCorrection(m_db->db(), request);
    // Not before the corrected invoice has its KSeF number.
    QVERIFY(!readKsefRecord(m_db->db(), key));
    QVERIFY_THROWS_EXCEPTION(KsefRefusal, ensureKsefRecord(m_db->db(), key));
    // Records the invoice as accepted with this number and time, which the correction's document
    // then quotes.
    markKsefAccepted(m_db->db(), invoice, "5260250274-20261210-0100A0B1C2D3-4E",
                     QDateTime(QDate(2026, 12, 10), QTime(10, 0), Qt::UTC));
    // The same call that refused above now builds the record; its XML names the corrected invoice
    // by its KSeF number and passes the schema.
    const KsefRecord record = ensureKsefRecord(m_db->db(), key);
    test::Document doc(record.xml);
    QCOMPARE(doc.value("Fa/DaneFaKorygowanej/NrKSeF"), "1");
    QCOMPARE(doc.value("Fa/DaneFaKorygowanej/NrKSeFFaKorygowanej"),
             "5260250274-20261210-0100A0B1C2D3-4E");
    QVERIFY(m_schema->errors(record.xml).isEmpty());
}

QTEST_GUILESS_MAIN(TestCorrections)
#include "tst_corrections.moc"
