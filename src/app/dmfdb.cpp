#include "dmfdb.h"

#include "data/connection.h"
#include "data/errors.h"
#include "data/messages.h"

namespace garo {

TdmfDB::TdmfDB(QObject *parent) : QObject(parent) { setObjectName("dmfDB"); }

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

TdmfDB::Result TdmfDB::create(const Config &config)
{
    if (!config.exists()) {
        messages().error(QStringLiteral("Nie odnaleziono pliku konfiguracyjnego aplikacji: ")
                         + config.path());
        return Result::ConfigMissing;
    }
    QSqlDatabase db;
    try {
        db = configureConnection(config.databaseSettings());
    } catch (...) {
        // A port that is no number: reported as any uncaught error; the program goes on
        // without a connection.
        reportException(std::current_exception());
        return Result::NotConnected;
    }
    try {
        openConnection(db);
    } catch (const DbError &e) {
        messages().error(connectFailedText(e.text()));
        return Result::ConnectFailed;
    }
    return Result::Connected;
}

QSqlDatabase TdmfDB::cnGaro() const { return QSqlDatabase::database(kConnectionName, false); }

} // namespace garo
