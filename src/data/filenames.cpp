/*
 * Turns a user's text into a file name Windows accepts and picks the folder offered for saving.
 * safeFileName replaces control and forbidden characters with underscores, strips trailing dots
 * and blanks, falls back when nothing is left and suffixes a device name through isDeviceName;
 * documentsFolder falls back to the home folder.
 */
#include "filenames.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace garo {

QString safeFileName(const QString &text, const QString &fallback)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString name;
    // Example: " CON " is trimmed to "CON", keeps its letters, and as a device name becomes
    // "CON_"; "a/b." becomes "a_b".
    for (const QChar c : text.trimmed())
        name += (c.unicode() < 0x20 || c.unicode() == 0x7f || forbidden.contains(c))
            ? QLatin1Char('_')
            : c;
    // Windows drops trailing dots and blanks, and keeps a few names for devices.
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    if (name.isEmpty())
        name = fallback;
    if (isDeviceName(name))
        name += QLatin1Char('_');
    return name;
}

bool isDeviceName(const QString &name)
{
    // Case-insensitive match of the whole name, such as "con", "PRN", "com1" or "LPT9".
    static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com\\d|lpt\\d)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return device.match(name).hasMatch();
}

QString documentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The Documents location when Qt reports one that exists, otherwise the home folder.
    return folder.isEmpty() || !QDir(folder).exists() ? QDir::homePath() : folder;
}

} // namespace garo
