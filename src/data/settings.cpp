/*
 * Reads, writes and removes the workshop settings kept as key and value rows of table ustawienia,
 * keyed by U_KLUCZ.
 */
#include "settings.h"

#include "connection.h"

#include <QSqlQuery>

namespace garo {

QString readSetting(const QSqlDatabase &db, const QString &key, const QString &fallback)
{
    QSqlQuery query = execQuery(
        db, QStringLiteral("SELECT U_WARTOSC FROM ustawienia WHERE U_KLUCZ = ?"), {key});
    // No row and a row holding null both give the fallback.
    if (!query.next() || query.value(0).isNull())
        return fallback;
    return query.value(0).toString();
}

// Another workstation writing the same setting holds its row: the wait for it is bounded.
void writeSetting(const QSqlDatabase &db, const QString &key, const QString &value)
{
    withBoundedLockWait(db, [&] {
        // UPDATE OR INSERT with MATCHING (U_KLUCZ) updates the row with this key or inserts one,
        // so a key never gets two rows.
        execQuery(db,
                  QStringLiteral("UPDATE OR INSERT INTO ustawienia (U_KLUCZ, U_WARTOSC)"
                                 " VALUES (?, ?) MATCHING (U_KLUCZ)"),
                  {key, value});
    });
}

void removeSetting(const QSqlDatabase &db, const QString &key)
{
    withBoundedLockWait(db, [&] {
        execQuery(db, QStringLiteral("DELETE FROM ustawienia WHERE U_KLUCZ = ?"), {key});
    });
}

} // namespace garo
