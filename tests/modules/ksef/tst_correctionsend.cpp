#include "issuedinvoice.h"
#include "ksefstandin.h"
#include "kseftiming.h"
#include "modules/invoicing/correction.h"
#include "modules/invoicing/ksefrecord.h"
#include "modules/ksef/ksefsender.h"
#include "modules/ksef/ksefsettings.h"

#include <QtTest>

using namespace garo;

namespace {

const QString kToken = QStringLiteral("20261216-EC-1A2B3C4D5E-6F7A8B9C0D-AB|token-of-the-owner");

} // namespace

// A correction sent to the KSeF stand-in like an invoice, but only once the invoice it corrects
// has its KSeF number, which the correction then names.
class TestCorrectionSend : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sentAfterTheCorrectedInvoice();

private:
    KsefSummary send(const QList<int> &keys);

    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<test::KsefStandIn> m_standIn;
    QString m_address;
};

void TestCorrectionSend::init()
{
    m_db = std::make_unique<test::TestDatabase>();
    test::writeGaroIni(m_db->folder(), test::kUserRecordIni);
    m_db->exec("DELETE FROM wplaty");
    // With no invoices left, invoicesAwaitingKsef lists only what the test issues, in the order
    // issued.
    m_db->exec("DELETE FROM faktury");
    const QString nip = workshopNip(m_db->db(), Config(m_db->folder()));
    m_standIn = std::make_unique<test::KsefStandIn>(kToken, nip);
    m_address = m_standIn->start();
    QVERIFY(!m_address.isEmpty());
}

void TestCorrectionSend::cleanup()
{
    m_standIn.reset();
    m_db.reset();
}

KsefSummary TestCorrectionSend::send(const QList<int> &keys)
{
    KsefSender sender(m_db->db(),
                      {.environment = KsefEnvironment::Custom, .customAddress = m_address}, kToken);
    sender.setTiming(test::kQuickKsefTiming);
    QSignalSpy finished(&sender, &KsefSender::finished);
    sender.send(keys);
    // On timeout only a warning is logged and the summary as it stands is returned, so the
    // comparisons that follow report the failure.
    if (!finished.wait(30000))
        qWarning("the sender did not finish");
    return sender.summary();
}

void TestCorrectionSend::sentAfterTheCorrectedInvoice()
{
    const QDate today = QDate::currentDate();
    const int invoice = test::issueInvoice(*m_db,
                                           {.vehicle = 3,
                                            .invoiceDate = today,
                                            .due = today,
                                            .positions = {{.quantity = 2, .price = 100}}});
    CorrectionRequest request
        = requestFrom(readInvoiceState(m_db->db(), invoice), today, "Zwrot części");
    // Two items at 100 become one, so the correction has a real difference to carry.
    request.positions[0].quantity = 1;
    const int correction = createCorrection(m_db->db(), request);
    // Both wait; the correction cannot go in the same batch as the invoice it corrects.
    QCOMPARE(invoicesAwaitingKsef(m_db->db()), (QList<int> {invoice, correction}));
    KsefSummary summary = send({invoice, correction});
    QCOMPARE(summary.count(KsefStatus::Accepted), 1);
    QVERIFY2(summary.text().contains("najpierw wyślij fakturę"), qPrintable(summary.text()));
    QCOMPARE(m_standIn->invoicesReceived(), 1);

    // Sent again, it names the invoice by its KSeF number and is accepted.
    summary = send(invoicesAwaitingKsef(m_db->db()));
    QCOMPARE(summary.count(KsefStatus::Accepted), 1);
    const KsefRecord record = *readKsefRecord(m_db->db(), correction);
    QCOMPARE(record.status, KsefStatus::Accepted);
    QVERIFY(record.xml.contains("<RodzajFaktury>KOR</RodzajFaktury>"));
    // The corrected invoice's number comes from its own stored record, which ties the correction's
    // XML to the number KSeF actually gave.
    const QString corrected = readKsefRecord(m_db->db(), invoice)->ksefNumber;
    QVERIFY(record.xml.contains(
        ("<NrKSeFFaKorygowanej>" + corrected + "</NrKSeFFaKorygowanej>").toUtf8()));
    // The stand-in validated both against the schema.
    QCOMPARE(m_standIn->complaints(), QStringList());
    QCOMPARE(m_standIn->invoicesReceived(), 2);
    QVERIFY(invoicesAwaitingKsef(m_db->db()).isEmpty());
}

QTEST_GUILESS_MAIN(TestCorrectionSend)
#include "tst_correctionsend.moc"
