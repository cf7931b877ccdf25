/*
 * Checks invoices made through the program's own path against invoicing rules. Each data row may
 * edit buyer 4 and adds an order for vehicle 3. It then makes the invoice with TdmfZW and
 * CreateInvoice and compares the stored faktury row with the structured document that
 * exportKsefInvoice writes. A row expects one of three results: CreateInvoice refuses and no
 * invoice row is written; the export refuses and no file is written; or the document passes the
 * schema and holds the listed values. Each test starts from a fresh TestDatabase with a garo.ini
 * beside it and a ScriptedMessages that must end up showing nothing.
 */
#include "data/errors.h"
#include "data/settings.h"
#include "ksefxml.h"
#include "modules/invoicing/invoicecreation.h"
#include "modules/invoicing/ksefexport.h"
#include "orderfixture.h"
#include "scriptedmessages.h"

#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

using namespace garo;
using test::Document;
using test::OrderSpec;
using test::PositionSpec;
using test::Schema;

namespace {

using Values = QList<std::pair<QString, QString>>;
using Paths = QList<std::pair<QString, QStringList>>;

// One invoice made the program's way (order → CreateInvoice → structured invoice) for the
// owner of demo vehicle 3, customer 4 "Transport Drogowy Kaczmarek Sp. j." (a business with
// NIP 1230597189, ul. Pijarska 44, 05-530 Góra Kalwaria), and what the law wants of it.
struct LawCase
{
    QString customer = {}; // SET clause applied to customer 4 first
    OrderSpec order = {}; // its vehicle is 3
    QString basis = {}; // the workshop's basis of exemption; empty: none set
    QString refusedToCreate = {}; // the refusal of CreateInvoice; empty: made
    // Compared only when non-empty, each formatted by amount() so stored doubles compare as
    // two-decimal texts.
    QStringList totals = {}; // FV_NETTO_R, FV_KWOTA_VAT, FV_BRUTTO
    // Compared after QDate values are turned into ISO text and all others into toString(), so a
    // NULL column is expected as "".
    Values header = {}; // columns of faktury and their texts
    QString refusedToExport = {}; // a part of the export's refusal; empty: exported
    // An empty expected list means the path must not occur in the document at all.
    Paths document = {}; // paths of the document and all their values
};

// Appended to by rows with ", k_nip = ..." so that the whole text stays one SET clause.
const QString kBusiness = QStringLiteral("k_f_przedsiebiorca = 1");
// Clears both the domestic and the EU tax number, so nothing can make the person look like a
// taxpayer.
const QString kPerson = QStringLiteral("k_f_przedsiebiorca = 0, k_nip = NULL, k_nip_ue = NULL");

// A part (service = false). The rate code stays empty unless a row names one such as "np", "oo" or
// "zw".
PositionSpec part(double quantity, double price, double percent = 23, const QString &rate = {})
{
    return {.quantity = quantity,
            .price = price,
            .vatPercent = percent,
            .service = false,
            .rateCode = rate};
}

// Same as part() but flagged as a service, which matters for split payment: "no MPP for services"
// stays at "2" even at 20 000 zł.
PositionSpec service(double quantity, double price, double percent = 23, const QString &rate = {})
{
    return {.quantity = quantity,
            .price = price,
            .vatPercent = percent,
            .service = true,
            .rateCode = rate};
}

// A null or non-numeric value reads as 0.00. Fixed two decimals make a stored 251.83 and a stored
// 251.830000001 compare equal.
QString amount(const QVariant &value)
{
    return QString::number(value.toDouble(), 'f', 2);
}

// Config(m_db->folder()) in module() reads this file, so it must exist before any module is built.
// The qFatal aborts the whole run, not only one row.
void writeConfig(const QString &folder)
{
    QFile ini(folder + "/garo.ini");
    if (!ini.open(QIODevice::WriteOnly))
        qFatal("garo.ini cannot be written");
    // Only the [parameters] key k_ua_id is written; every other setting is left to its default.
    ini.write("[parameters]\nk_ua_id=1\n");
}

} // namespace

// Needed so that QTest::addColumn<LawCase> and QFETCH can carry the struct through QVariant.
Q_DECLARE_METATYPE(LawCase)

class TestInvoiceLaw : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void invoices_data();
    void invoices();
    void marksStayAsMadeWhenTheOrderChanges();

private:
    std::unique_ptr<TdmfZW> module();
    // The invoice of `order` made as the detail window makes it; its FV_ID.
    int create(int order);

    // Loaded once; initTestCase() refuses to run anything if it reported load errors.
    Schema m_schema;
    QTemporaryDir m_tempDir;
    // Set from GARO_TEST_OUTPUT so the written documents can be kept and inspected, and otherwise
    // from the temporary directory, which disappears with the test object.
    QString m_outputDir;
    // Replaced in init(), so every data row starts from the same demo data whatever the previous
    // row's UPDATE did.
    std::unique_ptr<test::TestDatabase> m_db;
    // Replaced in init() together with the database. cleanup() fails the row if any message was
    // shown during it.
    std::unique_ptr<ScriptedMessages> m_messages;
    // A fixed creation time, so repeated runs write identical documents.
    const KsefOptions m_options {.created = QDateTime(QDate(2026, 12, 16), QTime(9, 30), Qt::UTC)};
};

void TestInvoiceLaw::initTestCase()
{
    QVERIFY2(m_schema.loadErrors().isEmpty(), qPrintable(m_schema.loadErrors()));
    m_outputDir = qEnvironmentVariable("GARO_TEST_OUTPUT");
    if (m_outputDir.isEmpty())
        m_outputDir = m_tempDir.path();
    QVERIFY(QDir().mkpath(m_outputDir));
}

void TestInvoiceLaw::init()
{
    // QtTest calls init() before each test function and before each of its data rows.
    m_db = std::make_unique<test::TestDatabase>();
    m_messages = std::make_unique<ScriptedMessages>();
    // Must follow the database's creation because the folder belongs to it.
    writeConfig(m_db->folder());
}

void TestInvoiceLaw::cleanup()
{
    // A dialog raised anywhere during the row fails it, even when every comparison passed.
    QVERIFY(m_messages->shown().isEmpty());
    // The messages go before the database they may have been reading from.
    m_messages.reset();
    m_db.reset();
}

std::unique_ptr<TdmfZW> TestInvoiceLaw::module()
{
    auto dm = std::make_unique<TdmfZW>(m_db->db(), Config(m_db->folder()));
    // The five datasets the invoice creation reads and writes. Each is opened on the same
    // connection so CreateInvoice sees the order just added.
    for (Dataset *q : {dm->qryZW(), dm->qryPojazd(), dm->qryKontrah(), dm->qryFV(), dm->qryFVP()})
        q->open();
    return dm;
}

int TestInvoiceLaw::create(int order)
{
    auto dm = module();
    // Makes the order the current row of qryZW. A missing order ends the run, since later rows
    // would be meaningless too.
    if (!dm->qryZW()->locate("ZW_ID", order))
        qFatal("order %d is not listed", order);
    dm->GenerateInvoiceNumber();
    // A true result is taken to mean the order already had an invoice, so nothing new was made.
    if (CreateInvoice(*dm, order))
        qFatal("order %d had an invoice", order);
    // Reads the key from qryFV's current row, which is expected to be the invoice just made.
    return dm->qryFV()->value("FV_ID").toInt();
}

void TestInvoiceLaw::invoices_data()
{
    QTest::addColumn<LawCase>("c");

    // Half a grosz goes up, on the decimal typed (art. 106e ust. 11).
    QTest::newRow("half-grosz values")
        << LawCase {.order = {.positions = {part(4.5, 52.25), service(1, 16.70, 5)}},
                    .totals = {"251.83", "54.92", "306.75"},
                    .document = {{"Fa/FaWiersz/P_11", {"235.13", "16.70"}},
                                 {"Fa/P_13_1", {"235.13"}},
                                 {"Fa/P_14_1", {"54.08"}},
                                 {"Fa/P_13_3", {"16.70"}},
                                 {"Fa/P_14_3", {"0.84"}},
                                 {"Fa/P_15", {"306.75"}}}};
    // 5 % off 16.70 is 15.865, stored as 15.87 with a discount P_10 of 0.83. VAT of 3.6501 gives
    // 3.65 and the gross is 19.52. FV_NETTO keeps the undiscounted 16.7, and the amount in words
    // follows the discounted gross.
    QTest::newRow("discount to half a grosz")
        << LawCase {.order = {.discount = 5, .positions = {service(1, 16.70)}},
                    .totals = {"15.87", "3.65", "19.52"},
                    .header = {{"FV_NETTO", "16.7"},
                               {"FV_BRUTTO_SLOWNIE",
                                "dziewiętnaście złotych pięćdziesiąt dwa"
                                " grosze"}},
                    .document = {{"Fa/FaWiersz/P_10", {"0.83"}}, {"Fa/FaWiersz/P_11", {"15.87"}}}};
    // A person may be invoiced without a NIP (art. 106b ust. 3): no number, BrakID.
    QTest::newRow("private person")
        << LawCase {.customer = kPerson,
                    .order = {.positions = {part(1, 100)}},
                    .totals = {"100.00", "23.00", "123.00"},
                    .header = {{"FV_NAB_NIP", ""}, {"FV_F_MPP", "0"}},
                    .document = {{"Podmiot2/DaneIdentyfikacyjne/BrakID", {"1"}},
                                 {"Podmiot2/DaneIdentyfikacyjne/NIP", {}}}};
    // The creating module must refuse before writing anything, since a business cannot be invoiced
    // without a tax number.
    QTest::newRow("business without NIP")
        << LawCase {.customer = kBusiness + ", k_nip = NULL",
                    .order = {.positions = {part(1, 100)}},
                    .refusedToCreate = "Nie można wygenerować faktury do tego zlecenia, ponieważ"
                                       " NIP klienta jest pusty."};
    // With no street, the house number joins the locality in the first address line, and the
    // second line is the postcode and post office.
    QTest::newRow("village without streets") << LawCase {
        .customer = "k_ulica = NULL, k_nr_domu = '47', k_miejscowosc = 'Prażmów',"
                    " k_kod_pocztowy = '05-505', k_poczta = 'Prażmów'",
        .order = {.positions = {service(1, 50)}},
        .header = {{"FV_NAB_ADRES", "Prażmów 47"}, {"FV_NAB_KOD_POCZTA", "05-505 Prażmów"}},
        .document = {{"Podmiot2/Adres/AdresL1", {"Prażmów 47"}},
                     {"Podmiot2/Adres/AdresL2", {"05-505 Prażmów"}}}};
    // A country prefix, spaces and dashes are stripped, so both the header and the document carry
    // the ten digits alone.
    QTest::newRow("NIP as typed") << LawCase {
        .customer = "k_nip = 'PL 123-059-71-89'",
        .order = {.positions = {service(1, 50)}},
        .header = {{"FV_NAB_NIP", "1230597189"}},
        .document = {{"Podmiot2/DaneIdentyfikacyjne/NIP", {"1230597189"}}}};
    // Never silently "no tax ID": the buyer would not find the invoice in KSeF.
    QTest::newRow("wrong check digit")
        << LawCase {.customer = "k_nip = '1230597188'",
                    .order = {.positions = {service(1, 50)}},
                    .header = {{"FV_NAB_NIP", "1230597188"}},
                    .refusedToExport = "NIP nabywcy „1230597188” nie jest poprawnym numerem NIP"};
    // A service to a business of another EU country is taxed there by the buyer.
    QTest::newRow("EU firm, service not subject")
        << LawCase {.customer = kBusiness
                        + ", k_nip = NULL, k_nip_ue = 'de 123 456 789', k_kraj = 'DE',"
                          " k_ulica = 'Hauptstraße', k_nr_domu = '5', k_kod_pocztowy = '10115',"
                          " k_poczta = 'Berlin'",
                    .order = {.positions = {service(2, 150, 0, "nie podlega")}},
                    .totals = {"300.00", "0.00", "300.00"},
                    .header = {{"FV_NAB_KRAJ", "DE"},
                               {"FV_NAB_NIP_UE", "DE123456789"},
                               {"FV_F_OO", "1"},
                               {"FV_NAB_ADRES", "Hauptstraße 5"}},
                    .document = {{"Podmiot2/DaneIdentyfikacyjne/KodUE", {"DE"}},
                                 {"Podmiot2/Adres/AdresL1", {"Hauptstraße 5"}},
                                 {"Podmiot2/DaneIdentyfikacyjne/NrVatUE", {"123456789"}},
                                 {"Podmiot2/Adres/KodKraju", {"DE"}},
                                 {"Fa/FaWiersz/P_12", {"np II"}},
                                 {"Fa/P_13_9", {"300.00"}},
                                 {"Fa/P_13_8", {}},
                                 {"Fa/Adnotacje/P_18", {"1"}}}};
    // The country stored as GR must appear as the EU code EL, while the VAT number passes through
    // unchanged.
    QTest::newRow("Greek firm") << LawCase {
        .customer = kBusiness + ", k_nip = NULL, k_nip_ue = '094259216', k_kraj = 'GR'",
        .order = {.positions = {service(1, 100, 0, "np")}},
        .document = {{"Podmiot2/DaneIdentyfikacyjne/KodUE", {"EL"}},
                     {"Podmiot2/DaneIdentyfikacyjne/NrVatUE", {"094259216"}},
                     {"Fa/FaWiersz/P_12", {"np II"}}}};
    // Outside the EU: the country's own tax number; a part abroad is simply not subject.
    QTest::newRow("Norwegian firm")
        << LawCase {.customer = kBusiness + ", k_nip = 'NO 974760673MVA', k_kraj = 'NO'",
                    .order = {.positions = {part(1, 100, 0, "np")}},
                    .document = {{"Podmiot2/DaneIdentyfikacyjne/KodKraju", {"NO"}},
                                 {"Podmiot2/DaneIdentyfikacyjne/NrID", {"NO 974760673MVA"}},
                                 {"Fa/FaWiersz/P_12", {"np I"}},
                                 {"Fa/Adnotacje/P_18", {"2"}}}};
    // The "oo" rate sets FV_F_OO on the stored invoice and puts the net into P_13_10.
    QTest::newRow("domestic reverse charge")
        << LawCase {.order = {.positions = {part(1, 1000, 0, "oo")}},
                    .header = {{"FV_F_OO", "1"}},
                    .document = {{"Fa/FaWiersz/P_12", {"oo"}},
                                 {"Fa/P_13_10", {"1000.00"}},
                                 {"Fa/Adnotacje/P_18", {"1"}}}};
    // Split payment: over 15 000 zł with a part of annex 15, for a taxpayer only.
    QTest::newRow("MPP for a firm")
        << LawCase {.order = {.positions = {part(1, 12195.13), service(1, 100)}},
                    .totals = {"12295.13", "2827.88", "15123.01"},
                    .header = {{"FV_F_MPP", "1"}},
                    .document = {{"Fa/Adnotacje/P_18A", {"1"}}}};
    // Same amounts as the row above, but a buyer who is a person never gets split payment.
    QTest::newRow("no MPP for a person")
        << LawCase {.customer = kPerson,
                    .order = {.positions = {part(1, 12195.13), service(1, 100)}},
                    .header = {{"FV_F_MPP", "0"}},
                    .document = {{"Fa/Adnotacje/P_18A", {"2"}}}};
    // Far above the limit, but with no part on the order the mark stays off.
    QTest::newRow("no MPP for services") << LawCase {.order = {.positions = {service(1, 20000)}},
                                                     .header = {{"FV_F_MPP", "0"}},
                                                     .document = {{"Fa/Adnotacje/P_18A", {"2"}}}};
    // A December repair invoiced in January states its date of sale.
    QTest::newRow("sale date in December")
        << LawCase {.order = {.invoiceDate = QDate(2027, 1, 4),
                              .due = QDate(2027, 1, 11),
                              .saleDate = QDate(2026, 12, 20),
                              .positions = {service(1, 50)}},
                    .header = {{"FV_DATA_SPRZEDAZY", "2026-12-20"}},
                    .document = {{"Fa/P_1", {"2027-01-04"}}, {"Fa/P_6", {"2026-12-20"}}}};
    // When the sale date is the issue date, FV_DATA_SPRZEDAZY still holds it but the document has
    // no P_6.
    QTest::newRow("sale on the issue date")
        << LawCase {.order = {.positions = {service(1, 50)}},
                    .header = {{"FV_DATA_SPRZEDAZY", "2024-03-01"}},
                    .document = {{"Fa/P_6", {}}}};
    // A small exempt workshop: the basis it set is stated on the invoice.
    QTest::newRow("art. 113 basis") << LawCase {
        .order = {.positions = {service(1, 80, 0, "zw")}},
        .basis = "art. 113 ust. 1 ustawy o VAT",
        .header = {{"FV_PODSTAWA_ZW", "art. 113 ust. 1 ustawy o VAT"}},
        .document = {{"Fa/Adnotacje/Zwolnienie/P_19", {"1"}},
                     {"Fa/Adnotacje/Zwolnienie/P_19A", {"art. 113 ust. 1 ustawy o VAT"}},
                     {"Fa/P_13_7", {"80.00"}}}};
    // With no setting, kDefaultExemptionBasis is used both in the header and in the document.
    QTest::newRow("exempt without a basis set")
        << LawCase {.order = {.positions = {service(1, 80, 0, "zw")}},
                    .header = {{"FV_PODSTAWA_ZW", kDefaultExemptionBasis}},
                    .document = {{"Fa/Adnotacje/Zwolnienie/P_19A", {kDefaultExemptionBasis}}}};
    // A basis is set but nothing is exempt, so the header keeps it empty and the document says
    // P_19N instead.
    QTest::newRow("no basis without exempt positions")
        << LawCase {.order = {.positions = {service(1, 80)}},
                    .basis = "art. 113 ust. 1 ustawy o VAT",
                    .header = {{"FV_PODSTAWA_ZW", ""}},
                    .document = {{"Fa/Adnotacje/Zwolnienie/P_19N", {"1"}}}};
    // The account is optional: a transfer invoice goes without it.
    QTest::newRow("transfer without the seller's account")
        << LawCase {.order = {.transfer = true, .positions = {service(1, 50)}},
                    .document = {{"Fa/Platnosc/FormaPlatnosci", {"6"}},
                                 {"Fa/Platnosc/RachunekBankowy/NrRB", {}}}};
}

void TestInvoiceLaw::invoices()
{
    QFETCH(LawCase, c);
    // The text is spliced into SQL as it stands; only the rows' own constant clauses reach it.
    if (!c.customer.isEmpty())
        m_db->exec("UPDATE kontrahenci SET " + c.customer + " WHERE k_id = 4");
    if (!c.basis.isEmpty())
        writeSetting(m_db->db(), kExemptionBasisSetting, c.basis);
    // Customer 1's account is cleared only for rows whose tag contains "account", as the seller's
    // bank account is taken from there.
    if (QString(QTest::currentDataTag()).contains("account"))
        m_db->exec("UPDATE kontrahenci SET k_bank_rachunek = NULL WHERE k_id = 1");
    OrderSpec spec = c.order;
    // Forced after copying, so no row can pick another vehicle and with it another owner than
    // customer 4.
    spec.vehicle = 3;
    const int order = test::addOrder(m_db->db(), spec);

    if (!c.refusedToCreate.isEmpty()) {
        auto dm = module();
        QVERIFY(dm->qryZW()->locate("ZW_ID", order));
        // The message the module would build from the located buyer must equal the expected text
        // before CreateInvoice is even called, so the check and the refusal agree.
        QCOMPARE(kCannotInvoice + invoiceBuyerProblem(*dm->qryKontrah()), c.refusedToCreate);
        try {
            CreateInvoice(*dm, order);
            QFAIL("the invoice was made");
        } catch (const Error &e) {
            QCOMPARE(e.text(), c.refusedToCreate);
        }
        // A refusal must leave no faktury row for the order, not even a partly written one.
        QCOMPARE(
            m_db->scalar("SELECT COUNT(*) FROM faktury WHERE fv_zw_id = " + QString::number(order))
                .toInt(),
            0);
        return;
    }

    const int fvId = create(order);
    QSqlQuery q(m_db->db());
    QVERIFY(q.exec("SELECT * FROM faktury WHERE fv_id = " + QString::number(fvId)) && q.next());
    const QSqlRecord h = q.record();
    if (!c.totals.isEmpty())
        QCOMPARE((QStringList {amount(h.value("FV_NETTO_R")), amount(h.value("FV_KWOTA_VAT")),
                               amount(h.value("FV_BRUTTO"))}),
                 c.totals);
    for (const auto &[column, expected] : c.header) {
        const QVariant value = h.value(column);
        // Dates compare as ISO text such as in the "sale date" rows; QDate::toString() alone would
        // give a locale-free but different format.
        const QString text = value.typeId() == QMetaType::QDate
            ? value.toDate().toString(Qt::ISODate)
            : value.toString();
        QCOMPARE(text, expected);
    }

    const QString path
        = m_outputDir + "/prawo-" + QString(QTest::currentDataTag()).replace(' ', '-') + ".xml";
    // Removes a file kept from an earlier run, so the later QFile::exists check reflects only this
    // export.
    QFile::remove(path);
    try {
        exportKsefInvoice(m_db->db(), fvId, path, m_options);
        // Reached only when no exception was thrown, so a row expecting a refusal fails here.
        QVERIFY2(c.refusedToExport.isEmpty(), "exported");
    } catch (const KsefRefusal &refusal) {
        QVERIFY2(!c.refusedToExport.isEmpty(), qPrintable(refusal.text()));
        QVERIFY2(refusal.text().contains(c.refusedToExport), qPrintable(refusal.text()));
        // A refused export must leave no file behind at the target path.
        QVERIFY(!QFile::exists(path));
        return;
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    const QStringList errors = m_schema.errors(xml);
    // The failure message carries the whole document so a schema error can be read against it.
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n') + '\n' + xml));
    const Document doc(xml);
    for (const auto &[documentPath, expected] : c.document)
        QVERIFY2(doc.values(documentPath) == expected,
                 qPrintable(documentPath + ": " + doc.values(documentPath).join(", ")));
}

// Split payment and reverse charge are decided when the invoice is made: what happens to the
// order afterwards (here its part removed behind the program's back) changes neither the
// stored invoice nor its document.
void TestInvoiceLaw::marksStayAsMadeWhenTheOrderChanges()
{
    // Gross of the part is 15000.01 zł, so the invoice is made with split payment.
    const int order = test::addOrder(
        m_db->db(), {.vehicle = 3, .positions = {part(1, 12195.13), service(1, 100)}});
    const int fvId = create(order);
    // The part is removed straight in the table, bypassing the module, so nothing can update the
    // stored invoice.
    m_db->exec("DELETE FROM zw_pozycje WHERE zwp_f_usluga = 0 AND zwp_zw_id = "
               + QString::number(order));
    const QString path = m_outputDir + "/prawo-po-zmianie-zlecenia.xml";
    exportKsefInvoice(m_db->db(), fvId, path, m_options);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Document doc(file.readAll());
    // The export still reports split payment, because it reads the mark stored when the invoice
    // was made rather than the current order.
    QCOMPARE(doc.value("Fa/Adnotacje/P_18A"), "1");
}

QTEST_MAIN(TestInvoiceLaw)
#include "tst_invoicelaw.moc"
