/*
 * Tests how payments on issued invoices are tracked, using a fresh test database for each test
 * function. It checks the settle() rules for state, amount left and days late. It checks how
 * AddPayment books or refuses payments, how corrections change what is due, and how cash and card
 * invoices are paid at issue. It also checks the guards that keep invoice deletion and the order's
 * paid tick in line with the payments. init() builds the database and the scripted message answers
 * before each test, and cleanup() drops both. Amounts are in grosze, so 12300 is 123,00 zł.
 */
#include "data/errors.h"
#include "issuedinvoice.h"
#include "ksefxml.h"
#include "modules/invoicing/correction.h"
#include "modules/workorders/orderrules.h"
#include "modules/workorders/payments.h"
#include "scriptedmessages.h"

#include <QSqlQuery>
#include <QtTest>

using namespace garo;
using test::Document;
using test::Schema;

namespace {

// Demo vehicle 3 belongs to customer 4, a business; one service of 100 zł net at 23 %: a
// gross of 123,00 zł, due on 2024-03-08 for a transfer.
constexpr int kCustomer = 4;

// Builds the one-position order the tests invoice: 1 × 100 zł at 23 % gives 123,00 zł gross, 12300
// grosze. The form decides whether the invoice is paid at issue.
test::OrderSpec order(const QString &form)
{
    return {.vehicle = 3,
            .form = form,
            .invoiceDate = QDate(2024, 3, 1),
            .due = QDate(2024, 3, 8),
            .positions = {{.quantity = 1, .price = 100, .vatPercent = 23}}};
}

// Always books as a transfer; refusedPayments overrides the form afterwards to try an unknown one.
InvoicePayment payment(int invoice, qint64 amount, const QDate &date, const QString &note = {})
{
    return {.invoiceKey = invoice,
            .date = date,
            .amount = amount,
            .form = kPaymentTransfer,
            .note = note};
}

} // namespace

class TestPayments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void settlementStates_data();
    void settlementStates();
    void partPaymentsAndTheOrderTick();
    void overpaymentAsksFirst_data();
    void overpaymentAsksFirst();
    void refusedPayments_data();
    void refusedPayments();
    void correctionsChangeWhatIsDue();
    void cashAndCardArePaidAtIssue_data();
    void cashAndCardArePaidAtIssue();
    void paymentAtIssueIsPartOfTheInvoice();
    void invoiceWithPaymentsIsNotDeleted();
    void invoicedOrderPaidFlagIsReadOnly();
    void invoiceListShowsTheSettlement();

private:
    // Issues an invoice for order(form) in the test database and returns its key.
    int issue(const QString &form = kPaymentTransfer);
    // Payments besides those of the demo data.
    int paymentCount() const
    {
        return m_db->scalar("SELECT COUNT(*) FROM wplaty").toInt() - m_demoPayments;
    }
    // Key of the work order the invoice was made from, read from fv_zw_id.
    int orderOf(int invoice) const
    {
        return m_db->scalar(QString("SELECT fv_zw_id FROM faktury WHERE fv_id = %1").arg(invoice))
            .toInt();
    }
    // The column name is spliced into the SQL as text, so callers pass only fixed column names.
    QVariant orderColumn(int invoice, const char *column) const
    {
        return m_db->scalar(QString("SELECT %1 FROM zlecenia_warsztatowe WHERE zw_id = %2")
                                .arg(column)
                                .arg(orderOf(invoice)));
    }

    // initTestCase checks that the schema loaded, and cashAndCardArePaidAtIssue validates the
    // stored KSeF XML against it.
    Schema m_schema;
    std::unique_ptr<test::TestDatabase> m_db;
    // Supplies answers to the questions the code asks and records what it shows; tests check
    // shown() is empty to prove no question came up.
    std::unique_ptr<ScriptedMessages> m_messages;
    // Payments already in the demo data, counted in init() so paymentCount() sees only what a test
    // adds.
    int m_demoPayments = 0;
};

void TestPayments::initTestCase()
{
    QVERIFY2(m_schema.loadErrors().isEmpty(), qPrintable(m_schema.loadErrors()));
}

void TestPayments::init()
{
    // A new database per test, so payments and invoices from one test never reach the next.
    m_db = std::make_unique<test::TestDatabase>();
    m_messages = std::make_unique<ScriptedMessages>();
    test::writeGaroIni(m_db->folder(), test::kUserRecordIni);
    m_demoPayments = m_db->scalar("SELECT COUNT(*) FROM wplaty").toInt();
}

void TestPayments::cleanup()
{
    m_messages.reset();
    m_db.reset();
}

int TestPayments::issue(const QString &form)
{
    return test::issueInvoice(*m_db, order(form));
}

void TestPayments::settlementStates_data()
{
    // due and paid are in grosze. left is due minus paid, negative when more was paid than is due.
    QTest::addColumn<qint64>("due");
    QTest::addColumn<qint64>("paid");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("state");
    QTest::addColumn<qint64>("left");
    QTest::addColumn<int>("daysLate");
    // Due on 2024-03-08.
    QTest::newRow("unpaid before the term")
        << 12300LL << 0LL << QDate(2024, 3, 1) << "niezapłacona" << 12300LL << 0;
    QTest::newRow("unpaid on the last day")
        << 12300LL << 0LL << QDate(2024, 3, 8) << "niezapłacona" << 12300LL << 0;
    // The term has passed by one day, so the state becomes late by 1 day and daysLate is 1.
    QTest::newRow("unpaid a day after")
        << 12300LL << 0LL << QDate(2024, 3, 9) << "po terminie (1 dzień)" << 12300LL << 1;
    QTest::newRow("part paid within the term")
        << 12300LL << 5000LL << QDate(2024, 3, 8) << "częściowo zapłacona" << 7300LL << 0;
    // From 2024-03-08 to 2024-04-07 is 23 days of March plus 7, so 30 days late with 7300 left.
    QTest::newRow("part paid, late")
        << 12300LL << 5000LL << QDate(2024, 4, 7) << "po terminie (30 dni)" << 7300LL << 30;
    // A single grosz left (12300 − 12299) still counts as late: 2 days after the term.
    QTest::newRow("a grosz left, late")
        << 12300LL << 12299LL << QDate(2024, 3, 10) << "po terminie (2 dni)" << 1LL << 2;
    // Once nothing is left the invoice is paid however late, and daysLate drops to 0.
    QTest::newRow("paid, late") << 12300LL << 12300LL << QDate(2025, 1, 1) << "zapłacona" << 0LL
                                << 0;
    QTest::newRow("overpaid") << 12300LL << 20000LL << QDate(2025, 1, 1) << "zapłacona" << -7700LL
                              << 0;
    // A correction lowered the due to 10000 below the 12300 paid. That leaves −2300 to give back,
    // and the state is still paid.
    QTest::newRow("corrected below what was paid")
        << 10000LL << 12300LL << QDate(2024, 3, 1) << "zapłacona" << -2300LL << 0;
    // Nothing due and nothing paid counts as paid.
    QTest::newRow("corrected to nothing")
        << 0LL << 0LL << QDate(2024, 5, 1) << "zapłacona" << 0LL << 0;
}

void TestPayments::settlementStates()
{
    QFETCH(qint64, due);
    QFETCH(qint64, paid);
    QFETCH(QDate, today);
    // The term is fixed at 2024-03-08, the due date order() uses; only due, paid and today vary by
    // row.
    const Settlement s = settle(due, paid, QDate(2024, 3, 8), today);
    QTEST(settlementStateText(s), "state");
    QTEST(s.left, "left");
    QTEST(s.daysLate, "daysLate");
}

// Payments add up; the order is ticked paid, with the date of the last payment, exactly while
// nothing is left.
void TestPayments::partPaymentsAndTheOrderTick()
{
    // The customer's demo invoices count in their balance too.
    const qint64 owed = customerBalance(m_db->db(), kCustomer);
    const int fv = issue();
    // Issuing adds the gross of 12300 to what the customer owes.
    QCOMPARE(customerBalance(m_db->db(), kCustomer), owed + 12300);
    QCOMPARE(paymentCount(), 0);
    QCOMPARE(readInvoiceBalance(m_db->db(), fv).due, 12300);
    QCOMPARE(readInvoiceBalance(m_db->db(), fv).customerKey, kCustomer);

    // 5000 of 12300 leaves 7300. On the last day this is part paid, on 03-11 it is 3 days late,
    // and the tick stays 0 while anything is left.
    QVERIFY(AddPayment(m_db->db(), payment(fv, 5000, QDate(2024, 3, 5))));
    InvoiceBalance b = readInvoiceBalance(m_db->db(), fv);
    QCOMPARE(b.paid, 5000);
    QCOMPARE(settlementStateText(b.settlement(QDate(2024, 3, 8))), "częściowo zapłacona");
    QCOMPARE(settlementStateText(b.settlement(QDate(2024, 3, 11))), "po terminie (3 dni)");
    QCOMPARE(orderColumn(fv, "zw_f_zaplacono").toInt(), 0);
    QCOMPARE(customerBalance(m_db->db(), kCustomer), owed + 7300);

    // 5000 + 7300 = 12300 leaves nothing. The tick is set, the payment date is that of this last
    // payment, and the customer's balance returns to its value before the invoice.
    QVERIFY(AddPayment(m_db->db(), payment(fv, 7300, QDate(2024, 3, 12))));
    b = readInvoiceBalance(m_db->db(), fv);
    QCOMPARE(b.settlement(QDate(2024, 3, 20)).left, 0);
    QCOMPARE(orderColumn(fv, "zw_f_zaplacono").toInt(), 1);
    QCOMPARE(orderColumn(fv, "zw_data_zaplaty").toDate(), QDate(2024, 3, 12));
    QCOMPARE(customerBalance(m_db->db(), kCustomer), owed);

    // A refund leaves something to pay again: the tick goes.
    QVERIFY(AddPayment(m_db->db(), payment(fv, -1000, QDate(2024, 3, 14), "Zwrot za błąd kasy")));
    // 12300 − 1000 leaves 1000 to pay again, so the tick is cleared.
    QCOMPARE(orderColumn(fv, "zw_f_zaplacono").toInt(), 0);
    const QList<InvoicePayment> payments = readPayments(m_db->db(), fv);
    // The refund, booked last, is read last with its note kept.
    QCOMPARE(payments.size(), 3);
    QCOMPARE(payments.last().amount, -1000);
    QCOMPARE(payments.last().note, "Zwrot za błąd kasy");
    // No payment here exceeded what was left, so nothing was asked.
    QVERIFY(m_messages->shown().isEmpty());
}

void TestPayments::overpaymentAsksFirst_data()
{
    // The answer given to the overpayment question.
    QTest::addColumn<bool>("yes");
    QTest::newRow("booked") << true;
    QTest::newRow("declined") << false;
}

void TestPayments::overpaymentAsksFirst()
{
    QFETCH(bool, yes);
    const int fv = issue();
    // 3000 paid leaves 9300. The next 10000 exceeds it by 700, so AddPayment asks first, books
    // only on yes, and returns the answer.
    QVERIFY(AddPayment(m_db->db(), payment(fv, 3000, QDate(2024, 3, 2))));
    m_messages->answer(yes);
    QCOMPARE(AddPayment(m_db->db(), payment(fv, 10000, QDate(2024, 3, 3))), yes);
    const QString number
        = m_db->scalar(QString("SELECT fv_nr FROM faktury WHERE fv_id = %1").arg(fv)).toString();
    // Exactly one question, naming the payment, the amount left and the overpayment, all formatted
    // by moneyText.
    QCOMPARE(m_messages->texts(),
             QStringList {QString("Wpłata %1 zł jest większa niż kwota pozostała do zapłaty za"
                                  " fakturę nr %2 (%3 zł). Czy zapisać nadpłatę %4 zł?")
                              .arg(moneyText(10000), number, moneyText(9300), moneyText(700))});
    QCOMPARE(paymentCount(), yes ? 2 : 1);
    QCOMPARE(readInvoiceBalance(m_db->db(), fv).paid, yes ? 13000 : 3000);
}

void TestPayments::refusedPayments_data()
{
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("refusal");
    // Rows cover a zero amount, a refund whose note is only spaces (blank counts as no note), and
    // a form that is not known.
    QTest::newRow("nothing") << 0LL << "" << kPaymentCash << "Kwota wpłaty musi być różna od zera.";
    QTest::newRow("refund without a note")
        << -500LL << "  " << kPaymentCash
        << "Zwrot pieniędzy (kwota ujemna) wymaga uwagi: wpisz jego powód.";
    QTest::newRow("unknown form") << 500LL << ""
                                  << "czek"
                                  << "Nieznana forma płatności: „czek”.";
}

void TestPayments::refusedPayments()
{
    QFETCH(qint64, amount);
    QFETCH(QString, note);
    QFETCH(QString, form);
    const int fv = issue();
    InvoicePayment p = payment(fv, amount, QDate(2024, 3, 2), note);
    // Replaces the transfer form that payment() set.
    p.form = form;
    // AddPayment must throw an Error with the refusal text; reaching QFAIL means it booked.
    try {
        AddPayment(m_db->db(), p);
        QFAIL("booked");
    } catch (const Error &e) {
        QTEST(e.text(), "refusal");
    }
    QCOMPARE(paymentCount(), 0);
    // The database refuses it too, whatever program writes it.
    QSqlQuery q(m_db->db());
    // The same values as a raw INSERT: the amount is divided by 100 to złoty and a blank note is
    // written as NULL. The exec must fail, so the database's own constraints cover each refused
    // case.
    QVERIFY(!q.exec(QString("INSERT INTO wplaty VALUES (GEN_ID(g_wplaty, 1), %1, DATE"
                            " '2024-03-02', %2, '%3', %4, NULL)")
                        .arg(fv)
                        .arg(double(amount) / 100)
                        .arg(form, note.trimmed().isEmpty() ? "NULL" : "'" + note + "'")));
}

// What is due is the gross plus the corrections: a reducing correction of a paid invoice
// leaves money to give back, a raising one something more to pay.
void TestPayments::correctionsChangeWhatIsDue()
{
    const qint64 owed = customerBalance(m_db->db(), kCustomer);
    const int fv = issue();
    // Paid in full, so the order's tick is set before any correction.
    QVERIFY(AddPayment(m_db->db(), payment(fv, 12300, QDate(2024, 3, 5))));
    QCOMPARE(orderColumn(fv, "zw_f_zaplacono").toInt(), 1);

    // Builds a correction request from the invoice's current state, sets the net price of its one
    // position, and returns the key of the correction document.
    const auto correct = [this, fv](double price, const QDate &date) {
        CorrectionRequest request
            = requestFrom(readInvoiceState(m_db->db(), fv), date, "Zmiana ceny");
        request.positions[0].price = price;
        return createCorrection(m_db->db(), request);
    };
    // A net price of 80 gives 98,40 gross, so 9840 is due. Against 12300 paid, that leaves −2460
    // to give back.
    const int lower = correct(80, QDate(2024, 3, 10));
    QCOMPARE(
        m_db->scalar(QString("SELECT fv_k_id FROM faktury WHERE fv_id = %1").arg(lower)).toInt(),
        kCustomer);
    // A correction's key means its invoice.
    InvoiceBalance b = readInvoiceBalance(m_db->db(), lower);
    QCOMPARE(b.invoiceKey, fv);
    // The due is read through the correction yet belongs to the invoice: 8000 net + 23 % = 9840.
    QCOMPARE(b.due, 9840);
    QCOMPARE(b.settlement(QDate(2024, 3, 20)).left, -2460);
    QCOMPARE(settlementStateText(b.settlement(QDate(2024, 3, 20))), "zapłacona");
    // The customer's balance falls by the 2460 now owed back to them.
    QCOMPARE(customerBalance(m_db->db(), kCustomer), owed - 2460);
    // The refund booked on the correction's key lands on the invoice: 12300 − 2460 = 9840 paid,
    // nothing left, and the tick stays.
    QVERIFY(AddPayment(m_db->db(), payment(lower, -2460, QDate(2024, 3, 11), "Zwrot po korekcie")));
    QCOMPARE(readInvoiceBalance(m_db->db(), fv).paid, 9840);
    QCOMPARE(orderColumn(fv, "zw_f_zaplacono").toInt(), 1);

    // A net price of 150 gives 184,50 gross. Against 9840 paid, 8610 is left, 12 days past 03-08
    // on 03-20, so the tick is cleared.
    correct(150, QDate(2024, 3, 15));
    b = readInvoiceBalance(m_db->db(), fv);
    QCOMPARE(b.due, 18450);
    QCOMPARE(settlementStateText(b.settlement(QDate(2024, 3, 20))), "po terminie (12 dni)");
    QCOMPARE(orderColumn(fv, "zw_f_zaplacono").toInt(), 0);
    QCOMPARE(customerBalance(m_db->db(), kCustomer), owed + 8610);
}

void TestPayments::cashAndCardArePaidAtIssue_data()
{
    // code is the FormaPlatnosci value the KSeF XML must carry for each form.
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("code");
    QTest::newRow("cash") << kPaymentCash << "1";
    QTest::newRow("card") << kPaymentCard << "2";
    QTest::newRow("transfer") << kPaymentTransfer << "6";
}

// Cash and card are paid as the invoice is issued: its payment, the order's tick and the
// stored KSeF document say so; a transfer is left to be paid by its date.
void TestPayments::cashAndCardArePaidAtIssue()
{
    QFETCH(QString, form);
    const int fv = issue(form);
    // Every form but a transfer is paid at issue.
    const bool paid = form != kPaymentTransfer;
    QCOMPARE(m_db->scalar(QString("SELECT fv_forma_platn FROM faktury WHERE fv_id = %1").arg(fv))
                 .toString(),
             form);
    const QList<InvoicePayment> payments = readPayments(m_db->db(), fv);
    QCOMPARE(payments.size(), paid ? 1 : 0);
    if (paid) {
        // The payment at issue is the whole gross, dated the invoice date, in the invoice's form.
        QCOMPARE(payments[0].amount, 12300);
        QCOMPARE(payments[0].date, QDate(2024, 3, 1));
        QCOMPARE(payments[0].form, form);
    }
    QCOMPARE(orderColumn(fv, "zw_f_zaplacono").toInt(), paid ? 1 : 0);

    // The stored KSeF XML must be valid against the schema. Paid invoices carry Zaplacono and
    // DataZaplaty; a transfer carries its due date under TerminPlatnosci instead.
    const QByteArray xml
        = m_db->scalar(QString("SELECT kf_xml FROM ksef_faktury WHERE kf_fv_id = %1").arg(fv))
              .toByteArray();
    QVERIFY(!xml.isEmpty());
    const QStringList errors = m_schema.errors(xml);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n') + '\n' + xml));
    const Document doc(xml);
    QCOMPARE(doc.values("Fa/Platnosc/Zaplacono"), paid ? QStringList {"1"} : QStringList {});
    QCOMPARE(doc.values("Fa/Platnosc/DataZaplaty"),
             paid ? QStringList {"2024-03-01"} : QStringList {});
    QCOMPARE(doc.values("Fa/Platnosc/TerminPlatnosci/Termin"),
             paid ? QStringList {} : QStringList {"2024-03-08"});
    // value(0) yields an empty string when the element is missing, so a missing form fails the
    // comparison.
    QTEST(doc.values("Fa/Platnosc/FormaPlatnosci").value(0), "code");
}

// Should the payment fail, the invoice is not made either: nothing is left half-made.
void TestPayments::paymentAtIssueIsPartOfTheInvoice()
{
    // A database exception and a trigger make every insert into wplaty fail, so the cash invoice's
    // payment at issue cannot be written.
    m_db->exec("CREATE EXCEPTION e_test 'wpłata odrzucona'");
    m_db->exec("CREATE TRIGGER wplaty_test FOR wplaty BEFORE INSERT AS BEGIN EXCEPTION e_test;"
               " END");
    // The order is added without an invoice, so the invoice is made through CreateInvoice, where
    // the failing payment occurs.
    const int orderKey = test::addOrder(m_db->db(), order(kPaymentCash));
    TdmfZW dm(m_db->db(), Config(m_db->folder()));
    // The datasets are opened before locate positions the order dataset on the new order.
    for (Dataset *q : {dm.qryZW(), dm.qryPojazd(), dm.qryKontrah(), dm.qryFV(), dm.qryFVP()})
        q->open();
    QVERIFY(dm.qryZW()->locate("ZW_ID", orderKey));
    dm.GenerateInvoiceNumber();
    // CreateInvoice must pass on the trigger's failure as a DbError. Afterwards there is no
    // invoice, payment or KSeF row, and the tick stays 0.
    QVERIFY_THROWS_EXCEPTION(DbError, CreateInvoice(dm, orderKey));
    QCOMPARE(m_db->scalar(QString("SELECT COUNT(*) FROM faktury WHERE fv_zw_id = %1").arg(orderKey))
                 .toInt(),
             0);
    QCOMPARE(paymentCount(), 0);
    QCOMPARE(m_db->scalar("SELECT COUNT(*) FROM ksef_faktury").toInt(), 0);
    QCOMPARE(m_db->scalar(QString("SELECT zw_f_zaplacono FROM zlecenia_warsztatowe"
                                  " WHERE zw_id = %1")
                              .arg(orderKey))
                 .toInt(),
             0);
}

void TestPayments::invoiceWithPaymentsIsNotDeleted()
{
    const int fv = issue();
    TdmfZW dm(m_db->db(), Config(m_db->folder()));
    // The invoice list is positioned on the new invoice before a payment of 100 is booked on it.
    Dataset &list = *dm.qryFV();
    list.open();
    QVERIFY(list.locate("FV_ID", fv));
    QVERIFY(AddPayment(m_db->db(), payment(fv, 100, QDate(2024, 3, 2))));
    // The first call checks only the exception type; the second catches it to compare the message.
    QVERIFY_THROWS_EXCEPTION(Error, list.remove());
    try {
        list.remove();
    } catch (const Error &e) {
        QCOMPARE(e.text(), kInvoiceHasPayments);
    }
    // The invoice row is still there.
    QCOMPARE(m_db->scalar(QString("SELECT COUNT(*) FROM faktury WHERE fv_id = %1").arg(fv)).toInt(),
             1);
}

// On an invoiced order the tick and its date follow the payments: set by hand they are refused.
void TestPayments::invoicedOrderPaidFlagIsReadOnly()
{
    const int fv = issue();
    TdmfZW dm(m_db->db(), Config(m_db->folder()));
    Dataset &zw = *dm.qryZW();
    zw.open();
    QVERIFY(zw.locate("ZW_ID", orderOf(fv)));
    // Ticking the order by hand on an invoiced order: post must throw a message naming the invoice
    // number read from ZW_FAKT_NR.
    zw.edit();
    zw.setValue("ZW_F_ZAPLACONO", 1);
    const QString number = zw.text("ZW_FAKT_NR");
    try {
        zw.post();
        QFAIL("saved");
    } catch (const Error &e) {
        QCOMPARE(e.text(), paidByPaymentsMessage(number));
    }
    // cancel discards the refused edit so the dataset can be edited again; the stored tick is
    // still 0.
    zw.cancel();
    QCOMPARE(orderColumn(fv, "zw_f_zaplacono").toInt(), 0);
    // The notes of the order stay free.
    zw.edit();
    zw.setValue("ZW_UWAGI", "Zadzwonić w sprawie zapłaty");
    QVERIFY(zw.post());
}

// The invoice list shows what each invoice has had and has left, and its state on the day the
// module's clock gives.
void TestPayments::invoiceListShowsTheSettlement()
{
    const int fv = issue();
    QVERIFY(AddPayment(m_db->db(), payment(fv, 2300, QDate(2024, 3, 4))));
    TdmfZW dm(m_db->db(), Config(m_db->folder()));
    // The clock is fixed at 2024-03-18, so the state does not depend on the real date: 10 days
    // after 03-08.
    dm.setClock([] { return QDate(2024, 3, 18); });
    Dataset &list = *dm.qryFV();
    list.open();
    QVERIFY(list.locate("FV_ID", fv));
    // 2300 grosze paid shows as 23.0 zł, and 12300 − 2300 = 10000 shows as 100.0 zł left.
    QCOMPARE(list.value("FV_ZAPLACONO").toDouble(), 23.0);
    QCOMPARE(list.value("clc_pozostalo").toDouble(), 100.0);
    QCOMPARE(list.text("clc_stan"), "po terminie (10 dni)");
    QCOMPARE(list.value("clc_dni_po_terminie").toInt(), 10);
    QCOMPARE(list.value("FV_K_ID").toInt(), kCustomer);
}

QTEST_GUILESS_MAIN(TestPayments)
#include "tst_payments.moc"
