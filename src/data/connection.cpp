#include "connection.h"

#include "errors.h"

#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include <cerrno>
#include <cstdlib>

namespace garo {

QString connectionString(const TRConProp &props)
{
    // The port is converted whatever the host, as the connection takes it before connecting.
    const int port = toInteger(props.port);
    if (props.host.isEmpty())
        return props.database;
    if (port == 3050 || port == 0)
        return props.host + ':' + props.database;
    if (port < 1 || port > 65535)
        throw ConnectionRefused(
            QStringLiteral("Port serwera bazy danych %1 jest spoza zakresu 1–65535.").arg(port));
    return props.host + '/' + QString::number(port) + ':' + props.database;
}

bool isThisMachine(const QString &host)
{
    return host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || host.startsWith(QLatin1String("127.")) || host == QLatin1String("::1")
        || host == QLatin1String("[::1]");
}

void checkLocalDatabasePath(const QString &path)
{
    if (path.isEmpty())
        return;
    if (char *resolved = ::realpath(QFile::encodeName(path).constData(), nullptr)) {
        std::free(resolved);
        return;
    }
    QString reason;
    switch (errno) {
    case ENOENT:
        return;
    case ELOOP:
        reason = QStringLiteral("dowiązania symboliczne na tej ścieżce tworzą pętlę");
        break;
    case ENAMETOOLONG:
        reason = QStringLiteral("ścieżka jest za długa");
        break;
    case EACCES:
        reason = QStringLiteral("brak dostępu do folderu na tej ścieżce");
        break;
    case ENOTDIR:
        reason = QStringLiteral("część ścieżki nie jest folderem");
        break;
    default:
        reason = qt_error_string(errno);
    }
    throw ConnectionRefused(QStringLiteral("Nie można odnaleźć pliku bazy danych „%1”: %2.")
                                .arg(abbreviated(path, 200), reason));
}

QSqlDatabase configureConnection(const TRConProp &props, const QString &name)
{
    // The settings are checked before anything is registered, so a bad one leaves no
    // connection.
    const QString target = connectionString(props);
    if (isThisMachine(props.host))
        checkLocalDatabasePath(props.database);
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

QSqlQuery execQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throwDbError(query.lastError());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throwDbError(query.lastError());
    return query;
}

bool isUpdateConflict(const DbError &error)
{
    if (dynamic_cast<const UpdateConflict *>(&error) || error.code() == -913)
        return true;
    if (error.code() != -901)
        return false;
    const QString text = error.text();
    return text.contains(QLatin1String("lock conflict"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("lock time-out"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("deadlock"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("concurrent"), Qt::CaseInsensitive);
}

void openConnection(QSqlDatabase &db)
{
    if (!db.open())
        throwDbError(db.lastError());
}

const QStringList &generatorNames()
{
    static const QStringList names {
        "g_kontrahenci",     "g_pojazdy",
        "g_asortyment",      "g_mechanicy",
        "g_jednostki_miary", "g_stawki_vat",
        "g_marki",           "g_punkty_uslugowe",
        "g_auto_gen_nr",     "g_zlecenia_warsztatowe",
        "g_zw_pozycje",      "g_faktury",
        "g_fv_pozycje",      "g_planowane_uslugi",
    };
    return names;
}

QStringList missingSchemaObjects(const QSqlDatabase &db)
{
    const auto names = [&db](const QString &sql) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(sql))
            throwDbError(query.lastError());
        QSet<QString> found;
        while (query.next())
            found.insert(query.value(0).toString().trimmed().toUpper());
        return found;
    };
    const QSet<QString> tables = names(QStringLiteral(
        "SELECT rdb$relation_name FROM rdb$relations WHERE COALESCE(rdb$system_flag, 0) = 0"));
    const QSet<QString> generators = names(QStringLiteral(
        "SELECT rdb$generator_name FROM rdb$generators WHERE COALESCE(rdb$system_flag, 0) = 0"));
    QStringList missing;
    // Each table has its generator, g_ and the table's name.
    for (const QString &generator : generatorNames()) {
        const QString table = generator.mid(2).toUpper();
        if (!tables.contains(table))
            missing << table;
    }
    for (const QString &generator : generatorNames()) {
        if (!generators.contains(generator.toUpper()))
            missing << generator.toUpper();
    }
    return missing;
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
