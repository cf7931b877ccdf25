/*
 * Checks the printouts that follow payments: the demand letter for an overdue invoice, and the
 * settlement line on an invoice printed after its date. initTestCase adds one transfer payment on
 * invoice 1 to the shared TestDatabase, and every later test depends on it. The print helper lays
 * out an invoice in memory as if printed at a given moment; only some tests also write a PDF.
 */
#include "data/errors.h"
#include "data/format.h"
#include "modules/invoicing/demandletter.h"
#include "modules/workorders/payments.h"
#include "printtest.h"
#include "reports/demandletterprint.h"
#include "reports/invoiceprint.h"
#include "reports/paint.h"
#include "reports/printqueries.h"
#include "testdb.h"

using namespace garo;
using namespace garo::report;

// On the demo data: invoice 1 (1/12/2026, by transfer, 1 208,74 zł, dated 2026-12-08, due
// 2026-12-22) of customer 4, invoice 2 (2/12/2026, cash, paid) of customer 13; the workshop is
// customer 1.
class TestPaymentPrints : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void demandLetter();
    void demandLetterOnlyForOverdue();
    void invoicePrintedLaterSaysHowItStands();
    void cashInvoiceSaysItIsPaid();

private:
    // Lays out the invoice as printed at `at` without writing a file, so tests can inspect its
    // texts directly.
    Document print(int fvId, const QDateTime &at)
    {
        InvoicePrintData data(m_db->db());
        data.open(fvId);
        return layOutInvoice(data, at);
    }

    std::unique_ptr<test::TestDatabase> m_db;
};

void TestPaymentPrints::initTestCase()
{
    m_db = std::make_unique<test::TestDatabase>();
    // Amounts are in grosze: 20000 is 200,00 zł, leaving 1 208,74 − 200,00 = 1 008,74 zł, the
    // 100874 checked below.
    QVERIFY(AddPayment(
        m_db->db(),
        {.invoiceKey = 1, .date = QDate(2026, 12, 20), .amount = 20000, .form = kPaymentTransfer}));
}

void TestPaymentPrints::demandLetter()
{
    const QString path = test::outputPath("wezwanie-do-zaplaty.pdf");
    // Removing any earlier output means the text read next can only come from this run.
    QFile::remove(path);
    writeDemandLetterPdf(m_db->db(), 4, 1, QDate(2027, 1, 11), path);
    const QString text = test::simplifiedPdfText(path);
    for (const QString &expected :
         {QString("WEZWANIE DO ZAPŁATY"), QString("Auto Serwis GARO Marek Wiśniewski"),
          QString("Transport Drogowy Kaczmarek Sp. j."), QString("1/12/2026"),
          QString("Piaseczno, 2027-01-11"), QString("20"),
          QString("Razem do zapłaty %1").arg(formatNumber(1008.74, "0.00")),
          QString("55 1020 1039 0000 2702 0123 4567")})
        QVERIFY2(text.contains(expected), qPrintable(expected + " not in:\n" + text));
    // The same letter read as data: one overdue item, with amounts in grosze.
    const DemandLetter letter = readDemandLetter(m_db->db(), 4, 1, QDate(2027, 1, 11));
    QCOMPARE(letter.items.size(), 1);
    QCOMPARE(letter.items[0].daysLate, 20);
    QCOMPARE(letter.items[0].left, 100874);
    QCOMPARE(letter.total, 100874);
}

void TestPaymentPrints::demandLetterOnlyForOverdue()
{
    // Within its term, and paid: no letter.
    QVERIFY_THROWS_EXCEPTION(Error, readDemandLetter(m_db->db(), 4, 1, QDate(2026, 12, 22)));
    // Customer 13's invoice is paid, so even half a year later there is nothing to demand.
    QVERIFY_THROWS_EXCEPTION(Error, readDemandLetter(m_db->db(), 13, 1, QDate(2027, 6, 1)));
}

// As issued, and below it how it stands on the day it is printed, when that is later.
void TestPaymentPrints::invoicePrintedLaterSaysHowItStands()
{
    // 1 208,74 zł less the 200,00 zł transfer of 2026-12-20 leaves 1 008,74 zł on 2026-12-28.
    const QString line = QString("Stan rozliczenia na 2026-12-28: zapłacono %1 zł, pozostało %2 zł")
                             .arg(formatNumber(200, "0.00"), formatNumber(1008.74, "0.00"));
    const Document later = print(1, QDateTime(QDate(2026, 12, 28), QTime(10, 0)));
    QVERIFY2(test::allTexts(later).contains(line), qPrintable(test::allTexts(later).join('\n')));
    // Printed on its own issue date, the invoice shows no settlement line.
    const Document sameDay = print(1, QDateTime(QDate(2026, 12, 8), QTime(10, 0)));
    QVERIFY(!test::allTexts(sameDay).join('\n').contains("Stan rozliczenia"));
    // Transfer: the term and the account stay as issued.
    QVERIFY(test::allTexts(later).contains("Rachunek bankowy:"));
    const QString path = test::outputPath("faktura-wplata-czesciowa.pdf");
    writePdf(later, path);
    QVERIFY(test::simplifiedPdfText(path).contains("Stan rozliczenia na 2026-12-28"));
}

void TestPaymentPrints::cashInvoiceSaysItIsPaid()
{
    const QStringList texts
        = test::allTexts(print(2, QDateTime(QDate(2026, 12, 11), QTime(10, 0))));
    // A cash invoice states it is paid and prints none of the transfer details.
    QVERIFY(texts.contains("Zapłacono gotówką"));
    for (const char *absent : {"Rachunek bankowy:", "Bank:", "Data płatności:"})
        QVERIFY2(!texts.contains(absent), absent);
}

QTEST_MAIN(TestPaymentPrints)
#include "tst_paymentprints.moc"
