#pragma once

#include <QByteArray>
#include <QString>

// Secrets of this workstation (the KSeF token, the KSeF Offline certificate, passwords): kept in
// the desktop's secret store (Secret Service, KWallet) where the desktop has one, otherwise in a
// file beside garo.ini that only its user can read. Never in the database, never in garo.ini.
namespace garo {

struct WorkstationSecret
{
    // The file that holds the secret where there is no desktop store. Its path also names the
    // secret in the desktop store, so two installations under one account keep their own.
    QString filePath;
    // What it is, in the genitive, for messages: "tokena KSeF".
    QString what = {};
};

enum class SecretPlace { None, DesktopStore, File };

// The environment variable that keeps secrets in files even where the desktop has a store
// (value "plik"): for the tests, and for a workstation whose owner wants it so.
inline constexpr char kSecretStoreVariable[] = "GARO_SECRET_STORE";

// The secret, or empty bytes when it is kept nowhere. The desktop store is asked first; a file
// left from before is still read.
QByteArray readSecret(const WorkstationSecret &secret);
// Where the secret is kept now.
SecretPlace secretPlace(const WorkstationSecret &secret);
// Keeps `bytes`: in the desktop store when it takes them (a file of the same secret is then
// removed), otherwise in the file. Empty bytes remove the secret. Raises Error when it cannot be
// kept, or when the user refused the store access (it is then not written to a file either).
SecretPlace writeSecret(const WorkstationSecret &secret, const QByteArray &bytes);
// Removes the secret from both places; raises Error when the file stays.
void removeSecret(const WorkstationSecret &secret);

// Writes `bytes` to `path` readable and writable by its user only (mode 0600 from the start,
// never wider), replacing the old file only when whole; raises Error naming `what` when it cannot.
void writeSecretFile(const QString &path, const QByteArray &bytes, const QString &what);

// Where a settings window says the secret is kept: "w magazynie haseł systemu" or
// "w pliku /…/garo-ksef.token".
QString secretPlaceText(const WorkstationSecret &secret, SecretPlace place);

} // namespace garo
