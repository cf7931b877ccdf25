#include "dmfdb.h"

#include "data/connection.h"
#include "data/errors.h"
#include "data/messages.h"
#include "data/migrations.h"

#include <QSqlQuery>

namespace garo {

TdmfDB::TdmfDB(QObject *parent)
    : QObject(parent)
{
    setObjectName("dmfDB");
}

TdmfDB::~TdmfDB()
{
    if (QSqlDatabase::contains(kConnectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(kConnectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(kConnectionName);
    }
}

QString TdmfDB::connectFailedText(const QString &clientText)
{
    return QStringLiteral("Połączenie do bazy danych nie powiodło się. \n"
                          "Aplikacja zostanie zamknięta. \n"
                          "Szczegóły błędu: \n")
        + clientText;
}

QString TdmfDB::notOurSchemaText(const QString &database, const QStringList &missing)
{
    const QString names = missing.size() <= 5
        ? missing.join(", ")
        : missing.first(4).join(", ") + QStringLiteral(" i %1 innych").arg(missing.size() - 4);
    return QStringLiteral("Baza danych „%1” nie jest bazą programu warsztatu: brak w niej %2.")
        .arg(abbreviated(database, 200), names);
}

TdmfDB::Result TdmfDB::create(const Config &config, const std::function<bool()> &keepWaiting)
{
    if (!config.exists()) {
        messages().error(QStringLiteral("Nie odnaleziono pliku konfiguracyjnego aplikacji: ")
                         + config.path());
        return Result::ConfigMissing;
    }
    TRConProp settings;
    try {
        settings = config.databaseSettings();
    } catch (const Error &) {
        // A file that cannot be read: shown with its own text, as any uncaught error.
        reportException(std::current_exception());
        return Result::NotConnected;
    }
    try {
        QSqlDatabase db = configureConnection(settings);
        probeServer(settings, keepWaiting);
        openConnection(db);
        // Another program's database would open, and fail at the first register.
        const QStringList missing = missingSchemaObjects(db);
        if (!missing.isEmpty()) {
            db.close();
            messages().error(connectFailedText(notOurSchemaText(settings.database, missing)));
            return Result::ConnectFailed;
        }
        const Result upgraded = bringSchemaUpToDate(db, settings);
        if (upgraded != Result::Connected) {
            db.close();
            return upgraded;
        }
    } catch (const ConnectInterrupted &) {
        // The program is ending: nobody is there to read a message.
        return Result::NotConnected;
    } catch (const ConversionError &) {
        // A port that is no number: shown as any uncaught error, with its own text.
        reportException(std::current_exception());
        return Result::NotConnected;
    } catch (const Error &e) {
        // The client's refusal, or a setting refused before the client was given it.
        messages().error(connectFailedText(e.text()));
        return Result::ConnectFailed;
    }
    return Result::Connected;
}

QString TdmfDB::upgradeQuestion(int database, int program, bool embedded)
{
    return QStringLiteral("Baza danych ma wersję %1, a ten program pracuje z wersją %2. "
                          "Zaktualizować bazę danych teraz?\n\n")
               .arg(database)
               .arg(program)
        + (embedded ? QStringLiteral("Przed aktualizacją program zrobi kopię bazy danych w jej "
                                     "folderze.")
                    : QStringLiteral("Zanim odpowiesz Tak, zrób kopię zapasową bazy danych na "
                                     "serwerze (gbak -b)."))
        + QStringLiteral(" Na czas aktualizacji z bazy danych nie może korzystać żadne inne "
                         "stanowisko. Bez aktualizacji program zostanie zamknięty.");
}

TdmfDB::Result TdmfDB::bringSchemaUpToDate(QSqlDatabase &db, const TRConProp &settings)
{
    try {
        const QList<Migration> migrations = loadMigrations();
        const int program = int(migrations.size());
        const int database = databaseSchemaVersion(db);
        if (database == program)
            return Result::Connected;
        if (database > program)
            throw DatabaseTooNew(database, program);
        // The file itself, whatever name (or alias) the configuration gave it. The query
        // goes before the connection closes: a statement left would keep the file attached.
        QString path;
        {
            QSqlQuery file(db);
            if (!file.exec(QStringLiteral("SELECT MON$DATABASE_NAME FROM MON$DATABASE"))
                || !file.next())
                throwDbError(file.lastError());
            path = file.value(0).toString().trimmed();
        }
        // Closed while the user decides: a workstation starting at the same moment must not
        // find this one attached and refuse to upgrade.
        db.close();
        const bool embedded = settings.host.isEmpty();
        if (!messages().ask(upgradeQuestion(database, program, embedded)))
            return Result::NotUpgraded;
        QString backup;
        if (embedded)
            backup = backupDatabaseFile(path, database);
        openConnection(db);
        const UpgradeResult result
            = upgradeDatabase(db, migrations, programDescription(QStringLiteral("garo")));
        // Another workstation may have done it meanwhile.
        if (result.to != result.from) {
            QString text = QStringLiteral("Baza danych została zaktualizowana z wersji %1 do "
                                          "wersji %2.")
                               .arg(result.from)
                               .arg(result.to);
            if (!backup.isEmpty())
                text += QStringLiteral("\nKopia bazy danych sprzed aktualizacji: %1").arg(backup);
            messages().inform(text);
        }
        return Result::Connected;
    } catch (const Error &e) {
        db.close();
        messages().error(e.text());
        return Result::NotUpgraded;
    }
}

QSqlDatabase TdmfDB::cnGaro() const
{
    return QSqlDatabase::database(kConnectionName, false);
}

} // namespace garo
