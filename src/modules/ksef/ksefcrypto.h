#pragma once

#include <QByteArray>

#include <memory>

typedef struct evp_pkey_st EVP_PKEY;

// The cryptography KSeF asks of a client (OpenSSL 3): the Ministry's public key from its
// certificate, RSA-OAEP with SHA-256 (MGF1 SHA-256) for the token and the session key, and
// AES-256-CBC with PKCS#7 padding for the invoices.
namespace garo::ksef {

using PublicKey = std::shared_ptr<EVP_PKEY>;

// The public key of a DER X.509 certificate; raises Error when it cannot be read.
PublicKey publicKeyOfCertificate(const QByteArray &der);

// `plain` encrypted for `key` with RSAES-OAEP, SHA-256 and MGF1 SHA-256; raises Error.
QByteArray rsaOaepEncrypt(const PublicKey &key, const QByteArray &plain);

// `plain` encrypted with AES-256-CBC and PKCS#7 padding (key 32 bytes, iv 16); raises Error.
QByteArray aes256CbcEncrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &plain);

// `size` bytes from OpenSSL's random generator; raises Error when it has none to give.
QByteArray randomBytes(int size);

} // namespace garo::ksef
