/*
 * Holds the table of KSeF environments, reads and writes the workshop's KSeF choices in the
 * settings table, keeps the workstation's token through the secret store, and finds the workshop's
 * NIP. The environment is stored by its table key. readKsefSettings maps that key back to an
 * environment by searching ksefEnvironments, and writeKsefSettings writes the key that
 * ksefEnvironment finds for the setting. So an entry added to the table is both read and written
 * with no other change.
 */
#include "ksefsettings.h"

#include "data/connection.h"
#include "data/errors.h"
#include "data/settings.h"
#include "modules/invoicing/ksefrules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace garo {

const QList<KsefEnvironmentInfo> &ksefEnvironments()
{
    // Built once, on the first call; the returned reference stays valid for the rest of the
    // program.
    static const QList<KsefEnvironmentInfo> environments {
        {KsefEnvironment::Test, QStringLiteral("testowe"),
         QStringLiteral("Testowe (TE, do prób integracji)"),
         QStringLiteral("https://api-test.ksef.mf.gov.pl/v2"),
         QStringLiteral("https://qr-test.ksef.mf.gov.pl")},
        {KsefEnvironment::Demo, QStringLiteral("przedprodukcyjne"),
         QStringLiteral("Przedprodukcyjne (DEMO)"),
         QStringLiteral("https://api-demo.ksef.mf.gov.pl/v2"),
         QStringLiteral("https://qr-demo.ksef.mf.gov.pl")},
        {KsefEnvironment::Production, QStringLiteral("produkcyjne"),
         QStringLiteral("Produkcyjne (faktury o mocy prawnej)"),
         QStringLiteral("https://api.ksef.mf.gov.pl/v2"),
         QStringLiteral("https://qr.ksef.mf.gov.pl")},
        // A stand-in's address, for tests: its links point at the test environment.
        {KsefEnvironment::Custom, QStringLiteral("wlasny"), QStringLiteral("Własny adres (testy)"),
         QString(), QStringLiteral("https://qr-test.ksef.mf.gov.pl")},
    };
    return environments;
}

const KsefEnvironmentInfo &ksefEnvironment(KsefEnvironment environment)
{
    for (const KsefEnvironmentInfo &info : ksefEnvironments()) {
        if (info.environment == environment)
            return info;
    }
    // An environment missing from the table falls back to the first entry, Test.
    return ksefEnvironments().first();
}

QString KsefSettings::apiBase() const
{
    QString base = environment == KsefEnvironment::Custom ? customAddress.trimmed()
                                                          : ksefEnvironment(environment).apiBase;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString KsefSettings::qrBase() const
{
    // Custom takes the table's qrBase, the test links, whatever customAddress says.
    return ksefEnvironment(environment).qrBase;
}

KsefSettings readKsefSettings(const QSqlDatabase &db)
{
    KsefSettings settings;
    const QString key = readSetting(db, kKsefEnvironmentKey);
    // A missing or unknown key matches no entry and leaves the default, Test.
    for (const KsefEnvironmentInfo &info : ksefEnvironments()) {
        if (info.key == key)
            settings.environment = info.environment;
    }
    settings.customAddress = readSetting(db, kKsefCustomAddressKey);
    // Only the exact text "1" switches sending on issue on; a missing setting leaves it off.
    settings.sendOnIssue = readSetting(db, kKsefSendOnIssueKey) == QLatin1String("1");
    return settings;
}

void writeKsefSettings(const QSqlDatabase &db, const KsefSettings &settings)
{
    writeSetting(db, kKsefEnvironmentKey, ksefEnvironment(settings.environment).key);
    // Any other environment drops a stored address, so none lingers from an earlier Custom choice.
    if (settings.environment == KsefEnvironment::Custom)
        writeSetting(db, kKsefCustomAddressKey, settings.customAddress.trimmed());
    else
        removeSetting(db, kKsefCustomAddressKey);
    writeSetting(db, kKsefSendOnIssueKey,
                 settings.sendOnIssue ? QStringLiteral("1") : QStringLiteral("0"));
}

QString ksefTokenPath(const Config &config)
{
    return QDir(config.folder()).filePath(QStringLiteral("garo-ksef.token"));
}

WorkstationSecret ksefTokenSecret(const QString &path)
{
    return {.filePath = path, .what = QStringLiteral("tokena KSeF")};
}

QString readKsefToken(const QString &path)
{
    return QString::fromUtf8(readSecret(ksefTokenSecret(path))).trimmed();
}

void writeKsefToken(const QString &path, const QString &token)
{
    writeSecret(ksefTokenSecret(path), token.trimmed().toUtf8());
}

QString maskedKsefToken(const QString &token)
{
    if (token.isEmpty())
        return {};
    // A short token shows nothing of itself.
    const int shown = token.size() > 12 ? 4 : 0;
    return token.left(shown) + QString(qMax(8, int(token.size()) - shown), QChar(0x2022));
}

QString workshopNip(const QSqlDatabase &db, const Config &config)
{
    QSqlQuery query = execQuery(db, QStringLiteral("SELECT k_nip FROM kontrahenci WHERE k_id = ?"),
                                {config.userRecordKey()});
    return query.next() ? ksefDigitsOnly(query.value(0).toString()) : QString();
}

} // namespace garo
