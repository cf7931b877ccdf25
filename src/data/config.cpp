#include "config.h"

#include "errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace garo {

QString executableFolder()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith('/'))
        dir += '/';
    return dir;
}

Config::Config(QString folder) : m_folder(folder.isEmpty() ? executableFolder() : std::move(folder))
{
    if (!m_folder.endsWith('/'))
        m_folder += '/';
}

QString Config::path() const { return m_folder + QStringLiteral("garo.ini"); }
QString Config::helpFilePath() const { return m_folder + QStringLiteral("garo.chm"); }
bool Config::exists() const { return QFileInfo(path()).isFile(); }

QString Config::value(const QString &section, const QString &key, const QString &fallback) const
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fallback;
    QTextStream in(&file);
    bool inSection = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            const int end = line.indexOf(']');
            const QString name = line.mid(1, end < 0 ? -1 : end - 1).trimmed();
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return fallback;
}

TRConProp Config::databaseSettings() const
{
    TRConProp p;
    p.embedded = value("database", "embedded").toUpper() == QLatin1String("YES");
    if (p.embedded) {
        p.port = QStringLiteral("3050");
    } else {
        p.host = value("database", "host");
        p.port = value("database", "port");
    }
    p.database = value("database", "database", QStringLiteral("garo.fdb"));
    p.user = value("database", "user", QStringLiteral("sysdba"));
    p.password = value("database", "password", QStringLiteral("quoinbelt"));
    return p;
}

int Config::defaultVatRateKey() const { return toInteger(readDefault("stawka_vat")); }
int Config::defaultUnitKey() const { return toInteger(readDefault("jednostka_miary")); }
int Config::userRecordKey() const { return toInteger(readParameter("k_ua_id")); }

int toInteger(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = whole.match(text).hasMatch();
    const int value = ok ? text.toInt(&ok) : 0;
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' nie jest poprawną liczbą całkowitą").arg(text));
    return value;
}

} // namespace garo
