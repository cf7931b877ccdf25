/*
 * Checks the KSeF verification codes on printed invoices by turning PDFs back into the text of
 * their QR codes. Each check writes a PDF, renders its first page with pdftoppm, and scans that
 * page with zbarimg in decodedCodes. The decoded text is compared with a link built here from the
 * stored XML, the seller NIP and the invoice date. One TestDatabase, made in initTestCase, serves
 * every test. The lowest invoice key is used as the offline invoice, and the highest key is marked
 * accepted.
 */
#include "ksefcertificate.h"
#include "modules/invoicing/ksefrecord.h"
#include "modules/ksef/ksefoffline.h"
#include "printtest.h"
#include "reports/invoiceprint.h"
#include "reports/ksefcode.h"
#include "reports/paint.h"
#include "testdb.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace garo;

// The verification code KOD I on the printed invoice: the PDF page rendered, its QR code read
// back with zbarimg and compared with the link made here from the stored document; the KSeF
// number or "OFFLINE" under it; KOD II "CERTYFIKAT" beside it when the workstation keeps an
// Offline certificate.
class TestKsefCode : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void printedCodeDecodesToTheLink_data();
    void printedCodeDecodesToTheLink();
    void offlineInvoiceCarriesTheCertificateCode();
    void modulesOfAText();

private:
    // The QR codes zbarimg reads on the first page of `pdf`.
    QStringList decodedCodes(const QString &pdf);

    std::unique_ptr<test::TestDatabase> m_db;
};

void TestKsefCode::initTestCase()
{
    m_db = std::make_unique<test::TestDatabase>();
    // The printouts below take the workstation's certificate from beside the programs.
    QVERIFY2(!QFile::exists(ksefOfflineCertificatePath(Config())),
             "a KSeF Offline certificate lies beside the test programs: remove it");
}

QStringList TestKsefCode::decodedCodes(const QString &pdf)
{
    // Chopping ".pdf" gives pdftoppm a picture name beside the PDF; with -singlefile it writes
    // exactly that name plus ".png", with no page suffix.
    const QString picture = pdf.chopped(4);
    QProcess render;
    render.start("pdftoppm", {"-r", "200", "-png", "-f", "1", "-singlefile", pdf, picture});
    // A timeout or a failed render returns an empty list, so the caller's comparison fails after
    // the warning instead of hanging.
    if (!render.waitForFinished(60000) || render.exitCode() != 0) {
        qWarning() << "pdftoppm failed:" << render.readAllStandardError();
        return {};
    }
    QProcess scan;
    scan.start("zbarimg", {"--raw", "-q", picture + ".png"});
    // Only a timeout counts as failure here; the exit code is not checked, and whatever zbarimg
    // printed is returned.
    if (!scan.waitForFinished(60000)) {
        qWarning() << "zbarimg failed:" << scan.errorString();
        return {};
    }
    // With --raw each symbol's text is printed alone on its line, so splitting gives one entry per
    // QR code found.
    return QString::fromUtf8(scan.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

void TestKsefCode::printedCodeDecodesToTheLink_data()
{
    QTest::addColumn<bool>("accepted");
    // The offline row runs first, before the accepted row marks anything in the shared database.
    QTest::newRow("offline") << false;
    QTest::newRow("accepted") << true;
}

void TestKsefCode::printedCodeDecodesToTheLink()
{
    QFETCH(bool, accepted);
    // The two rows use different ends of the key range, so marking one invoice accepted leaves the
    // other offline for later tests.
    const int key = accepted ? m_db->scalar("SELECT MAX(fv_id) FROM faktury").toInt()
                             : m_db->scalar("SELECT MIN(fv_id) FROM faktury").toInt();
    const QString number = "5260250274-20261217-0100A1B2C3D4-5E";
    if (accepted) {
        ensureKsefRecord(m_db->db(), key);
        markKsefAccepted(m_db->db(), key, number, QDateTime::currentDateTime());
    }
    const QString path = test::outputPath(
        QString("faktura-kod-ksef-%1.pdf").arg(accepted ? "przyjeta" : "offline"));
    writeInvoicePdf(m_db->db(), key, path);

    // The link as the Ministry describes it, from what the database holds.
    QSqlQuery q(m_db->db());
    // Reads the same stored XML, NIP and date the printout used; the QVERIFY below needs a
    // ksef_faktury row for the key even in the offline row.
    QVERIFY(q.exec(QString("SELECT kf_xml, fv_sp_nip, fv_data FROM ksef_faktury JOIN faktury"
                           " ON fv_id = kf_fv_id WHERE kf_fv_id = %1")
                       .arg(key)));
    QVERIFY(q.next());
    const QByteArray hash
        = QCryptographicHash::hash(q.value(0).toByteArray(), QCryptographicHash::Sha256);
    // The NIP keeps only its digits, so "123-456-78-90" becomes "1234567890"; the 32-byte SHA-256
    // becomes 43 base64url characters once the single trailing "=" is dropped.
    const QString link = "https://qr-test.ksef.mf.gov.pl/invoice/"
        + q.value(1).toString().remove(QRegularExpression("[^0-9]")) + "/"
        + q.value(2).toDate().toString("dd-MM-yyyy") + "/"
        + QString::fromLatin1(hash.toBase64(QByteArray::Base64UrlEncoding
                                            | QByteArray::OmitTrailingEquals));
    // Exactly one code must be on the page, and it must be this link in both rows.
    QCOMPARE(decodedCodes(path), QStringList {link});

    const QString text = test::simplifiedPdfText(path);
    QVERIFY2(text.contains(accepted ? number : QString("OFFLINE")), qPrintable(text));
    // No certificate lies beside the programs (see initTestCase), so an offline invoice prints the
    // note that KOD II is missing.
    QCOMPARE(text.contains("Brak KODU II"), !accepted);
}

void TestKsefCode::offlineInvoiceCarriesTheCertificateCode()
{
    QTemporaryDir dir;
    const test::CertificateFiles files
        = test::makeCertificate(dir.path(), "offline", test::KeyKind::Ec);
    QVERIFY(!files.bundle.isEmpty());
    // The Config rooted in the temporary directory keeps the certificate out of the programs'
    // folder, which initTestCase requires to be empty.
    const QString kept = ksefOfflineCertificatePath(Config(dir.path()));
    writeKsefOfflineCertificate(kept, loadKsefOfflineCertificate(files.bundle, {}, files.password));
    const int key = m_db->scalar("SELECT MIN(fv_id) FROM faktury").toInt();
    // The lowest key was never marked accepted, so the code comes out as OFFLINE with a
    // certificate link.
    const std::optional<KsefCode> code = invoiceKsefCode(m_db->db(), key, kept);
    QVERIFY(code);
    QCOMPARE(code->label, "OFFLINE");
    QVERIFY(code->warning.isEmpty());
    QVERIFY2(code->certificateLink.startsWith(
                 "https://qr-test.ksef.mf.gov.pl/certificate/Nip/1230834519/1230834519/"),
             qPrintable(code->certificateLink));

    const QString path = test::outputPath("faktura-kod-ksef-certyfikat.pdf");
    report::writePdf(
        report::layOut({.title = "KOD II", .body = {ksefCodeBand(*code, 20, 32, 190)}}), path);
    QStringList decoded = decodedCodes(path);
    // Sorting makes the check independent of the order zbarimg reports the two codes in.
    decoded.sort();
    QCOMPARE(decoded, QStringList({code->certificateLink, code->link}));
    const QString text = test::simplifiedPdfText(path);
    QVERIFY2(text.contains("OFFLINE") && text.contains("CERTYFIKAT"), qPrintable(text));

    // An invoice KSeF accepted needs no second code.
    const int accepted = m_db->scalar("SELECT MAX(fv_id) FROM faktury").toInt();
    ensureKsefRecord(m_db->db(), accepted);
    markKsefAccepted(m_db->db(), accepted, "5260250274-20261217-0100A1B2C3D4-5E",
                     QDateTime::currentDateTime());
    // Once accepted, the invoice gets no certificate link even though the certificate is still
    // kept.
    QVERIFY(invoiceKsefCode(m_db->db(), accepted, kept)->certificateLink.isEmpty());
}

void TestKsefCode::modulesOfAText()
{
    const QList<QList<bool>> modules = qrModules("https://qr.ksef.mf.gov.pl/invoice/x");
    QVERIFY(modules.size() >= 21);
    // Each row's length must equal the row count, so the grid is square.
    QCOMPARE((modules.size() - 17) % 4, 0); // 21, 25, 29 ... modules a side
    for (const QList<bool> &row : modules)
        QCOMPARE(row.size(), modules.size());
    // The finder pattern's corner and its light separator.
    QVERIFY(modules[0][0] && modules[6][6] && !modules[7][7]);
}

QTEST_MAIN(TestKsefCode)
#include "tst_ksefcode.moc"
