#pragma once

#include <QByteArray>
#include <QString>

namespace garo {

// What one workstation keeps secret (the KSeF token and certificate, the mail password): a
// file beside garo.ini that only its user can read, never the database, which every user of
// the workshop reads.

// Writes `bytes` to `path` readable and writable by its user only (mode 0600 from the start,
// never wider), replacing the old file only when whole; raises Error naming `what` ("tokena
// KSeF") when it cannot.
void writeWorkstationSecret(const QString &path, const QByteArray &bytes, const QString &what);
// What `path` holds; empty when there is no such file.
QByteArray readWorkstationSecret(const QString &path);

} // namespace garo
