// garoprep: writes the path of garo.fdb beside it into garo.ini beside it, and ends.
#include "iniedit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith('/'))
        folder += '/';
    const QString iniPath = folder + QStringLiteral("garo.ini");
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
    }

    // Written whole to a temporary file and renamed, so a failed write leaves the old file.
    QSaveFile out(iniPath);
    const QByteArray updated = setIniValue(ini, "database", "database", databasePath.toUtf8());
    if (!out.open(QIODevice::WriteOnly) || out.write(updated) != updated.size() || !out.commit()) {
        QTextStream(stderr) << "garoprep: nie można zapisać pliku " << iniPath << ": "
                            << out.errorString() << '\n';
        return 1;
    }
    return 0;
}
