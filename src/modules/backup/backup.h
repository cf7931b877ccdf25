#pragma once

#include "data/config.h"
#include "data/errors.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

namespace garo {

// Backups are Firebird's own (the engine's backup and restore, run through its services: in
// this process for an embedded database, which no other process may open meanwhile, by the
// server otherwise), so the file is written while other workstations keep working and holds
// one consistent moment of the database.

// The settings kept in the database's table of settings.
inline const QString kBackupFolderKey = QStringLiteral("kopia.folder");
inline const QString kBackupReminderKey = QStringLiteral("kopia.przypominaj_dni");
inline const QString kLastBackupKey = QStringLiteral("kopia.ostatnia");
// Written just before a backup starts, so that every backup carries the moment it was taken.
inline const QString kBackupTakenKey = QStringLiteral("kopia.z_dnia");

inline constexpr int kDefaultReminderDays = 7;

// A backup or restore that failed or was refused; the text says why in Polish.
class BackupFailed : public Error
{
public:
    using Error::Error;
};

// "garo-2026-12-16-1830.fbk"
QString backupFileName(const QDateTime &when);

// Whether the database's files are this machine's own (embedded, or a server on this
// machine): only then can the program see them, choose a folder in a dialog and rename.
bool filesAreLocal(const TRConProp &props);

// The folder that backups go to when none was chosen: "garo-kopie" in the documents folder
// for a file of this machine; on a server, the database's own folder there (the one folder
// the server surely writes to).
QString defaultBackupFolder(const TRConProp &props);
// The chosen folder (kept in the database), else the default.
QString backupFolder(const QSqlDatabase &db, const TRConProp &props);

// The rows per table that Firebird's verbose backup ("N records written") or restore ("N
// records restored") output tells, by table name.
using TableCounts = QMap<QString, qint64>;
TableCounts countsFromOutput(const QStringList &lines);
// The bytes a backup wrote, as its last line says; -1 when it does not say.
qint64 bytesFromOutput(const QStringList &lines);

// Called with each line of the engine's output as it comes; the caller may show it.
using ProgressLine = std::function<void(const QString &)>;

struct BackupReport
{
    QString path; // on the server when the database is on a server
    qint64 bytes = -1;
    qint64 milliseconds = 0;
    TableCounts counts;
    // Why the backup was kept without its check (the server refused the scratch database);
    // empty when it was checked.
    QString notChecked;
};

// Backs the database up into `folder` under backupFileName(now): written under a temporary
// name, checked by restoring it into a scratch database and comparing the rows per table
// with those the backup wrote, and only then given its name. Records `now` as the last
// successful backup. A backup the engine wrote whole is kept, unchecked, when the server does
// not let the user create the scratch database (the report says why). Raises BackupFailed (nothing
// left under the final name) when it fails. On a server of another machine the file cannot be
// renamed or removed from here: it is written under its name, the engine removes it when the backup
// itself fails, and a backup that fails its check stays there, reported as failed.
BackupReport makeBackup(const QSqlDatabase &db, const TRConProp &props, const QString &folder,
                        const QDateTime &now, const ProgressLine &progress = {});

// What a backup file holds, read by restoring it into a scratch database.
struct BackupContents
{
    QDateTime taken; // invalid when the backup does not say
    qint64 customers = 0;
    qint64 orders = 0;
    qint64 invoices = 0;
};
// Raises BackupFailed when the file is not a whole backup of this program's database.
BackupContents inspectBackup(const TRConProp &props, const QString &file,
                             const ProgressLine &progress = {});

// Puts the database back as `file` holds it: refused while another workstation is attached
// (on a server), checked first (inspectBackup), the current database backed up into
// `safetyFolder` first, `db` closed, restored over the database and opened again. When the
// restore fails the current database is put back from that safety backup. Returns the safety
// backup.
BackupReport restoreBackup(QSqlDatabase db, const TRConProp &props, const QString &file,
                           const QString &safetyFolder, const QDateTime &now,
                           const ProgressLine &progress = {});

// Raises BackupFailed naming the others while another workstation uses the database; an
// embedded database is this program's alone.
void checkNoOtherWorkstation(const QSqlDatabase &db, const TRConProp &props);

// The reminder: due when the last successful backup is `days` or more days before `today`,
// or none was made; never with `days` 0.
bool isBackupDue(const QDateTime &lastBackup, int days, const QDate &today);
int reminderDays(const QSqlDatabase &db);
void setReminderDays(const QSqlDatabase &db, int days);
QDateTime lastBackup(const QSqlDatabase &db);
bool backupDue(const QSqlDatabase &db, const QDate &today);

} // namespace garo
