#include "secretstore.h"

#include "data/errors.h"

#include <qt6keychain/keychain.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace garo {

namespace {

const QString kService = QStringLiteral("garo");

bool desktopStoreWanted()
{
    return qEnvironmentVariable(kSecretStoreVariable)
               .compare(QStringLiteral("plik"), Qt::CaseInsensitive)
        != 0;
}

QString storeKey(const WorkstationSecret &secret)
{
    return QFileInfo(secret.filePath).absoluteFilePath();
}

// Runs a store job to its end. The store answers over D-Bus with bounded waits of its own; what
// may take long is the user unlocking the store in its own prompt, which is theirs to finish.
QKeychain::Error run(QKeychain::Job &job, const WorkstationSecret &secret)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(storeKey(secret));
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error();
}

// The store is absent or broken: the file takes its place. A refusal by the user is not.
bool storeMissing(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented
        || error == QKeychain::OtherError;
}

[[noreturn]] void refused(const WorkstationSecret &secret, const QString &why)
{
    throw Error(
        QStringLiteral("Nie można zapisać %1 w magazynie haseł systemu: %2").arg(secret.what, why));
}

QByteArray readStore(const WorkstationSecret &secret, bool *found)
{
    *found = false;
    if (!desktopStoreWanted())
        return {};
    QKeychain::ReadPasswordJob job(kService);
    if (run(job, secret) != QKeychain::NoError)
        return {};
    *found = true;
    return job.binaryData();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void removeFile(const WorkstationSecret &secret)
{
    if (QFile::exists(secret.filePath) && !QFile::remove(secret.filePath))
        throw Error(QStringLiteral("Nie można usunąć pliku %1 z kopią %2.")
                        .arg(QDir::toNativeSeparators(secret.filePath), secret.what));
}

} // namespace

QByteArray readSecret(const WorkstationSecret &secret)
{
    bool found = false;
    const QByteArray stored = readStore(secret, &found);
    return found ? stored : readFile(secret.filePath);
}

SecretPlace secretPlace(const WorkstationSecret &secret)
{
    bool found = false;
    readStore(secret, &found);
    if (found)
        return SecretPlace::DesktopStore;
    return QFile::exists(secret.filePath) ? SecretPlace::File : SecretPlace::None;
}

SecretPlace writeSecret(const WorkstationSecret &secret, const QByteArray &bytes)
{
    if (bytes.isEmpty()) {
        removeSecret(secret);
        return SecretPlace::None;
    }
    if (desktopStoreWanted()) {
        QKeychain::WritePasswordJob job(kService);
        job.setBinaryData(bytes);
        const QKeychain::Error error = run(job, secret);
        if (error == QKeychain::NoError) {
            // A copy left in a file from before the store was used goes now.
            removeFile(secret);
            return SecretPlace::DesktopStore;
        }
        if (!storeMissing(error))
            refused(secret, job.errorString());
    }
    writeSecretFile(secret.filePath, bytes, secret.what);
    return SecretPlace::File;
}

void removeSecret(const WorkstationSecret &secret)
{
    if (desktopStoreWanted()) {
        QKeychain::DeletePasswordJob job(kService);
        const QKeychain::Error error = run(job, secret);
        if (error == QKeychain::AccessDeniedByUser || error == QKeychain::AccessDenied)
            refused(secret, job.errorString());
    }
    removeFile(secret);
}

void writeSecretFile(const QString &path, const QByteArray &bytes, const QString &what)
{
    // Made under a new name with mode 0600 and renamed over the old file: the secret is never in
    // a file anyone else may read, not even for a moment, and a failure leaves the old one.
    const QByteArray temporary = QFile::encodeName(path + QStringLiteral(".new"));
    ::unlink(temporary.constData());
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    const auto failed = [&](int error) {
        throw Error(QStringLiteral("Nie można zapisać %1 w pliku %2: %3")
                        .arg(what, QDir::toNativeSeparators(path), qt_error_string(error)));
    };
    if (fd < 0)
        failed(errno);
    if (::fchmod(fd, 0600) != 0
        || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size()
        || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.constData());
        failed(error);
    }
    ::close(fd);
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        failed(error);
    }
}

QString secretPlaceText(const WorkstationSecret &secret, SecretPlace place)
{
    switch (place) {
    case SecretPlace::DesktopStore:
        return QStringLiteral("w magazynie haseł systemu");
    case SecretPlace::File:
        return QStringLiteral("w pliku %1").arg(QDir::toNativeSeparators(secret.filePath));
    case SecretPlace::None:
        break;
    }
    return {};
}

} // namespace garo
