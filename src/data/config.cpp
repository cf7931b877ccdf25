#include "config.h"

#include "errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace garo {

QString executableFolder()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith('/'))
        dir += '/';
    return dir;
}

Config::Config(QString folder)
    : m_folder(folder.isEmpty() ? executableFolder() : std::move(folder))
{
    if (!m_folder.endsWith('/'))
        m_folder += '/';
}

QString Config::path() const
{
    return m_folder + QStringLiteral("garo.ini");
}
QString Config::helpFilePath() const
{
    return m_folder + QStringLiteral("garo.qch");
}
bool Config::exists() const
{
    return QFileInfo(path()).isFile();
}

namespace {

// A value in quotes is the text between them, as Windows reads a profile file.
QString unquoted(const QString &value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

QHash<QString, QString> Config::section(const QString &name) const
{
    QHash<QString, QString> keys;
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that is not there reads as empty; one that is there must be read.
        if (!file.exists())
            return keys;
        throw Error(QStringLiteral("Nie można odczytać pliku garo.ini: %1 (%2)")
                        .arg(file.errorString(), path()));
    }
    // Lines end with CR LF, LF or CR alone.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(lineEnd);
    bool inSection = false;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            const int end = line.indexOf(']');
            const QString section = line.mid(1, end < 0 ? -1 : end - 1).trimmed();
            inSection = section.compare(name, Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = line.indexOf('=');
        if (!inSection || eq < 0)
            continue;
        // The first of two equal keys counts.
        const QString key = line.left(eq).trimmed().toLower();
        if (keys.contains(key))
            continue;
        const QString value = unquoted(line.mid(eq + 1).trimmed());
        // The database client would cut the text there and use what comes before.
        if (value.contains(QChar(0)))
            throw Error(QStringLiteral("Wartość klucza „%1” w sekcji [%2] pliku garo.ini "
                                       "zawiera znak NUL.")
                            .arg(abbreviated(key), abbreviated(name)));
        keys.insert(key, value);
    }
    return keys;
}

QString Config::value(const QString &section, const QString &key, const QString &fallback) const
{
    return this->section(section).value(key.toLower(), fallback);
}

TRConProp Config::databaseSettings() const
{
    // The group of keys in one read of the file.
    const QHash<QString, QString> keys = section("database");
    TRConProp p;
    p.embedded = keys.value("embedded").toUpper() == QLatin1String("YES");
    if (p.embedded) {
        p.port = QStringLiteral("3050");
    } else {
        p.host = keys.value("host");
        p.port = keys.value("port");
    }
    p.database = keys.value("database", QStringLiteral("garo.fdb"));
    // Without a host this process opens the file itself: a relative path means the program's
    // folder, as garo.ini does, never whatever folder the program was started from. With a
    // host the path (or alias) is the server's.
    if (p.host.isEmpty() && !p.database.isEmpty() && QDir::isRelativePath(p.database))
        p.database = QDir::cleanPath(m_folder + p.database);
    p.user = keys.value("user", QStringLiteral("sysdba"));
    p.password = keys.value("password", QStringLiteral("quoinbelt"));
    return p;
}

int Config::defaultVatRateKey() const
{
    return toInteger(readDefault("stawka_vat"));
}
int Config::defaultUnitKey() const
{
    return toInteger(readDefault("jednostka_miary"));
}
int Config::userRecordKey() const
{
    return toInteger(readParameter("k_ua_id"));
}

int toInteger(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = whole.match(text).hasMatch();
    const int value = ok ? text.toInt(&ok) : 0;
    if (!ok)
        throw ConversionError(
            QStringLiteral("'%1' nie jest poprawną liczbą całkowitą").arg(abbreviated(text)));
    return value;
}

QString abbreviated(const QString &text, int max)
{
    if (text.size() <= max)
        return text;
    return text.left(max - 1) + QChar(0x2026);
}

} // namespace garo
