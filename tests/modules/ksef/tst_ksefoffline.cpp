/*
 * Tests loading a KSeF Offline certificate from the files KSeF gives, signing the KOD II link with
 * its key, and keeping it on disk for the workstation. initTestCase makes two certificates in a
 * temporary directory, one RSA and one EC. Each comes as a certificate plus encrypted key and as a
 * PKCS#12 bundle, and every slot reuses them through m_rsa and m_ec. The link test checks the
 * serial against the openssl command, rebuilds the signed part of the link, and verifies the
 * decoded signature with verifies. Refusal rows pair bad inputs with a phrase the Error must
 * contain.
 */
#include "data/errors.h"
#include "ksefcertificate.h"
#include "modules/ksef/ksefoffline.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <sys/stat.h>

using namespace garo;
using test::KeyKind;

// The workshop's KSeF Offline certificate: loaded from the files KSeF gives, kept for the
// workstation, and the link of KOD II signed with its key as KSeF checks it.
class TestKsefOffline : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void linkIsSignedWithTheCertificatesKey_data();
    void linkIsSignedWithTheCertificatesKey();
    void unusableFilesRefused_data();
    void unusableFilesRefused();
    void keptReadableByItsUserOnly();

private:
    // Lives as long as the test object, so the files made in initTestCase stay until the last slot
    // has run.
    QTemporaryDir m_dir;
    test::CertificateFiles m_rsa;
    test::CertificateFiles m_ec;
};

namespace {

// Standard base64 with '+' and a trailing '='; the link must carry it URL-safe, with '-' for '+'
// and no padding.
const QString kHash = QStringLiteral("UtQp9Gpc51y+u3xApZjIjgkpZ01js+J8KflSPW8WzIE=");

// Whether `signature` (as the link carries it: RSASSA-PSS, or ECDSA r || s) of `text` verifies
// with the public key of the PEM certificate `pem`.
bool verifies(const QByteArray &pem, const QByteArray &text, QByteArray signature)
{
    // The memory BIO reads the PEM straight from the array and is freed once the certificate is
    // parsed.
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    X509 *certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!certificate)
        return false;
    // X509_get_pubkey returns its own reference to the key, so the certificate can be freed here;
    // the key is freed at the end.
    EVP_PKEY *key = X509_get_pubkey(certificate);
    X509_free(certificate);
    const bool rsa = EVP_PKEY_is_a(key, "RSA");
    if (!rsa) {
        // An EC signature in the link is r and s, 32 bytes each, while EVP_DigestVerify expects a
        // DER ECDSA-Sig-Value, so the raw pair is rebuilt and encoded.
        if (signature.size() != 64)
            return false;
        ECDSA_SIG *sig = ECDSA_SIG_new();
        const auto *bytes = reinterpret_cast<const unsigned char *>(signature.constData());
        // ECDSA_SIG_set0 takes ownership of both BIGNUMs, which are released with ECDSA_SIG_free.
        ECDSA_SIG_set0(sig, BN_bin2bn(bytes, 32, nullptr), BN_bin2bn(bytes + 32, 32, nullptr));
        unsigned char *der = nullptr;
        // With der null, i2d_ECDSA_SIG allocates the buffer; its bytes are copied into signature
        // before OPENSSL_free.
        const int size = i2d_ECDSA_SIG(sig, &der);
        signature = QByteArray(reinterpret_cast<const char *>(der), size);
        OPENSSL_free(der);
        ECDSA_SIG_free(sig);
    }
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    EVP_PKEY_CTX *keyContext = nullptr;
    bool ok = EVP_DigestVerifyInit(context, &keyContext, EVP_sha256(), nullptr, key) == 1;
    // keyContext belongs to context and is freed with it. RSA must be checked as PSS, with SHA-256
    // for both digest and MGF1 and a 32-byte salt; without these settings the signature is checked
    // as PKCS#1 v1.5 and would not verify.
    if (ok && rsa)
        ok = EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PSS_PADDING) == 1
            && EVP_PKEY_CTX_set_rsa_mgf1_md(keyContext, EVP_sha256()) == 1
            && EVP_PKEY_CTX_set_rsa_pss_saltlen(keyContext, 32) == 1;
    // EVP_DigestVerify returns 1 only for a matching signature, and it runs only if set-up
    // succeeded; errors and mismatches alike give false.
    ok = ok
        && EVP_DigestVerify(context, reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(text.constData()),
                            size_t(text.size()))
            == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return ok;
}

} // namespace

void TestKsefOffline::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_rsa = test::makeCertificate(m_dir.path(), "rsa", KeyKind::Rsa);
    m_ec = test::makeCertificate(m_dir.path(), "ec", KeyKind::Ec);
    // An empty bundle path means makeCertificate could not make the files, and every later slot
    // would fail on it.
    QVERIFY(!m_rsa.bundle.isEmpty() && !m_ec.bundle.isEmpty());
}

void TestKsefOffline::linkIsSignedWithTheCertificatesKey_data()
{
    QTest::addColumn<bool>("rsa");
    QTest::addColumn<bool>("bundle");
    // rsa picks the key type; bundle picks whether the PKCS#12 file or the certificate and key
    // pair is loaded.
    QTest::newRow("RSA, certificate and encrypted key") << true << false;
    QTest::newRow("RSA, PKCS#12") << true << true;
    QTest::newRow("EC P-256, certificate and encrypted key") << false << false;
    QTest::newRow("EC P-256, PKCS#12") << false << true;
}

void TestKsefOffline::linkIsSignedWithTheCertificatesKey()
{
    QFETCH(bool, rsa);
    QFETCH(bool, bundle);
    const test::CertificateFiles &files = rsa ? m_rsa : m_ec;
    const KsefOfflineCertificate certificate = bundle
        ? loadKsefOfflineCertificate(files.bundle, {}, files.password)
        : loadKsefOfflineCertificate(files.certificate, files.key, files.password);
    QVERIFY(certificate.isValidAt(QDateTime::currentDateTimeUtc()));
    QVERIFY2(certificate.subject.contains("CN=Warsztat testowy Łódź"),
             qPrintable(certificate.subject));

    // The serial number as openssl itself prints it.
    QProcess openssl;
    // Needs the openssl program on PATH; it prints "serial=" and the hex serial, compared after
    // the line end is trimmed.
    openssl.start("openssl", {"x509", "-noout", "-serial", "-in", files.certificate});
    QVERIFY(openssl.waitForFinished());
    const QString serial = QString::fromLatin1(openssl.readAllStandardOutput()).trimmed();
    QCOMPARE("serial=" + certificate.serial, serial);

    const QString link
        = ksefCertificateLink("https://qr-test.ksef.mf.gov.pl/", "1111111111", certificate, kHash);
    // The signed part has no scheme, the NIP is given twice, and the hash is in its URL-safe form.
    const QString signedPart = "qr-test.ksef.mf.gov.pl/certificate/Nip/1111111111/1111111111/"
        + certificate.serial + "/UtQp9Gpc51y-u3xApZjIjgkpZ01js-J8KflSPW8WzIE";
    // Passing the base with a trailing slash must still give a single slash before "certificate".
    QVERIFY2(link.startsWith("https://" + signedPart + "/"), qPrintable(link));
    const QString signature = link.mid(QString("https://" + signedPart + "/").size());
    // The signature must be base64url without padding, so none of '=', '+' or '/' may appear.
    QVERIFY2(!signature.contains('=') && !signature.contains('+') && !signature.contains('/'),
             qPrintable(signature));
    // AbortOnBase64DecodingErrors yields an empty array on any bad character, which the size check
    // then catches.
    const QByteArray raw = QByteArray::fromBase64(signature.toLatin1(),
                                                  QByteArray::Base64UrlEncoding
                                                      | QByteArray::AbortOnBase64DecodingErrors);
    // 64 bytes is the raw r and s of a P-256 signature.
    QCOMPARE(raw.size(), rsa ? 256 : 64);
    QVERIFY(verifies(certificate.pem, signedPart.toUtf8(), raw));
    // One appended character must make the same signature fail, which shows the first check really
    // depends on the text.
    QVERIFY(!verifies(certificate.pem, (signedPart + "x").toUtf8(), raw));
}

void TestKsefOffline::unusableFilesRefused_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("says");
    const test::CertificateFiles p384
        = test::makeCertificate(m_dir.path(), "p384", KeyKind::EcP384);
    QTest::newRow("wrong password of PKCS#12") << m_ec.bundle << QString() << "zle"
                                               << "złe hasło";
    QTest::newRow("wrong password of the key") << m_rsa.certificate << m_rsa.key << "zle"
                                               << "nie można odczytać klucza";
    QTest::newRow("key of another certificate")
        << m_rsa.certificate << m_ec.key << m_ec.password << "nie należy do tego certyfikatu";
    QTest::newRow("certificate without its key")
        << m_rsa.certificate << QString() << m_rsa.password << "wskaż też plik jego klucza";
    QTest::newRow("not a certificate")
        << m_rsa.key << QString() << m_rsa.password << "nie jest certyfikatem z kluczem";
    QTest::newRow("missing file") << m_dir.filePath("brak.p12") << QString() << QString()
                                  << "nie można odczytać pliku";
    // Only P-256 EC keys are accepted, so the error names that curve.
    QTest::newRow("P-384 key") << p384.bundle << QString() << p384.password << "EC P-256";
}

void TestKsefOffline::unusableFilesRefused()
{
    QFETCH(QString, certificate);
    QFETCH(QString, key);
    QFETCH(QString, password);
    QFETCH(QString, says);
    // The load must throw Error; if it returns, QFAIL ends the row at once.
    try {
        loadKsefOfflineCertificate(certificate, key, password);
        QFAIL("an unusable certificate was loaded");
    } catch (const Error &error) {
        // Every refusal starts with the same prefix, followed by the row's own reason.
        QVERIFY2(error.text().startsWith("Nie wczytano certyfikatu KSeF: ")
                     && error.text().contains(says),
                 qPrintable(error.text()));
    }
}

void TestKsefOffline::keptReadableByItsUserOnly()
{
    const KsefOfflineCertificate loaded
        = loadKsefOfflineCertificate(m_ec.bundle, {}, m_ec.password);
    const QString path = ksefOfflineCertificatePath(Config(m_dir.path()));
    // Nothing has been written at this path yet, so reading gives an empty optional rather than
    // throwing.
    QVERIFY(!readKsefOfflineCertificate(path));
    writeKsefOfflineCertificate(path, loaded);
    struct stat info
    {
    };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // Masks the permission bits; 0600 is read and write for the owner and nothing for group or
    // others.
    QCOMPARE(info.st_mode & 0777, 0600u);
    const std::optional<KsefOfflineCertificate> read = readKsefOfflineCertificate(path);
    QVERIFY(read);
    QCOMPARE(read->serial, loaded.serial);
    QCOMPARE(read->validTo, loaded.validTo);
    // The key read back signs as the loaded one did.
    const QString link
        = ksefCertificateLink("https://qr.ksef.mf.gov.pl", "5260250274", *read, kHash);
    QVERIFY(link.startsWith("https://qr.ksef.mf.gov.pl/certificate/Nip/5260250274/5260250274/"));
    // A damaged file is no certificate.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A PEM header with a body that is no base64 certificate and no end line.
    file.write("-----BEGIN CERTIFICATE-----\nzepsuty\n");
    file.close();
    QVERIFY(!readKsefOfflineCertificate(path));
}

QTEST_GUILESS_MAIN(TestKsefOffline)
#include "tst_ksefoffline.moc"
