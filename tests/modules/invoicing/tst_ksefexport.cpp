/*
 * Tests the structured-invoice export on invoices written straight into the database by
 * addInvoice(). That function prices each line with the same positionAmounts, lineValue and
 * discountedLineValue helpers and decides split payment with splitPaymentRequired. Single invoices
 * go through exportKsefInvoice into the test output, and checkDocument() validates each document
 * against the schema and checks that its sums equal the stored header to the grosz. Refusal tests
 * spoil one field of an otherwise sound Sample through a Fault and expect a KsefRefusal with one
 * problem and no file left behind. Batch tests cover exportKsefInvoices' summary, progress
 * callback, cancellation, file-name collisions and symbolic links.
 */
#include "data/rules.h"
#include "ksefxml.h"
#include "modules/invoicing/ksefexport.h"
#include "modules/invoicing/ksefrules.h"
#include "testdb.h"

#include <QtTest>

#include <QSqlError>
#include <QSqlQuery>

#include <memory>

using namespace garo;
using test::Document;
using test::Schema;

namespace {

// One position of a test invoice, priced as invoice creation prices it.
struct Line
{
    // Written to fvp_naz_tow_us and expected back in P_7, escaped where needed.
    QString name;
    double price = 0;
    double quantity = 1;
    // Stored as text apart from the fraction, so a row can make the two disagree ("rate text
    // against fraction").
    QString rate = QStringLiteral("23%");
    // Multiplied by 100 into the VAT percent that positionAmounts takes.
    double fraction = 0.23;
    QString unit = QStringLiteral("szt.");
    QString code = QStringLiteral("KOD-1");
};

// Stored with its spaces; the document must hold only its 26 digits.
const QString kSellerAccount = QStringLiteral("55 1020 1039 0000 2702 0123 4567");

// A stored invoice as a test wants it: the demo workshop sells to a business by default.
struct Sample
{
    QString number = QStringLiteral("FV/1/2026");
    QDate date {2026, 11, 5};
    QDate due {2026, 11, 19};
    QString form = QStringLiteral("gotówka");
    QString bank = QStringLiteral("PKO Bank Polski S.A.");
    QString bankAccount = kSellerAccount;
    QString sellerName = QStringLiteral("Auto Serwis GARO Marek Wiśniewski");
    QString sellerAddress = QStringLiteral("ul. Puławska 38");
    QString sellerPostcodeLine = QStringLiteral("05-500 Piaseczno");
    QString sellerNip = QStringLiteral("1230834519");
    QString buyerName = QStringLiteral("Transport Drogowy Kaczmarek Sp. j.");
    QString buyerAddress = QStringLiteral("ul. Pijarska 44");
    QString buyerPostcodeLine = QStringLiteral("05-530 Góra Kalwaria");
    QString buyerNip = QStringLiteral("1230597189");
    double discount = 0;
    QList<Line> lines {{.name = QStringLiteral("Wymiana oleju"), .price = 150}};
    // Decides whether addInvoice gives the order a part or a service position, which in turn
    // decides split payment.
    bool orderHasPart = true;
    std::optional<double> storedGross; // a header whose total disagrees with its positions
};

// What a refusal test spoils in an otherwise sound invoice.
using Fault = std::function<void(Sample &)>;

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestKsefExport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void oneRateCashInvoice();
    void mixedRatesTransferInvoice();
    void everyOtherRate();
    void buyerWithoutNip_data();
    void buyerWithoutNip();
    void specialCharactersInNames();
    void sumsAreTheStoredOnes();
    void splitPayment_data();
    void splitPayment();
    void refusals_data();
    void refusals();
    void refusalWithoutDate();
    void everyFaultIsListed();
    void batchExport();
    void batchCancelled();
    void linksAreNeverFollowed();
    void demoInvoices();

private:
    int addInvoice(const Sample &sample);
    QString outputPath() const;
    // Stores `sample`, exports it into the test output, validates the document and compares its
    // sums with the stored invoice's; nullptr after a failure.
    std::unique_ptr<Document> exported(const Sample &sample);
    void checkDocument(const QByteArray &xml, int key);
    // checkDocument() of every file a batch wrote.
    void checkWritten(const KsefExportSummary &summary);

    Schema m_schema;
    QTemporaryDir m_tempDir;
    QString m_outputDir;
    std::unique_ptr<test::TestDatabase> m_db;
    // Every row addInvoice inserts takes the next value. init() never resets it, so keys keep
    // growing across tests.
    int m_nextKey = 1000;
    const KsefOptions m_options {.created = QDateTime(QDate(2026, 12, 16), QTime(9, 30), Qt::UTC)};
};

void TestKsefExport::initTestCase()
{
    QVERIFY2(m_schema.loadErrors().isEmpty(), qPrintable(m_schema.loadErrors()));
    // The validator does refuse: a document without its parts.
    QVERIFY(!m_schema.errors("<Faktura xmlns=\"" + kKsefNamespace.toUtf8() + "\"/>").isEmpty());
    m_outputDir = qEnvironmentVariable("GARO_TEST_OUTPUT");
    if (m_outputDir.isEmpty())
        m_outputDir = m_tempDir.path();
    QVERIFY(QDir().mkpath(m_outputDir));
}

void TestKsefExport::init()
{
    m_db = std::make_unique<test::TestDatabase>();
}

void TestKsefExport::cleanup()
{
    m_db.reset();
}

int TestKsefExport::addInvoice(const Sample &sample)
{
    // Any SQL failure ends the run with the statement and the database's error, since a test on a
    // half-stored invoice would say nothing.
    const auto run = [this](const QString &sql, const QVariantList &values) {
        QSqlQuery query(m_db->db());
        if (!query.prepare(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec())
            qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    };
    const int order = m_nextKey++;
    // The order is marked finished and invoiced, with the sample's discount as its percentage.
    run("INSERT INTO zlecenia_warsztatowe (zw_id, zw_nr, zw_data, zw_f_zakonczone,"
        " zw_f_czeka_na_cze, zw_f_gwarancyjne, zw_f_jazda_pr, zw_f_faktura,"
        " zw_f_przeglad, zw_f_niezgl, zw_f_zaplacono, zw_rabat_procent)"
        " VALUES (?, ?, ?, 1, 0, 0, 0, 1, '0', 0, 0, ?)",
        {order, QStringLiteral("T/%1").arg(order), sample.date, sample.discount});
    // The order's own position decides split payment: a part (catalogue item 1) or a service
    // (item 24).
    run("INSERT INTO zw_pozycje (zwp_id, zwp_f_usluga, zwp_zw_id, zwp_lp, zwp_a_id, zwp_a_kod,"
        " zwp_a_nazwa, zwp_ilosc, zwa_jm_skrot, zwp_cena, zwp_vat_procent, zwp_wartosc_netto,"
        " zwp_wartosc_netto_r, zwp_svat_id) VALUES (?, ?, ?, 1, ?, 'X', 'X', 1, 'szt.', 1, 23, 1,"
        " 1, 1)",
        {m_nextKey++, sample.orderHasPart ? 0 : 1, order, sample.orderHasPart ? 1 : 24});

    const int invoice = m_nextKey++;
    double net = 0, netDiscounted = 0, vat = 0, gross = 0;
    QList<QVariantList> positions;
    int lp = 0;
    for (const Line &line : sample.lines) {
        // Net before and after the discount are rounded per line and VAT is taken from the
        // discounted net. For example, 52.85 × 4.5 at 10 % gives 237.83 and 214.04.
        const PositionAmounts amounts = positionAmounts(
            lineValue(line.price, line.quantity),
            discountedLineValue(line.price, line.quantity, sample.discount), line.fraction * 100);
        const double lineNet = amounts.net.toDouble();
        const double lineNetR = amounts.netDiscounted.toDouble();
        const double lineVat = amounts.vat.toDouble();
        const double lineGross = amounts.gross.toDouble();
        positions.append({m_nextKey++, invoice, ++lp, line.code, line.name, line.price,
                          line.quantity, line.unit, lineNet, lineNetR, line.rate, line.fraction,
                          lineVat, lineGross});
        // The header sums are the sums of the rounded line amounts, not amounts recomputed from a
        // total; sumsAreTheStoredOnes depends on this.
        net += lineNet;
        netDiscounted += lineNetR;
        vat += lineVat;
        gross += lineGross;
    }
    // The payment term is the day count from the issue date to the due date, and storedGross, when
    // set, replaces only the gross while net and VAT stay the line sums.
    run("INSERT INTO faktury (fv_id, fv_zw_id, fv_nr, fv_data, fv_term_platn_dn, fv_data_platn,"
        " fv_forma_platn, fv_brutto_slownie, fv_osb_wystawca, fv_bank, fv_bank_rachunek,"
        " fv_sp_nazwa, fv_sp_adres, fv_sp_kod_poczta, fv_sp_nip, fv_nab_nazwa, fv_nab_adres,"
        " fv_nab_kod_poczta, fv_nab_nip, fv_rabat_procent, fv_netto, fv_netto_r, fv_kwota_vat,"
        " fv_brutto, fv_f_mpp) VALUES (?, ?, ?, ?, ?, ?, ?, 'słownie', 'Marek Wiśniewski', ?,"
        " ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {invoice, order, sample.number, sample.date, int(sample.date.daysTo(sample.due)),
         sample.due, sample.form, sample.bank, sample.bankAccount, sample.sellerName,
         sample.sellerAddress, sample.sellerPostcodeLine, sample.sellerNip, sample.buyerName,
         sample.buyerAddress, sample.buyerPostcodeLine, sample.buyerNip, sample.discount, net,
         netDiscounted, vat, sample.storedGross.value_or(gross),
         // Split payment as invoice creation decides it for a buyer with a NIP.
         splitPaymentRequired(moneyOf(sample.storedGross.value_or(gross)), sample.orderHasPart,
                              !sample.buyerNip.isEmpty())
             ? 1
             : 0});
    for (const QVariantList &values : positions)
        run("INSERT INTO fv_pozycje (fvp_id, fvp_fv_id, fvp_lp, fvp_kod_tow_us, fvp_naz_tow_us,"
            " fvp_cena, fvp_ilosc, fvp_jm, fvp_netto, fvp_netto_r, fvp_stawka_vat_str,"
            " fvp_stawka_vat_frac, fvp_kwota_vat, fvp_brutto)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            values);
    return invoice;
}

QString TestKsefExport::outputPath() const
{
    // currentDataTag() is null in functions without data, hence no tag is appended there;
    // ksefFileName turns the combined text into the file name.
    const QString tag = QTest::currentDataTag() ? QString(" ") + QTest::currentDataTag() : "";
    return m_outputDir + "/" + ksefFileName(QTest::currentTestFunction() + tag);
}

void TestKsefExport::checkDocument(const QByteArray &xml, int key)
{
    const QStringList errors = m_schema.errors(xml);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n') + "\n" + QString::fromUtf8(xml)));

    // The sums of the document are the stored invoice's, to the grosz.
    const Document doc(xml);
    qint64 net = 0;
    qint64 vat = 0;
    // Each entry reads like "P_13_1 406.61". Every P_13 field, whatever its rate, adds to the net
    // and every P_14 to the VAT, while P_15 starts with neither and is checked on its own.
    for (const QString &amount : doc.amounts()) {
        const qint64 grosze = toGrosze(amount.section(' ', 1).toDouble());
        if (amount.startsWith("P_13"))
            net += grosze;
        else if (amount.startsWith("P_14"))
            vat += grosze;
    }
    const QString where = QStringLiteral(" FROM faktury WHERE fv_id = %1").arg(key);
    // Compared with the discounted net fv_netto_r, since the document's P_13 values are after the
    // discount.
    QCOMPARE(net, toGrosze(m_db->scalar("SELECT fv_netto_r" + where).toDouble()));
    QCOMPARE(vat, toGrosze(m_db->scalar("SELECT fv_kwota_vat" + where).toDouble()));
    QCOMPARE(toGrosze(doc.value("Fa/P_15").toDouble()),
             toGrosze(m_db->scalar("SELECT fv_brutto" + where).toDouble()));
    // One FaWiersz per stored position, so no position may be dropped or merged.
    QCOMPARE(
        doc.count("Fa/FaWiersz"),
        m_db->scalar("SELECT COUNT(*) FROM fv_pozycje WHERE fvp_fv_id = " + QString::number(key))
            .toInt());
}

void TestKsefExport::checkWritten(const KsefExportSummary &summary)
{
    for (const KsefExportEntry &entry : summary.written) {
        QFile file(entry.filePath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        checkDocument(file.readAll(), entry.invoiceKey);
        // A QVERIFY inside checkDocument returns only from it, so the loop stops here to report
        // the first bad file alone.
        if (QTest::currentTestFailed())
            return;
    }
}

std::unique_ptr<Document> TestKsefExport::exported(const Sample &sample)
{
    const int key = addInvoice(sample);
    const QString path = outputPath();
    try {
        exportKsefInvoice(m_db->db(), key, path, m_options);
    } catch (const Error &error) {
        // A failure recorded here is followed by a null result; every caller returns when it gets
        // one.
        QTest::qFail(qPrintable(error.text()), __FILE__, __LINE__);
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QTest::qFail(qPrintable("no file " + path), __FILE__, __LINE__);
        return {};
    }
    auto doc = std::make_unique<Document>(file.readAll());
    // checkDocument may fail without an exception, hence the currentTestFailed check before
    // handing the document out.
    checkDocument(doc->xml(), key);
    if (QTest::currentTestFailed())
        return {};
    return doc;
}

void TestKsefExport::oneRateCashInvoice()
{
    Sample sample;
    sample.lines = {
        {.name = "Filtr oleju", .price = 24.39, .quantity = 2, .code = "MANN-W712"},
        {.name = "Olej silnikowy 5W-30", .price = 52.85, .quantity = 4.5, .unit = "l"},
        {.name = "Wymiana oleju i filtra", .price = 120, .unit = "usł."},
    };
    const std::unique_ptr<Document> doc = exported(sample);
    if (!doc)
        return;

    QCOMPARE(doc->value("Naglowek/KodFormularza"), "FA");
    QCOMPARE(doc->value("Naglowek/KodFormularza/@kodSystemowy"), "FA (3)");
    QCOMPARE(doc->value("Naglowek/WariantFormularza"), "3");
    QCOMPARE(doc->value("Naglowek/DataWytworzeniaFa"), "2026-12-16T09:30:00Z");
    QCOMPARE(doc->value("Naglowek/SystemInfo"), "garo");

    QCOMPARE(doc->value("Podmiot1/DaneIdentyfikacyjne/NIP"), "1230834519");
    QCOMPARE(doc->value("Podmiot1/DaneIdentyfikacyjne/Nazwa"), sample.sellerName);
    QCOMPARE(doc->value("Podmiot1/Adres/AdresL1"), "ul. Puławska 38");
    QCOMPARE(doc->value("Podmiot1/Adres/AdresL2"), "05-500 Piaseczno");
    QCOMPARE(doc->value("Podmiot2/DaneIdentyfikacyjne/NIP"), "1230597189");
    QCOMPARE(doc->value("Podmiot2/DaneIdentyfikacyjne/Nazwa"), sample.buyerName);
    QCOMPARE(doc->value("Podmiot2/Adres/AdresL2"), "05-530 Góra Kalwaria");

    QCOMPARE(doc->value("Fa/KodWaluty"), "PLN");
    QCOMPARE(doc->value("Fa/P_1"), "2026-11-05");
    QCOMPARE(doc->value("Fa/P_2"), "FV/1/2026");
    // 48.78 + 237.83 (52.85 × 4.5 is a hair above 237.825) + 120.00 = 406.61 at 23 %.
    QCOMPARE(doc->amounts(), QStringList({"P_13_1 406.61", "P_14_1 93.52", "P_15 500.13"}));
    QCOMPARE(doc->value("Fa/RodzajFaktury"), "VAT");
    QCOMPARE(doc->value("Fa/Adnotacje/P_18A"), "2");
    QCOMPARE(doc->value("Fa/Adnotacje/Zwolnienie/P_19N"), "1");

    QCOMPARE(doc->values("Fa/FaWiersz/NrWierszaFa"), QStringList({"1", "2", "3"}));
    QCOMPARE(doc->values("Fa/FaWiersz/P_7"),
             QStringList({"Filtr oleju", "Olej silnikowy 5W-30", "Wymiana oleju i filtra"}));
    QCOMPARE(doc->values("Fa/FaWiersz/Indeks"), QStringList({"MANN-W712", "KOD-1", "KOD-1"}));
    QCOMPARE(doc->values("Fa/FaWiersz/P_8A"), QStringList({"szt.", "l", "usł."}));
    QCOMPARE(doc->values("Fa/FaWiersz/P_8B"), QStringList({"2", "4.5", "1"}));
    QCOMPARE(doc->values("Fa/FaWiersz/P_9A"), QStringList({"24.39", "52.85", "120.00"}));
    QCOMPARE(doc->values("Fa/FaWiersz/P_11"), QStringList({"48.78", "237.83", "120.00"}));
    QCOMPARE(doc->values("Fa/FaWiersz/P_12"), QStringList({"23", "23", "23"}));
    // No discount, so no position carries a P_10.
    QCOMPARE(doc->count("Fa/FaWiersz/P_10"), 0);

    QCOMPARE(doc->value("Fa/Platnosc/TerminPlatnosci/Termin"), "2026-11-19");
    // Cash is written as "1"; the transfer invoice below gets "6".
    QCOMPARE(doc->value("Fa/Platnosc/FormaPlatnosci"), "1");
    // The sample has an account, yet a cash invoice states none.
    QCOMPARE(doc->count("Fa/Platnosc/RachunekBankowy"), 0);
}

void TestKsefExport::mixedRatesTransferInvoice()
{
    Sample sample;
    sample.form = "przelew";
    sample.discount = 10;
    sample.lines = {
        {.name = "Wymiana oleju", .price = 150},
        {.name = "Olej silnikowy 5W-30", .price = 52.85, .quantity = 4.5, .unit = "l"},
        {.name = "Przegląd instalacji gazowej", .price = 200, .rate = "8 %", .fraction = 0.08},
        {.name = "Badanie techniczne",
         .price = 50,
         .quantity = 2,
         .rate = "zwolniony",
         .fraction = 0},
    };
    const std::unique_ptr<Document> doc = exported(sample);
    if (!doc)
        return;

    // After the 10 % discount: 135.00 + 214.04 at 23 %, 180.00 at 8 %, 90.00 exempt.
    QCOMPARE(doc->amounts(),
             QStringList({"P_13_1 349.04", "P_14_1 80.28", "P_13_2 180.00", "P_14_2 14.40",
                          "P_13_7 90.00", "P_15 713.72"}));
    QCOMPARE(doc->values("Fa/FaWiersz/P_12"), QStringList({"23", "23", "8", "zw"}));
    // The discount of each position, since the unit price is the one before it.
    QCOMPARE(doc->values("Fa/FaWiersz/P_10"), QStringList({"15.00", "23.79", "20.00", "10.00"}));
    QCOMPARE(doc->values("Fa/FaWiersz/P_11"), QStringList({"135.00", "214.04", "180.00", "90.00"}));
    QCOMPARE(doc->value("Fa/Adnotacje/Zwolnienie/P_19"), "1");
    // The header inserted by addInvoice has no basis of its own, and the document is expected to
    // carry kKsefExemptionBasis.
    QCOMPARE(doc->value("Fa/Adnotacje/Zwolnienie/P_19A"), kKsefExemptionBasis);

    QCOMPARE(doc->value("Fa/Platnosc/FormaPlatnosci"), "6");
    // The stored account's spaces are gone in the document.
    QCOMPARE(doc->value("Fa/Platnosc/RachunekBankowy/NrRB"), "55102010390000270201234567");
    QCOMPARE(doc->value("Fa/Platnosc/RachunekBankowy/NazwaBanku"), "PKO Bank Polski S.A.");
    QCOMPARE(doc->value("Fa/Platnosc/TerminPlatnosci/Termin"), "2026-11-19");
}

void TestKsefExport::everyOtherRate()
{
    Sample sample;
    sample.lines = {
        {.name = "Usługa A", .price = 100, .rate = "22%", .fraction = 0.22},
        {.name = "Usługa B", .price = 100, .rate = "7%", .fraction = 0.07},
        {.name = "Usługa C", .price = 100, .rate = "5%", .fraction = 0.05},
        {.name = "Usługa D", .price = 100, .rate = "0%", .fraction = 0},
        {.name = "Usługa E", .price = 100, .rate = "nie podlega", .fraction = 0},
        {.name = "Usługa F", .price = 100, .rate = "np", .fraction = 0},
    };
    const std::unique_ptr<Document> doc = exported(sample);
    if (!doc)
        return;
    // A 0 % line goes to P_13_6_1, while "nie podlega" and "np" are summed together into P_13_8 as
    // 200.00. The gross is 600 + 22 + 7 + 5 = 634.00.
    QCOMPARE(doc->amounts(),
             QStringList({"P_13_1 100.00", "P_14_1 22.00", "P_13_2 100.00", "P_14_2 7.00",
                          "P_13_3 100.00", "P_14_3 5.00", "P_13_6_1 100.00", "P_13_8 200.00",
                          "P_15 634.00"}));
    QCOMPARE(doc->values("Fa/FaWiersz/P_12"),
             QStringList({"22", "7", "5", "0 KR", "np I", "np I"}));
    // None of these rates counts as exempt, so P_19N is stated.
    QCOMPARE(doc->value("Fa/Adnotacje/Zwolnienie/P_19N"), "1");
}

void TestKsefExport::buyerWithoutNip_data()
{
    QTest::addColumn<QString>("nip");
    QTest::addColumn<QString>("street");
    QTest::addColumn<QString>("postcodeLine");
    QTest::addColumn<int>("addressLines");
    // Each row stores an empty NIP; the rows differ only in how many address lines survive.
    QTest::newRow("private person") << ""
                                    << "ul. Kościuszki 12/4"
                                    << "05-500 Piaseczno" << 2;
    QTest::newRow("postcode line only") << ""
                                        << ""
                                        << "05-530 Góra Kalwaria" << 1;
    QTest::newRow("no address") << ""
                                << ""
                                << "" << 0;
}

void TestKsefExport::buyerWithoutNip()
{
    QFETCH(QString, nip);
    QFETCH(QString, street);
    QFETCH(QString, postcodeLine);
    QFETCH(int, addressLines);
    Sample sample;
    sample.buyerName = "Anna Nowak";
    sample.buyerNip = nip;
    sample.buyerAddress = street;
    sample.buyerPostcodeLine = postcodeLine;
    const std::unique_ptr<Document> doc = exported(sample);
    if (!doc)
        return;
    QCOMPARE(doc->count("Podmiot2/DaneIdentyfikacyjne/NIP"), 0);
    QCOMPARE(doc->value("Podmiot2/DaneIdentyfikacyjne/BrakID"), "1");
    QCOMPARE(doc->value("Podmiot2/DaneIdentyfikacyjne/Nazwa"), "Anna Nowak");
    // Empty address parts are left out rather than written as empty elements.
    QCOMPARE(doc->count("Podmiot2/Adres/AdresL1") + doc->count("Podmiot2/Adres/AdresL2"),
             addressLines);
    if (addressLines > 0)
        QCOMPARE(doc->value("Podmiot2/Adres/AdresL1"), street.isEmpty() ? postcodeLine : street);
}

void TestKsefExport::specialCharactersInNames()
{
    Sample sample;
    sample.sellerName = "Auto Serwis „Żuraw” & Syn <Łódź> \"GARO\"";
    sample.buyerName = "Zakład Usług \"Ćma\" & Wspólnicy\n<sp. j.>";
    sample.buyerAddress = "ul. Źródlana 5 & 7";
    sample.lines = {{.name = "Śruba M8 <ocynk> & \"podkładka\" ąęćłńóśźż",
                     .price = 1.5,
                     .quantity = 120,
                     .unit = "szt.",
                     .code = "Ś&<\"1"}};
    const std::unique_ptr<Document> doc = exported(sample);
    if (!doc)
        return;
    // The raw text must appear escaped, while the parsed values below compare equal to what was
    // stored.
    QVERIFY(doc->xml().contains("&amp;"));
    QVERIFY(doc->xml().contains("&lt;"));
    QCOMPARE(doc->value("Podmiot1/DaneIdentyfikacyjne/Nazwa"), sample.sellerName);
    // A name of two lines becomes one.
    QCOMPARE(doc->value("Podmiot2/DaneIdentyfikacyjne/Nazwa"),
             "Zakład Usług \"Ćma\" & Wspólnicy <sp. j.>");
    QCOMPARE(doc->value("Podmiot2/Adres/AdresL1"), sample.buyerAddress);
    QCOMPARE(doc->value("Fa/FaWiersz/P_7"), sample.lines.at(0).name);
    // The index keeps its ampersand, angle bracket and quote after parsing.
    QCOMPARE(doc->value("Fa/FaWiersz/Indeks"), "Ś&<\"1");
}

void TestKsefExport::sumsAreTheStoredOnes()
{
    // Ten positions of 0.05 at 23 % carry 0.01 VAT each as stored; VAT recomputed from the net
    // sum would be 0.12.
    Sample sample;
    sample.lines.clear();
    for (int i = 0; i < 10; ++i)
        sample.lines.append({.name = QStringLiteral("Podkładka %1").arg(i + 1), .price = 0.05});
    const std::unique_ptr<Document> doc = exported(sample);
    if (!doc)
        return;
    // Ten stored VAT amounts of 0.01 (0.05 × 0.23 = 0.0115) give 0.10, and the gross is 0.50 +
    // 0.10 = 0.60.
    QCOMPARE(doc->amounts(), QStringList({"P_13_1 0.50", "P_14_1 0.10", "P_15 0.60"}));
}

void TestKsefExport::splitPayment_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<bool>("orderHasPart");
    QTest::addColumn<QString>("p18a");
    // 12195.13 net at 23 % is 15 000,01 zł gross; 12195.12 is 15 000,00 zł.
    QTest::newRow("above 15000, part on the order") << 12195.13 << true << "1";
    // Over the limit, but an order without a part gives "2".
    QTest::newRow("above 15000, services only") << 12195.13 << false << "2";
    // Exactly 15 000,00 zł does not count: the limit must be exceeded.
    QTest::newRow("15000.00, part on the order") << 12195.12 << true << "2";
}

void TestKsefExport::splitPayment()
{
    QFETCH(double, price);
    QFETCH(bool, orderHasPart);
    QFETCH(QString, p18a);
    Sample sample;
    sample.lines = {{.name = "Silnik wymienny", .price = price}};
    sample.orderHasPart = orderHasPart;
    const std::unique_ptr<Document> doc = exported(sample);
    if (!doc)
        return;
    QCOMPARE(doc->value("Fa/Adnotacje/P_18A"), p18a);
}

void TestKsefExport::refusals_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QStringList>("words");
    // Gives each row a name, the fault to apply and the phrases the refusal text must contain.
    const auto row = [](const char *name, Fault fault, QStringList words) {
        QTest::newRow(name) << fault << words;
    };
    // Makes a fault that switches the sample to transfer with the given account; the string
    // literals it captures last for the whole run.
    const auto transfer = [](const char *account) {
        return [account](Sample &s) {
            s.form = "przelew";
            s.bankAccount = account;
        };
    };
    row("seller NIP empty", [](Sample &s) { s.sellerNip = ""; },
        {"NIP sprzedawcy jest pusty", "„Dane użytkownika”"});
    row("seller NIP check digit", [](Sample &s) { s.sellerNip = "1230834518"; },
        {"NIP sprzedawcy „1230834518” nie jest poprawnym numerem NIP", "„Dane użytkownika”"});
    // A number of spaces only counts as none.
    row("no number", [](Sample &s) { s.number = "  "; }, {"Faktura nie ma numeru."});
    row("date after 2050", [](Sample &s) { s.date = QDate(2051, 1, 2); },
        {"Data wystawienia 2051-01-02 leży poza okresem"});
    row("no positions", [](Sample &s) { s.lines.clear(); }, {"Faktura nie ma pozycji."});
    row("transfer, short account", transfer("55 1020 1039 0000 2702 0123 456"),
        {"płatna przelewem", "„55 1020 1039 0000 2702 0123 456”", "nie ma 26 cyfr",
         "„Dane użytkownika”"});
    // Never "no tax ID" in silence: the buyer would not find the invoice in KSeF.
    row("buyer NIP check digit", [](Sample &s) { s.buyerNip = "1230597188"; },
        {"NIP nabywcy „1230597188” nie jest poprawnym numerem NIP"});
    // An eleven-digit number fails the NIP check like any other.
    row("PESEL typed as buyer NIP", [](Sample &s) { s.buyerNip = "85031215643"; },
        {"NIP nabywcy „85031215643” nie jest poprawnym numerem NIP"});
    row("transfer, wrong check digits", transfer("55 1020 1039 0000 2702 0123 4568"),
        {"błędne cyfry kontrolne", "„Dane użytkownika”"});
    // The two added lines follow the default one, so the refusal names positions 2 and 3 once, in
    // a single problem.
    row("unknown rate",
        [](Sample &s) {
            s.lines << Line {.name = "A", .price = 1, .rate = "VAT-A"}
                    << Line {.name = "B", .price = 2, .rate = "VAT-A"};
        },
        {"Stawka VAT „VAT-A” (pozycje: 2, 3) nie ma odpowiednika w KSeF", "„Stawki VAT”"});
    row("taxi rate",
        [](Sample &s) {
            s.lines << Line {.name = "Kurs", .price = 30, .rate = "4%", .fraction = 0.04};
        },
        {"Stawka VAT „4%” (pozycje: 2)", "„Stawki VAT”"});
    row("rate text against fraction",
        [](Sample &s) {
            s.lines << Line {.name = "Pianka", .price = 30, .rate = "23%", .fraction = 0.08};
        },
        {"Stawka VAT „23%” (pozycje: 2) nie zgadza się", "„Stawki VAT”"});
    // The limit is checked per position, and both offending positions are named in one message.
    row("amounts beyond the limit",
        [](Sample &s) {
            s.lines << Line {.name = "A", .price = 1e300} << Line {.name = "B", .price = 1e300};
        },
        {"Kwoty lub ilości pozycji 2, 3 przekraczają 999999999,99"});
    row("total beyond the limit", [](Sample &s) { s.storedGross = 1e300; },
        {"Sumy faktury przekraczają 32766999999672,33"});
    // A stored gross of 0 contradicts the line sums: 150.00 net, 34.50 VAT and 184.50 gross
    // against the header's 0,00 gross.
    row("header without totals", [](Sample &s) { s.storedGross = 0; },
        {"Sumy pozycji (netto 150,00, VAT 34,50, brutto 184,50)",
         "(netto 150,00, VAT 34,50, brutto 0,00)"});
}

void TestKsefExport::refusals()
{
    QFETCH(Fault, fault);
    QFETCH(QStringList, words);
    Sample sample;
    // The fault is applied before storing, so addInvoice writes the spoiled invoice, including its
    // split-payment decision.
    fault(sample);
    const int key = addInvoice(sample);
    // A fresh directory for this row alone, so anything left in it must come from the refused
    // export.
    const QTemporaryDir dir;
    const QString path = dir.filePath("faktura.xml");
    try {
        exportKsefInvoice(m_db->db(), key, path, m_options);
        QFAIL("exported");
    } catch (const KsefRefusal &refusal) {
        for (const QString &word : words)
            QVERIFY2(refusal.text().contains(word), qPrintable(refusal.text()));
        // Each fault in the table produces exactly one problem, so a second one would reveal a
        // check firing where it should not.
        QCOMPARE(refusal.problems().size(), 1);
    }
    // Nothing written, not even a temporary file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void TestKsefExport::refusalWithoutDate()
{
    // The date column admits no null, so the missing date is only seen on the snapshot itself.
    std::optional<KsefInvoice> invoice = readKsefInvoice(m_db->db(), addInvoice(Sample {}));
    QVERIFY(invoice);
    // The unchanged snapshot must produce a document, so the refusal below comes from the date
    // alone.
    QVERIFY(!ksefDocument(*invoice, m_options).isEmpty());
    invoice->date = QDate();
    QVERIFY_THROWS_EXCEPTION(KsefRefusal, ksefDocument(*invoice, m_options));
    QCOMPARE(ksefProblems(*invoice), QStringList {"Faktura nie ma daty wystawienia."});
}

void TestKsefExport::everyFaultIsListed()
{
    Sample sample;
    sample.sellerNip = "";
    sample.number = "";
    sample.lines << Line {.name = "B", .price = 2, .rate = "VAT-A"};
    // Three faults at once: an empty seller NIP, an empty number and an unknown rate on the added
    // second line.
    const std::optional<KsefInvoice> invoice = readKsefInvoice(m_db->db(), addInvoice(sample));
    QVERIFY(invoice);
    const QStringList problems = ksefProblems(*invoice);
    // Every problem is listed, in this order, rather than only the first one found.
    QCOMPARE(problems.size(), 3);
    QVERIFY(problems.at(0).startsWith("NIP sprzedawcy jest pusty."));
    QCOMPARE(problems.at(1), "Faktura nie ma numeru.");
    QVERIFY(problems.at(2).startsWith("Stawka VAT „VAT-A”"));
}

void TestKsefExport::batchExport()
{
    Sample first;
    first.number = "FV/1/2026";
    Sample empty;
    empty.number = "FV/2/2026";
    empty.lines.clear();
    Sample sameName; // a number whose file name differs from the first one's in case only
    sameName.number = "fv/1/2026";
    sameName.form = "przelew";
    // 99999 is a key with no invoice behind it, so the batch must report it rather than fail.
    const QList<int> keys {addInvoice(first), addInvoice(empty), addInvoice(sameName), 99999};

    const QTemporaryDir dir;
    // A file of an earlier export stays as it was: the new one goes beside it.
    QFile old(dir.filePath("FV_1_2026.xml"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    // Records each progress call; returning true lets the batch go on.
    QList<QPair<int, int>> calls;
    const KsefExportSummary summary = exportKsefInvoices(
        m_db->db(), keys, dir.path(),
        [&calls](int done, int total) {
            calls.append({done, total});
            return true;
        },
        m_options);

    // The callback runs once before the first invoice and once after each one, refused ones
    // included, always with the full count of 4.
    QCOMPARE(calls, (QList<QPair<int, int>> {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    QVERIFY(!summary.cancelled);
    QCOMPARE(summary.written.size(), 2);
    QCOMPARE(summary.written.at(0).number, "FV/1/2026");
    // The plain name is taken by the old file, so the first invoice gets " (2)".
    QCOMPARE(summary.written.at(0).filePath, dir.filePath("FV_1_2026 (2).xml"));
    QCOMPARE(summary.written.at(1).number, "fv/1/2026");
    // A name differing from the taken ones only in case counts as taken, so the lower-case number
    // gets " (3)".
    QCOMPARE(summary.written.at(1).filePath, dir.filePath("fv_1_2026 (3).xml"));
    QCOMPARE(summary.refused.size(), 2);
    QCOMPARE(summary.refused.at(0).invoiceKey, keys.at(1));
    QCOMPARE(summary.refused.at(0).number, "FV/2/2026");
    QCOMPARE(summary.refused.at(0).reason, "Faktura nie ma pozycji.");
    QCOMPARE(summary.refused.at(1).invoiceKey, 99999);
    // No invoice was found, so there is no number to report.
    QCOMPARE(summary.refused.at(1).number, QString());
    QStringList files = QDir(dir.path()).entryList(QDir::Files);
    files.sort();
    QCOMPARE(files, QStringList({"FV_1_2026 (2).xml", "FV_1_2026.xml", "fv_1_2026 (3).xml"}));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), "old");
    checkWritten(summary);

    QCOMPARE(ksefSummaryText(summary),
             "Zapisane pliki faktur: 2.\n"
             "Faktury niewyeksportowane: 2.\n"
             "FV/2/2026: Faktura nie ma pozycji.\n"
             "Nr sys. 99999: Nie ma faktury o numerze systemowym 99999.");

    // A folder that does not exist makes the whole batch throw, with the callback and options left
    // at their defaults.
    QVERIFY_THROWS_EXCEPTION(Error, exportKsefInvoices(m_db->db(), keys, dir.filePath("missing")));
}

void TestKsefExport::batchCancelled()
{
    Sample second;
    second.number = "FV/2/2026";
    const QList<int> keys {addInvoice(Sample {}), addInvoice(second)};
    const QTemporaryDir dir;
    const KsefExportSummary summary = exportKsefInvoices(
        m_db->db(), keys, dir.path(), [](int done, int) { return done < 1; }, m_options);
    QVERIFY(summary.cancelled);
    QCOMPARE(summary.written.size(), 1);
    // Stopping is not a refusal: the unexported second invoice is not listed as refused.
    QVERIFY(summary.refused.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {"FV_1_2026.xml"});
    QVERIFY(ksefSummaryText(summary).startsWith("Eksport przerwano.\nZapisane pliki faktur: 1."));
}

void TestKsefExport::linksAreNeverFollowed()
{
    const int key = addInvoice(Sample {});
    const QTemporaryDir dir;
    const QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("cudzy.txt");
    QFile other(target);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("cudzy");
    other.close();
    const auto otherText = [&target] {
        QFile f(target);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };
    // The invoice's own name is a link to another file, its first free-looking name a link
    // that leads nowhere.
    QVERIFY(QFile::link(target, dir.filePath("FV_1_2026.xml")));
    const QString nowhere = elsewhere.filePath("nowy.xml");
    // A dangling link looks free because its target is missing, yet it must be skipped too, or the
    // export would create the target elsewhere.
    QVERIFY(QFile::link(nowhere, dir.filePath("FV_1_2026 (2).xml")));

    const KsefExportSummary summary
        = exportKsefInvoices(m_db->db(), {key}, dir.path(), {}, m_options);
    QCOMPARE(summary.written.size(), 1);
    // Both linked names are passed over, so the file lands on " (3)".
    QCOMPARE(summary.written.at(0).filePath, dir.filePath("FV_1_2026 (3).xml"));
    checkWritten(summary);
    QCOMPARE(otherText(), "cudzy");
    // The dangling link's target was never created.
    QVERIFY(!QFileInfo::exists(nowhere));
    QVERIFY(QFileInfo(dir.filePath("FV_1_2026.xml")).isSymLink());

    // One file saved under a link's name (the user agreed) replaces the link, not its target.
    const QString path = dir.filePath("FV_1_2026.xml");
    // Writing to a chosen path that is a link replaces the link itself with the new file.
    exportKsefInvoice(m_db->db(), key, path, m_options);
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(otherText(), "cudzy");
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().contains("FV/1/2026"));
    QStringList files
        = QDir(dir.path())
              .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    files.sort();
    // Exactly the three names remain: no temporary file is left, and the dangling link still
    // stands.
    QCOMPARE(files, QStringList({"FV_1_2026 (2).xml", "FV_1_2026 (3).xml", "FV_1_2026.xml"}));
}

void TestKsefExport::demoInvoices()
{
    QSqlQuery query(m_db->db());
    // Whatever invoices the demo data of TestDatabase holds; every one of them must export without
    // refusal.
    QVERIFY(query.exec("SELECT fv_id FROM faktury ORDER BY fv_id"));
    QList<int> keys;
    while (query.next())
        keys << query.value(0).toInt();
    if (keys.isEmpty())
        QSKIP("the demo data holds no invoices");
    const QString folder = m_outputDir + "/demo";
    QVERIFY(QDir().mkpath(folder));
    const KsefExportSummary summary = exportKsefInvoices(m_db->db(), keys, folder, {}, m_options);
    QVERIFY2(summary.refused.isEmpty(), qPrintable(ksefSummaryText(summary)));
    QCOMPARE(summary.written.size(), keys.size());
    checkWritten(summary);
}

// Runs without a GUI application object, since this export needs no widgets.
QTEST_GUILESS_MAIN(TestKsefExport)
#include "tst_ksefexport.moc"
