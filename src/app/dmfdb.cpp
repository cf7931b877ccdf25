#include "dmfdb.h"

#include "data/connection.h"
#include "data/errors.h"
#include "data/messages.h"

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

TdmfDB::Result TdmfDB::create(const Config &config)
{
    if (!config.exists()) {
        messages().error(QStringLiteral("Nie odnaleziono pliku konfiguracyjnego aplikacji: ")
                         + config.path());
        return Result::ConfigMissing;
    }
    const TRConProp settings = config.databaseSettings();
    try {
        QSqlDatabase db = configureConnection(settings);
        openConnection(db);
        // Another program's database would open, and fail at the first register.
        const QStringList missing = missingSchemaObjects(db);
        if (!missing.isEmpty()) {
            db.close();
            messages().error(connectFailedText(notOurSchemaText(settings.database, missing)));
            return Result::ConnectFailed;
        }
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

QSqlDatabase TdmfDB::cnGaro() const
{
    return QSqlDatabase::database(kConnectionName, false);
}

} // namespace garo
