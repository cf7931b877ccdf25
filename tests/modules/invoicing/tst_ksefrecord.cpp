/*
 * Tests the KSeF record kept for each issued invoice, using a fresh test database for every test.
 * `init` builds the database and its ini file, and `cleanup` destroys it, so no test sees
 * another's invoices or records. Each test issues invoices through `issue()` and reads the result
 * with `readKsefRecord`. Some tests then move the record with the `markKsef*` and `storeKsefUpo`
 * calls and check `invoicesAwaitingKsef` and `ksefBacklog`. The deletion test runs
 * `deleteWithConfirmation` on a located row and records the message boxes it shows, and the link
 * test compares `ksefVerificationLink` output with expected URLs.
 */
#include "data/dataset.h"
#include "data/errorrules.h"
#include "issuedinvoice.h"
#include "modules/invoicing/invoicecreation.h"
#include "modules/invoicing/ksefrecord.h"
#include "scriptedmessages.h"

#include <QCryptographicHash>
#include <QtTest>

using namespace garo;

// The KSeF record of each invoice: the document made once at issue, the steps of a send, the
// invoices that wait, the refusal to delete what KSeF has, and the verification link.
class TestKsefRecord : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void madeOnceWhenIssued();
    void madeLaterWhenIssuedWithoutIt();
    void sendSteps();
    void deletion_data();
    void deletion();
    void verificationLink_data();
    void verificationLink();

private:
    // Issues the invoice of a new order as the detail window does; its FV_ID.
    int issue(const QDate &date = QDate(2026, 12, 16));

    // Owned per test function and data row: created in `init`, released in `cleanup`.
    std::unique_ptr<test::TestDatabase> m_db;
};

void TestKsefRecord::init()
{
    m_db = std::make_unique<test::TestDatabase>();
    // The ini goes into the database folder, which is where `Config(m_db->folder())` in the
    // deletion test reads it from.
    test::writeGaroIni(m_db->folder(), test::kUserRecordIni);
}

void TestKsefRecord::cleanup()
{
    m_db.reset();
}

int TestKsefRecord::issue(const QDate &date)
{
    // On transfer: a cash invoice is paid when issued, and its payments keep it from deletion.
    return test::issueInvoice(*m_db,
                              {.vehicle = 3,
                               .transfer = true,
                               .invoiceDate = date,
                               .due = date,
                               .positions = {{.price = 100}}});
}

void TestKsefRecord::madeOnceWhenIssued()
{
    const int key = issue();
    const std::optional<KsefRecord> made = readKsefRecord(m_db->db(), key);
    QVERIFY(made);
    QCOMPARE(made->status, KsefStatus::ToSend);
    // The record holds the document bytes themselves, and its `sha256` is the standard Base64 of
    // SHA-256 over exactly those bytes.
    QVERIFY(made->xml.startsWith("<?xml"));
    QCOMPARE(made->sha256,
             QString::fromLatin1(
                 QCryptographicHash::hash(made->xml, QCryptographicHash::Sha256).toBase64()));
    QVERIFY(made->xml.contains(made->invoiceNumber.toUtf8()));
    // Asked again, even with another creation time, the stored bytes are what it gives.
    const KsefRecord again = ensureKsefRecord(
        m_db->db(), key, {.created = QDateTime(QDate(2030, 1, 1), QTime(1, 2), Qt::UTC)});
    // Equal bytes and hash show that `ensureKsefRecord` returns the stored document and does not
    // rebuild it from the new creation time.
    QCOMPARE(again.xml, made->xml);
    QCOMPARE(again.sha256, made->sha256);
    // Exactly one entry: the second `ensure` did not add a duplicate to the waiting list.
    QCOMPARE(invoicesAwaitingKsef(m_db->db()).count(key), 1);
}

void TestKsefRecord::madeLaterWhenIssuedWithoutIt()
{
    // A seller's NIP failing its check: the invoice is issued, its document cannot be made yet.
    m_db->exec("UPDATE kontrahenci SET k_nip = '1234567890' WHERE k_id = 1");
    // Issuing still succeeds, but no record is written, so `readKsefRecord` gives an empty
    // optional.
    const int key = issue();
    QVERIFY(!readKsefRecord(m_db->db(), key));
    QVERIFY(invoicesAwaitingKsef(m_db->db()).contains(key));
    QVERIFY_THROWS_EXCEPTION(KsefRefusal, ensureKsefRecord(m_db->db(), key));
    // Mended on the invoice itself, the first send or print makes it.
    m_db->exec(QString("UPDATE faktury SET fv_sp_nip = '5260250274' WHERE fv_id = %1").arg(key));
    QCOMPARE(ensureKsefRecord(m_db->db(), key).status, KsefStatus::ToSend);
}

void TestKsefRecord::sendSteps()
{
    const int key = issue(QDate(2026, 12, 10));
    const int other = issue(QDate(2026, 12, 14));
    const QSqlDatabase db = m_db->db();
    const KsefBacklog before = ksefBacklog(db);
    // At least two, not exactly two, since the test data may already hold waiting invoices; the
    // end compares against this count.
    QVERIFY(before.count >= 2);

    markKsefInSession(db, key, "20261216-SO-0000000001-0000000001-01");
    KsefRecord r = *readKsefRecord(db, key);
    QCOMPARE(r.status, KsefStatus::Sent);
    QCOMPARE(r.sessionReference, "20261216-SO-0000000001-0000000001-01");
    // The invoice reference stays empty until `markKsefInvoiceReference` is called after the
    // session.
    QVERIFY(r.invoiceReference.isEmpty());
    QVERIFY(r.sentAt.isValid());
    // Inside a session it still waits: the next send looks it up.
    QVERIFY(invoicesAwaitingKsef(db).contains(key));

    // Steps run in send order: the invoice reference, then acceptance with the KSeF number and
    // time, then the UPO.
    markKsefInvoiceReference(db, key, "20261216-EE-0000000001-0000000001-02");
    markKsefAccepted(db, key, "5260250274-20261216-0100A0B1C2D3-4E",
                     QDateTime(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC));
    storeKsefUpo(db, key, "<Potwierdzenie/>");
    r = *readKsefRecord(db, key);
    QCOMPARE(r.status, KsefStatus::Accepted);
    QCOMPARE(r.ksefNumber, "5260250274-20261216-0100A0B1C2D3-4E");
    QCOMPARE(r.acceptedAt.toUTC(), QDateTime(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC));
    QCOMPARE(r.upo, QByteArray("<Potwierdzenie/>"));
    QCOMPARE(r.invoiceReference, "20261216-EE-0000000001-0000000001-02");
    QVERIFY(!invoicesAwaitingKsef(db).contains(key));
    // An accepted invoice never goes back.
    markKsefNotSent(db, key, 0, "brak połączenia");
    QCOMPARE(readKsefRecord(db, key)->status, KsefStatus::Accepted);

    markKsefInSession(db, other, "20261216-SO-0000000002-0000000002-01");
    // Failing after a session puts the invoice back to `ToSend`, clears the session reference and
    // keeps the error text.
    markKsefNotSent(db, other, 0, "Nie można połączyć się z KSeF.");
    r = *readKsefRecord(db, other);
    QCOMPARE(r.status, KsefStatus::ToSend);
    QVERIFY(r.sessionReference.isEmpty());
    QCOMPARE(r.errorText, "Nie można połączyć się z KSeF.");
    markKsefRejected(db, other, 450, QString(3000, QLatin1Char('x')));
    r = *readKsefRecord(db, other);
    QCOMPARE(r.status, KsefStatus::Rejected);
    QCOMPARE(r.errorCode, 450);
    // A 3000-character error text is stored cut to 2000 characters.
    QCOMPARE(r.errorText.size(), 2000);
    QVERIFY(!invoicesAwaitingKsef(db).contains(other));
    // Down by exactly two: one invoice is accepted and the other rejected, and neither waits any
    // longer.
    QCOMPARE(ksefBacklog(db).count, before.count - 2);
}

// Row names are status names; only Sent and Accepted keep the invoice, while ToSend and Rejected
// let it go with its record.
void TestKsefRecord::deletion_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("do wysłania") << int(KsefStatus::ToSend) << true;
    QTest::newRow("wysłana") << int(KsefStatus::Sent) << false;
    QTest::newRow("przyjęta") << int(KsefStatus::Accepted) << false;
    QTest::newRow("odrzucona") << int(KsefStatus::Rejected) << true;
}

void TestKsefRecord::deletion()
{
    QFETCH(int, status);
    QFETCH(bool, deleted);
    const int key = issue();
    // The status is forced straight into the table so that every row starts from the same issued
    // invoice.
    m_db->exec(
        QString("UPDATE ksef_faktury SET kf_status = %1 WHERE kf_fv_id = %2").arg(status).arg(key));
    ScriptedMessages boxes;
    TdmfZW dm(m_db->db(), Config(m_db->folder()));
    dm.qryFV()->open();
    QVERIFY(dm.qryFV()->locate("FV_ID", key));
    QCOMPARE(deleteWithConfirmation(*dm.qryFV()), deleted);
    QCOMPARE(
        m_db->scalar(QString("SELECT COUNT(*) FROM faktury WHERE fv_id = %1").arg(key)).toInt(),
        deleted ? 0 : 1);
    // When deletion is allowed, the KSeF record goes with the invoice; when refused, both rows
    // stay.
    QCOMPARE(m_db->scalar(QString("SELECT COUNT(*) FROM ksef_faktury WHERE kf_fv_id = %1").arg(key))
                 .toInt(),
             deleted ? 0 : 1);
    if (!deleted) {
        QCOMPARE(boxes.shown().size(), 2); // the question, then the refusal
        QCOMPARE(boxes.shown().last().text, kKsefDeleteRefusal);
    }
}

void TestKsefRecord::verificationLink_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("nip");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("link");
    // The example of the Ministry's documentation, its hash given there in Base64URL.
    QTest::newRow("documentation")
        << "https://qr-test.ksef.mf.gov.pl"
        << "1111111111" << QDate(2026, 2, 1)
        << "https://qr-test.ksef.mf.gov.pl/invoice/1111111111/01-02-2026/"
           "UtQp9Gpc51y-u3xApZjIjgkpZ01js-J8KflSPW8WzIE";
    QTest::newRow("NIP with dashes, base with a slash")
        << "https://qr.ksef.mf.gov.pl/"
        << "526-025-02-74" << QDate(2027, 12, 31)
        << "https://qr.ksef.mf.gov.pl/invoice/5260250274/31-12-2027/"
           "UtQp9Gpc51y-u3xApZjIjgkpZ01js-J8KflSPW8WzIE";
}

void TestKsefRecord::verificationLink()
{
    QFETCH(QString, base);
    QFETCH(QString, nip);
    QFETCH(QDate, date);
    QFETCH(QString, link);
    // The expected hash is given in Base64URL; it is decoded to 32 raw bytes and re-encoded as
    // standard Base64, the form passed to `ksefVerificationLink`, which must turn it back into
    // Base64URL for the link.
    const QByteArray hash = QByteArray::fromBase64("UtQp9Gpc51y-u3xApZjIjgkpZ01js-J8KflSPW8WzIE",
                                                   QByteArray::Base64UrlEncoding);
    QCOMPARE(hash.size(), 32);
    // The link is base, `/invoice/`, the NIP digits, the date as dd-MM-yyyy and the hash; in the
    // second row the dashes are dropped and the base's trailing slash is not doubled.
    QCOMPARE(ksefVerificationLink(base, nip, date, QString::fromLatin1(hash.toBase64())), link);
}

QTEST_GUILESS_MAIN(TestKsefRecord)
#include "tst_ksefrecord.moc"
