#include "workstationsecret.h"

#include "errors.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace garo {

void writeWorkstationSecret(const QString &path, const QByteArray &bytes, const QString &what)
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

QByteArray readWorkstationSecret(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace garo
