/*
 * Tests the JPK_V7M sales export: KSeF number checks, the mapping of register rate columns to K_
 * fields, the settings checks, and full exports of the demo month that makeSalesMonth builds in
 * initTestCase. All database slots share one database and run in declaration order, so their state
 * carries over. refusalsNameTheDocument sets the reverse-charge field and types in the unsent
 * invoice's number, and monthIsExportedAndValid needs both. That export is recorded, which makes
 * the next one a correction. Written files are checked by the program's own schema check, by
 * xmllint, and by reading them back into maps.
 */
#include "salesmonth.h"

#include "data/errors.h"
#include "modules/invoicing/correction.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QXmlStreamReader>
#include <QtTest>

using namespace garo;
using namespace garo::test;

namespace {

// What xmllint says of `path` against the schema set kept beside the tests (through its own
// catalogue, never the network); empty when valid.
QString xmllintErrors(const QString &path)
{
    // GARO_JPK_SCHEMA_DIR must hold the schema and catalog.xml. XML_CATALOG_FILES lets xmllint
    // resolve imported schemas locally, and --nonet forbids any download.
    const QString dir = qEnvironmentVariable("GARO_JPK_SCHEMA_DIR");
    QProcess lint;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XML_CATALOG_FILES", dir + "/catalog.xml");
    lint.setProcessEnvironment(env);
    lint.start("xmllint",
               {"--noout", "--nonet", "--schema", dir + "/Schemat_JPK_V7M(3)_v1-0E.xsd", path});
    // Waits up to 60 seconds. A timeout, or a process that never starts, is returned as text so
    // QVERIFY2 fails with a message.
    if (!lint.waitForFinished(60000))
        return "xmllint did not finish";
    return lint.exitCode() == 0 ? QString() : QString::fromUtf8(lint.readAllStandardError());
}

// The file's rows as "element value" texts per row, and the header's and controls' values.
struct JpkFile
{
    // One map per SprzedazWiersz, from element name to its text.
    QList<QMap<QString, QString>> rows;
    QMap<QString, QString> values; // first occurrence of every other element
};

// Skips the listed container elements so their children are read one by one. Every other element
// is read whole with readElementText, which moves the reader to its end element. Elements inside a
// sale row go into the last row; all others go into values.
JpkFile readJpk(const QByteArray &xml)
{
    JpkFile file;
    QXmlStreamReader reader(xml);
    bool inRow = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QString name = reader.name().toString();
            if (name == "SprzedazWiersz") {
                inRow = true;
                file.rows.append(QMap<QString, QString>());
            } else if (name != "JPK" && name != "Naglowek" && name != "Podmiot1"
                       && name != "Ewidencja" && name != "SprzedazCtrl" && name != "ZakupCtrl"
                       && name != "OsobaFizyczna" && name != "OsobaNiefizyczna") {
                const QString text = reader.readElementText();
                if (inRow)
                    file.rows.last().insert(name, text);
                else if (!file.values.contains(name))
                    file.values.insert(name, text);
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("SprzedazWiersz")) {
            // Cleared at the end of each row so the control elements after the rows land in
            // values.
            inRow = false;
        }
    }
    return file;
}

// Net and VAT of a register column, by its index.
using RateCase = QList<std::pair<int, std::pair<double, double>>>;

// The settings of a natural person that jpkSettingsProblems accepts with no problems.
JpkSettings personSettings()
{
    return {.person = true,
            .nip = "1230834519",
            .firstName = "Marek",
            .surname = "Wiśniewski",
            .birthDate = QDate(1975, 5, 20),
            .email = "warsztat@example.com",
            .taxOfficeCode = "1418"};
}

} // namespace

class TestJpkExport : public QObject
{
    Q_OBJECT
private slots:
    void ksefNumbers_data();
    void ksefNumbers();
    void rowFields_data();
    void rowFields();
    void settingsProblems();

    void initTestCase();
    void cleanupTestCase();
    void refusalsNameTheDocument();
    void monthIsExportedAndValid();
    void secondExportIsACorrection();
    void firmAndEmptyMonth();
    void invalidFileIsNotWritten();

private:
    // Exports the month with the settings read from the database and the fixed creation time, then
    // returns the file's bytes. Export errors propagate to the caller, while a missing file ends
    // the whole run through qFatal.
    QByteArray exportTo(const QString &path, const QDate &month = kMonth);

    std::unique_ptr<TestDatabase> m_db;
    SalesMonth m_month;
    // Fixed UTC time that must appear as DataWytworzeniaJPK "2027-02-10T08:15:00Z".
    const QDateTime m_created = QDateTime(QDate(2027, 2, 10), QTime(8, 15, 0), Qt::UTC);
};

// Both the 12-character and the 6-6 split hex parts are accepted. Lower-case hex, an impossible
// date, a short hex part and a NIP starting with 0 are refused.
void TestJpkExport::ksefNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "1230834519-20270111-0A1B2C3D4E5F-1C" << true;
    QTest::newRow("split") << "1230834519-20270115-123456-ABCDEF-C3" << true;
    QTest::newRow("lower-case hex") << "1230834519-20270111-0a1b2c3d4e5f-1c" << false;
    QTest::newRow("month 13") << "1230834519-20271311-0A1B2C3D4E5F-1C" << false;
    QTest::newRow("short") << "1230834519-20270111-0A1B2C3D4E-1C" << false;
    QTest::newRow("NIP starting 0") << "0230834519-20270111-0A1B2C3D4E5F-1C" << false;
    QTest::newRow("blank") << "" << false;
}

void TestJpkExport::ksefNumbers()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(isKsefNumber(text), valid);
}

// Column indices as the rows show them: 0 is 23% (K_19/K_20), 1 is 8% (K_17/K_18), 2 is 5%
// (K_15/K_16), 3 is 0% (K_13), 4 is exempt (K_10), 5 is np I (K_11), 6 is np II (K_11 and K_12),
// and 7 is "oo" into the field named by the second column. Fields come out in name order.
void TestJpkExport::rowFields_data()
{
    QTest::addColumn<RateCase>("amounts");
    QTest::addColumn<QString>("oo");
    QTest::addColumn<QString>("fields");
    using A = RateCase;
    QTest::newRow("23, 8, 5 as pairs")
        << A {{0, {100, 23}}, {1, {100.1, 8.01}}, {2, {16.7, 0.84}}} << ""
        << "K_15 16.70, K_16 0.84, K_17 100.10, K_18 8.01, K_19 100.00, K_20 23.00";
    QTest::newRow("a base without tax keeps its pair") << A {{0, {0.02, 0}}} << ""
                                                       << "K_19 0.02, K_20 0.00";
    QTest::newRow("zero, exempt, np I") << A {{3, {40, 0}}, {4, {30, 0}}, {5, {250, 0}}} << ""
                                        << "K_10 30.00, K_11 250.00, K_13 40.00";
    QTest::newRow("np II in K_11 and K_12") << A {{5, {10, 0}}, {6, {500, 0}}} << ""
                                            << "K_11 510.00, K_12 500.00";
    QTest::newRow("reduction") << A {{0, {-138.21, -31.79}}} << ""
                               << "K_19 -138.21, K_20 -31.79";
    // With "oo" sent to K_13, its 1000 is added to the 0% base of 5, giving 1005.
    QTest::newRow("oo where chosen") << A {{7, {1000, 0}}, {3, {5, 0}}} << "K_13"
                                     << "K_13 1005.00";
    QTest::newRow("nothing changed") << A {} << ""
                                     << "";
}

void TestJpkExport::rowFields()
{
    QFETCH(RateCase, amounts);
    QFETCH(QString, oo);
    QFETCH(QString, fields);
    // Only the number is set; each listed amount goes into its column.
    RegisterRow row {.number = "1/1/2027"};
    for (const auto &[rate, pair] : amounts) {
        row.net[size_t(rate)] = Decimal::fromDouble(pair.first);
        row.vat[size_t(rate)] = Decimal::fromDouble(pair.second);
    }
    QStringList texts;
    for (const auto &[name, amount] : jpkRowFields(row, oo))
        texts << name + " " + amount.toFixed(2);
    QCOMPARE(texts.join(", "), fields);
}

void TestJpkExport::settingsProblems()
{
    QVERIFY(jpkSettingsProblems(personSettings()).isEmpty());
    JpkSettings s = personSettings();
    s.birthDate = {};
    s.email = "warsztat";
    s.taxOfficeCode = "9999";
    s.nip = "123";
    // Each of the four spoiled fields counts as one problem.
    QCOMPARE(jpkSettingsProblems(s).size(), 4);
    s = personSettings();
    // A firm needs a full name instead of the person's data, and that is the one problem reported.
    s.person = false;
    QCOMPARE(jpkSettingsProblems(s), QStringList {"Brak pełnej nazwy podatnika."});
    s.fullName = "Auto Serwis GARO Sp. z o.o.";
    QVERIFY(jpkSettingsProblems(s).isEmpty());
    // The list of offices is the schema's: Piaseczno is there.
    const auto offices = jpkTaxOffices();
    QVERIFY(offices.size() > 350);
    QVERIFY(std::any_of(offices.begin(), offices.end(), [](const auto &o) {
        return o.first == "1418" && o.second.contains("PIASECZN");
    }));
}

// Builds the demo month and stores the person settings before any slot reads them.
void TestJpkExport::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    m_month = makeSalesMonth(*m_db);
    writeJpkSettings(m_db->db(), personSettings());
}

void TestJpkExport::cleanupTestCase()
{
    m_db.reset();
}

QByteArray TestJpkExport::exportTo(const QString &path, const QDate &month)
{
    exportJpkSales(m_db->db(), readJpkSettings(m_db->db(), 1), month, path, m_created);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("%s was not written", qPrintable(path));
    return file.readAll();
}

void TestJpkExport::refusalsNameTheDocument()
{
    // The file name a real export would use, in the database folder, so the test can check it is
    // never created.
    const QString path = QDir(m_db->folder()).filePath(registerFileName(kMonth, ".xml"));
    const auto refusal = [&]() -> QString {
        try {
            exportTo(path);
        } catch (const Error &e) {
            return e.text();
        }
        return {};
    };
    const QString unsent = documentNumber(m_db->db(), m_month.key("unsent"));
    const QString oo = documentNumber(m_db->db(), m_month.key("reverse charge"));
    // The rows in their order: the "oo" sale (20 January) stops it first...
    QString text = refusal();
    // Rows are checked in register order, so the 20 January "oo" sale is refused first, before any
    // reverse-charge field is chosen.
    QVERIFY2(text.contains("Faktury " + oo + " ") && text.contains("„oo”"), qPrintable(text));
    QVERIFY(!QFile::exists(path));
    // Choosing K_10 for "oo" lets that row through, which exposes the next refusal.
    writeSetting(m_db->db(), kJpkReverseChargeSetting, "K_10");
    // ...then the invoice not sent to KSeF (21 January), until its number is typed in.
    text = refusal();
    QVERIFY2(text.contains("Faktury " + unsent + " ") && text.contains("do wysłania"),
             qPrintable(text));
    QVERIFY(!QFile::exists(path));
    // A malformed KSeF number is refused with Error, so the invoice stays unsent.
    QVERIFY_THROWS_EXCEPTION(
        Error,
        setInvoiceKsefMarks(m_db->db(), m_month.key("unsent"), false, "1230834519-20270121-XYZ"));
    setInvoiceKsefMarks(m_db->db(), m_month.key("unsent"), false,
                        "1230834519-20270121-00000000DDDD-00");
    // Uploaded by hand, it no longer waits to be sent.
    QVERIFY(!invoicesAwaitingKsef(m_db->db()).contains(m_month.key("unsent")));
    // The refused exports must have left no export recorded for the month.
    QVERIFY(jpkExports(m_db->db(), kMonth).isEmpty());
}

void TestJpkExport::monthIsExportedAndValid()
{
    // Written to the output folder so the file is kept after the run. The old copy is removed
    // first, so the checks read a file written now.
    const QString path = outputDir() + "/" + registerFileName(kMonth, ".xml");
    QFile::remove(path);
    const QByteArray xml = exportTo(path);
    QVERIFY2(jpkSchemaErrors(xml).isEmpty(), qPrintable(jpkSchemaErrors(xml).join('\n')));
    const QString lint = xmllintErrors(path);
    QVERIFY2(lint.isEmpty(), qPrintable(lint));

    const JpkFile file = readJpk(xml);
    // Purpose 1, since this is the month's first recorded export.
    QCOMPARE(file.values.value("CelZlozenia"), QString("1"));
    QCOMPARE(file.values.value("Rok"), QString("2027"));
    QCOMPARE(file.values.value("Miesiac"), QString("1"));
    QCOMPARE(file.values.value("KodUrzedu"), QString("1418"));
    QCOMPARE(file.values.value("DataWytworzeniaJPK"), QString("2027-02-10T08:15:00Z"));
    QCOMPARE(file.values.value("NIP"), QString("1230834519"));
    QCOMPARE(file.values.value("DataUrodzenia"), QString("1975-05-20"));
    QCOMPARE(file.values.value("LiczbaWierszyZakupow"), QString("0"));
    QVERIFY(!xml.contains("Deklaracja"));

    const SalesRegister reg = readSalesRegister(m_db->db(), kMonth);
    QCOMPARE(file.rows.size(), reg.rows.size());
    QCOMPARE(file.values.value("LiczbaWierszySprzedazy"), QString::number(reg.rows.size()));
    // PodatekNalezny: K_16 + K_18 + K_20 of the rows, summed here from the file itself, and
    // equal to the register's VAT (no other rate carries tax here).
    qint64 tax = 0;
    // Summed in hundredths with qRound64 to avoid floating-point drift. For example, "all rates"
    // gives 0.84 + 8.01 + 23.00 = 3185 hundredths.
    for (const auto &row : file.rows)
        for (const char *field : {"K_16", "K_18", "K_20"})
            tax += qRound64(row.value(field, "0").toDouble() * 100);
    QCOMPARE(QString::number(tax / 100.0, 'f', 2), file.values.value("PodatekNalezny"));
    QCOMPARE(file.values.value("PodatekNalezny"), reg.vatTotal().toFixed(2));

    // Each row as expected, by its document number.
    QMap<QString, QMap<QString, QString>> byNumber;
    for (const auto &row : file.rows)
        byNumber.insert(row.value("DowodSprzedazy"), row);
    const auto row = [&](const QString &name) {
        return byNumber.value(documentNumber(m_db->db(), m_month.key(name)));
    };
    // QMap iterates in key order, so the marks are listed alphabetically. The ordinal, the number
    // and the buyer's name are left out.
    const auto marks = [](const QMap<QString, QString> &r) {
        QStringList texts;
        for (auto it = r.cbegin(); it != r.cend(); ++it) {
            if (it.key() != "LpSprzedazy" && it.key() != "DowodSprzedazy"
                && it.key() != "NazwaKontrahenta")
                texts << it.key() + "=" + it.value();
        }
        return texts.join(' ');
    };
    // A private buyer gives NrKontrahenta=BRAK and no country code. 2 × 50.05 = 100.10, with 8%
    // giving 8.008, rounded to 8.01. 16.70 at 5% gives 0.835, rounded to 0.84.
    QCOMPARE(marks(row("all rates")),
             QString("DataWystawienia=2027-01-11 K_10=30.00 K_13=40.00 K_15=16.70 K_16=0.84"
                     " K_17=100.10 K_18=8.01 K_19=100.00 K_20=23.00"
                     " NrKSeF=1230834519-20270111-0A1B2C3D4E5F-1C NrKontrahenta=BRAK"));
    // 2 × 154.47 + 100 = 408.94, and 23% of that is 94.0562, rounded to 94.06.
    QCOMPARE(marks(row("repair with parts")),
             QString("DataWystawienia=2027-01-12 K_19=408.94 K_20=94.06 KodKrajuNadaniaTIN=PL"
                     " NrKSeF=1230834519-20270112-ABCDEF012345-7F NrKontrahenta=1230597189"));
    // 4 × 113.82 = 455.28, and 23% is 104.7144, rounded to 104.71. GTU_07 comes from the catalogue
    // item's flag.
    QCOMPARE(marks(row("parts only")),
             QString("DataWystawienia=2027-01-13 GTU_07=1 K_19=455.28 K_20=104.71"
                     " KodKrajuNadaniaTIN=PL NrKSeF=1230834519-20270113-0000000000AA-01"
                     " NrKontrahenta=1230597189"));
    // The EL prefix moves into KodKrajuNadaniaTIN. np II appears in both K_11 and K_12, and the
    // invoice marked with true and no number carries OFF=1 without an NrKSeF.
    QCOMPARE(marks(row("EU service")),
             QString("DataWystawienia=2027-01-14 K_11=500.00 K_12=500.00 KodKrajuNadaniaTIN=EL"
                     " NrKontrahenta=094259216 OFF=1"));
    // The non-EU number keeps its letters but loses the space: "NO 974760673MVA" becomes
    // "NO974760673MVA".
    QCOMPARE(marks(row("outside EU")),
             QString("DataWystawienia=2027-01-15 K_11=250.00 KodKrajuNadaniaTIN=NO"
                     " NrKSeF=1230834519-20270115-123456-ABCDEF-C3 NrKontrahenta=NO974760673MVA"));
    // Dated 2 January, before the KSeF start on 4 January, so it is marked BFK=1. 3 × 150 = 450,
    // and 23% is 103.50.
    QCOMPARE(marks(row("before KSeF")),
             QString("BFK=1 DataWystawienia=2027-01-02 K_19=450.00 K_20=103.50"
                     " KodKrajuNadaniaTIN=PL NrKontrahenta=1230597189"));
    // DataSprzedazy appears only when the sale date differs from the issue date.
    QCOMPARE(marks(row("sold earlier")),
             QString("DataSprzedazy=2027-01-18 DataWystawienia=2027-01-19 K_19=80.00 K_20=18.40"
                     " KodKrajuNadaniaTIN=PL NrKSeF=1230834519-20270119-00000000FFFF-00"
                     " NrKontrahenta=1230597189"));
    // The 1000 lands in K_10 because of the setting chosen in refusalsNameTheDocument.
    QCOMPARE(marks(row("reverse charge")),
             QString("DataWystawienia=2027-01-20 K_10=1000.00 KodKrajuNadaniaTIN=PL"
                     " NrKSeF=1230834519-20270120-00000000EEEE-00 NrKontrahenta=1230597189"));
    // One returned part at 138.21 gives -138.21 net and -31.7883 VAT, rounded to -31.79. The sale
    // date is the December invoice's date.
    QCOMPARE(marks(row("reduction")),
             QString("DataSprzedazy=2026-12-10 DataWystawienia=2027-01-22 K_19=-138.21 K_20=-31.79 "
                     "KodKrajuNadaniaTIN=PL"
                     " NrKSeF=1230834519-20270122-0000000000AB-02 NrKontrahenta=1230597189"));
    // Sold in December, so it belongs to December's register and has no row here.
    QVERIFY(!byNumber.contains(documentNumber(m_db->db(), m_month.key("December sale"))));
    QCOMPARE(jpkExports(m_db->db(), kMonth).size(), 1);
}

void TestJpkExport::secondExportIsACorrection()
{
    const QString path = QDir(m_db->folder()).filePath("second.xml");
    // The export recorded by the previous slot makes this month's next filing a correction.
    QCOMPARE(jpkPurpose(m_db->db(), kMonth), 2);
    const QByteArray xml = exportTo(path);
    QCOMPARE(readJpk(xml).values.value("CelZlozenia"), QString("2"));
    QVERIFY(jpkSchemaErrors(xml).isEmpty());
    // Another month is still a first filing.
    QCOMPARE(jpkPurpose(m_db->db(), QDate(2027, 2, 1)), 1);
}

// Exports July 2027, which has no sales, with firm settings. The file must still be valid, with
// zero rows and 0.00 tax.
void TestJpkExport::firmAndEmptyMonth()
{
    JpkSettings firm = personSettings();
    firm.person = false;
    firm.fullName = "Auto Serwis GARO Marek Wiśniewski";
    writeJpkSettings(m_db->db(), firm);
    const QString path = QDir(m_db->folder()).filePath(registerFileName(QDate(2027, 7, 1), ".xml"));
    const QByteArray xml = exportTo(path, QDate(2027, 7, 1));
    QVERIFY2(jpkSchemaErrors(xml).isEmpty(), qPrintable(jpkSchemaErrors(xml).join('\n')));
    const QString lint = xmllintErrors(path);
    QVERIFY2(lint.isEmpty(), qPrintable(lint));
    const JpkFile file = readJpk(xml);
    QVERIFY(file.rows.isEmpty());
    QCOMPARE(file.values.value("PelnaNazwa"), firm.fullName);
    QCOMPARE(file.values.value("LiczbaWierszySprzedazy"), QString("0"));
    QCOMPARE(file.values.value("PodatekNalezny"), QString("0.00"));
    // Puts back the person settings and the reverse-charge field.
    writeJpkSettings(m_db->db(), personSettings());
    writeSetting(m_db->db(), kJpkReverseChargeSetting, "K_10");
}

void TestJpkExport::invalidFileIsNotWritten()
{
    // A buyer without a name fails validation: nothing is written under the name, the
    // previous file stays and no export is recorded.
    const int key = issueFor(*m_db, kFirm,
                             {.invoiceDate = QDate(2027, 8, 2), .positions = {serviceOf(1, 10)}});
    // Empties the buyer's name directly in the database.
    m_db->exec(QString("UPDATE faktury SET fv_nab_nazwa = '' WHERE fv_id = %1").arg(key));
    // Marked the same way as the EU service invoice, which exported without a KSeF refusal, so the
    // export goes on to schema validation.
    setInvoiceKsefMarks(m_db->db(), key, true, {});
    const QString path = QDir(m_db->folder()).filePath("august.xml");
    QFile previous(path);
    QVERIFY(previous.open(QIODevice::WriteOnly));
    // Known content, to prove that the refused export leaves the file untouched.
    previous.write("previous");
    previous.close();
    try {
        exportTo(path, QDate(2027, 8, 1));
        // Reached only if the export did not throw.
        QFAIL("an invalid file was written");
    } catch (const Error &e) {
        QVERIFY2(e.text().contains("nie jest zgodny ze schematem"), qPrintable(e.text()));
    }
    QVERIFY(previous.open(QIODevice::ReadOnly));
    QCOMPARE(previous.readAll(), QByteArray("previous"));
    QVERIFY(jpkExports(m_db->db(), QDate(2027, 8, 1)).isEmpty());
}

// Runs without a GUI application, and the moc include builds the Q_OBJECT class defined here.
QTEST_GUILESS_MAIN(TestJpkExport)
#include "tst_jpkexport.moc"
