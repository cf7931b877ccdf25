#include "settings.h"

#include "connection.h"

#include <QSqlQuery>

namespace garo {

namespace {

QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throwDbError(query);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!execChecked(query))
        throwDbError(query);
    return query;
}

} // namespace

QString readSetting(const QSqlDatabase &db, const QString &key, const QString &fallback)
{
    QSqlQuery query
        = run(db, QStringLiteral("SELECT U_WARTOSC FROM ustawienia WHERE U_KLUCZ = ?"), {key});
    if (!query.next() || query.value(0).isNull())
        return fallback;
    return query.value(0).toString();
}

void writeSetting(const QSqlDatabase &db, const QString &key, const QString &value)
{
    run(db,
        QStringLiteral("UPDATE OR INSERT INTO ustawienia (U_KLUCZ, U_WARTOSC) VALUES (?, ?) "
                       "MATCHING (U_KLUCZ)"),
        {key, value});
}

void removeSetting(const QSqlDatabase &db, const QString &key)
{
    run(db, QStringLiteral("DELETE FROM ustawienia WHERE U_KLUCZ = ?"), {key});
}

} // namespace garo
