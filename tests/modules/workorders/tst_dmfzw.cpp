/*
 * Tests TdmfZW, the work-order data module, on the demo data. It covers order and position
 * defaults, order and invoice numbering across a year end, pricing from catalogue items with the
 * order's discount, totals rounded as an invoice states them, joined and calculated list fields,
 * the detail datasets that follow the current order, and the messages and exceptions of refused
 * saves and deletes. Before each slot, init builds a fresh TestDatabase and ScriptedMessages;
 * cleanup drops both, together with the "other" connection, so no slot sees another slot's
 * triggers or writes. module and editedOrder write garo.ini, then open the order list before
 * locating an order whose positions follow it. Stored values are checked with SQL on the test's
 * connection, and shown values through the datasets.
 */
#include "data/connection.h"
#include "data/errors.h"
#include "data/messages.h"
#include "data/rules.h"
#include "data/transaction.h"
#include "modules/catalogue/dmfasortyment.h"
#include "modules/workorders/dmfzw.h"
#include "modules/workorders/orderrules.h"
#include "orderfixture.h"
#include "scriptedmessages.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>
#include <optional>

using namespace garo;

// TdmfZW on the demo data: new orders and positions, numbering, pricing and the discount,
// totals, the joined and calculated fields, the links and the error messages.
class TestDmfZW : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void newOrderDefaults();
    void orderNumbersAcrossYearEnd();
    void invoiceNumbersAcrossYearEnd();
    void estimateFillsMaximumWhileZero_data();
    void estimateFillsMaximumWhileZero();

    void newPositionDefaults();
    void newPositionVatFromIni_data();
    void newPositionVatFromIni();
    void positionValuesStoredUnrounded();
    void lineValueBeyondTheLimitRefused();
    void pickedItemGivesPriceAndVatPercent_data();
    void pickedItemGivesPriceAndVatPercent();
    void positionWithoutItemIsRefused();

    void discountWrittenWithTheOrder();
    void positionSavedBeforeTheOrder();
    void failedSaveWritesNeitherHalf_data();
    void failedSaveWritesNeitherHalf();
    void staleWindowTakesTheStoredDiscount();
    void discountOutsideRangeRefused();
    void totalsAsTheInvoiceStatesThem_data();
    void totalsAsTheInvoiceStatesThem();

    void calculatedFieldsOfTheList_data();
    void calculatedFieldsOfTheList();
    void detailsFollowTheOrder();
    void activeMechanicsBySurname();
    void invoicesFollowOrdersOnlyWhileTheyAreOpen();
    void refusalsAreTold_data();
    void refusalsAreTold();

    void positionEntryChecked_data();
    void positionEntryChecked();
    void invoicedOrderKeepsWhatTheInvoiceCopied_data();
    void invoicedOrderKeepsWhatTheInvoiceCopied();
    void invoicedOrderKeepsItsPositions();

private:
    // A new position in insert mode, of the kind of catalogue item `item`, in a new order with
    // a 10 % discount; the catalogue stands at the item.
    struct Picking
    {
        std::unique_ptr<TdmfZW> dm;
        std::unique_ptr<TdmfAsortyment> catalogue;
        Dataset *position;
    };
    Picking newPosition(AsortKind kind, int item);
    std::unique_ptr<TdmfZW> module();
    // A module with `order` current in Edit state and both position lists open.
    std::unique_ptr<TdmfZW> editedOrder(int order);
    QVariant scalar(const QString &sql) const { return m_db->scalar(sql); }
    // Another workstation's connection to the test's database.
    QSqlDatabase otherWorkstation();

    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<ScriptedMessages> m_messages;
};

void TestDmfZW::init()
{
    // A fresh database for every slot, so triggers, exceptions and discounts created by one slot
    // never reach the next.
    m_db = std::make_unique<test::TestDatabase>();
    // Records the messages the module shows; refusalsAreTold reads them back through shown().
    m_messages = std::make_unique<ScriptedMessages>();
}

void TestDmfZW::cleanup()
{
    m_messages.reset();
    // The "other" connection is closed and removed before the database file it points at goes
    // away. database(name, false) gets it without opening it.
    QSqlDatabase::database("other", false).close();
    QSqlDatabase::removeDatabase("other");
    m_db.reset();
}

QSqlDatabase TestDmfZW::otherWorkstation()
{
    // Reuses the "other" connection if a slot already opened it; otherwise it is opened on this
    // slot's database file.
    QSqlDatabase other = QSqlDatabase::database("other", false);
    if (other.isOpen())
        return other;
    other = test::connectEmbedded(m_db->path(), "other");
    return other;
}

std::unique_ptr<TdmfZW> TestDmfZW::module()
{
    QFile ini(m_db->folder() + "/garo.ini");
    if (!ini.open(QIODevice::WriteOnly))
        qFatal("garo.ini cannot be written");
    // Default VAT rate key 1 and unit key 1 go to the [defaults] section; these are the 23 % and
    // the unit that newPositionDefaults expects. The file must exist before Config reads the
    // folder.
    ini.write("[defaults]\nstawka_vat=1\njednostka_miary=1\n[parameters]\nk_ua_id=1\n");
    ini.close();
    return std::make_unique<TdmfZW>(m_db->db(), Config(m_db->folder()));
}

std::unique_ptr<TdmfZW> TestDmfZW::editedOrder(int order)
{
    auto dm = module();
    // The order list is opened before the position lists, which then show the positions of
    // whichever order is current.
    dm->qryZW()->open();
    dm->qryZwPozUs()->open();
    dm->qryZwPozCiM()->open();
    // Without the order, every check after this would test the wrong record, so the run stops.
    if (!dm->qryZW()->locate("ZW_ID", order))
        qFatal("the order is not in the list");
    dm->qryZW()->edit();
    return dm;
}

TestDmfZW::Picking TestDmfZW::newPosition(AsortKind kind, int item)
{
    // The 10 % discount is why the pricing tests expect discounted values of 90 %.
    const int order = test::addOrder(m_db->db(), {.discount = 10});
    Picking picking {.dm = module(), .catalogue = {}, .position = nullptr};
    // The catalogue module is built with the work-order module's Config.
    picking.catalogue = std::make_unique<TdmfAsortyment>(m_db->db(), picking.dm->config());
    // The catalogue is limited to the kind before the item is looked up; locate must find the item
    // in that listing.
    picking.catalogue->showKind(kind);
    if (!picking.catalogue->qryAsortyment()->locate("A_ID", item))
        qFatal("catalogue item %d is missing", item);
    picking.dm->qryZW()->open();
    if (!picking.dm->qryZW()->locate("ZW_ID", order))
        qFatal("order %d is not listed", order);
    // Services go to qryZwPozUs and every other kind to qryZwPozCiM. The position is appended
    // after its order is current, so it belongs to that order.
    picking.position
        = kind == AsortKind::Service ? picking.dm->qryZwPozUs() : picking.dm->qryZwPozCiM();
    picking.position->open();
    picking.position->append();
    return picking;
}

// Gathers a column's integer values in the dataset's row order, so a test can compare both the
// contents and the order of a list.
static QList<int> keys(const Dataset &q, const QString &field)
{
    QList<int> out;
    for (int row = 0; row < q.rowCount(); ++row)
        out << q.value(row, q.fieldIndex(field)).toInt();
    return out;
}

void TestDmfZW::newOrderDefaults()
{
    auto dm = module();
    // A fixed clock makes the defaulted dates and the year in the order number predictable.
    dm->setClock([] { return QDate(2031, 3, 10); });
    Dataset &zw = *dm->qryZW();
    zw.open();
    // GEN_ID with step 0 reads the generator without advancing it, so the key drawn by append is
    // one more.
    const int nextKey
        = scalar("SELECT GEN_ID(g_zlecenia_warsztatowe, 0) FROM rdb$database").toInt() + 1;
    zw.append();
    QCOMPARE(zw.value("ZW_ID").toInt(), nextKey);
    // The first order number of a year that has no orders yet.
    QCOMPARE(zw.text("ZW_NR"), "ZW/2031/1");
    for (const char *date : {"ZW_DATA", "ZW_TERM_REALIZ", "ZW_FAKT_DATA", "ZW_DATA_ZAPLATY"})
        QCOMPARE(zw.value(date).toDate(), QDate(2031, 3, 10));
    // The payment term defaults to seven days after the clock's date.
    QCOMPARE(zw.value("ZW_PLA_TERMIN").toDate(), QDate(2031, 3, 17));
    for (const char *flag : {"ZW_F_ZAKONCZONE", "ZW_F_CZEKA_NA_CZE", "ZW_F_GWARANCYJNE",
                             "ZW_F_JAZDA_PR", "ZW_F_FAKTURA", "ZW_F_NIEZGL", "ZW_F_ZAPLACONO"}) {
        // Flags start at 0, never null, so the lists filter and display them without special
        // cases.
        QVERIFY2(!zw.isNull(flag) && zw.value(flag).toInt() == 0, flag);
    }
    QCOMPARE(zw.text("ZW_FORMA_PLATN"), "gotówka");
    // ZW_F_PRZEGLAD is compared as the text "0".
    QCOMPARE(zw.text("ZW_F_PRZEGLAD"), "0");
    QCOMPARE(zw.value("ZW_KOSZT_SZAC").toDouble(), 0.0);
    QCOMPARE(zw.value("ZW_KOSZT_MAX").toDouble(), 0.0);
    for (const char *empty : {"ZW_MCH_ID", "ZW_P_ID", "ZW_STAN_LICZNIKA", "ZW_FAKT_NR",
                              "ZW_RABAT_PROCENT", "ZW_PRZEGLAD", "ZW_OPIS_CZYN"})
        QVERIFY2(zw.isNull(empty), empty);
    // The calculated finished marker shows "-" for an unfinished order.
    QCOMPARE(zw.text("clc_f_zakonczone"), "-");
    QCOMPARE(zw.value("clc_jest_faktura").toBool(), false);

    // Saved at once, as the list does: the discount takes the column's default.
    QVERIFY(zw.post());
    // The discount was null before the post and reads as 0 after it, both in the dataset and in
    // the table.
    QCOMPARE(zw.value("ZW_RABAT_PROCENT").toDouble(), 0.0);
    QCOMPARE(scalar(QString("SELECT zw_rabat_procent FROM zlecenia_warsztatowe WHERE zw_id = %1")
                        .arg(nextKey))
                 .toDouble(),
             0.0);
}

void TestDmfZW::orderNumbersAcrossYearEnd()
{
    auto dm = module();
    Dataset &zw = *dm->qryZW();
    zw.open();
    QDate today(2030, 12, 31);
    // The clock captures `today` by reference, so the test can move the date between appends.
    dm->setClock([&today] { return today; });
    zw.append();
    QCOMPARE(zw.text("ZW_NR"), "ZW/2030/1");
    QVERIFY(zw.post());
    zw.append();
    QCOMPARE(zw.text("ZW_NR"), "ZW/2030/2");
    // Cancelled after its number was drawn; the comment further down shows that the number is not
    // handed out again.
    zw.cancel();
    // A new year starts its own series at 1.
    today = QDate(2031, 1, 1);
    zw.append();
    QCOMPARE(zw.text("ZW_NR"), "ZW/2031/1");
    QVERIFY(zw.post());
    // Back in the earlier year, its series carries on from where it stood.
    today = QDate(2030, 12, 30);
    zw.append();
    // The cancelled ZW/2030/2 stays used up.
    QCOMPARE(zw.text("ZW_NR"), "ZW/2030/3");
}

void TestDmfZW::invoiceNumbersAcrossYearEnd()
{
    const int december = test::addOrder(m_db->db(), {.invoiceDate = QDate(2030, 12, 31)});
    const int january = test::addOrder(m_db->db(), {.invoiceDate = QDate(2031, 1, 2)});
    // An order with no invoice date, for which no number can be built.
    const int undated = test::addOrder(m_db->db(), {.invoiceDate = QDate()});
    auto dm = module();
    Dataset &zw = *dm->qryZW();
    zw.open();
    QVERIFY(zw.locate("ZW_ID", december));
    zw.edit();
    // The number is sequence/month/year of the invoice date, and each call draws the next one, so
    // a second call on the same order gives 2.
    dm->GenerateInvoiceNumber();
    QCOMPARE(zw.text("ZW_FAKT_NR"), "1/12/2030");
    dm->GenerateInvoiceNumber();
    QCOMPARE(zw.text("ZW_FAKT_NR"), "2/12/2030");
    QVERIFY(zw.post());
    // In browse mode the order is put into edit mode first.
    QVERIFY(zw.locate("ZW_ID", january));
    dm->GenerateInvoiceNumber();
    QCOMPARE(zw.state(), Dataset::State::Edit);
    QCOMPARE(zw.text("ZW_FAKT_NR"), "1/1/2031");
    QVERIFY(zw.post());
    QCOMPARE(
        scalar(QString("SELECT zw_fakt_nr FROM zlecenia_warsztatowe WHERE zw_id = %1").arg(january))
            .toString(),
        "1/1/2031");

    // The count of number series shows that a failed generation leaves no series behind.
    const int series = scalar("SELECT COUNT(*) FROM auto_gen_nr").toInt();
    QVERIFY(zw.locate("ZW_ID", undated));
    QVERIFY_THROWS_EXCEPTION(Error, dm->GenerateInvoiceNumber());
    // The throw leaves the invoice number empty.
    QVERIFY(zw.isNull("ZW_FAKT_NR"));
    QCOMPARE(scalar("SELECT COUNT(*) FROM auto_gen_nr").toInt(), series);
}

void TestDmfZW::estimateFillsMaximumWhileZero_data()
{
    // Steps: "S<n>" assigns the estimate, "M<n>" the maximum, "M" clears the maximum.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<double>("maximum");
    QTest::newRow("estimate on a zero maximum") << QStringList {"S500"} << 500.0;
    QTest::newRow("second estimate keeps it") << QStringList {"S500", "S600"} << 500.0;
    QTest::newRow("maximum cleared to zero") << QStringList {"S500", "S600", "M0", "S650"} << 650.0;
    QTest::newRow("empty maximum counts as zero") << QStringList {"M", "S300"} << 300.0;
    QTest::newRow("maximum typed first") << QStringList {"M1000", "S800"} << 1000.0;
    // After append the new record starts from a zero maximum, takes its first estimate as the
    // maximum and keeps it at the second.
    QTest::newRow("typed twice into a new order") << QStringList {"new", "S800", "S900"} << 800.0;
}

void TestDmfZW::estimateFillsMaximumWhileZero()
{
    QFETCH(QStringList, steps);
    const int order = test::addOrder(m_db->db(), {});
    auto dm = module();
    Dataset &zw = *dm->qryZW();
    zw.open();
    QVERIFY(zw.locate("ZW_ID", order));
    zw.edit();
    // Steps run in order on the edited order, or on a newly appended one after "new".
    for (const QString &step : std::as_const(steps)) {
        if (step == "new")
            zw.append();
        else if (step == "M")
            zw.clearValue("ZW_KOSZT_MAX");
        else
            zw.setValue(step[0] == 'S' ? "ZW_KOSZT_SZAC" : "ZW_KOSZT_MAX", step.mid(1).toDouble());
    }
    // The maximum copies the estimate only while it is zero or empty. Once it is set, by an
    // estimate or typed in, later estimates leave it alone.
    QTEST(zw.value("ZW_KOSZT_MAX").toDouble(), "maximum");
}

void TestDmfZW::newPositionDefaults()
{
    // Forty positions saved in other orders: the next ordinal is 41 (the demo's own count).
    const int saved = scalar("SELECT COUNT(*) FROM zw_pozycje").toInt();
    const int order = test::addOrder(m_db->db(), {});
    auto dm = module();
    dm->qryZW()->open();
    QVERIFY(dm->qryZW()->locate("ZW_ID", order));
    for (Dataset *q : {dm->qryZwPozUs(), dm->qryZwPozCiM()}) {
        q->open();
        // Read again on each pass, because the first pass's append already drew a key.
        const int nextKey = scalar("SELECT GEN_ID(g_zw_pozycje, 0) FROM rdb$database").toInt() + 1;
        q->append();
        QCOMPARE(q->value("ZWP_ID").toInt(), nextKey);
        QCOMPARE(q->value("ZWP_ZW_ID").toInt(), order);
        // The ordinal is one more than the count of saved positions taken above.
        QCOMPARE(q->value("ZWP_LP").toInt(), saved + 1);
        // The service list marks its new positions as services and the parts list marks them as
        // not.
        QCOMPARE(q->value("ZWP_F_USLUGA").toInt(), q == dm->qryZwPozUs() ? 1 : 0);
        QCOMPARE(q->value("ZWP_ILOSC").toDouble(), 1.0);
        QCOMPARE(q->text("ZWA_JM_SKROT"), "szt.");
        QCOMPARE(q->value("ZWP_CENA").toDouble(), 0.0);
        // The default rate of garo.ini (1: 23 %) until an item brings its own.
        QCOMPARE(q->value("ZWP_VAT_PROCENT").toDouble(), 23.0);
        // Net values start at zero, not null, so the totals never meet a null.
        QVERIFY(!q->isNull("ZWP_WARTOSC_NETTO") && q->value("ZWP_WARTOSC_NETTO").toDouble() == 0);
        QVERIFY(!q->isNull("ZWP_WARTOSC_NETTO_R")
                && q->value("ZWP_WARTOSC_NETTO_R").toDouble() == 0);
        // No item is picked yet, so item key, code, name and rate key stay null.
        for (const char *empty : {"ZWP_A_ID", "ZWP_A_KOD", "ZWP_A_NAZWA", "ZWP_SVAT_ID"})
            QVERIFY2(q->isNull(empty), empty);
        q->cancel();
    }

    // The ordinal of a position in an empty table is 1.
    m_db->exec("DELETE FROM zw_pozycje");
    QCOMPARE(dm->NextPositionLp(), 1);
}

void TestDmfZW::newPositionVatFromIni_data()
{
    QTest::addColumn<QByteArray>("defaults"); // the [defaults] section of garo.ini
    QTest::addColumn<QVariant>("percent");
    QTest::newRow("8 %") << QByteArray("stawka_vat=2\n") << QVariant(8.0);
    QTest::newRow("exempt") << QByteArray("stawka_vat=5\n") << QVariant(0.0);
    // An unknown rate key or a non-numeric value leaves the percent null rather than falling back
    // to a default.
    QTest::newRow("no such rate") << QByteArray("stawka_vat=99\n") << QVariant();
    QTest::newRow("not a number") << QByteArray("stawka_vat=23%\n") << QVariant();
    // With no stawka_vat line at all, the percent is null too.
    QTest::newRow("missing") << QByteArray() << QVariant();
}

void TestDmfZW::newPositionVatFromIni()
{
    QFETCH(QByteArray, defaults);
    QFETCH(QVariant, percent);
    const int order = test::addOrder(m_db->db(), {});
    auto dm = module();
    // Read at each new position: changed while the module lives, it counts at once.
    test::writeGaroIni(m_db->folder(), "[defaults]\n" + defaults + "[parameters]\nk_ua_id=1\n");
    dm->qryZW()->open();
    QVERIFY(dm->qryZW()->locate("ZW_ID", order));
    Dataset &q = *dm->qryZwPozCiM();
    q.open();
    q.append();
    // Null exactly when a null is expected; otherwise the value is compared.
    QCOMPARE(q.value("ZWP_VAT_PROCENT").isNull(), percent.isNull());
    if (!percent.isNull())
        QCOMPARE(q.value("ZWP_VAT_PROCENT").toDouble(), percent.toDouble());
    // The rate key stays null; only a picked catalogue item sets it.
    QVERIFY(q.isNull("ZWP_SVAT_ID"));
    q.cancel();
}

void TestDmfZW::positionValuesStoredUnrounded()
{
    Picking picking = newPosition(AsortKind::Service, 24);
    Dataset &us = *picking.position;
    picking.dm->copyCatalogueItem(us, *picking.catalogue->qryAsortyment());
    us.setValue("ZWP_ILOSC", 2.5);
    us.setValue("ZWP_CENA", 13.3333);
    const double netto = us.value("ZWP_WARTOSC_NETTO").toDouble();
    const double nettoR = us.value("ZWP_WARTOSC_NETTO_R").toDouble();
    // Exact equality: the net is quantity times price, and the discounted net is 0.9 times that,
    // neither of them rounded. 2.5 × 13.3333 = 33.33325, and 90 % of it is 29.999925.
    QVERIFY(netto == 2.5 * 13.3333);
    QVERIFY(nettoR == 0.9 * (13.3333 * 2.5));
    QVERIFY(std::abs(netto - 33.33325) < 1e-9 && std::abs(nettoR - 29.999925) < 1e-9);
    // Only the display rounds: values to two places, so 29.999925 shows as 30,00, and the price to
    // four.
    QCOMPARE(us.displayText("ZWP_WARTOSC_NETTO"), "33,33");
    QCOMPARE(us.displayText("ZWP_WARTOSC_NETTO_R"), "30,00");
    QCOMPARE(us.displayText("ZWP_CENA"), "13,3333");
    QVERIFY(us.post());
    const QString stored
        = QString("SELECT %1 FROM zw_pozycje WHERE zwp_id = %2").arg("%1", us.text("ZWP_ID"));
    // The table holds the same unrounded doubles the dataset showed.
    QVERIFY(scalar(stored.arg("zwp_wartosc_netto")).toDouble() == netto);
    QVERIFY(scalar(stored.arg("zwp_wartosc_netto_r")).toDouble() == nettoR);
}

void TestDmfZW::lineValueBeyondTheLimitRefused()
{
    // Each number within a field's limit, but not their product: the quantity typed is
    // refused with the line value's field named, and the position keeps its values.
    Picking picking = newPosition(AsortKind::Service, 24);
    Dataset &us = *picking.position;
    picking.dm->copyCatalogueItem(us, *picking.catalogue->qryAsortyment());
    // 500,000,000 × 1.5 gives a net of 750,000,000, which fits. 3 would double it past the line
    // value's limit, although price and quantity each stay within their own.
    us.setValue("ZWP_CENA", 500000000.0);
    us.setValue("ZWP_ILOSC", 1.5);
    try {
        us.setValue("ZWP_ILOSC", 3.0);
        QFAIL("accepted");
    } catch (const ConversionError &e) {
        QVERIFY2(e.text().startsWith("Pole '" + us.field("ZWP_WARTOSC_NETTO").label()
                                     + "' przyjmuje liczby od -999"),
                 qPrintable(e.text()));
    }
    // The refused quantity is not kept; the values still come from 1.5, that is 750,000,000 net
    // and 675,000,000 after the 10 %.
    QCOMPARE(us.value("ZWP_ILOSC").toDouble(), 1.5);
    QCOMPARE(us.value("ZWP_WARTOSC_NETTO").toDouble(), 750000000.0);
    QCOMPARE(us.value("ZWP_WARTOSC_NETTO_R").toDouble(), 675000000.0);
    QVERIFY(us.post());
}

void TestDmfZW::pickedItemGivesPriceAndVatPercent_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("percent");
    // The rate row holds a fraction that becomes a whole percent rounded half to even: 0.085 gives
    // 8.5 and then 8, 0.095 gives 9.5 and then 10.
    QTest::newRow("0.085: half to the even 8") << 0.085 << 8.0;
    QTest::newRow("0.095: half to the even 10") << 0.095 << 10.0;
    QTest::newRow("0.225: half to the even 22") << 0.225 << 22.0;
    QTest::newRow("0.23") << 0.23 << 23.0;
    QTest::newRow("0.07") << 0.07 << 7.0;
    QTest::newRow("0") << 0.0 << 0.0;
}

void TestDmfZW::pickedItemGivesPriceAndVatPercent()
{
    QFETCH(double, rate);
    // A rate row with the given fraction; its key must come back as the position's rate key.
    const int rateKey = test::vatRate(m_db->db(), "T", rate);
    // Part 100, priced 120 and on that rate, is inserted directly so the test controls its
    // fraction.
    m_db->exec(QString("INSERT INTO asortyment (a_id, a_nazwa, a_kod, a_f_usluga, a_jm_id, a_cena,"
                       " a_svat_id) VALUES (100, 'Część T', 'CZ-T', 0, 3, 120, %1)")
                   .arg(rateKey));
    Picking picking = newPosition(AsortKind::MaterialOrPart, 100);
    Dataset &cim = *picking.position;
    // Quantity and description are typed before the item is picked, to show that picking keeps
    // them.
    cim.setValue("ZWP_ILOSC", 2.5);
    cim.setValue("ZWP_OPIS", "opis");
    picking.dm->copyCatalogueItem(cim, *picking.catalogue->qryAsortyment());
    QTEST(cim.value("ZWP_VAT_PROCENT").toDouble(), "percent");
    // Picking copies the rate key alongside the percent derived from it.
    QCOMPARE(cim.value("ZWP_SVAT_ID").toInt(), rateKey);
    QCOMPARE(cim.value("ZWP_A_ID").toInt(), 100);
    QCOMPARE(cim.text("ZWP_A_KOD"), "CZ-T");
    QCOMPARE(cim.text("ZWP_A_NAZWA"), "Część T");
    QCOMPARE(cim.text("ZWA_JM_SKROT"), "kpl.");
    QCOMPARE(cim.value("ZWP_CENA").toDouble(), 120.0);
    // Quantity and description stay; the price recomputed the values: 120 × 2.5 less 10 %.
    QCOMPARE(cim.value("ZWP_ILOSC").toDouble(), 2.5);
    QCOMPARE(cim.text("ZWP_OPIS"), "opis");
    QCOMPARE(cim.value("ZWP_WARTOSC_NETTO").toDouble(), 300.0);
    QCOMPARE(cim.value("ZWP_WARTOSC_NETTO_R").toDouble(), 270.0);
    QVERIFY(cim.post());
}

void TestDmfZW::positionWithoutItemIsRefused()
{
    const int order = test::addOrder(m_db->db(), {});
    auto dm = module();
    dm->qryZW()->open();
    QVERIFY(dm->qryZW()->locate("ZW_ID", order));
    Dataset &us = *dm->qryZwPozUs();
    us.open();
    us.append();
    try {
        // A service position with no item must be refused on post.
        us.post();
        QFAIL("a position without an item was saved");
    } catch (const Error &e) {
        // The refusal names a field that has to be filled.
        QVERIFY2(e.text().startsWith("Pole '"), qPrintable(e.text()));
    }
    // The row stays in insert mode for correcting, and nothing reached the table.
    QCOMPARE(us.state(), Dataset::State::Insert);
    QCOMPARE(
        scalar(QString("SELECT COUNT(*) FROM zw_pozycje WHERE zwp_zw_id = %1").arg(order)).toInt(),
        0);
}

// Three services and two parts of an order without discount.
static test::OrderSpec fivePositions()
{
    // Nets of 100, 91, 75, 39.9999 and 0.05. The last two, marked not a service, are the parts,
    // and the last one has its own 7 % rate.
    return {.positions = {{.quantity = 1, .price = 100},
                          {.quantity = 2, .price = 45.5},
                          {.quantity = 0.5, .price = 150},
                          {.quantity = 3, .price = 13.3333, .service = false},
                          {.quantity = 1, .price = 0.05, .vatPercent = 7, .service = false}}};
}

// Every saved position of `order` holds the values of `discount`.
static void verifyStoredValues(const QSqlDatabase &db, int order, double discount,
                               int positions = 5)
{
    // Exact comparison, so stored values must be computed just as lineValue and
    // discountedLineValue compute them; a rounding anywhere would fail.
    QSqlQuery q(db);
    QVERIFY(q.exec(QString("SELECT zwp_cena, zwp_ilosc, zwp_wartosc_netto, zwp_wartosc_netto_r"
                           " FROM zw_pozycje WHERE zwp_zw_id = %1")
                       .arg(order)));
    int count = 0;
    while (q.next()) {
        const double price = q.value(0).toDouble(), quantity = q.value(1).toDouble();
        QVERIFY(q.value(2).toDouble() == lineValue(price, quantity));
        QVERIFY(q.value(3).toDouble() == discountedLineValue(price, quantity, discount));
        ++count;
    }
    // The count also catches a position lost or duplicated by a repricing save.
    QCOMPARE(count, positions);
}

// Every position as `positions` shows it is priced with `discount`; the totals shown with them.
static void verifyShownValues(TdmfZW &dm, double discount)
{
    double net = 0;
    AmountTotals totals;
    int count = 0;
    // Walks both position lists and adds each position's amounts to totals, as the invoice rounds
    // them.
    for (Dataset *q : {dm.qryZwPozUs(), dm.qryZwPozCiM()}) {
        for (int row = 0; row < q->rowCount(); ++row, ++count) {
            const double price = q->value(row, q->fieldIndex("ZWP_CENA")).toDouble();
            const double quantity = q->value(row, q->fieldIndex("ZWP_ILOSC")).toDouble();
            const double shown = q->value(row, q->fieldIndex("ZWP_WARTOSC_NETTO_R")).toDouble();
            QCOMPARE(shown, discountedLineValue(price, quantity, discount));
            net += shown;
            totals.add(positionAmounts(lineValue(price, quantity), shown,
                                       q->value(row, q->fieldIndex("ZWP_VAT_PROCENT")).toDouble()));
        }
    }
    QCOMPARE(count, 5);
    // The raw sum is compared within 1e-9, since the order of adding doubles can change the last
    // bits.
    QVERIFY(std::abs(dm.qryZwSum()->value("ZW_SUM_NETTO_R").toDouble() - net) < 1e-9);
    // The totals boxes show them as the invoice will state them.
    QCOMPARE(dm.qryZwSum()->value("clc_sum_netto").toDouble(), totals.netDiscounted.toDouble());
    QCOMPARE(dm.qryZwSum()->value("clc_sum_brutto").toDouble(), totals.gross.toDouble());
}

// Read through the test's own connection, so only what was committed counts.
static double storedDiscount(const test::TestDatabase &db, int order)
{
    return db
        .scalar(QString("SELECT zw_rabat_procent FROM zlecenia_warsztatowe WHERE zw_id = %1")
                    .arg(order))
        .toDouble();
}

// A changed discount prices the positions anew in the window at once; the database gets the
// new values and the discount together, at the order's save, and never one without the other.
void TestDmfZW::discountWrittenWithTheOrder()
{
    const int order = test::addOrder(m_db->db(), fivePositions());
    // One position with a description: its save is written by a statement of its own.
    m_db->exec(QString("UPDATE zw_pozycje SET zwp_opis = 'opis' WHERE zwp_zw_id = %1"
                       " AND zwp_lp = 2")
                   .arg(order));
    auto dm = editedOrder(order);
    Dataset &zw = *dm->qryZW();
    dm->qryZwSum()->open();
    // The discounted total at the stored 0 %.
    const double before = dm->qryZwSum()->value("ZW_SUM_NETTO_R").toDouble();

    zw.setValue("ZW_RABAT_PROCENT", 5.0);
    verifyShownValues(*dm, 5);
    // Five per cent off every position makes the new total 95 % of the old one.
    QVERIFY(std::abs(dm->qryZwSum()->value("ZW_SUM_NETTO_R").toDouble() - 0.95 * before) < 1e-9);
    // Nothing has been written yet: positions and discount are still stored at 0.
    verifyStoredValues(m_db->db(), order, 0);
    QCOMPARE(storedDiscount(*m_db, order), 0.0);
    // Re-reading the totals while the discount is not saved still shows the new prices.
    dm->RefreshTotals();
    verifyShownValues(*dm, 5);

    // The order's save writes the discount and the repriced positions together.
    QVERIFY(zw.post());
    verifyStoredValues(m_db->db(), order, 5);
    QCOMPARE(storedDiscount(*m_db, order), 5.0);
    // Repricing keeps the descriptions in ordinal order; only position 2 has one, so the others
    // read "-".
    QCOMPARE(scalar(QString("SELECT LIST(COALESCE(zwp_opis, '-'), ',') FROM"
                            " (SELECT zwp_opis FROM zw_pozycje WHERE zwp_zw_id = %1"
                            " ORDER BY zwp_lp)")
                        .arg(order))
                 .toString(),
             "-,opis,-,-,-");

    // The same discount again: the save prices again whatever differs from it (here values
    // spoilt behind the window's back), although the order's own row has nothing to write.
    m_db->exec(QString("UPDATE zw_pozycje SET zwp_wartosc_netto = -1, zwp_wartosc_netto_r = -1"
                       " WHERE zwp_zw_id = %1")
                   .arg(order));
    zw.edit();
    // Assigning the same 5 % gives the order's row nothing new to write, yet the post must still
    // rewrite the spoilt position values.
    zw.setValue("ZW_RABAT_PROCENT", 5.0);
    QVERIFY(zw.post());
    verifyStoredValues(m_db->db(), order, 5);

    // A new position takes the order's discount as it stands.
    zw.edit();
    zw.setValue("ZW_RABAT_PROCENT", 10.0);
    Dataset &us = *dm->qryZwPozUs();
    us.append();
    us.setValue("ZWP_CENA", 200.0);
    // 200 less the unsaved 10 % gives 180.
    QCOMPARE(us.value("ZWP_WARTOSC_NETTO_R").toDouble(), 180.0);
    us.cancel();
    // Dropped, the discount leaves the database as it was.
    zw.cancel();
    verifyStoredValues(m_db->db(), order, 5);
    QCOMPARE(storedDiscount(*m_db, order), 5.0);
}

// A position saved while the order's new discount waits for its save is written priced with
// the stored one (and shown with the new one); the order's save then prices it with its own.
void TestDmfZW::positionSavedBeforeTheOrder()
{
    const int order = test::addOrder(m_db->db(), fivePositions());
    auto dm = editedOrder(order);
    dm->qryZwSum()->open();
    // The new 20 % waits in the window; it is not saved yet.
    dm->qryZW()->setValue("ZW_RABAT_PROCENT", 20.0);
    Dataset &cim = *dm->qryZwPozCiM();
    cim.first();
    cim.edit();
    cim.setValue("ZWP_ILOSC", 4.0);
    // The position's own save writes it priced at the stored 0 %, as the check below shows.
    QVERIFY(cim.post());
    verifyStoredValues(m_db->db(), order, 0);
    dm->RefreshTotals();
    verifyShownValues(*dm, 20);
    // The order's save then reprices all five positions at 20 %.
    QVERIFY(dm->qryZW()->post());
    verifyStoredValues(m_db->db(), order, 20);
}

// A save that fails on one position, or meets a position another workstation holds, writes
// neither the positions nor the discount; the window keeps both to be saved again.
void TestDmfZW::failedSaveWritesNeitherHalf_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("a position refused") << false;
    QTest::newRow("a position held by another workstation") << true;
}

void TestDmfZW::failedSaveWritesNeitherHalf()
{
    QFETCH(bool, held);
    const int order = test::addOrder(m_db->db(), fivePositions());
    const QString lp2 = QString("zwp_zw_id = %1 AND zwp_lp = 2").arg(order);
    if (!held) {
        // An exception and a BEFORE UPDATE trigger make the database refuse any update of position
        // 2.
        m_db->exec("CREATE EXCEPTION e_test_odmowa 'odmowa zapisu'");
        m_db->exec("CREATE TRIGGER t_test_odmowa FOR zw_pozycje BEFORE UPDATE AS BEGIN"
                   " IF (NEW.zwp_lp = 2) THEN EXCEPTION e_test_odmowa; END");
    }
    QSqlDatabase other = otherWorkstation();
    std::optional<Transaction> holding;
    if (held) {
        // The other connection updates position 2 inside an open transaction and holds its row
        // until `holding` is reset.
        holding.emplace(other, Transaction::Begin);
        execQuery(other, "UPDATE zw_pozycje SET zwp_opis = 'zajęta' WHERE " + lp2);
        // The lock wait is shortened so the save gives up soon; it is set back after the attempt.
        setLockWaitLimit(1000);
    }
    auto dm = editedOrder(order);
    Dataset &zw = *dm->qryZW();
    dm->qryZwSum()->open();
    zw.setValue("ZW_RABAT_PROCENT", 20.0);
    try {
        zw.post();
        QFAIL("the save went through");
    } catch (const DbError &e) {
        // A held row may show up either as an update conflict or as a lock timeout.
        if (held)
            QVERIFY2(isUpdateConflict(e) || dynamic_cast<const LockTimeout *>(&e),
                     qPrintable(e.text()));
        else
            QVERIFY2(e.text().contains("odmowa zapisu"), qPrintable(e.text()));
    }
    setLockWaitLimit(20000);
    // The holding transaction is dropped before the retry.
    holding.reset();
    verifyStoredValues(m_db->db(), order, 0);
    QCOMPARE(storedDiscount(*m_db, order), 0.0);
    // The window stays in edit mode with the unsaved 20 % still shown, ready to be saved again.
    QCOMPARE(zw.state(), Dataset::State::Edit);
    QCOMPARE(zw.value("ZW_RABAT_PROCENT").toDouble(), 20.0);
    verifyShownValues(*dm, 20);

    // Once nothing stands in the way, the same save writes both.
    if (!held)
        m_db->exec("DROP TRIGGER t_test_odmowa");
    QVERIFY(zw.post());
    verifyStoredValues(m_db->db(), order, 20);
    QCOMPARE(storedDiscount(*m_db, order), 20.0);
}

// A window read the order before another workstation saved a new discount: a position it
// adds is priced, written and shown with the stored discount, not the one the window shows.
void TestDmfZW::staleWindowTakesTheStoredDiscount()
{
    const int order = test::addOrder(m_db->db(), fivePositions());
    auto stale = editedOrder(order);
    {
        // A second module on the other connection saves 10 % while the stale window still holds
        // the earlier discount.
        TdmfZW otherModule(otherWorkstation(), stale->config());
        Dataset &zw = *otherModule.qryZW();
        zw.open();
        otherModule.qryZwPozUs()->open();
        otherModule.qryZwPozCiM()->open();
        QVERIFY(zw.locate("ZW_ID", order));
        zw.edit();
        zw.setValue("ZW_RABAT_PROCENT", 10.0);
        QVERIFY(zw.post());
    }
    TdmfAsortyment catalogue(m_db->db(), stale->config());
    catalogue.showKind(AsortKind::Service);
    QVERIFY(catalogue.qryAsortyment()->locate("A_ID", 24));
    Dataset &us = *stale->qryZwPozUs();
    us.append();
    stale->copyCatalogueItem(us, *catalogue.qryAsortyment());
    us.setValue("ZWP_CENA", 50.0);
    // Before the post the stale window prices at the discount it read, so 50 stays 50.
    QCOMPARE(us.value("ZWP_WARTOSC_NETTO_R").toDouble(), 50.0);
    QVERIFY(us.post());
    // After the post the position shows 45, priced at the stored 10 %.
    QCOMPARE(us.value("ZWP_WARTOSC_NETTO_R").toDouble(), 45.0);
    QCOMPARE(scalar(QString("SELECT zwp_wartosc_netto_r FROM zw_pozycje WHERE zwp_id = %1")
                        .arg(us.value("ZWP_ID").toInt()))
                 .toDouble(),
             45.0);
    // The stale window's save of its other fields leaves the stored discount alone.
    stale->qryZW()->setValue("ZW_UWAGI", "uwagi");
    QVERIFY(stale->qryZW()->post());
    QCOMPARE(storedDiscount(*m_db, order), 10.0);
    // Six positions now, the five plus the new one, all priced at 10 %.
    verifyStoredValues(m_db->db(), order, 10, 6);
}

// A discount outside 0-100 % would make the positions negative: refused before anything is
// recomputed, the order and its positions as they were.
void TestDmfZW::discountOutsideRangeRefused()
{
    const int order = test::addOrder(m_db->db(), fivePositions());
    auto dm = editedOrder(order);
    dm->qryZwSum()->open();
    Dataset &zw = *dm->qryZW();
    zw.setValue("ZW_RABAT_PROCENT", 10.0);
    // 10 % is saved first, so the refused values can be shown to leave a saved discount untouched.
    QVERIFY(zw.post());
    zw.edit();
    for (const double discount : {150.0, -5.0}) {
        try {
            zw.setValue("ZW_RABAT_PROCENT", discount);
            QFAIL("a discount outside 0-100 was taken");
        } catch (const Error &e) {
            QVERIFY2(e.text().contains("od 0 do 100"), qPrintable(e.text()));
        }
        // The refused value is not kept; the field still holds 10, and neither the shown nor the
        // stored positions were repriced.
        QCOMPARE(zw.value("ZW_RABAT_PROCENT").toDouble(), 10.0);
        verifyShownValues(*dm, 10);
        verifyStoredValues(m_db->db(), order, 10);
    }
    // The upper bound itself is accepted and saved.
    zw.setValue("ZW_RABAT_PROCENT", 100.0);
    QVERIFY(zw.post());
    verifyStoredValues(m_db->db(), order, 100);
}

void TestDmfZW::totalsAsTheInvoiceStatesThem_data()
{
    QTest::addColumn<QList<double>>("nets");
    QTest::addColumn<QList<double>>("percents");
    QTest::addColumn<QString>("expected"); // net, VAT, gross as shown; empty: no totals row
    // Each position rounded to grosze, then summed, as the invoice does: the gross is the net
    // and the VAT shown, never a sum rounded apart from them.
    QTest::newRow("10.004 / 2.204 / 12.208")
        << QList<double> {10.004} << QList<double> {2.204 / 10.004 * 100} << "10,00 2,20 12,20";
    // 16.70 at 5 % is 0.835, exactly half a grosz, which is shown as 0.84.
    QTest::newRow("half a grosz of VAT goes up")
        << QList<double> {16.70} << QList<double> {5} << "16,70 0,84 17,54";
    QTest::newRow("22 % and 7 %") << QList<double> {100, 50} << QList<double> {22, 7}
                                  << "150,00 25,50 175,50";
    QTest::newRow("three 0.05 at 22 %, rounded once")
        << QList<double> {0.05, 0.05, 0.05} << QList<double> {22, 22, 22} << "0,15 0,03 0,18";
    // 0.125 rounds up to 0.13.
    QTest::newRow("an exact half goes up")
        << QList<double> {0.125} << QList<double> {0} << "0,13 0,00 0,13";
    QTest::newRow("no positions") << QList<double> {} << QList<double> {} << "";
}

void TestDmfZW::totalsAsTheInvoiceStatesThem()
{
    QFETCH(QList<double>, nets);
    QFETCH(QList<double>, percents);
    QFETCH(QString, expected);
    test::OrderSpec spec;
    for (int i = 0; i < nets.size(); ++i) {
        // Each position gets its own rate code, T0, T1 and so on, carrying its percent.
        spec.positions.append(
            {.price = nets[i], .vatPercent = percents[i], .rateCode = QString("T%1").arg(i)});
    }
    const int order = test::addOrder(m_db->db(), spec);
    auto dm = module();
    dm->qryZW()->open();
    Dataset &sum = *dm->qryZwSum();
    sum.open();
    QVERIFY(dm->qryZW()->locate("ZW_ID", order));
    // With no positions, the totals dataset has no row and shows nothing.
    if (expected.isEmpty()) {
        QCOMPARE(sum.rowCount(), 0);
        QVERIFY(sum.isNull("clc_sum_brutto"));
        QCOMPARE(sum.displayText("clc_sum_netto"), "");
        return;
    }
    QCOMPARE(sum.displayText("clc_sum_netto") + ' ' + sum.displayText("clc_sum_vat") + ' '
                 + sum.displayText("clc_sum_brutto"),
             expected);
    // The values themselves are rounded, not only their display.
    for (const char *field : {"clc_sum_netto", "clc_sum_vat", "clc_sum_brutto"}) {
        const double value = sum.value(field).toDouble();
        // Rounding the value again must leave it unchanged, so the field holds the rounded amount
        // itself.
        QVERIFY2(value == roundMoney(value), field);
    }
}

void TestDmfZW::calculatedFieldsOfTheList_data()
{
    QTest::addColumn<int>("order"); // 0: an order of the test's own, without vehicle or mechanic
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("mechanic");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("invoice");
    QTest::newRow("finished, retired mechanic") << 1 << "WPI 4K721"
                                                << "Nowak Anna"
                                                << "Grabowski A."
                                                << "+-"
                                                << "";
    QTest::newRow("waiting for parts, no mechanic") << 6 << "WA 58213"
                                                    << "Zieliński Tomasz"
                                                    << ""
                                                    << "-+"
                                                    << "";
    QTest::newRow("invoiced") << 7 << "WPI 2975F"
                              << "Transport Kaczmarek"
                              << "Michalski S."
                              << "+-"
                              << "1/12/2026";
    QTest::newRow("no vehicle, no mechanic") << 0 << ""
                                             << ""
                                             << ""
                                             << "--"
                                             << "";
}

void TestDmfZW::calculatedFieldsOfTheList()
{
    QFETCH(int, order);
    // Data row 0 creates a bare order without vehicle or mechanic.
    if (order == 0)
        order = test::addOrder(m_db->db(), {});
    auto dm = module();
    Dataset &zw = *dm->qryZW();
    zw.open();
    // The list shows every order in the table, sorted by key.
    QCOMPARE(zw.rowCount(), scalar("SELECT COUNT(*) FROM zlecenia_warsztatowe").toInt());
    QCOMPARE(zw.sortField(), "ZW_ID");
    QVERIFY(zw.locate("ZW_ID", order));
    QTEST(zw.text("P_NR_REJ"), "plate");
    QTEST(zw.text("clc_klient"), "customer");
    QTEST(zw.text("clc_mechanik"), "mechanic");
    QTEST(zw.text("clc_f_zakonczone") + zw.text("clc_f_czeka_na_cze"), "flags");
    QTEST(zw.text("FV_NR"), "invoice");
    // The invoice flag follows the presence of a joined invoice number.
    QCOMPARE(zw.value("clc_jest_faktura").toBool(), !zw.text("FV_NR").isEmpty());
}

void TestDmfZW::detailsFollowTheOrder()
{
    const int bare = test::addOrder(m_db->db(), {});
    auto dm = module();
    Dataset &zw = *dm->qryZW();
    zw.open();
    for (Dataset *q :
         {dm->qryZwPozUs(), dm->qryZwPozCiM(), dm->qryZwSum(), dm->qryPojazd(), dm->qryKontrah()})
        q->open();
    // Order 2's positions are split by the service flag between the two lists.
    QVERIFY(zw.locate("ZW_ID", 2));
    QCOMPARE(keys(*dm->qryZwPozUs(), "ZWP_ID"), QList<int>({6, 7}));
    QCOMPARE(keys(*dm->qryZwPozCiM(), "ZWP_ID"), QList<int>({8, 9, 10}));
    QCOMPARE(dm->qryZwSum()->rowCount(), 1);
    QCOMPARE(dm->qryPojazd()->text("P_NR_REJ"), "WPI 1R772");
    QCOMPARE(dm->qryPojazd()->text("M_NAZWA"), "BMW");
    QCOMPARE(dm->qryKontrah()->value("K_ID").toInt(), 12);
    QCOMPARE(dm->qryKontrah()->text("clc_klient"), "Jankowski Krzysztof");
    QCOMPARE(dm->qryKontrah()->text("clc_kl_adres"), "ul. Warszawska 52");
    // The customer's discount is displayed with two decimals and a decimal comma.
    QCOMPARE(dm->qryKontrah()->displayText("K_RABAT_PROCENT"), "10,00");

    QVERIFY(zw.locate("ZW_ID", 6));
    QCOMPARE(keys(*dm->qryZwPozUs(), "ZWP_ID"), QList<int>({29, 30}));
    QCOMPARE(keys(*dm->qryZwPozCiM(), "ZWP_ID"), QList<int>({31}));
    QCOMPARE(dm->qryKontrah()->value("K_ID").toInt(), 3);

    // The customer is always the vehicle's owner of the moment.
    m_db->exec("UPDATE pojazdy SET p_k_id = 5 WHERE p_id = 2");
    // refreshAndRelocate rereads the list and returns to the same key, so the joined customer now
    // shows the vehicle's new owner.
    refreshAndRelocate(zw, "ZW_ID");
    QCOMPARE(zw.value("ZW_ID").toInt(), 6);
    QCOMPARE(zw.text("clc_klient"), "Wójcik Katarzyna");
    QCOMPARE(dm->qryKontrah()->value("K_ID").toInt(), 5);

    // An order with no positions, vehicle or customer leaves every detail dataset empty.
    QVERIFY(zw.locate("ZW_ID", bare));
    for (Dataset *q :
         {dm->qryZwPozUs(), dm->qryZwPozCiM(), dm->qryZwSum(), dm->qryPojazd(), dm->qryKontrah()})
        QVERIFY2(q->isEmpty(), qPrintable(q->objectName()));
}

void TestDmfZW::activeMechanicsBySurname()
{
    auto dm = module();
    Dataset &q = *dm->qryMechanicy();
    q.open();
    // Active mechanics sorted by surname, hence the key order 1, 4, 3, 2; the current row is the
    // first one.
    QCOMPARE(keys(q, "MCH_ID"), QList<int>({1, 4, 3, 2}));
    QCOMPARE(q.text("clc_mechanik"), "Kamiński R.");
}

void TestDmfZW::invoicesFollowOrdersOnlyWhileTheyAreOpen()
{
    auto dm = module();
    Dataset &fv = *dm->qryFV();
    Dataset &fvp = *dm->qryFVP();
    fv.open();
    fvp.open();
    // As in the invoice list, which never opens the orders: every invoice.
    QCOMPARE(fv.rowCount(), 2);
    Dataset &zw = *dm->qryZW();
    zw.open();
    // With the orders open, the invoices are narrowed to the current order's.
    QVERIFY(zw.locate("ZW_ID", 7));
    QCOMPARE(fv.rowCount(), 1);
    QCOMPARE(fv.text("FV_NR"), "1/12/2026");
    QCOMPARE(fv.text("ZW_NR"), "ZW/2026/5");
    QCOMPARE(fv.displayText("FV_BRUTTO"), "1208,74");
    QCOMPARE(fvp.rowCount(), 8);
    QStringList labels;
    for (int row = 0; row < fvp.rowCount(); ++row)
        labels << fvp.displayText(row, fvp.fieldIndex("clc_st_vat_skrot"));
    // The labels show each invoice position's rate by its short text, in position order.
    QCOMPARE(labels, QStringList({"23%", "23%", "8%", "23%", "23%", "23%", "23%", "np"}));
    QVERIFY(zw.locate("ZW_ID", 1));
    // An order without an invoice empties both invoice datasets.
    QCOMPARE(fv.rowCount(), 0);
    QCOMPARE(fvp.rowCount(), 0);
    // Closing the order list lifts the filter again.
    zw.close();
    QCOMPARE(fv.rowCount(), 2);
}

void TestDmfZW::refusalsAreTold_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("text"); // empty: the database's own error goes on
    QTest::addColumn<QString>("caption");
    const QString deleteCaption = "Błąd usuwania zapisu";
    const QString saveCaption = "Błąd zapisu do bazy danych";
    QTest::newRow("invoiced order deleted")
        << "order delete"
        << "Nie można usunąć zlecenia warsztatowego ponieważ jest w użyciu" << deleteCaption;
    QTest::newRow("order number repeated")
        << "order number"
        << "Zlecenie warsztatowe o takim kluczu już istnieje." << saveCaption;
    QTest::newRow("service key repeated")
        << "service key"
        << "Pozycja zlecenia warsztatowego o takim kluczu już istnieje." << saveCaption;
    QTest::newRow("part key repeated") << "part key"
                                       << ""
                                       << "";
    QTest::newRow("service delete refused")
        << "service delete"
        << "Nie można usunąć pozycji zlecenia warsztatowego ponieważ jest w "
           "użyciu"
        << deleteCaption;
    QTest::newRow("part delete refused")
        << "part delete"
        << "Nie można usunąć pozycji zlecenia warsztatowego ponieważ jest w "
           "użyciu"
        << deleteCaption;
    QTest::newRow("vehicle in use deleted")
        << "vehicle delete"
        << "Nie można usunąć pojazdu ponieważ jest w użyciu" << deleteCaption;
    QTest::newRow("invoice delete refused")
        << "invoice delete"
        << "Nie można usunąć faktury ponieważ jest w użyciu" << deleteCaption;
    QTest::newRow("invoice position delete refused")
        << "invoice position delete"
        << "Nie można usunąć pozycji faktury ponieważ jest w użyciu" << deleteCaption;
}

void TestDmfZW::refusalsAreTold()
{
    QFETCH(QString, refusal);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    // One exception and a BEFORE DELETE trigger on each of three tables make their deletes fail
    // inside the database.
    m_db->exec("CREATE EXCEPTION e_test_odmowa 'odmowa'");
    for (const char *table : {"zw_pozycje", "faktury", "fv_pozycje"}) {
        m_db->exec(QString("CREATE TRIGGER t_test_%1 FOR %1 BEFORE DELETE AS BEGIN"
                           " EXCEPTION e_test_odmowa; END")
                       .arg(table));
    }
    auto dm = module();
    Dataset &zw = *dm->qryZW();
    zw.open();
    for (Dataset *q :
         {dm->qryZwPozUs(), dm->qryZwPozCiM(), dm->qryPojazd(), dm->qryFV(), dm->qryFVP()})
        q->open();
    // The invoiced order 7, but for deleting a position order 1, which has no invoice: the
    // positions of an invoiced order are refused before the database is asked.
    const bool positionDelete = refusal == "service delete" || refusal == "part delete";
    QVERIFY(zw.locate("ZW_ID", positionDelete ? 1 : 7));
    const auto newPosition = [&](Dataset &q) {
        q.append();
        q.setValue("ZWP_ID", 32); // the key of a saved service
        q.setValue("ZWP_ZW_ID", 6); // of an order without an invoice, which takes positions
        q.setValue("ZWP_A_ID", 1);
        q.setValue("ZWP_A_KOD", "K");
        q.setValue("ZWP_A_NAZWA", "N");
        q.setValue("ZWP_SVAT_ID", 1);
        return q.post();
    };

    Dataset *target = nullptr;
    // Stays true when the action throws, so the check after the try only concerns actions that
    // returned.
    bool done = true;
    try {
        if (refusal == "order delete") {
            target = &zw;
            done = zw.remove();
        } else if (refusal == "order number") {
            target = &zw;
            zw.edit();
            zw.setValue("ZW_NR", "ZW/2025/9");
            done = zw.post();
        } else if (refusal == "service key" || refusal == "part key") {
            target = refusal == "service key" ? dm->qryZwPozUs() : dm->qryZwPozCiM();
            done = newPosition(*target);
        } else {
            target = refusal == "service delete" ? dm->qryZwPozUs()
                : refusal == "part delete"       ? dm->qryZwPozCiM()
                : refusal == "vehicle delete"    ? dm->qryPojazd()
                : refusal == "invoice delete"    ? dm->qryFV()
                                                 : dm->qryFVP();
            done = target->remove();
        }
        // Reached only when no exception left the module, and then a shown message must have been
        // expected.
        QVERIFY2(!text.isEmpty(), "the database's own error did not go on");
    } catch (const DbError &e) {
        QVERIFY2(text.isEmpty(), qPrintable(e.text()));
        // Only the repeated part key lets the database's own error through, with this code.
        QCOMPARE(e.code(), -803);
    }
    // An action whose refusal was told must also report that it did not complete.
    QVERIFY(!done || text.isEmpty());
    if (text.isEmpty()) {
        QVERIFY(m_messages->shown().isEmpty());
        return;
    }
    QCOMPARE(m_messages->shown().size(), 1);
    // A duplicate key adds a line naming the field; the first line is the rule's.
    QCOMPARE(m_messages->shown()[0].text.section('\n', 0, 0), text);
    QCOMPARE(m_messages->shown()[0].caption, caption);
    // A refused delete keeps the row; a refused save keeps it open for correcting.
    QVERIFY(target->currentRow() >= 0);
    if (refusal.endsWith("delete"))
        QCOMPARE(target->state(), Dataset::State::Browse);
    else
        QVERIFY(target->isEditing());
}

// A position is saved only with a quantity and price of zero or more and a name that is more
// than blanks; the refusal names the field and leaves the row open for correcting.
void TestDmfZW::positionEntryChecked_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error"); // empty: saved
    QTest::newRow("usual") << 2.0 << 15.5 << "Wymiana żarówki"
                           << "";
    QTest::newRow("nothing charged") << 0.0 << 0.0 << "Kontrola"
                                     << "";
    QTest::newRow("negative quantity") << -3.0 << 15.5 << "Wymiana żarówki"
                                       << "Pole 'Ilość' nie może mieć wartości ujemnej.";
    QTest::newRow("negative price") << 1.0 << -0.01 << "Wymiana żarówki"
                                    << "Pole 'Cena' nie może mieć wartości ujemnej.";
    QTest::newRow("blank name") << 1.0 << 15.5 << "   "
                                << "Pole 'Czynność obsługowa' musi mieć wartość.";
}

void TestDmfZW::positionEntryChecked()
{
    QFETCH(double, quantity);
    QFETCH(double, price);
    QFETCH(QString, name);
    QFETCH(QString, error);
    const int order = test::addOrder(m_db->db(), {.positions = {{.quantity = 1, .price = 10}}});
    auto dm = editedOrder(order);
    Dataset &position = *dm->qryZwPozUs();
    // The order's one service position is edited with the row's values.
    position.edit();
    position.setValue("ZWP_ILOSC", quantity);
    position.setValue("ZWP_CENA", price);
    position.setValue("ZWP_A_NAZWA", name);
    const QString saved = QString("SELECT zwp_ilosc || ' ' || zwp_cena || ' ' || zwp_a_nazwa"
                                  " FROM zw_pozycje WHERE zwp_zw_id = %1")
                              .arg(order);
    // The stored row before the attempt, read as one text, to show that a refused save changed
    // nothing.
    const QString before = scalar(saved).toString();
    try {
        QVERIFY(position.post());
        QVERIFY2(error.isEmpty(), "saved");
        QCOMPARE(position.value("ZWP_ILOSC").toDouble(), quantity);
    } catch (const Error &e) {
        QCOMPARE(e.text(), error);
        // The refused row stays in edit mode for correcting.
        QVERIFY(position.isEditing());
        QCOMPARE(scalar(saved).toString(), before);
    }
}

// Demo order 7 has invoice 1/12/2026: what the invoice copied is refused, naming the field and
// the invoice; notes and flags are saved (all but "Zapłacono", which follows the payments).
void TestDmfZW::invoicedOrderKeepsWhatTheInvoiceCopied_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("label"); // empty: saved
    QTest::newRow("notes") << "ZW_UWAGI" << QVariant("Klient odbierze w piątek") << "";
    QTest::newRow("completed") << "ZW_F_ZAKONCZONE" << QVariant(1) << "";
    QTest::newRow("mechanic") << "ZW_MCH_ID" << QVariant(2) << "";
    QTest::newRow("vehicle and customer") << "ZW_P_ID" << QVariant(3) << "Pojazd";
    QTest::newRow("discount") << "ZW_RABAT_PROCENT" << QVariant(5.0) << "Rabat";
    QTest::newRow("invoice number") << "ZW_FAKT_NR" << QVariant("9/12/2026") << "Nr faktury";
    QTest::newRow("invoice date") << "ZW_FAKT_DATA" << QVariant(QDate(2026, 12, 9))
                                  << "Data faktury";
    QTest::newRow("payment form") << "ZW_FORMA_PLATN" << QVariant("karta") << "Forma płatności";
    QTest::newRow("payment term") << "ZW_PLA_TERMIN" << QVariant(QDate(2026, 12, 29))
                                  << "Termin płatności";
    QTest::newRow("sale date") << "ZW_DATA_SPRZEDAZY" << QVariant(QDate(2026, 12, 5))
                               << "Data sprzedaży";
}

void TestDmfZW::invoicedOrderKeepsWhatTheInvoiceCopied()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, label);
    // Order 7 is the demo's invoiced order.
    auto dm = editedOrder(7);
    Dataset &zw = *dm->qryZW();
    const QString stored
        = QString("SELECT %1 FROM zlecenia_warsztatowe WHERE zw_id = 7").arg(field);
    const QVariant before = scalar(stored);
    try {
        // The discount is refused when assigned: it would reprice the positions at once.
        zw.setValue(field, value);
        QVERIFY(zw.post());
        QVERIFY2(label.isEmpty(), "saved");
        // A permitted field reaches the table exactly as it was set.
        QCOMPARE(scalar(stored).toString(), zw.value(field).toString());
    } catch (const Error &e) {
        QCOMPARE(e.text(),
                 QString("Pola '%1' nie można zmienić: do zlecenia wystawiono fakturę nr"
                         " 1/12/2026, która przejęła dane zlecenia. Zmienić można uwagi i"
                         " znaczniki zlecenia.")
                     .arg(label));
        // The stored value is untouched by the refusal.
        QCOMPARE(scalar(stored), before);
    }
}

// Its positions are the invoice's lines: none changed, added or repriced by another
// discount; saving them as they are (a repricing at the same discount) passes.
void TestDmfZW::invoicedOrderKeepsItsPositions()
{
    // The refusal text for positions, built for this invoice number.
    const QString refusal = lockedByInvoiceMessage("1/12/2026");
    QVERIFY(refusal.startsWith("Pozycji zlecenia nie można zmienić: do zlecenia wystawiono"
                               " fakturę nr 1/12/2026"));
    auto dm = editedOrder(7);
    Dataset &services = *dm->qryZwPozUs();
    const QVariant sum = scalar("SELECT SUM(zwp_wartosc_netto_r) FROM zw_pozycje"
                                " WHERE zwp_zw_id = 7");
    // Assigning 10 % raises nothing here, and the stored sum of discounted values stays as it was.
    dm->qryZW()->setValue("ZW_RABAT_PROCENT", 10.0);
    QCOMPARE(scalar("SELECT SUM(zwp_wartosc_netto_r) FROM zw_pozycje WHERE zwp_zw_id = 7"), sum);

    services.edit();
    services.setValue("ZWP_CENA", 70.0);
    try {
        services.post();
        QFAIL("the changed position was saved");
    } catch (const Error &e) {
        QCOMPARE(e.text(), refusal);
    }
    // Cancelled, so the list returns to its stored row.
    services.cancel();

    Dataset &parts = *dm->qryZwPozCiM();
    const int count = parts.rowCount();
    parts.append();
    parts.setValue("ZWP_A_ID", 1);
    parts.setValue("ZWP_A_KOD", "K");
    parts.setValue("ZWP_A_NAZWA", "Filtr");
    parts.setValue("ZWP_SVAT_ID", 1);
    // Adding a part to the invoiced order is refused as well, and the list keeps its count.
    QVERIFY_THROWS_EXCEPTION(Error, parts.post());
    parts.cancel();
    QCOMPARE(parts.rowCount(), count);

    // Nor deleted, whichever window asks.
    for (Dataset *positions : {&services, &parts}) {
        positions->first();
        try {
            positions->remove();
            QFAIL("the position was deleted");
        } catch (const Error &e) {
            QCOMPARE(e.text(), refusal);
        }
    }
    QCOMPARE(parts.rowCount(), count);
    // All eight positions of order 7 remain in the table.
    QCOMPARE(scalar("SELECT COUNT(*) FROM zw_pozycje WHERE zwp_zw_id = 7").toInt(), 8);
}

QTEST_MAIN(TestDmfZW)
#include "tst_dmfzw.moc"
