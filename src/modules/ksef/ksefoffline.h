#pragma once

#include "data/config.h"
#include "modules/secrets/secretstore.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The KSeF certificate of type Offline, with which an invoice issued while it has no KSeF number
// carries its second verification code (KOD II): a link to the certificate check of KSeF signed
// with the certificate's private key. The owner gets the certificate from KSeF and loads it once
// per workstation; it is kept, with its key, in a file beside garo.ini that only its user can
// read, never in the database.
namespace garo {

struct KsefOfflineCertificate
{
    QByteArray pem; // the certificate and its private key (PKCS#8), PEM
    QString serial; // the serial number in upper-case hexadecimal, as the link names it
    QString subject;
    QDateTime validFrom;
    QDateTime validTo;

    bool isValidAt(const QDateTime &moment) const
    {
        return validFrom <= moment && moment <= validTo;
    }
};

// Reads a certificate with its key: a PKCS#12 file (.p12, .pfx) with `password` and no
// `keyFile`, or a certificate (PEM or DER) with the private key in `keyFile` (PEM, encrypted
// with `password` or not). Refuses (Error, in Polish) a file that cannot be read, a wrong
// password, a key that does not belong to the certificate and a key other than RSA or EC P-256.
KsefOfflineCertificate loadKsefOfflineCertificate(const QString &certificateFile,
                                                  const QString &keyFile, const QString &password);

// The workstation's certificate file: beside garo.ini (see secretstore.h for where the
// certificate is kept: the file, or the desktop's secret store under its name).
QString ksefOfflineCertificatePath(const Config &config);
WorkstationSecret ksefOfflineCertificateSecret(const QString &path);
// The certificate kept for `path`; nullopt when there is none or it cannot be read.
std::optional<KsefOfflineCertificate> readKsefOfflineCertificate(const QString &path);
// Keeps `certificate` for `path`; raises Error when it cannot.
void writeKsefOfflineCertificate(const QString &path, const KsefOfflineCertificate &certificate);
// How the settings window names it: "nr 01F2…, ważny do 2027-12-31 (CN=…)".
QString ksefOfflineCertificateText(const KsefOfflineCertificate &certificate);

// The signed link of KOD II for an invoice of the firm `nip` (the context and the seller alike)
// whose document has the SHA-256 `sha256Base64` (Base64): `qrBase`/certificate/Nip/{nip}/{nip}/
// {serial}/{hash}/{signature}, the signature over the link without "https://" made with
// RSASSA-PSS (SHA-256, MGF1 SHA-256, salt 32) or ECDSA P-256 (SHA-256, r || s), in Base64URL.
// Raises Error when the key cannot sign.
QString ksefCertificateLink(const QString &qrBase, const QString &nip,
                            const KsefOfflineCertificate &certificate, const QString &sha256Base64);

} // namespace garo
