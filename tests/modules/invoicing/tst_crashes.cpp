#include "data/connection.h"
#include "data/errors.h"
#include "data/rules.h"
#include "modules/invoicing/invoicecreation.h"
#include "modules/workorders/dmfzw.h"
#include "orderfixture.h"
#include "scriptedmessages.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <QThread>
#include <QtTest>

using namespace garo;

// A workstation killed (kill -9) at random moments while it makes invoices or changes the
// discounts of orders, on the test server; afterwards the database holds nothing half done:
// every invoice whole, with sums equal to its positions, every order's positions priced with
// the discount the order stores, no number twice, and the engine's own check clean.

namespace {

constexpr char kInvoicesArgument[] = "--make-invoices";
constexpr char kDiscountsArgument[] = "--change-discounts";
constexpr int kRounds = 4; // kills of each kind
constexpr int kOrdersForDiscounts = 3;
constexpr int kVehicleOfACompany = 3; // its owner has a name and a NIP, and a 10 % discount

test::OrderSpec orderWithPositions(double discount)
{
    return {.vehicle = kVehicleOfACompany,
            .discount = discount,
            .positions = {{.quantity = 1, .price = 100},
                          {.quantity = 2.5, .price = 13.3333},
                          {.quantity = 3, .price = 45.5, .service = false},
                          {.quantity = 1, .price = 0.05, .vatPercent = 7, .service = false}}};
}

// Child: makes an order with positions, its invoice number and its invoice, again and again
// until it is killed.
void makeInvoices(TdmfZW &dm, QTextStream &out)
{
    Dataset &zw = *dm.qryZW();
    out << "ready" << Qt::endl;
    for (;;) {
        const int order = test::addOrder(dm.database(), orderWithPositions(10));
        zw.refresh();
        if (!zw.locate("ZW_ID", order))
            throw Error(QStringLiteral("order %1 not listed").arg(order));
        dm.GenerateInvoiceNumber();
        CreateInvoice(dm, order);
    }
}

// Child: gives the orders of `orders` new discounts, saving a position of each between the
// change and the order's save, again and again until it is killed.
void changeDiscounts(TdmfZW &dm, const QStringList &orders, QTextStream &out)
{
    Dataset &zw = *dm.qryZW();
    const double discounts[] = {0, 5, 10, 12.5, 20, 50};
    out << "ready" << Qt::endl;
    for (int i = 0;; ++i) {
        for (const QString &order : orders) {
            if (!zw.locate("ZW_ID", order.toInt()))
                throw Error(QStringLiteral("order %1 not listed").arg(order));
            zw.edit();
            zw.setValue("ZW_RABAT_PROCENT", discounts[(i + order.toInt()) % 6]);
            Dataset &us = *dm.qryZwPozUs();
            us.first();
            us.edit();
            us.setValue("ZWP_ILOSC", 1.0 + i % 3);
            us.post();
            zw.post();
        }
    }
}

int child(const QStringList &args)
{
    QTextStream out(stdout);
    ScriptedMessages messages;
    try {
        const QSqlDatabase db = test::connectToTestServer(args.at(2), QStringLiteral("child"));
        TdmfZW dm(db, Config(args.at(3)));
        for (Dataset *q : {dm.qryZW(), dm.qryPojazd(), dm.qryKontrah(), dm.qryFV(), dm.qryFVP(),
                           dm.qryZwPozUs(), dm.qryZwPozCiM()})
            q->open();
        if (args.at(1) == kInvoicesArgument)
            makeInvoices(dm, out);
        else
            changeDiscounts(dm, args.mid(4), out);
    } catch (const Error &e) {
        QTextStream(stderr) << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

QList<QVariantList> rows(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q = execQuery(db, sql);
    QList<QVariantList> out;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

} // namespace

class TestCrashes : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void killedWorkstationLeavesNothingHalfDone();

private:
    // Starts the child with `args`, waits until it works, lets it work for a random moment
    // and kills it.
    void killDuring(const QStringList &args);
    void checkConsistency();

    QTemporaryDir m_dir;
    QString m_target;
    QSqlDatabase m_db;
};

void TestCrashes::init()
{
    GARO_REQUIRE_TEST_SERVER();
    QVERIFY(m_dir.isValid());
    m_target = test::createServerDatabase(m_dir.path(), QStringLiteral("crashes.fdb"));
    m_db = test::connectToTestServer(m_target, QStringLiteral("here"));
}

void TestCrashes::cleanup()
{
    m_db = {};
    QSqlDatabase::database(QStringLiteral("here"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("here"));
}

void TestCrashes::killDuring(const QStringList &args)
{
    QProcess worker;
    QVERIFY2(test::startWorkstation(worker, args), worker.readAllStandardError().constData());
    // From the first statements to well into the loop.
    QThread::msleep(QRandomGenerator::global()->bounded(20, 900));
    QVERIFY2(worker.state() == QProcess::Running, worker.readAllStandardError().constData());
    worker.kill();
    QVERIFY(worker.waitForFinished(10000));
    QCOMPARE(worker.exitStatus(), QProcess::CrashExit);
}

void TestCrashes::killedWorkstationLeavesNothingHalfDone()
{
    QStringList orders;
    for (int i = 0; i < kOrdersForDiscounts; ++i)
        orders << QString::number(test::addOrder(m_db, orderWithPositions(0)));
    for (int round = 0; round < kRounds && !QTest::currentTestFailed(); ++round) {
        killDuring({kInvoicesArgument, m_target, m_dir.path()});
        killDuring(QStringList {kDiscountsArgument, m_target, m_dir.path()} + orders);
    }
    if (!QTest::currentTestFailed())
        checkConsistency();
}

void TestCrashes::checkConsistency()
{
    // Every invoice whole: as many positions as its order, sums equal to theirs.
    const auto invoices
        = rows(m_db,
               "SELECT fv_id, fv_nr, fv_netto_r, fv_kwota_vat, fv_brutto,"
               " (SELECT COUNT(*) FROM fv_pozycje WHERE fvp_fv_id = fv_id),"
               " (SELECT COUNT(*) FROM zw_pozycje WHERE zwp_zw_id = fv_zw_id),"
               " (SELECT SUM(fvp_netto_r) FROM fv_pozycje WHERE fvp_fv_id = fv_id),"
               " (SELECT SUM(fvp_kwota_vat) FROM fv_pozycje WHERE fvp_fv_id = fv_id),"
               " (SELECT SUM(fvp_brutto) FROM fv_pozycje WHERE fvp_fv_id = fv_id) FROM faktury");
    QVERIFY(!invoices.isEmpty());
    for (const QVariantList &fv : invoices) {
        const QByteArray name = fv[1].toString().toUtf8();
        QVERIFY2(fv[5].toInt() > 0 && fv[5].toInt() == fv[6].toInt(), name.constData());
        for (int sum = 2; sum <= 4; ++sum)
            QVERIFY2(std::abs(fv[sum].toDouble() - fv[sum + 5].toDouble()) < 0.001,
                     name.constData());
    }
    // Every position priced with the discount its order stores.
    const auto positions = rows(m_db,
                                "SELECT zwp_id, zwp_cena, zwp_ilosc, zwp_wartosc_netto,"
                                " zwp_wartosc_netto_r, zw_rabat_procent FROM zw_pozycje"
                                " JOIN zlecenia_warsztatowe ON zw_id = zwp_zw_id");
    // (The demo data's values were written as decimals: the last bit may differ.)
    const auto same = [](double stored, double expected) {
        return std::abs(stored - expected) <= 1e-12 * std::max(1.0, std::abs(expected));
    };
    for (const QVariantList &p : positions) {
        const double price = p[1].toDouble(), quantity = p[2].toDouble();
        const QByteArray name = p[0].toString().toUtf8();
        QVERIFY2(same(p[3].toDouble(), lineValue(price, quantity)), name.constData());
        QVERIFY2(same(p[4].toDouble(), discountedLineValue(price, quantity, p[5].toDouble())),
                 name.constData());
    }
    // No number twice: invoices, orders, and at most one invoice per order.
    for (const char *sql : {"SELECT fv_nr FROM faktury GROUP BY fv_nr HAVING COUNT(*) > 1",
                            "SELECT zw_nr FROM zlecenia_warsztatowe GROUP BY zw_nr"
                            " HAVING COUNT(*) > 1",
                            "SELECT fv_zw_id FROM faktury GROUP BY fv_zw_id HAVING COUNT(*) > 1"})
        QVERIFY2(rows(m_db, sql).isEmpty(), sql);

    // The engine's own check of every page and record, with no other attachment.
    m_db.close();
    QProcess gfix;
    gfix.start(
        "gfix",
        {"-v", "-full", "-user", "SYSDBA", "-password", test::testServerPassword(), m_target});
    QVERIFY(gfix.waitForFinished(120000));
    const QByteArray output = gfix.readAllStandardOutput() + gfix.readAllStandardError();
    QVERIFY2(gfix.exitCode() == 0 && output.trimmed().isEmpty(), output.constData());
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && (args.at(1) == kInvoicesArgument || args.at(1) == kDiscountsArgument))
        return child(args);
    TestCrashes test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashes.moc"
