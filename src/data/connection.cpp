#include "connection.h"

#include "errors.h"

#include <QSqlQuery>
#include <QVariant>

namespace garo {

QString connectionString(const TRConProp &props)
{
    // The port is converted whatever the host, as the connection takes it before connecting.
    const int port = toInteger(props.port);
    if (props.host.isEmpty())
        return props.database;
    if (port == 3050 || port == 0)
        return props.host + ':' + props.database;
    return props.host + '/' + QString::number(port) + ':' + props.database;
}

QSqlDatabase configureConnection(const TRConProp &props, const QString &name)
{
    // The port is checked before anything is registered, so a bad one leaves no connection.
    const QString target = connectionString(props);
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase("QIBASE", name);
    if (db.isOpen())
        db.close();
    db.setHostName({});
    db.setDatabaseName(target);
    db.setUserName(props.user);
    db.setPassword(props.password);
    return db;
}

static int sqlCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code : 0;
}

[[noreturn]] void throwDbError(const QSqlError &error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.driverText();
    throw DbError(text, sqlCode(error));
}

void openConnection(QSqlDatabase &db)
{
    if (!db.open())
        throwDbError(db.lastError());
}

const QStringList &generatorNames()
{
    static const QStringList names{
        "g_kontrahenci",     "g_pojazdy",         "g_asortyment",
        "g_mechanicy",       "g_jednostki_miary", "g_stawki_vat",
        "g_marki",           "g_punkty_uslugowe", "g_auto_gen_nr",
        "g_zlecenia_warsztatowe", "g_zw_pozycje", "g_faktury",
        "g_fv_pozycje",      "g_planowane_uslugi",
    };
    return names;
}

int nextKey(const QString &generator, const QSqlDatabase &db)
{
    // Only the program's own names go into the statement text.
    if (!generatorNames().contains(generator, Qt::CaseInsensitive))
        throw Error(QStringLiteral("Nieznany generator kluczy: %1").arg(generator));
    QSqlQuery query(db);
    const QString sql = QStringLiteral("SELECT GEN_ID( %1, 1 ) retID FROM RDB$DATABASE;")
                            .arg(generator.toLower());
    if (!query.exec(sql))
        throwDbError(query.lastError());
    if (!query.next())
        throwDbError(query.lastError());
    return query.value(0).toInt();
}

} // namespace garo
