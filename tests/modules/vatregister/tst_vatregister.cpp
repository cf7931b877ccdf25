/*
 * Tests the monthly sales VAT register: which month a document belongs to, the register's file
 * names, the rows and per-rate totals read from the database, the marks each row carries, the GTU
 * mark stored on an invoice when it is made, the CSV export and the refusal of a rate that has no
 * register column. initTestCase builds one TestDatabase and fills it through makeSalesMonth. The
 * resulting m_month gives the key of each named document, so later slots can find their rows by
 * name. Those slots read that shared database, and gtuMarkIsDecidedAtCreation also writes to it
 * and puts back the catalogue flag it changes. Totals are checked in whole grosze against sums
 * computed here straight from the stored positions. unmappedRateIsRefused uses a database of its
 * own, so its unmappable rate never reaches the shared one.
 */
#include "salesmonth.h"

#include "data/errors.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

using namespace garo;
using namespace garo::test;

// Registered so that DocumentDates can be a column of the data-driven monthOfDocument test.
Q_DECLARE_METATYPE(garo::DocumentDates)

namespace {

// Grosze of a stored amount, reckoned here without the program's money routine.
qint64 grosze(const QVariant &value)
{
    // Rounds to the nearest grosz, so a stored 31.79 read back as 31.7899999 still gives 3179
    // rather than 3178.
    return qRound64(value.toDouble() * 100);
}

// The register column of a stored rate text and buyer, as the law sorts them.
int columnOf(const QString &rateText, bool euBusiness)
{
    // Normalises the stored text before matching, so "23%" becomes "23" and "ZW" becomes "zw". The
    // eight results are the register's column indexes, 0 to 7.
    const QString r = rateText.trimmed().toLower().remove('%');
    if (r == "23")
        return 0;
    if (r == "8")
        return 1;
    if (r == "5")
        return 2;
    if (r == "0")
        return 3;
    if (r == "zw")
        return 4;
    // A not-taxed position splits by buyer: with an EU VAT number it goes to column 6, otherwise
    // to column 5.
    if (r == "np")
        return euBusiness ? 6 : 5;
    if (r == "oo")
        return 7;
    // Any other rate text stops the whole run, because the expected sums could not be placed in
    // any column.
    qFatal("rate %s", qPrintable(rateText));
}

// Net and VAT per register column, in grosze, indexed like the register's kRegisterRates arrays
// and starting at zero.
struct Sums
{
    std::array<qint64, kRegisterRates> net = {};
    std::array<qint64, kRegisterRates> vat = {};
};

// The net and VAT per rate of documents `keys`, straight from their stored positions: an
// invoice's positions, a correction's after minus before.
Sums independentSums(const TestDatabase &db, const QList<int> &keys)
{
    Sums sums;
    for (int key : keys) {
        QSqlQuery q(db.db());
        // For each position this reads its rate text, rounded net, VAT and before-flag, plus the
        // header's buyer EU number, with null turned into an empty string so the emptiness test
        // works.
        q.prepare("SELECT p.fvp_stawka_vat_str, p.fvp_netto_r, p.fvp_kwota_vat, p.fvp_f_przed,"
                  " COALESCE(f.fv_nab_nip_ue, '') FROM fv_pozycje p"
                  " JOIN faktury f ON f.fv_id = p.fvp_fv_id WHERE p.fvp_fv_id = ?");
        q.addBindValue(key);
        if (!q.exec())
            qFatal("positions of %d", key);
        while (q.next()) {
            // A non-empty buyer EU number moves a not-taxed position into the EU column, mirroring
            // columnOf's split.
            const int column = columnOf(q.value(0).toString(), !q.value(4).toString().isEmpty());
            // Positions with fvp_f_przed equal to 1 are a correction's before-state and are
            // subtracted. A correction from 180 to 200 net therefore adds +20 to its column, and
            // an ordinary invoice simply adds its positions.
            const int sign = q.value(3).toInt() == 1 ? -1 : 1;
            sums.net[size_t(column)] += sign * grosze(q.value(1));
            sums.vat[size_t(column)] += sign * grosze(q.value(2));
        }
    }
    return sums;
}

// The same rounding for the program's Decimal amounts, so the register's sums and the independent
// sums are compared as whole grosze.
qint64 grosze(const Decimal &amount)
{
    return qRound64(amount.toDouble() * 100);
}

} // namespace

class TestVatRegister : public QObject
{
    Q_OBJECT
private slots:
    void monthOfDocument_data();
    void monthOfDocument();
    void fileNames();

    void initTestCase();
    void cleanupTestCase();
    void januaryHoldsItsDocuments();
    void totalsEqualTheDocuments();
    void rowsCarryTheirMarks();
    void decemberTakesItsSalesAndCauses();
    void gtuMarkIsDecidedAtCreation();
    void csvReadsBack();
    void emptyMonth();
    void unmappedRateIsRefused();

private:
    // Owns the shared fixture database for the whole test case; it is released in cleanupTestCase.
    std::unique_ptr<TestDatabase> m_db;
    // The documents makeSalesMonth created, looked up by name through key().
    SalesMonth m_month;
};

void TestVatRegister::monthOfDocument_data()
{
    // Each row pairs a document's dates with the expected month. Only the year and month of the
    // expected date matter.
    QTest::addColumn<DocumentDates>("dates");
    QTest::addColumn<QDate>("month");
    const QDate jan(2027, 1, 20);
    const QDate dec(2026, 12, 30);
    QTest::newRow("invoice by its sale") << DocumentDates {.issue = jan, .sale = dec} << dec;
    QTest::newRow("invoice without sale date") << DocumentDates {.issue = jan} << jan;
    // A negative net difference keeps a correction in its own issue month, even with
    // correctionType 1.
    QTest::newRow("reduction at its issue, whatever its kind")
        << DocumentDates {.issue = jan,
                          .correction = true,
                          .correctionType = 1,
                          .correctedSale = dec,
                          .netDifference = Decimal(-100)}
        << jan;
    // With correctionType 1 and a positive net difference, the correction goes back to the month
    // of the corrected sale.
    QTest::newRow("increase with its cause at the sale")
        << DocumentDates {.issue = jan,
                          .correction = true,
                          .correctionType = 1,
                          .correctedSale = dec,
                          .netDifference = Decimal(100)}
        << dec;
    // With correctionType 2, even an increase stays in the issue month.
    QTest::newRow("increase of a later cause") << DocumentDates {.issue = jan,
                                                                 .correction = true,
                                                                 .correctionType = 2,
                                                                 .correctedSale = dec,
                                                                 .netDifference = Decimal(100)}
                                               << jan;
    // A VAT-only difference, with net unchanged, is treated like an increase and goes back to the
    // sale month under type 1.
    QTest::newRow("VAT raised on the same base") << DocumentDates {.issue = jan,
                                                                   .correction = true,
                                                                   .correctionType = 1,
                                                                   .correctedSale = dec,
                                                                   .vatDifference = Decimal(5)}
                                                 << dec;
    // With no net or VAT difference, the correction stays in its issue month.
    QTest::newRow("buyer's data only") << DocumentDates {.issue = jan,
                                                         .correction = true,
                                                         .correctionType = 1,
                                                         .correctedSale = dec}
                                       << jan;
}

void TestVatRegister::monthOfDocument()
{
    QFETCH(DocumentDates, dates);
    QFETCH(QDate, month);
    // registerMonth is expected to return the first day of the month, so the data rows may name
    // any day in it.
    QCOMPARE(registerMonth(dates), QDate(month.year(), month.month(), 1));
}

void TestVatRegister::fileNames()
{
    // The day of the month is dropped and the extension is appended exactly as given, dot
    // included.
    QCOMPARE(registerFileName(QDate(2027, 1, 31), ".csv"), QString("JPK_V7M_2027-01_sprzedaz.csv"));
    QCOMPARE(registerFileName(QDate(2026, 12, 1), ".xml"), QString("JPK_V7M_2026-12_sprzedaz.xml"));
}

void TestVatRegister::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    // Built once here; every later slot reads its register from this same database.
    m_month = makeSalesMonth(*m_db);
}

void TestVatRegister::cleanupTestCase()
{
    m_db.reset();
}

void TestVatRegister::januaryHoldsItsDocuments()
{
    // Any day of the month selects that month's register.
    const SalesRegister reg = readSalesRegister(m_db->db(), QDate(2027, 1, 17));
    QCOMPARE(reg.year, 2027);
    QCOMPARE(reg.month, 1);
    QList<int> keys;
    for (const RegisterRow &row : reg.rows)
        keys << row.key;
    const QStringList expected
        = {"reduction",  "before KSeF", "all rates",    "repair with parts", "parts only",
           "EU service", "outside EU",  "sold earlier", "reverse charge",    "unsent"};
    QList<int> expectedKeys;
    for (const QString &name : expected)
        expectedKeys << m_month.key(name);
    // By sale date: the correction keeps the sale date of the invoice it corrects (10
    // December), then 2, 11, 12, 13, 14, 15, 18, 20 and 21 January.
    QCOMPARE(keys, expectedKeys);
}

void TestVatRegister::totalsEqualTheDocuments()
{
    // kMonth names the fixture's main month; every check below reads that register.
    const SalesRegister reg = readSalesRegister(m_db->db(), kMonth);
    QList<int> keys;
    qint64 headerNet = 0;
    qint64 headerVat = 0;
    for (const RegisterRow &row : reg.rows) {
        keys << row.key;
        QSqlQuery q(m_db->db());
        q.prepare("SELECT fv_netto_r, fv_kwota_vat FROM faktury WHERE fv_id = ?");
        q.addBindValue(row.key);
        // Each register row must be a stored document, and its header supplies the amounts the row
        // is compared with.
        QVERIFY(q.exec() && q.next());
        headerNet += grosze(q.value(0));
        headerVat += grosze(q.value(1));
        // Each row is its document: its sums are the document's own.
        QCOMPARE(grosze(row.netTotal()), grosze(q.value(0)));
        QCOMPARE(grosze(row.vatTotal()), grosze(q.value(1)));
    }
    // Per-column sums recomputed from the positions of exactly the documents the register listed,
    // so a row missing from the register can't be hidden by its totals.
    const Sums sums = independentSums(*m_db, keys);
    for (int i = 0; i < kRegisterRates; ++i) {
        QCOMPARE(grosze(reg.net[size_t(i)]), sums.net[size_t(i)]);
        QCOMPARE(grosze(reg.vat[size_t(i)]), sums.vat[size_t(i)]);
    }
    // The register's grand totals must equal the sum of the document headers, not only the sum of
    // the columns.
    QCOMPARE(grosze(reg.netTotal()), headerNet);
    QCOMPARE(grosze(reg.vatTotal()), headerVat);
    // Every rate is there; the returned disc takes 138.21 and its 31.79 off.
    for (int i = 0; i < kRegisterRates; ++i)
        QVERIFY2(reg.net[size_t(i)].sign() != 0, qPrintable(registerRateTitle(RegisterRate(i))));
    // The reduction is found by key and dereferenced directly; januaryHoldsItsDocuments shows that
    // it is in this month.
    const auto reduction
        = std::find_if(reg.rows.begin(), reg.rows.end(),
                       [&](const RegisterRow &r) { return r.key == m_month.key("reduction"); });
    QCOMPARE(reduction->net[size_t(RegisterRate::Basic)].toFixed(2), QString("-138.21"));
    QCOMPARE(reduction->vat[size_t(RegisterRate::Basic)].toFixed(2), QString("-31.79"));
}

void TestVatRegister::rowsCarryTheirMarks()
{
    const SalesRegister reg = readSalesRegister(m_db->db(), kMonth);
    // Rows are kept by document key, so every check names its document. An unknown name yields a
    // default-constructed row.
    QMap<int, RegisterRow> rows;
    for (const RegisterRow &row : reg.rows)
        rows.insert(row.key, row);
    const auto row = [&](const QString &name) {
        return rows.value(m_month.key(name));
    };

    // A private buyer has the placeholder id and no country code.
    QCOMPARE(row("all rates").buyerId, QString("BRAK"));
    QCOMPARE(row("all rates").buyerCountry, QString());
    QCOMPARE(row("all rates").buyerName, QString("Anna Nowak"));
    QCOMPARE(row("all rates").ksefMark, KsefMark::Number);
    QCOMPARE(row("all rates").ksefNumber, QString("1230834519-20270111-0A1B2C3D4E5F-1C"));
    QCOMPARE(row("repair with parts").buyerId, QString("1230597189"));
    QCOMPARE(row("repair with parts").buyerCountry, QString("PL"));
    QCOMPARE(row("repair with parts").ksefNumber, QString("1230834519-20270112-ABCDEF012345-7F"));
    QCOMPARE(row("EU service").buyerCountry, QString("EL"));
    QCOMPARE(row("EU service").buyerId, QString("094259216"));
    // A document issued under the failure procedure carries the Failure mark, and ksefText renders
    // it as fixed text.
    QCOMPARE(row("EU service").ksefMark, KsefMark::Failure);
    QCOMPARE(row("EU service").ksefText(), QString("OFF (awaria KSeF)"));
    QCOMPARE(row("EU service").net[size_t(RegisterRate::EuService)].toFixed(2), QString("500.00"));
    QCOMPARE(row("outside EU").buyerCountry, QString("NO"));
    QCOMPARE(row("outside EU").buyerId, QString("NO974760673MVA"));
    QCOMPARE(row("outside EU").net[size_t(RegisterRate::OutsideCountry)].toFixed(2),
             QString("250.00"));
    QCOMPARE(row("before KSeF").ksefMark, KsefMark::OutsideKsef);
    QCOMPARE(row("unsent").ksefMark, KsefMark::Missing);
    QCOMPARE(row("unsent").ksefText(), QString("brak numeru (do wysłania)"));
    // Sale and issue dates are kept separately; this document's sale date falls one day before its
    // issue date.
    QCOMPARE(row("sold earlier").saleDate, QDate(2027, 1, 18));
    QCOMPARE(row("sold earlier").issueDate, QDate(2027, 1, 19));
    QVERIFY(row("reduction").correction);
    // A correction row names the number of the document it corrects, read here from that invoice.
    QCOMPARE(row("reduction").correctedNumber,
             documentNumber(m_db->db(), m_month.key("December invoice")));
    QCOMPARE(row("reverse charge").net[size_t(RegisterRate::ReverseCharge)].toFixed(2),
             QString("1000.00"));
}

void TestVatRegister::decemberTakesItsSalesAndCauses()
{
    const SalesRegister reg = readSalesRegister(m_db->db(), QDate(2026, 12, 1));
    QList<int> keys;
    for (const RegisterRow &row : reg.rows)
        keys << row.key;
    // The demo's own December invoices, then the December invoice, the January invoice of a
    // December sale and the increase whose cause was there from the start.
    QVERIFY(keys.contains(m_month.key("December invoice")));
    QVERIFY(keys.contains(m_month.key("December sale")));
    QVERIFY(keys.contains(m_month.key("increase")));
    // The reduction corrects a December invoice but is kept in its own issue month.
    QVERIFY(!keys.contains(m_month.key("reduction")));
    // indexOf would give -1 for an absent key; the contains checks above make sure it doesn't.
    const RegisterRow increase = reg.rows.at(keys.indexOf(m_month.key("increase")));
    // 180 → 200 net at 23 %.
    QCOMPARE(increase.net[size_t(RegisterRate::Basic)].toFixed(2), QString("20.00"));
    QCOMPARE(increase.vat[size_t(RegisterRate::Basic)].toFixed(2), QString("4.60"));
    // The December sale: BFK (issued before the KSeF start), sale date kept.
    const RegisterRow sale = reg.rows.at(keys.indexOf(m_month.key("December sale")));
    QCOMPARE(sale.ksefMark, KsefMark::OutsideKsef);
    QCOMPARE(sale.saleDate, QDate(2026, 12, 30));
    QCOMPARE(sale.issueDate, QDate(2027, 1, 3));
}

void TestVatRegister::gtuMarkIsDecidedAtCreation()
{
    // Reads the fv_f_gtu07 mark stored on the named document's header, not a value recomputed now.
    const auto mark = [&](const QString &name) {
        return m_db
            ->scalar(
                QString("SELECT fv_f_gtu07 FROM faktury WHERE fv_id = %1").arg(m_month.key(name)))
            .toInt();
    };
    QCOMPARE(mark("parts only"), 1);
    QCOMPARE(mark("repair with parts"), 0);
    QCOMPARE(mark("all rates"), 0);
    // A correction of a repair never carries it.
    QCOMPARE(mark("reduction"), 0);

    // A correction of a parts-only sale that returns a part carries it; one that changes
    // nothing of its goods (a new service added) does not. The parts are found by their
    // catalogue code: the orders here name their first position "K1".
    m_db->exec("UPDATE asortyment SET a_kod = 'K1' WHERE a_id = 1");
    // A new invoice whose position is a part from the catalogue item just given the code.
    const int invoice
        = issueFor(*m_db, kFirm, {.invoiceDate = QDate(2027, 2, 3), .positions = {partOf(2, 50)}});
    CorrectionRequest returned
        = requestFrom(readInvoiceState(m_db->db(), invoice), QDate(2027, 2, 4), "Zwrot części");
    // Lowering the first position's quantity to 1 makes this correction change the goods
    // themselves.
    returned.positions[0].quantity = 1;
    const int partReturned = createCorrection(m_db->db(), returned);
    CorrectionRequest added
        = requestFrom(readInvoiceState(m_db->db(), invoice), QDate(2027, 2, 5), "Dopisana usługa");
    // A copy of the first position, turned into a service with its own code and name, is appended;
    // this correction therefore adds a service and leaves the goods as they were.
    KsefPosition extra = added.positions[0];
    extra.lp = 0;
    extra.code = "US-RBH";
    extra.name = "Roboczogodzina";
    extra.service = true;
    added.positions << extra;
    const int serviceAdded = createCorrection(m_db->db(), added);
    const auto stored = [&](int key) {
        return m_db->scalar(QString("SELECT fv_f_gtu07 FROM faktury WHERE fv_id = %1").arg(key))
            .toInt();
    };
    QCOMPARE(stored(invoice), 1);
    QCOMPARE(stored(partReturned), 1);
    QCOMPARE(stored(serviceAdded), 0);
    // A flag changed later in the catalogue leaves made invoices as they were.
    m_db->exec("UPDATE asortyment SET a_f_gtu07 = 0 WHERE a_id = 1");
    QCOMPARE(stored(invoice), 1);
    // Puts the catalogue flag back, so the shared fixture stays as the later slots expect it.
    m_db->exec("UPDATE asortyment SET a_f_gtu07 = 1 WHERE a_id = 1");
}

void TestVatRegister::csvReadsBack()
{
    const SalesRegister reg = readSalesRegister(m_db->db(), kMonth);
    const QByteArray csv = salesRegisterCsv(reg);
    // Written to the output folder under the register's own file name, so the export can be opened
    // by hand. The checks below use the in-memory bytes.
    QFile out(outputDir() + "/" + registerFileName(kMonth, ".csv"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(csv);
    out.close();

    // The export starts with the three-byte UTF-8 byte-order mark, which is dropped before the
    // text is split on CRLF.
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(csv.mid(3)).split("\r\n", Qt::SkipEmptyParts);
    // The file holds one header line, one line per register row and a final totals line.
    QCOMPARE(lines.size(), reg.rows.size() + 2);
    const QStringList header = lines.first().split(';');
    QCOMPARE(header.value(2), QString("Data sprzedaży"));
    const int net23 = int(header.indexOf("Netto 23%"));
    const int vat23 = int(header.indexOf("VAT 23%"));
    const int npII = int(header.indexOf("Netto np II"));
    const int gross = int(header.indexOf("Brutto razem"));
    // Each VAT column sits right after its net column, and the grand gross total is the last
    // column.
    QVERIFY(net23 > 0 && vat23 == net23 + 1 && npII > 0 && gross == header.size() - 1);
    QVERIFY(!header.contains("VAT zw"));

    // The columns of every document add up to the totals line, read as a spreadsheet would.
    const auto number = [](const QString &field) {
        bool ok = false;
        // Parsed with the Polish locale, which uses a decimal comma, so "-138,21" becomes -13821
        // grosze. A field that does not parse stops the run.
        const double value = QLocale(QLocale::Polish).toDouble(field, &ok);
        if (!ok)
            qFatal("not a Polish number: %s", qPrintable(field));
        return qRound64(value * 100);
    };
    // For every amount column from the 23 % net to the gross, the body lines between header and
    // totals must add up to the totals line.
    for (int column = net23; column < header.size(); ++column) {
        qint64 sum = 0;
        for (int i = 1; i < lines.size() - 1; ++i)
            sum += number(lines[i].split(';').value(column));
        QCOMPARE(sum, number(lines.last().split(';').value(column)));
    }
    QCOMPARE(number(lines.last().split(';').value(gross)),
             grosze(reg.netTotal()) + grosze(reg.vatTotal()));
    // A row: the private person's invoice, "BRAK" and its typed number.
    const int lp
        = int(std::find_if(reg.rows.begin(), reg.rows.end(),
                           [&](const RegisterRow &r) { return r.key == m_month.key("all rates"); })
              - reg.rows.begin());
    const QStringList row = lines[lp + 1].split(';');
    QCOMPARE(row.value(0), QString::number(lp + 1));
    QCOMPARE(row.value(5), QString("1230834519-20270111-0A1B2C3D4E5F-1C"));
    QCOMPARE(row.value(6), QString("Anna Nowak"));
    QCOMPARE(row.value(8), QString("BRAK"));
    QCOMPARE(row.value(net23), QString("100,00"));
    QCOMPARE(row.value(vat23), QString("23,00"));
    QCOMPARE(row.value(int(header.indexOf("Netto 8%"))), QString("100,10"));
    QCOMPARE(row.value(int(header.indexOf("VAT 5%"))), QString("0,84"));
    // A reduction is negative.
    const int reduction
        = int(std::find_if(reg.rows.begin(), reg.rows.end(),
                           [&](const RegisterRow &r) { return r.key == m_month.key("reduction"); })
              - reg.rows.begin());
    // A reduction is written with a minus sign and a decimal comma.
    QCOMPARE(lines.at(reduction + 1).split(';').value(net23), QString("-138,21"));
}

void TestVatRegister::emptyMonth()
{
    // A month with no documents.
    const SalesRegister reg = readSalesRegister(m_db->db(), QDate(2027, 6, 1));
    QVERIFY(reg.rows.isEmpty());
    QCOMPARE(reg.netTotal().toFixed(2), QString("0.00"));
    const QStringList lines
        = QString::fromUtf8(salesRegisterCsv(reg).mid(3)).split("\r\n", Qt::SkipEmptyParts);
    // Even an empty register writes its header and totals lines.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.last().contains("Razem"));
}

void TestVatRegister::unmappedRateIsRefused()
{
    // A separate database, so the 4 % document never enters the shared fixture.
    TestDatabase db;
    writeGaroIni(db.folder(), kUserRecordIni);
    const int key = issueFor(
        db, kFirm, {.invoiceDate = QDate(2027, 3, 2), .positions = {serviceOf(1, 100, 4, "4%")}});
    const QString number = documentNumber(db.db(), key);
    try {
        readSalesRegister(db.db(), QDate(2027, 3, 1));
        QFAIL("a 4 % rate was placed");
    } catch (const Error &e) {
        // The error must name the refused document's number and quote the rate text as stored.
        QVERIFY2(e.text().contains(number) && e.text().contains("„4%”"), qPrintable(e.text()));
    }
}

QTEST_GUILESS_MAIN(TestVatRegister)
#include "tst_vatregister.moc"
