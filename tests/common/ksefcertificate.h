#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

// Certificates with their keys for the tests of the offline verification code, made by the
// openssl program: like those KSeF issues, but self-signed.
namespace garo::test {

enum class KeyKind { Rsa, Ec, EcP384 };

struct CertificateFiles
{
    QString certificate; // PEM
    QString key; // PEM (PKCS#8), encrypted with `password`
    QString bundle; // PKCS#12 of both, protected with `password`
    QString password;
};

// Runs openssl with `arguments`; false (with its output as a warning) when it fails.
inline bool runOpenssl(const QStringList &arguments)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), arguments);
    if (openssl.waitForFinished(60000) && openssl.exitCode() == 0)
        return true;
    qWarning() << "openssl" << arguments << openssl.errorString() << openssl.readAllStandardError();
    return false;
}

// Files named `name`.crt, .key and .p12 in `folder`, valid for 30 days from now. Empty paths
// when openssl failed.
inline CertificateFiles makeCertificate(const QString &folder, const QString &name, KeyKind kind)
{
    const QDir dir(folder);
    CertificateFiles files {.certificate = dir.filePath(name + ".crt"),
                            .key = dir.filePath(name + ".key"),
                            .bundle = dir.filePath(name + ".p12"),
                            .password = QStringLiteral("tajne-hasło")};
    QStringList key;
    switch (kind) {
    case KeyKind::Rsa:
        key = {"-newkey", "rsa:2048"};
        break;
    case KeyKind::Ec:
        key = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256"};
        break;
    case KeyKind::EcP384:
        key = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-384"};
        break;
    }
    const QString pass = "pass:" + files.password;
    // -utf8: the subject is read as UTF-8, as a Polish firm's name needs.
    QStringList request {"req", "-x509", "-sha256", "-days", "30", "-utf8"};
    request << "-subj"
            << "/CN=Warsztat testowy Łódź/C=PL"
            << "-keyout" << files.key << "-out" << files.certificate << "-passout" << pass;
    request << key;
    if (!runOpenssl(request)
        || !runOpenssl({"pkcs12", "-export", "-inkey", files.key, "-in", files.certificate,
                        "-passin", pass, "-passout", pass, "-out", files.bundle}))
        return {};
    return files;
}

} // namespace garo::test
