#pragma once

#include <QSqlDatabase>
#include <QString>

namespace garo {

// Settings that the whole workshop shares, kept in the database (table ustawienia), so that
// every workstation sees what one of them changed. Unlike garo.ini, which holds what belongs
// to one workstation, nothing secret is kept here: every user of the database can read it.

// The value kept under `key`, or `fallback` when there is none. Raises DbError when the
// database cannot be read.
QString readSetting(const QSqlDatabase &db, const QString &key, const QString &fallback = {});

// Keeps `value` under `key`, replacing what was there. Raises DbError when refused.
void writeSetting(const QSqlDatabase &db, const QString &key, const QString &value);

// Removes what is kept under `key`; nothing happens when there is nothing.
void removeSetting(const QSqlDatabase &db, const QString &key);

} // namespace garo
