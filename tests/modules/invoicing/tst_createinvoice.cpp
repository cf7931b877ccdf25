/*
 * Tests invoice creation from a work order: the VAT-rate label, the existence and position-count
 * lookups, and CreateInvoice with its header, positions, payment terms, rounding, refusals and
 * rollback. Each test builds a fresh test database and config folder in init, opens the work-order
 * module the way the detail window leaves it, creates the invoice and reads the stored rows back
 * with plain SQL. The same executable also runs as a separate workstation process, chosen in main
 * by its first argument. Two server tests drive such processes to check that an interrupted
 * creation leaves nothing behind and that two concurrent workstations get distinct, gapless
 * numbers.
 */
#include "data/connection.h"
#include "data/errors.h"
#include "data/messages.h"
#include "modules/invoicing/invoicecreation.h"
#include "modules/invoicing/textnum.h"
#include "orderfixture.h"
#include "scriptedmessages.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QtTest>

using namespace garo;

namespace {

// The test executable started with one of these arguments is a workstation of its own.
constexpr char kInvoiceArgument[] = "--invoice-orders";

// Seller name expected on every invoice made from the configured seller record.
const QString kSellerWords = QStringLiteral("Auto Serwis GARO Marek Wiśniewski");

// The work-order module as the detail window leaves it before "Faktura": the orders with the
// vehicle, customer and invoice queries open.
std::unique_ptr<TdmfZW> openModule(const QSqlDatabase &db, const QString &configFolder)
{
    // The module reads its settings from the folder, so any ini written there by the test must
    // exist before this call.
    auto dm = std::make_unique<TdmfZW>(db, Config(configFolder));
    // Only these five datasets are opened; qryCmn is left closed, and several tests check that it
    // is still closed afterwards.
    for (Dataset *q : {dm->qryZW(), dm->qryPojazd(), dm->qryKontrah(), dm->qryFV(), dm->qryFVP()})
        q->open();
    return dm;
}

QSqlRecord invoiceOf(const QSqlDatabase &db, int order)
{
    QSqlQuery q(db);
    // An empty record stands for both a failed query and an order without an invoice; callers test
    // it with isEmpty.
    if (!q.exec(QString("SELECT * FROM faktury WHERE fv_zw_id = %1").arg(order)) || !q.next())
        return {};
    return q.record();
}

QList<QSqlRecord> invoicePositions(const QSqlDatabase &db, const QVariant &invoice)
{
    QSqlQuery q(db);
    QList<QSqlRecord> out;
    // Ordered by position number, so index i of the result is expected to hold position i + 1.
    if (!q.exec(QString("SELECT * FROM fv_pozycje WHERE fvp_fv_id = %1 ORDER BY fvp_lp")
                    .arg(invoice.toInt())))
        return out;
    while (q.next())
        out << q.record();
    return out;
}

int count(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    // A failed count aborts the whole run rather than reporting a wrong number as a comparison
    // failure.
    if (!q.exec("SELECT COUNT(*) FROM " + table) || !q.next())
        qFatal("cannot count %s", qPrintable(table));
    return q.value(0).toInt();
}

// Child process: a workstation on the server. Opens its connection, says "ready", waits for
// "go", then for every order key given generates the invoice number and creates the invoice,
// printing each number; an error is printed on stderr and ends it with 1.
int invoiceOrders(const QStringList &args)
{
    // The arguments are the program, the mode flag, the server target, the config folder and at
    // least one order key, so fewer than five means nothing to invoice.
    if (args.size() < 5)
        return 2;
    QTextStream out(stdout);
    QTextStream err(stderr);
    ScriptedMessages messages;
    try {
        // The connection is named "child" so it does not collide with the "parent" connection that
        // the test side opens in its own process.
        const QSqlDatabase db = test::connectToTestServer(args.at(2), QStringLiteral("child"));
        auto dm = openModule(db, args.at(3));
        // The parent waits for this line before writing "go", so both workstations in the
        // concurrency test start their work only after each has connected.
        out << "ready" << Qt::endl;
        QFile in;
        // Any first line other than "go", or an unreadable stdin, ends the process with 3 before
        // anything is created.
        if (!in.open(stdin, QIODevice::ReadOnly) || in.readLine().trimmed() != "go")
            return 3;
        for (const QString &key : args.mid(4)) {
            Dataset &zw = *dm->qryZW();
            // Exit codes separate the failures: 4 when the order is not listed in the module, 5
            // when it already had an invoice, 1 when an Error was thrown.
            if (!zw.locate("ZW_ID", key.toInt()))
                return 4;
            // The number is generated in the same process just before creation, which is what lets
            // two workstations race on the numbering.
            dm->GenerateInvoiceNumber();
            if (CreateInvoice(*dm, key.toInt()))
                return 5;
            // One number per line; the concurrency test splits stdout on newlines to collect every
            // number issued.
            out << dm->qryFV()->text("FV_NR") << Qt::endl;
        }
    } catch (const Error &e) {
        err << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace

class TestCreateInvoice : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void vatRateLabel_data();
    void vatRateLabel();
    void existsAndCountPositions();

    void headerAndPositions();
    void paymentTerms_data();
    void paymentTerms();
    void vatRoundedPerPosition();
    void copiesAreNeverCut();
    void orderAlreadyInvoiced();
    void orderNotListed();
    void pendingEditsOfTheOrderSavedFirst();
    void madeAgainAfterDeletionWithTheSameNumber();
    void emptyRequiredValueCreatesNothing_data();
    void emptyRequiredValueCreatesNothing();
    void refusedPositionLeavesNothing();

    void interruptedOnServerLeavesNothing_data();
    void interruptedOnServerLeavesNothing();
    void twoWorkstationsAtOnce();

private:
    int create(int order);
    // Each call builds a new module over the same database, so a test that calls it twice gets two
    // independent sets of datasets.
    std::unique_ptr<TdmfZW> module() { return openModule(m_db->db(), m_db->folder()); }

    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<ScriptedMessages> m_messages;
};

void TestCreateInvoice::init()
{
    m_db = std::make_unique<test::TestDatabase>();
    m_messages = std::make_unique<ScriptedMessages>();
    test::writeGaroIni(m_db->folder(), test::kUserRecordIni);
}

void TestCreateInvoice::cleanup()
{
    // Any message the module showed during a test fails that test here, after the test body has
    // passed.
    QVERIFY(m_messages->shown().isEmpty());
    m_messages.reset();
    m_db.reset();
}

// Creates the invoice of `order` as the detail window does; returns its FV_ID.
int TestCreateInvoice::create(int order)
{
    auto dm = module();
    if (!dm->qryZW()->locate("ZW_ID", order))
        qFatal("order %d is not listed", order);
    // CreateInvoice returns true when the order already has an invoice, so true here means nothing
    // new was made.
    if (CreateInvoice(*dm, order))
        qFatal("order %d had an invoice", order);
    return dm->qryFV()->value("FV_ID").toInt();
}

void TestCreateInvoice::vatRateLabel_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("label");
    // Only the two spelled-out rates are shortened, whatever their case and trailing blanks; any
    // other text, blanks included, comes back as given.
    QTest::newRow("exempt, lower case, trailing blank") << "zwolniony "
                                                        << "zw";
    QTest::newRow("not subject, mixed case") << "Nie podlega"
                                             << "np";
    QTest::newRow("percent unchanged") << "22%"
                                       << "22%";
    QTest::newRow("blanks kept when unchanged") << " 8% "
                                                << " 8% ";
    QTest::newRow("short code unchanged") << "zw"
                                          << "zw";
    QTest::newRow("empty") << ""
                           << "";
}

void TestCreateInvoice::vatRateLabel()
{
    QFETCH(QString, rate);
    QTEST(VatRateLabel(rate), "label");
}

void TestCreateInvoice::existsAndCountPositions()
{
    // An order with no positions, to check that the count comes back as zero rather than failing.
    const int empty = test::addOrder(m_db->db(), {});
    auto dm = module();
    // The seeded order 7 is invoiced and order 1 is not; 999 is not an order at all.
    QVERIFY(InvoiceExists(*dm, 7));
    QVERIFY(!InvoiceExists(*dm, 1));
    QVERIFY(!InvoiceExists(*dm, 999));
    // Counts are 8 for order 7 and 5 for order 1; lookups must not leave qryCmn open.
    QCOMPARE(CountPositions(*dm, 7), 8);
    QCOMPARE(CountPositions(*dm, 1), 5);
    QCOMPARE(CountPositions(*dm, empty), 0);
    QVERIFY(!dm->qryCmn()->isOpen());
}

void TestCreateInvoice::headerAndPositions()
{
    // A part, a service and a part again, numbered on the order backwards: the invoice numbers
    // them by key. The first is the worked example: 100.00 / 90.00 at 22 %.
    const int order = test::addOrder(
        m_db->db(),
        {.vehicle = 3,
         .discount = 10,
         .transfer = true,
         .invoiceNumber = "7/3/2024",
         .positions = {{.quantity = 1, .price = 100, .vatPercent = 22, .service = false},
                       {.quantity = 2, .price = 12.5, .vatPercent = 8},
                       {.quantity = 4,
                        .price = 2.5,
                        .vatPercent = 0,
                        .service = false,
                        .rateCode = "zwolniony"}}});
    // Reverses the position numbers (1, 2, 3 become 99, 98, 97), so the invoice order K1, K2, K3
    // below proves the positions are taken by key and renumbered from 1.
    m_db->exec(
        QString("UPDATE zw_pozycje SET zwp_lp = 100 - zwp_lp WHERE zwp_zw_id = %1").arg(order));
    auto dm = module();
    QVERIFY(dm->qryZW()->locate("ZW_ID", order));
    QVERIFY(!dm->qryZW()->value("clc_jest_faktura").toBool());
    // false here means the invoice was made; the check above confirms the order had none before.
    QCOMPARE(CreateInvoice(*dm, order), false);

    const QSqlRecord h = invoiceOf(m_db->db(), order);
    QVERIFY(!h.isEmpty());
    const auto text = [&h](const char *column) {
        return h.value(column).toString();
    };
    const auto amount = [&h](const char *column) {
        return h.value(column).toDouble();
    };
    QCOMPARE(text("FV_NR"), "7/3/2024");
    QCOMPARE(h.value("FV_DATA").toDate(), QDate(2024, 3, 1));
    QCOMPARE(amount("FV_RABAT_PROCENT"), 10.0);
    QCOMPARE(text("FV_OSB_WYSTAWCA"), "Marek Wiśniewski");
    QCOMPARE(text("FV_SP_NAZWA"), kSellerWords);
    QCOMPARE(text("FV_SP_ADRES"), "ul. Puławska 38");
    QCOMPARE(text("FV_SP_KOD_POCZTA"), "05-500 Piaseczno");
    QCOMPARE(text("FV_SP_NIP"), "1230834519");
    QCOMPARE(text("FV_BANK"), "PKO Bank Polski S.A.");
    QCOMPARE(text("FV_BANK_RACHUNEK"), "55 1020 1039 0000 2702 0123 4567");
    QCOMPARE(text("FV_NAB_NAZWA"), "Transport Drogowy Kaczmarek Sp. j.");
    QCOMPARE(text("FV_NAB_ADRES"), "ul. Pijarska 44");
    QCOMPARE(text("FV_NAB_KOD_POCZTA"), "05-530 Góra Kalwaria");
    QCOMPARE(text("FV_NAB_NIP"), "1230597189");
    // Net 100 + 25 + 10 = 135; after the 10 % discount, 90 + 22.5 + 9 = 121.5.
    QVERIFY(amount("FV_NETTO") == 135.0 && amount("FV_NETTO_R") == 121.5);
    // VAT is the sum of the rounded per-position amounts: 19.80 + 1.80 + 0 = 21.60.
    QVERIFY(amount("FV_KWOTA_VAT") == 19.80 + 1.80);
    // Gross 109.80 + 24.30 + 9.00 = 143.10, which is the amount spelled out in the next check.
    QVERIFY(amount("FV_BRUTTO") == 109.80 + 24.30 + 9.0);
    QCOMPARE(text("FV_BRUTTO_SLOWNIE"), "sto czterdzieści trzy złote dziesięć groszy");

    struct Expected
    {
        QString code, name, rate;
        double price, quantity, netto, nettoR, fraction, vat, brutto;
    };
    const QList<Expected> expected = {
        {"K1", "Pozycja 1", "22%", 100, 1, 100, 90, 0.22, 19.80, 109.80},
        {"K2", "Pozycja 2", "8%", 12.5, 2, 25, 22.5, 0.08, 1.80, 24.30},
        {"K3", "Pozycja 3", "zwolniony", 2.5, 4, 10, 9, 0, 0, 9},
    };
    const QList<QSqlRecord> positions = invoicePositions(m_db->db(), h.value("FV_ID"));
    QCOMPARE(positions.size(), expected.size());
    for (int i = 0; i < positions.size(); ++i) {
        const QSqlRecord &p = positions[i];
        const Expected &e = expected[i];
        QCOMPARE(p.value("FVP_LP").toInt(), i + 1);
        QCOMPARE(p.value("FVP_KOD_TOW_US").toString(), e.code);
        QCOMPARE(p.value("FVP_NAZ_TOW_US").toString(), e.name);
        QCOMPARE(p.value("FVP_JM").toString(), "szt.");
        QCOMPARE(p.value("FVP_STAWKA_VAT_STR").toString(), e.rate);
        QCOMPARE(p.value("FVP_CENA").toDouble(), e.price);
        QCOMPARE(p.value("FVP_ILOSC").toDouble(), e.quantity);
        QCOMPARE(p.value("FVP_NETTO").toDouble(), e.netto);
        QCOMPARE(p.value("FVP_NETTO_R").toDouble(), e.nettoR);
        // Exact comparison, since the fraction is stored as given (0.22, 0.08, 0) rather than
        // computed from a sum.
        QVERIFY(p.value("FVP_STAWKA_VAT_FRAC").toDouble() == e.fraction);
        QCOMPARE(p.value("FVP_KWOTA_VAT").toDouble(), e.vat);
        QCOMPARE(p.value("FVP_BRUTTO").toDouble(), e.brutto);
    }

    // The new invoice is the current one of the module, with its positions.
    QCOMPARE(dm->qryFV()->value("FV_ID"), h.value("FV_ID"));
    QCOMPARE(dm->qryFV()->text("ZW_NR"), dm->qryZW()->text("ZW_NR"));
    QCOMPARE(dm->qryFVP()->rowCount(), 3);
    // The dataset shortens the stored exempt rate to its label for display, while the stored rate
    // keeps the full word.
    QCOMPARE(dm->qryFVP()->displayText(2, dm->qryFVP()->fieldIndex("clc_st_vat_skrot")), "zw");
    // After the order is refreshed its computed invoice flag turns on, and relocating keeps the
    // same invoice and positions current.
    refreshAndRelocate(*dm->qryZW(), "ZW_ID");
    QVERIFY(dm->qryZW()->value("clc_jest_faktura").toBool());
    QCOMPARE(dm->qryFV()->value("FV_ID"), h.value("FV_ID"));
    QCOMPARE(dm->qryFVP()->rowCount(), 3);
    // The order itself is left as it was.
    QCOMPARE(dm->qryZW()->value("ZW_F_FAKTURA").toInt(), 0);
}

void TestCreateInvoice::paymentTerms_data()
{
    QTest::addColumn<bool>("transfer");
    QTest::addColumn<QDate>("due");
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("days");
    // Days run from the invoice date 2024-03-01: 14 days to 03-15, and 30 + 30 = 60 days to 04-30.
    QTest::newRow("transfer in 14 days") << true << QDate(2024, 3, 15) << "przelew" << 14;
    QTest::newRow("transfer into the next month") << true << QDate(2024, 4, 30) << "przelew" << 60;
    // A cash invoice keeps the given due date but records 0 days and the cash payment form.
    QTest::newRow("cash") << false << QDate(2024, 3, 8) << "gotówka" << 0;
}

void TestCreateInvoice::paymentTerms()
{
    QFETCH(bool, transfer);
    QFETCH(QDate, due);
    const int order = test::addOrder(m_db->db(),
                                     {.vehicle = 3,
                                      .transfer = transfer,
                                      .invoiceDate = QDate(2024, 3, 1),
                                      .due = due,
                                      .invoiceNumber = "1/3/2024",
                                      .positions = {{.price = 10}}});
    create(order);
    const QSqlRecord h = invoiceOf(m_db->db(), order);
    QTEST(h.value("FV_FORMA_PLATN").toString(), "form");
    QTEST(h.value("FV_TERM_PLATN_DN").toInt(), "days");
    QCOMPARE(h.value("FV_DATA_PLATN").toDate(), due);
    // The seller's bank is on every invoice, cash ones too.
    QCOMPARE(h.value("FV_BANK_RACHUNEK").toString(), "55 1020 1039 0000 2702 0123 4567");
}

void TestCreateInvoice::vatRoundedPerPosition()
{
    // Three positions of 0.05 each: each one's VAT is rounded on its own to 0.01, so the header
    // gets 3 × 0.01 = 0.03 and a gross of 3 × 0.06 = 0.18.
    const int order
        = test::addOrder(m_db->db(),
                         {.vehicle = 3,
                          .invoiceNumber = "1/3/2024",
                          .positions = {{.price = 0.05}, {.price = 0.05}, {.price = 0.05}}});
    const int invoice = create(order);
    for (const QSqlRecord &p : invoicePositions(m_db->db(), invoice)) {
        QCOMPARE(p.value("FVP_KWOTA_VAT").toDouble(), 0.01);
        QCOMPARE(p.value("FVP_BRUTTO").toDouble(), 0.06);
    }
    const QSqlRecord h = invoiceOf(m_db->db(), order);
    QCOMPARE(h.value("FV_NETTO_R").toDouble(), 0.15);
    QCOMPARE(h.value("FV_KWOTA_VAT").toDouble(), 0.03);
    QCOMPARE(h.value("FV_BRUTTO").toDouble(), 0.18);
    QCOMPARE(h.value("FV_BRUTTO_SLOWNIE").toString(), "zero złotych osiemnaście groszy");
}

void TestCreateInvoice::copiesAreNeverCut()
{
    // A first name of 16 and a surname of 24 characters; a gross amount whose words are longer
    // than the old 128 characters.
    const QString first = QString(16, QChar(u'Ż'));
    const QString surname = QString(24, QChar(u'ą'));
    m_db->exec(QString("UPDATE kontrahenci SET k_imie = '%1', k_nazwisko = '%2' WHERE k_id = 1")
                   .arg(first, surname));
    // Zero VAT keeps the gross equal to the price, so its spelled-out form starts with the
    // hundreds of millions checked below.
    const int order = test::addOrder(m_db->db(),
                                     {.vehicle = 3,
                                      .invoiceNumber = "1/3/2024",
                                      .positions = {{.price = 987654321.99, .vatPercent = 0}}});
    create(order);
    const QSqlRecord h = invoiceOf(m_db->db(), order);
    QCOMPARE(h.value("FV_OSB_WYSTAWCA").toString(), first + ' ' + surname);
    const QString words = h.value("FV_BRUTTO_SLOWNIE").toString();
    QVERIFY2(words.size() > 128, qPrintable(words));
    // The stored words must equal what AmountInWords gives for the stored gross, with nothing cut
    // off.
    QCOMPARE(words, AmountInWords(h.value("FV_BRUTTO").toDouble()));
    QVERIFY(words.startsWith("dziewięćset osiemdziesiąt siedem milionów"));
}

void TestCreateInvoice::orderAlreadyInvoiced()
{
    // Counts taken before the attempt; a refused creation must leave both tables unchanged.
    const int headers = count(m_db->db(), "faktury");
    const int positions = count(m_db->db(), "fv_pozycje");
    auto dm = module();
    QVERIFY(dm->qryZW()->locate("ZW_ID", 1));
    // The current order is 1 while order 7 is asked for; true is returned without moving the
    // dataset, which stays on order 1.
    QCOMPARE(CreateInvoice(*dm, 7), true);
    QCOMPARE(count(m_db->db(), "faktury"), headers);
    QCOMPARE(count(m_db->db(), "fv_pozycje"), positions);
    QCOMPARE(dm->qryZW()->value("ZW_ID").toInt(), 1); // not even moved to the order
}

void TestCreateInvoice::orderNotListed()
{
    const int hidden = test::addOrder(
        m_db->db(), {.vehicle = 3, .invoiceNumber = "1/3/2024", .positions = {{.price = 10}}});
    auto dm = module();
    // An unknown key and an order hidden by the filter both return false, yet neither creates an
    // invoice: the table still holds only the two seeded invoices.
    QCOMPARE(CreateInvoice(*dm, 999), false);
    dm->qryZW()->setFilter(QString("ZW_ID < %1").arg(hidden));
    QCOMPARE(CreateInvoice(*dm, hidden), false);
    QCOMPARE(count(m_db->db(), "faktury"), 2);
}

void TestCreateInvoice::pendingEditsOfTheOrderSavedFirst()
{
    const int order = test::addOrder(
        m_db->db(), {.vehicle = 3, .invoiceDate = QDate(2024, 5, 6), .positions = {{.price = 10}}});
    auto dm = module();
    Dataset &zw = *dm->qryZW();
    QVERIFY(zw.locate("ZW_ID", order));
    // The order is put into edit before the number is generated and the remark is changed, so
    // these values exist only as unsaved edits when creation starts.
    zw.edit();
    dm->GenerateInvoiceNumber();
    zw.setValue("ZW_UWAGI", "Faktura na firmę");
    // The pending edits are posted first: the dataset is back in Browse, and both the generated
    // number and the remark reach the order's row.
    QCOMPARE(CreateInvoice(*dm, order), false);
    QCOMPARE(zw.state(), Dataset::State::Browse);
    // The generated number follows the invoice date 2024-05-06 as 1/5/2024.
    QCOMPARE(invoiceOf(m_db->db(), order).value("FV_NR").toString(), "1/5/2024");
    QCOMPARE(m_db->scalar(QString("SELECT zw_fakt_nr || ' ' || zw_uwagi FROM"
                                  " zlecenia_warsztatowe WHERE zw_id = %1")
                              .arg(order))
                 .toString(),
             "1/5/2024 Faktura na firmę");
}

// Equal values; amounts to the last digit the database keeps of a decimal literal.
static bool same(const QVariant &a, const QVariant &b)
{
    // Doubles read back from the database may differ in the last bits, so they are compared
    // fuzzily; other types must be equal.
    if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double)
        return qFuzzyCompare(a.toDouble(), b.toDouble());
    return a == b;
}

void TestCreateInvoice::madeAgainAfterDeletionWithTheSameNumber()
{
    // The demo invoices, deleted and made again, come out the same: the number kept on the
    // order, every amount and text. An invoice with payments is not deleted: the cash one's
    // goes first, and comes back with it.
    for (int order : {7, 8}) {
        const QSqlRecord before = invoiceOf(m_db->db(), order);
        // Payments on the invoice are removed first, since an invoice with payments cannot be
        // deleted.
        m_db->exec(
            QString("DELETE FROM wplaty WHERE wpl_fv_id = %1").arg(before.value("FV_ID").toInt()));
        const QList<QSqlRecord> positionsBefore
            = invoicePositions(m_db->db(), before.value("FV_ID"));
        auto dm = module();
        QVERIFY(dm->qryZW()->locate("ZW_ID", order));
        // The current invoice of the located order is deleted through the module, so the
        // recreation below starts from an order with no invoice.
        QVERIFY(dm->qryFV()->remove());
        QVERIFY(!InvoiceExists(*dm, order));
        QCOMPARE(CreateInvoice(*dm, order), false);
        const QSqlRecord after = invoiceOf(m_db->db(), order);
        QVERIFY(after.value("FV_ID") != before.value("FV_ID"));
        // The first column is skipped because the new invoice gets a new key, checked just above;
        // every other header value must match.
        for (int c = 1; c < before.count(); ++c)
            QVERIFY2(same(after.value(c), before.value(c)),
                     qPrintable(before.fieldName(c) + ": " + after.value(c).toString() + " / "
                                + before.value(c).toString()));
        const QList<QSqlRecord> positionsAfter = invoicePositions(m_db->db(), after.value("FV_ID"));
        QCOMPARE(positionsAfter.size(), positionsBefore.size());
        for (int i = 0; i < positionsAfter.size(); ++i) {
            // Position comparison starts from the third column, so the first two columns are not
            // required to match.
            for (int c = 2; c < positionsAfter[i].count(); ++c) {
                QVERIFY2(same(positionsAfter[i].value(c), positionsBefore[i].value(c)),
                         qPrintable(positionsBefore[i].fieldName(c)));
            }
        }
    }
}

void TestCreateInvoice::emptyRequiredValueCreatesNothing_data()
{
    QTest::addColumn<int>("vehicle");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QByteArray>("seller");
    QTest::addColumn<QString>("error");
    QTest::newRow("no invoice number")
        << 3 << "" << QByteArray("1") << "Pole 'Nr faktury' musi mieć wartość.";
    // Vehicle 5's owner, made a business: a private person is invoiced without a NIP.
    QTest::newRow("business buyer without NIP")
        << 5 << "1/3/2024" << QByteArray("1")
        << "Nie można wygenerować faktury do tego zlecenia, ponieważ NIP klienta jest pusty.";
    QTest::newRow("no seller record")
        << 3 << "1/3/2024" << QByteArray("999") << "Pole 'Sprzedawca' musi mieć wartość.";
    QTest::newRow("seller key not a number") << 3 << "1/3/2024" << QByteArray("x") << "";
}

void TestCreateInvoice::emptyRequiredValueCreatesNothing()
{
    QFETCH(int, vehicle);
    QFETCH(QString, number);
    QFETCH(QByteArray, seller);
    QFETCH(QString, error);
    // Customer 5 is marked as a business, so an invoice for vehicle 5 requires the customer's NIP.
    m_db->exec("UPDATE kontrahenci SET k_f_przedsiebiorca = 1 WHERE k_id = 5");
    const int order = test::addOrder(
        m_db->db(), {.vehicle = vehicle, .invoiceNumber = number, .positions = {{.price = 10}}});
    // The seller is the workshop's own record.
    test::writeGaroIni(m_db->folder(), "[parameters]\nk_ua_id=" + seller + "\n");
    auto dm = module();
    QVERIFY(dm->qryZW()->locate("ZW_ID", order));
    // Each case must throw; reaching QFAIL means an invoice was made despite the empty value.
    try {
        CreateInvoice(*dm, order);
        QFAIL("the invoice was created");
    } catch (const Error &e) {
        if (!error.isEmpty())
            QCOMPARE(e.text(), error);
    }
    // The seeded data holds 2 invoices with 12 positions; these counts staying put means nothing
    // was written.
    QCOMPARE(count(m_db->db(), "faktury"), 2);
    QCOMPARE(count(m_db->db(), "fv_pozycje"), 12);
    // The module's invoice dataset is left empty and qryCmn closed, so no half-made invoice shows.
    QCOMPARE(dm->qryFV()->rowCount(), 0);
    QVERIFY(!dm->qryCmn()->isOpen());
}

void TestCreateInvoice::refusedPositionLeavesNothing()
{
    QList<test::PositionSpec> five(5, {.price = 10});
    const int order = test::addOrder(
        m_db->db(), {.vehicle = 3, .invoiceNumber = "1/3/2024", .positions = five});
    // The trigger rejects position 3 of 5, after the header and two positions were already
    // inserted.
    m_db->exec("CREATE EXCEPTION e_test_odmowa 'pozycja odrzucona'");
    m_db->exec("CREATE TRIGGER t_test_odmowa FOR fv_pozycje BEFORE INSERT AS BEGIN"
               " IF (NEW.fvp_lp = 3) THEN EXCEPTION e_test_odmowa; END");
    auto dm = module();
    Dataset &fv = *dm->qryFV();
    QVERIFY(dm->qryZW()->locate("ZW_ID", order));
    // A database refusal comes out as a DbError, and everything written before it is undone.
    QVERIFY_THROWS_EXCEPTION(DbError, CreateInvoice(*dm, order));
    QCOMPARE(count(m_db->db(), "faktury"), 2);
    QCOMPARE(count(m_db->db(), "fv_pozycje"), 12);
    // The datasets are as they were before the attempt.
    QCOMPARE(fv.state(), Dataset::State::Browse);
    QCOMPARE(fv.rowCount(), 0);
    QCOMPARE(dm->qryFVP()->rowCount(), 0);
    QVERIFY(!dm->qryCmn()->isOpen());
    QVERIFY(!InvoiceExists(*dm, order));

    // Nothing half-made is in the way of the next attempt.
    m_db->exec("DROP TRIGGER t_test_odmowa");
    QCOMPARE(CreateInvoice(*dm, order), false);
    QCOMPARE(invoicePositions(m_db->db(), fv.value("FV_ID")).size(), 5);
    QCOMPARE(fv.rowCount(), 1);
}

namespace {

// A workstation process invoicing `orders`, started and ready to go.
bool startWorkstation(QProcess &child, const QString &target, const QString &configFolder,
                      const QList<int> &orders)
{
    // Same argument layout that invoiceOrders reads: flag, target, config folder, then one
    // argument per order key.
    QStringList args {kInvoiceArgument, target, configFolder};
    for (int order : orders)
        args << QString::number(order);
    return test::startWorkstation(child, args);
}

// How a workstation is stopped in the middle of creating an invoice.
enum class Interruption { ConnectionClosed, ProcessKilled };

// One connection of the test's own through the server, closed again when destroyed.
class ServerConnection
{
public:
    explicit ServerConnection(const QString &target)
    {
        // Named "parent" so it stays apart from the test database's own connection and from the
        // child's "child" connection.
        m_db = test::connectToTestServer(target, QStringLiteral("parent"));
    }
    ~ServerConnection()
    {
        // The handle is closed and released before removeDatabase, because Qt's removeDatabase
        // expects no QSqlDatabase object to still refer to the connection.
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("parent"));
    }
    const QSqlDatabase &db() const { return m_db; }
    void exec(const QString &sql) const
    {
        QSqlQuery q(m_db);
        // Any failing statement aborts the run, with the SQL and the server's error text.
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    }

private:
    QSqlDatabase m_db;
};

} // namespace

void TestCreateInvoice::interruptedOnServerLeavesNothing_data()
{
    QTest::addColumn<Interruption>("interruption");
    QTest::newRow("connection closed after the third position") << Interruption::ConnectionClosed;
    QTest::newRow("process killed after the third position") << Interruption::ProcessKilled;
}

void TestCreateInvoice::interruptedOnServerLeavesNothing()
{
    // Skips the test when no test server is available.
    GARO_REQUIRE_TEST_SERVER();
    QFETCH(Interruption, interruption);
    QTemporaryDir dir;
    // A fresh server database in a temporary folder, so the seeded counts of 2 invoices and 12
    // positions hold at the end.
    const QString target = test::createServerDatabase(dir.path());
    ServerConnection server(target);
    QList<test::PositionSpec> five(5, {.price = 10});
    const int order = test::addOrder(
        server.db(), {.vehicle = 3, .invoiceNumber = "1/3/2024", .positions = five});
    // The third position tells who is inserting it, then keeps the server busy a while.
    server.exec("CREATE TABLE test_sygnal (polaczenie INTEGER)");
    // The busy loop keeps the third insert running long enough for the parent to interrupt it.
    server.exec("CREATE TRIGGER t_test_wolno FOR fv_pozycje BEFORE INSERT AS"
                " DECLARE i INTEGER = 0; BEGIN IF (NEW.fvp_lp = 3) THEN BEGIN"
                " IN AUTONOMOUS TRANSACTION DO INSERT INTO test_sygnal VALUES (CURRENT_CONNECTION);"
                " WHILE (i < 20000000) DO i = i + 1; END END");

    QProcess child;
    QVERIFY2(startWorkstation(child, target, dir.path(), {order}),
             child.readAllStandardError().constData());
    child.write("go\n");
    QVERIFY(child.waitForBytesWritten());
    QVariant attachment;
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms for up to 120 s until the trigger has recorded the child's connection id.
    while (!attachment.isValid() && waited.elapsed() < 120000) {
        QSqlQuery q(server.db());
        QVERIFY(q.exec("SELECT polaczenie FROM test_sygnal"));
        if (q.next())
            attachment = q.value(0);
        else
            QThread::msleep(20);
    }
    QVERIFY2(attachment.isValid(), "the third position was never inserted");
    if (interruption == Interruption::ProcessKilled) {
        child.kill();
        QVERIFY(child.waitForFinished(60000));
    } else {
        // Deleting the attachment from the server's monitoring table drops the child's connection
        // while its insert is running.
        server.exec("DELETE FROM mon$attachments WHERE mon$attachment_id = "
                    + attachment.toString());
        // The child must end on its own, after catching the error: normal exit, code 1, and the
        // error text printed on stderr.
        QVERIFY(child.waitForFinished(120000));
        // The workstation was told: the creation failed.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 1);
        QVERIFY(!child.readAllStandardError().trimmed().isEmpty());
    }
    // Either way the server rolls back the unfinished transaction, so the header and the first
    // positions already inserted are gone.
    QCOMPARE(count(server.db(), "faktury"), 2);
    QCOMPARE(count(server.db(), "fv_pozycje"), 12);
    QVERIFY(invoiceOf(server.db(), order).isEmpty());
}

void TestCreateInvoice::twoWorkstationsAtOnce()
{
    GARO_REQUIRE_TEST_SERVER();
    constexpr int kOrdersEach = 12;
    QTemporaryDir dir;
    const QString target = test::createServerDatabase(dir.path());
    ServerConnection server(target);
    QList<int> orders[2];
    // 24 orders dealt alternately to two workstations, with invoice dates from 1 to 24 March.
    for (int i = 0; i < 2 * kOrdersEach; ++i) {
        orders[i % 2] << test::addOrder(
            server.db(),
            {.vehicle = 3,
             .discount = 5,
             .transfer = true,
             .invoiceDate = QDate(2024, 3, 1 + i),
             .due = QDate(2024, 3, 29),
             .positions = {{.quantity = 2, .price = 10.01},
                           {.price = 99.99, .vatPercent = 8},
                           {.price = 0.05, .service = false},
                           {.quantity = 3, .price = 7.77, .service = false}}});
    }
    QProcess children[2];
    for (int c = 0; c < 2; ++c) {
        QVERIFY2(startWorkstation(children[c], target, dir.path(), orders[c]),
                 children[c].readAllStandardError().constData());
    }
    // Written at once, so both begin at the same moment.
    for (QProcess &child : children) {
        child.write("go\n");
        QVERIFY(child.waitForBytesWritten());
    }
    QStringList numbers;
    for (QProcess &child : children) {
        // Each child gets up to five minutes and must exit normally with code 0, or its stderr is
        // shown.
        QVERIFY(child.waitForFinished(300000));
        const QByteArray errors = child.readAllStandardError();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 errors.constData());
        numbers += QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    QSet<QString> expected;
    for (int n = 1; n <= 2 * kOrdersEach; ++n)
        expected.insert(QString("%1/3/2024").arg(n));
    QCOMPARE(numbers.size(), 2 * kOrdersEach);
    QCOMPARE(QSet<QString>(numbers.cbegin(), numbers.cend()), expected);

    // Every invoice whole: its number on the order, four positions, totals that add up.
    for (const QList<int> &keys : orders) {
        for (int order : keys) {
            const QSqlRecord h = invoiceOf(server.db(), order);
            QVERIFY(!h.isEmpty());
            QSqlQuery q(server.db());
            QVERIFY(q.exec(QString("SELECT zw_fakt_nr FROM zlecenia_warsztatowe WHERE zw_id = %1")
                               .arg(order)));
            QVERIFY(q.next());
            QCOMPARE(h.value("FV_NR").toString(), q.value(0).toString());
            const QList<QSqlRecord> positions = invoicePositions(server.db(), h.value("FV_ID"));
            QCOMPARE(positions.size(), 4);
            // The sum of the position gross amounts is kept in long double and converted once,
            // then compared exactly with the header's gross.
            long double brutto = 0;
            for (int i = 0; i < positions.size(); ++i) {
                QCOMPARE(positions[i].value("FVP_LP").toInt(), i + 1);
                brutto += positions[i].value("FVP_BRUTTO").toDouble();
            }
            QVERIFY(h.value("FV_BRUTTO").toDouble() == double(brutto));
            QCOMPARE(h.value("FV_BRUTTO_SLOWNIE").toString(),
                     AmountInWords(h.value("FV_BRUTTO").toDouble()));
        }
    }
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // With the workstation flag as its first argument, the executable runs one workstation and
    // never starts the test runner.
    if (argc > 1 && qstrcmp(argv[1], kInvoiceArgument) == 0)
        return invoiceOrders(app.arguments());
    TestCreateInvoice test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_createinvoice.moc"
