/*
 * Loads, keeps and uses the KSeF Offline certificate together with its private key.
 * loadKsefOfflineCertificate accepts either a PKCS#12 bundle or a certificate with a separate PEM
 * key. describe() then checks the key's kind and that it matches the certificate, and re-encodes
 * both as one PEM text along with the serial, subject and validity. That PEM is what the secret
 * store keeps. readKsefOfflineCertificate and ksefCertificateLink parse it again, with no
 * password, every time they need it. Signing gives RSA-PSS bytes, or ECDSA converted from DER to
 * fixed r || s, and the link carries everything in base64url.
 */
#include "ksefoffline.h"

#include "data/errors.h"
#include "ksefsettings.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

namespace garo {

namespace {

// Lets unique_ptr call an OpenSSL free function through a stateless type, so the aliases below
// need no deleter argument when constructed.
template<typename T, void (*Free)(T *)> struct Deleter
{
    void operator()(T *p) const { Free(p); }
};
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// Clears OpenSSL's error queue first, so the errors left by this failed load do not reach the
// next, unrelated OpenSSL call.
[[noreturn]] void refuse(const QString &why)
{
    ERR_clear_error();
    throw Error(QStringLiteral("Nie wczytano certyfikatu KSeF: %1").arg(why));
}

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    // An unreadable file is refused with the system's reason; a readable empty file returns empty
    // bytes and fails later, at parsing.
    if (!file.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("nie można odczytać pliku %1 (%2).")
                   .arg(QDir::toNativeSeparators(path), file.errorString()));
    return file.readAll();
}

BioPtr memoryBio(const QByteArray &bytes)
{
    return BioPtr(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

QDateTime asnTime(const ASN1_TIME *time)
{
    struct tm parts = {};
    // A null or unparseable time gives a default, invalid QDateTime rather than an error.
    if (!time || ASN1_TIME_to_tm(time, &parts) != 1)
        return {};
    // tm_year counts from 1900 and tm_mon from 0, so tm_year 127 with tm_mon 11 becomes December
    // 2027; the time is kept as UTC.
    return QDateTime(QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
                     QTime(parts.tm_hour, parts.tm_min, parts.tm_sec), Qt::UTC);
}

// Only the two kinds of key KSeF issues Offline certificates for.
bool keyKindAccepted(EVP_PKEY *key)
{
    // RSA keys pass whatever their size; EC keys pass only when their curve is named below.
    if (EVP_PKEY_is_a(key, "RSA"))
        return true;
    if (!EVP_PKEY_is_a(key, "EC"))
        return false;
    char curve[64] = {};
    size_t length = 0;
    // A group name that does not fit the 64-byte buffer, or a key with no named group, is treated
    // as not accepted.
    if (EVP_PKEY_get_group_name(key, curve, sizeof curve, &length) != 1)
        return false;
    // OpenSSL may report P-256 under either of these names, so both are accepted.
    return QByteArray(curve) == "prime256v1" || QByteArray(curve) == "P-256";
}

QByteArray pemOf(X509 *certificate, EVP_PKEY *key)
{
    const BioPtr out(BIO_new(BIO_s_mem()));
    // The key is written with no cipher, so the stored text holds it unencrypted. This is why
    // readKey can later read it back with an empty password.
    if (PEM_write_bio_X509(out.get(), certificate) != 1
        || PEM_write_bio_PrivateKey(out.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        refuse(QStringLiteral("nie można zapisać klucza."));
    char *data = nullptr;
    // BIO_get_mem_data points into the BIO's own buffer; QByteArray copies it before the BIO is
    // freed on return.
    const long size = BIO_get_mem_data(out.get(), &data);
    return QByteArray(data, size);
}

KsefOfflineCertificate describe(X509 *certificate, EVP_PKEY *key)
{
    if (!keyKindAccepted(key))
        refuse(QStringLiteral("klucz nie jest kluczem RSA ani EC P-256, a tylko takimi KSeF "
                              "podpisuje certyfikaty typu Offline."));
    // The public half of the certificate must match the private key; otherwise the pair is refused
    // before any PEM is made.
    if (X509_check_private_key(certificate, key) != 1)
        refuse(QStringLiteral("klucz prywatny nie należy do tego certyfikatu."));
    KsefOfflineCertificate result;
    result.pem = pemOf(certificate, key);
    const std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>> serial(
        ASN1_INTEGER_to_BN(X509_get0_serialNumber(certificate), nullptr));
    // A serial that cannot be converted leaves result.serial empty rather than refusing the
    // certificate; toUpper gives the upper-case hex the link uses.
    char *hex = serial ? BN_bn2hex(serial.get()) : nullptr;
    result.serial = QString::fromLatin1(hex ? hex : "").toUpper();
    OPENSSL_free(hex);
    const BioPtr name(BIO_new(BIO_s_mem()));
    // Prints the subject in RFC 2253 style but without DN_REV, so its parts come in certificate
    // order. Without ESC_MSB, non-ASCII characters stay as raw UTF-8, which fromUtf8 then decodes.
    X509_NAME_print_ex(name.get(), X509_get_subject_name(certificate), 0,
                       XN_FLAG_RFC2253 & ~XN_FLAG_DN_REV & ~ASN1_STRFLGS_ESC_MSB);
    char *text = nullptr;
    const long length = BIO_get_mem_data(name.get(), &text);
    result.subject = QString::fromUtf8(text, length);
    result.validFrom = asnTime(X509_get0_notBefore(certificate));
    result.validTo = asnTime(X509_get0_notAfter(certificate));
    return result;
}

X509Ptr readCertificate(const QByteArray &bytes)
{
    // PEM is tried first and DER second, on the same bytes. The memory BIO is a temporary that
    // lives until the end of this statement. If neither format parses, the result is a null
    // pointer, not an exception.
    X509Ptr certificate(PEM_read_bio_X509(memoryBio(bytes).get(), nullptr, nullptr, nullptr));
    if (!certificate) {
        const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
        certificate.reset(d2i_X509(nullptr, &data, long(bytes.size())));
    }
    return certificate;
}

// OpenSSL supplies a buffer of `size` bytes. The password is cut to fit and its length returned,
// and no terminator is needed.
int passwordCallback(char *buffer, int size, int, void *password)
{
    const QByteArray &bytes = *static_cast<const QByteArray *>(password);
    const int length = std::min(size, int(bytes.size()));
    std::copy_n(bytes.constData(), length, buffer);
    return length;
}

KeyPtr readKey(const QByteArray &bytes, const QString &password)
{
    // The UTF-8 copy is zeroed after the read, so the password is not left in this buffer; the
    // QString itself is untouched.
    QByteArray secret = password.toUtf8();
    KeyPtr key(PEM_read_bio_PrivateKey(memoryBio(bytes).get(), nullptr, passwordCallback, &secret));
    secret.fill('\0');
    return key;
}

QByteArray base64Url(const QByteArray &bytes)
{
    // Base64URL with no '=' padding, so a 32-byte hash becomes 43 characters.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// ECDSA's DER signature as the fixed 64 bytes r || s.
QByteArray ecdsaFixed(const QByteArray &der)
{
    // A P-256 DER signature holds r and s as integers of variable length. Each one is left-padded
    // with zeros to 32 bytes; an r of 31 bytes, for example, gets one leading zero byte. A value
    // that does not fit in 32 bytes makes BN_bn2binpad return -1 and is refused.
    const auto *data = reinterpret_cast<const unsigned char *>(der.constData());
    const std::unique_ptr<ECDSA_SIG, Deleter<ECDSA_SIG, ECDSA_SIG_free>> signature(
        d2i_ECDSA_SIG(nullptr, &data, long(der.size())));
    if (!signature)
        throw Error(QStringLiteral("Nie można podpisać kodu KSeF: nieczytelny podpis ECDSA."));
    QByteArray fixed(64, '\0');
    auto *out = reinterpret_cast<unsigned char *>(fixed.data());
    if (BN_bn2binpad(ECDSA_SIG_get0_r(signature.get()), out, 32) != 32
        || BN_bn2binpad(ECDSA_SIG_get0_s(signature.get()), out + 32, 32) != 32)
        throw Error(QStringLiteral("Nie można podpisać kodu KSeF: zły rozmiar podpisu ECDSA."));
    return fixed;
}

QByteArray sign(EVP_PKEY *key, const QByteArray &text)
{
    const std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>> context(
        EVP_MD_CTX_new());
    EVP_PKEY_CTX *keyContext = nullptr;
    // SHA-256 is hashed inside DigestSign. For RSA the key context is switched to PSS with MGF1
    // SHA-256 and a 32-byte salt. An EC key keeps the defaults, which give a DER ECDSA signature.
    const bool rsa = EVP_PKEY_is_a(key, "RSA");
    if (!context || EVP_DigestSignInit(context.get(), &keyContext, EVP_sha256(), nullptr, key) != 1
        || (rsa
            && (EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PSS_PADDING) != 1
                || EVP_PKEY_CTX_set_rsa_mgf1_md(keyContext, EVP_sha256()) != 1
                || EVP_PKEY_CTX_set_rsa_pss_saltlen(keyContext, 32) != 1)))
        throw Error(QStringLiteral("Nie można podpisać kodu KSeF kluczem certyfikatu."));
    const auto *in = reinterpret_cast<const unsigned char *>(text.constData());
    size_t size = 0;
    // This is the same two-call pattern as for encryption: first ask for the maximum size, then
    // sign and shrink to the actual length.
    if (EVP_DigestSign(context.get(), nullptr, &size, in, size_t(text.size())) != 1)
        throw Error(QStringLiteral("Nie można podpisać kodu KSeF kluczem certyfikatu."));
    QByteArray signature(qsizetype(size), Qt::Uninitialized);
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &size,
                       in, size_t(text.size()))
        != 1)
        throw Error(QStringLiteral("Nie można podpisać kodu KSeF kluczem certyfikatu."));
    signature.resize(qsizetype(size));
    return rsa ? signature : ecdsaFixed(signature);
}

} // namespace

KsefOfflineCertificate loadKsefOfflineCertificate(const QString &certificateFile,
                                                  const QString &keyFile, const QString &password)
{
    const QByteArray bytes = readWhole(certificateFile);
    // An empty keyFile means the certificate file is expected to be a PKCS#12 bundle holding both
    // certificate and key.
    if (keyFile.isEmpty()) {
        const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
        const std::unique_ptr<PKCS12, Deleter<PKCS12, PKCS12_free>> bundle(
            d2i_PKCS12(nullptr, &data, long(bytes.size())));
        if (!bundle) {
            // If the file is not PKCS#12 but does parse as a plain certificate, the user is told
            // to name the key file as well, rather than being given the generic message.
            if (readCertificate(bytes))
                refuse(QStringLiteral("to sam certyfikat; wskaż też plik jego klucza "
                                      "prywatnego."));
            refuse(QStringLiteral("plik %1 nie jest certyfikatem z kluczem (PKCS#12).")
                       .arg(QDir::toNativeSeparators(certificateFile)));
        }
        EVP_PKEY *key = nullptr;
        X509 *certificate = nullptr;
        const QByteArray secret = password.toUtf8();
        // The password is passed as UTF-8. A wrong password and a corrupt bundle both make the
        // parse fail, and the two cannot be told apart here.
        if (PKCS12_parse(bundle.get(), secret.constData(), &key, &certificate, nullptr) != 1)
            refuse(QStringLiteral("złe hasło albo uszkodzony plik."));
        // Ownership is taken right after parsing, so both objects are freed on each refuse()
        // below.
        const KeyPtr ownedKey(key);
        const X509Ptr ownedCertificate(certificate);
        if (!key || !certificate)
            refuse(QStringLiteral("w pliku nie ma certyfikatu z kluczem prywatnym."));
        return describe(certificate, key);
    }
    const X509Ptr certificate = readCertificate(bytes);
    if (!certificate)
        refuse(QStringLiteral("plik %1 nie jest certyfikatem.")
                   .arg(QDir::toNativeSeparators(certificateFile)));
    // Reading the key file can itself refuse when the file cannot be opened; a key that will not
    // parse, because of a wrong password or a non-PEM file, gives null and is refused just after.
    const KeyPtr key = readKey(readWhole(keyFile), password);
    if (!key)
        refuse(QStringLiteral("nie można odczytać klucza prywatnego z pliku %1: złe hasło "
                              "albo to nie jest klucz PEM.")
                   .arg(QDir::toNativeSeparators(keyFile)));
    return describe(certificate.get(), key.get());
}

QString ksefOfflineCertificatePath(const Config &config)
{
    return QDir(config.folder()).filePath(QStringLiteral("garo-ksef-offline.pem"));
}

WorkstationSecret ksefOfflineCertificateSecret(const QString &path)
{
    return {.filePath = path, .what = QStringLiteral("certyfikatu KSeF")};
}

std::optional<KsefOfflineCertificate> readKsefOfflineCertificate(const QString &path)
{
    // An empty result means nothing is stored for this path, and the function answers nullopt
    // without touching OpenSSL.
    const QByteArray bytes = readSecret(ksefOfflineCertificateSecret(path));
    if (bytes.isEmpty())
        return std::nullopt;
    const X509Ptr certificate = readCertificate(bytes);
    // The stored PEM is read with an empty password because pemOf wrote the key unencrypted.
    const KeyPtr key = readKey(bytes, {});
    if (!certificate || !key) {
        // refuse() is not used here, so the OpenSSL error queue is cleared by hand.
        ERR_clear_error();
        return std::nullopt;
    }
    try {
        // describe's refusals, such as a mismatched key or a key kind no longer accepted, also
        // turn into nullopt instead of propagating.
        return describe(certificate.get(), key.get());
    } catch (const Error &) {
        return std::nullopt;
    }
}

void writeKsefOfflineCertificate(const QString &path, const KsefOfflineCertificate &certificate)
{
    writeSecret(ksefOfflineCertificateSecret(path), certificate.pem);
}

QString ksefOfflineCertificateText(const KsefOfflineCertificate &certificate)
{
    return QStringLiteral("nr %1, ważny do %2 (%3)")
        .arg(certificate.serial,
             certificate.validTo.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")),
             certificate.subject);
}

QString ksefCertificateLink(const QString &qrBase, const QString &nip,
                            const KsefOfflineCertificate &certificate, const QString &sha256Base64)
{
    // The hash comes in standard Base64 and is decoded, so it can be re-encoded as Base64URL for
    // the link.
    const QByteArray hash = QByteArray::fromBase64(sha256Base64.toLatin1());
    QString base = qrBase;
    // Trailing slashes are removed, so a base written with or without a final '/' gives the same
    // link.
    while (base.endsWith('/'))
        base.chop(1);
    const QString link
        = QStringLiteral("%1/certificate/Nip/%2/%2/%3/%4")
              .arg(base, nip, certificate.serial, QString::fromLatin1(base64Url(hash)));
    // The signature covers the link without its scheme.
    QString signed_ = link;
    if (const qsizetype scheme = signed_.indexOf(QLatin1String("://")); scheme >= 0)
        signed_.remove(0, scheme + 3);
    // Both the certificate and the key are parsed from the same PEM. The certificate serves only
    // as a check that the stored text is whole.
    const X509Ptr x509 = readCertificate(certificate.pem);
    const KeyPtr key = readKey(certificate.pem, {});
    if (!x509 || !key)
        throw Error(QStringLiteral("Nie można podpisać kodu KSeF: nieczytelny klucz certyfikatu."));
    return link + '/' + QString::fromLatin1(base64Url(sign(key.get(), signed_.toUtf8())));
}

} // namespace garo
