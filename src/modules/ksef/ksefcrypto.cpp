/*
 * Wraps the OpenSSL calls the KSeF client needs. It reads the public key out of a DER certificate,
 * encrypts with RSA-OAEP using SHA-256 for both the digest and MGF1, encrypts with AES-256-CBC
 * using OpenSSL's default padding, and draws random bytes. Each function owns its OpenSSL objects
 * through unique_ptr with the matching free function. Every failed call ends in fail(), so a
 * caller gets either a complete result or an Error, never a partial buffer. The functions share no
 * state; the key that publicKeyOfCertificate returns is the one rsaOaepEncrypt takes.
 */
#include "ksefcrypto.h"

#include "data/errors.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace garo::ksef {

namespace {

// Marked noreturn so the callers' checks need no return after it; the Polish prefix is fixed and
// `what` is inserted as Latin-1.
[[noreturn]] void fail(const char *what)
{
    throw Error(QStringLiteral("Błąd szyfrowania dla KSeF: %1.").arg(QLatin1String(what)));
}

} // namespace

PublicKey publicKeyOfCertificate(const QByteArray &der)
{
    const auto *data = reinterpret_cast<const unsigned char *>(der.constData());
    // The certificate is freed when this function returns. X509_get_pubkey hands back a key with
    // its own reference, so the key outlives the certificate.
    std::unique_ptr<X509, decltype(&X509_free)> certificate(d2i_X509(nullptr, &data, der.size()),
                                                            X509_free);
    if (!certificate)
        fail("nieczytelny certyfikat klucza publicznego KSeF");
    EVP_PKEY *key = X509_get_pubkey(certificate.get());
    if (!key)
        fail("certyfikat KSeF bez klucza publicznego");
    // The shared_ptr takes over that reference and frees it with EVP_PKEY_free when the last copy
    // goes.
    return PublicKey(key, EVP_PKEY_free);
}

QByteArray rsaOaepEncrypt(const PublicKey &key, const QByteArray &plain)
{
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new(key.get(), nullptr), EVP_PKEY_CTX_free);
    // Any step OpenSSL refuses, for instance because the key is not RSA, stops here before
    // anything is encrypted.
    if (!context || EVP_PKEY_encrypt_init(context.get()) <= 0
        || EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) <= 0
        || EVP_PKEY_CTX_set_rsa_oaep_md(context.get(), EVP_sha256()) <= 0
        || EVP_PKEY_CTX_set_rsa_mgf1_md(context.get(), EVP_sha256()) <= 0)
        fail("klucz nie nadaje się do RSA-OAEP");
    const auto *in = reinterpret_cast<const unsigned char *>(plain.constData());
    size_t size = 0;
    // The first call passes a null output and only asks for the maximum ciphertext length, which
    // is the modulus size: 256 bytes for a 2048-bit key. The second call fills the buffer and
    // writes the true length back into `size`.
    if (EVP_PKEY_encrypt(context.get(), nullptr, &size, in, plain.size()) <= 0)
        fail("RSA-OAEP");
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (EVP_PKEY_encrypt(context.get(), reinterpret_cast<unsigned char *>(out.data()), &size, in,
                         plain.size())
        <= 0)
        fail("RSA-OAEP");
    out.resize(qsizetype(size));
    return out;
}

QByteArray aes256CbcEncrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &plain)
{
    // AES-256 needs exactly 32 key bytes and CBC a 16-byte IV; any other size is refused before
    // OpenSSL sees it.
    if (key.size() != 32 || iv.size() != 16)
        fail("zły rozmiar klucza AES");
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
    // Padding adds 1 to 16 bytes, so the input size plus 16 always fits. For example, 20 bytes of
    // input give 32 bytes out, and 32 bytes give 48.
    QByteArray out(plain.size() + 16, Qt::Uninitialized);
    int written = 0;
    int last = 0;
    auto *target = reinterpret_cast<unsigned char *>(out.data());
    if (!context
        || EVP_EncryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()),
                              reinterpret_cast<const unsigned char *>(iv.constData()))
            != 1
        || EVP_EncryptUpdate(context.get(), target, &written,
                             reinterpret_cast<const unsigned char *>(plain.constData()),
                             int(plain.size()))
            != 1
        || EVP_EncryptFinal_ex(context.get(), target + written, &last) != 1)
        fail("AES-256-CBC");
    // `written` counts the bytes Update emitted and `last` the padded final block, so together
    // they are the exact ciphertext length.
    out.resize(written + last);
    return out;
}

QByteArray randomBytes(int size)
{
    QByteArray out(size, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), size) != 1)
        fail("brak liczb losowych");
    return out;
}

} // namespace garo::ksef
