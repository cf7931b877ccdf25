// garoprep: writes the path of garo.fdb beside it into garo.ini beside it, and ends.
#include "iniedit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes `bytes` to `path` through a temporary file beside it, renamed over it at the end, so
// a failed write leaves the old file whole. The file keeps the owner, group and mode of the
// one it replaces (garoprep is often run as root on a file of the workshop's user); a new one
// is readable by its owner only, as it holds the database password. Returns the error text,
// empty on success.
QString writeWhole(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat old = {};
    const bool existed = ::stat(target.constData(), &old) == 0;
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data()); // mode 0600
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    QString step;
    int failure = 0;
    const auto failed = [&](const char *what) {
        step = QString::fromUtf8(what);
        failure = errno ? errno : EIO;
    };
    if (existed && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        failed("nie można zachować właściciela pliku");
    else if (existed && ::fchmod(fd, old.st_mode & 07777) != 0)
        failed("nie można zachować uprawnień pliku");
    for (qsizetype done = 0; !failure && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (errno != EINTR)
            failed("błąd zapisu");
    }
    if (!failure && ::fsync(fd) != 0)
        failed("błąd zapisu");
    if (::close(fd) != 0 && !failure)
        failed("błąd zapisu");
    if (!failure && ::rename(temporary.constData(), target.constData()) != 0)
        failed("nie można zastąpić pliku");
    if (!failure)
        return {};
    ::unlink(temporary.constData());
    return step + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(failure));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith('/'))
        folder += '/';
    QString iniPath = folder + QStringLiteral("garo.ini");
    const QString databasePath = QDir::cleanPath(folder + QStringLiteral("garo.fdb"));

    QByteArray ini;
    QFile existing(iniPath);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) {
            QTextStream(stderr) << "garoprep: nie można odczytać pliku " << iniPath << ": "
                                << existing.errorString() << '\n';
            return 1;
        }
        ini = existing.readAll();
        existing.close();
        // A link to the file elsewhere stays a link: the file it leads to is rewritten.
        if (const QFileInfo info(iniPath); info.isSymLink())
            iniPath = info.canonicalFilePath();
    }

    const QByteArray updated = setIniValue(ini, "database", "database", databasePath.toUtf8());
    if (const QString error = writeWhole(iniPath, updated); !error.isEmpty()) {
        QTextStream(stderr) << "garoprep: nie można zapisać pliku " << iniPath << ": " << error
                            << '\n';
        return 1;
    }
    return 0;
}
