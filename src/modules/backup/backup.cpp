/*
 * Makes, checks, inspects and restores the database's backups through the engine's service calls,
 * and keeps the reminder of when a backup is due. makeBackup writes the file (under a .tmp name
 * when the files are this machine's) and reads the row and byte counts from the verbose output. It
 * then restores the file into a scratch database beside it and compares the counts before giving
 * the file its final name. restoreBackup refuses while other workstations are attached, inspects
 * the file by a scratch restore, takes a safety backup, closes `db` and restores over the
 * database, putting the safety backup back if that fails. The settings kBackupTakenKey,
 * kLastBackupKey and kBackupFolderKey tie these steps together: each backup carries its own
 * moment, and a restored database is told which backup is the latest.
 */
#include "backup.h"
#include "fbservice.h"

#include "data/connection.h"
#include "data/filenames.h"
#include "data/migrations.h"
#include "data/settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace garo {

namespace {

// The line of a restore's verbose output that marks its end. restoreCompleted looks for it because
// a restore of a cut-off file ends without an error.
const QString kCompleteRestore = QStringLiteral("finishing, closing, and going home");

// Joins a folder and a file name with the separator the folder already uses: a server's
// folder may be a Windows one.
QString joinPath(const QString &folder, const QString &name)
{
    // A trailing separator of either kind is kept as it is, so "C:\kopie\" and "a.fbk" give
    // "C:\kopie\a.fbk" without a doubled separator.
    if (folder.endsWith('/') || folder.endsWith('\\'))
        return folder + name;
    // A backslash is used only when the folder has backslashes and no slash: "D:\dane" gives
    // "D:\dane\x", while "/srv/db" or a mixed path gets '/'.
    const QChar separator = folder.contains('\\') && !folder.contains('/') ? '\\' : '/';
    return folder + separator + name;
}

// The folder of a path in either separator; empty for a bare name (a server's alias).
QString folderOf(const QString &path)
{
    // The last separator of either kind wins: in "D:\bazy/garo.fdb" it is at index 7, giving
    // "D:\bazy". Keeping at least one character keeps a root: "/garo.fdb" has its separator at 0
    // and gives "/", not the empty text that would mean a bare name.
    const qsizetype at = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return at < 0 ? QString() : path.left(std::max<qsizetype>(at, 1));
}

// A name for a database that lives only for a moment, in `folder`.
QString scratchPath(const QString &folder, const QString &purpose)
{
    // The random 32-bit number is written as 8 hex digits padded with zeros, so two scratch
    // databases in one folder get different names, such as "garo-odczyt-00a3f1c2.fdb".
    return joinPath(folder,
                    QStringLiteral("garo-%1-%2.fdb")
                        .arg(purpose)
                        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

// True when any line holds the completion text; an empty output counts as incomplete.
bool restoreCompleted(const QStringList &lines)
{
    for (const QString &line : lines) {
        if (line.contains(kCompleteRestore))
            return true;
    }
    return false;
}

// Restores `file` into a new database `target`; raises ServiceError, or BackupFailed when
// the output stops before its end (a cut-off file restores what it holds without an error).
QStringList restoreInto(const TRConProp &props, const QString &file, const QString &target,
                        bool replace, const ProgressLine &progress)
{
    // The output is searched for the completion line because a cut-off backup restores without the
    // service failing. The last line is the nearest thing to a reason that the output gives.
    const QStringList lines = runService(props, restoreRequest(file, target, replace), progress);
    if (!restoreCompleted(lines))
        throw ServiceError(lines.isEmpty() ? QStringLiteral("Backup incomplete")
                                           : QStringLiteral("Backup incomplete: ") + lines.last());
    return lines;
}

// The tables whose rows differ; a restore does not name an empty table at all.
QString countsDiffer(const TableCounts &expected, const TableCounts &found)
{
    QStringList differ;
    // Keys from both sides are compared, so a table that only one side names is still checked.
    // value() reads a missing table as 0, so a table the backup wrote with 0 rows and the restore
    // never names does not differ. For example, expected {A:0, B:5} and found {B:4} report only B.
    QStringList tables = expected.keys() + found.keys();
    tables.removeDuplicates();
    for (const QString &table : std::as_const(tables)) {
        if (expected.value(table) != found.value(table))
            differ << QStringLiteral("%1: zapisano %2, odtworzono %3")
                          .arg(table)
                          .arg(expected.value(table))
                          .arg(found.value(table));
    }
    // Empty when every table agrees; checkBackup takes that as success.
    return differ.join('\n');
}

// A backup is checked, and read before a restore, by restoring it into a new database: a
// server that does not let the user create one (the right a server's setup may take back)
// says so, and the text tells how to give it.
bool createRefused(const ServiceError &error)
{
    // Matched without regard to letter case anywhere in the engine's text, so the check does not
    // depend on the exact wording around the phrase.
    return error.text().contains(QLatin1String("CREATE access to DATABASE"), Qt::CaseInsensitive);
}

// The user name appears in upper case in both the sentence and the GRANT statement; for example
// "serwis" becomes SERWIS.
QString createRefusedText(const TRConProp &props)
{
    return QStringLiteral("Serwer bazy danych nie pozwala użytkownikowi „%1” tworzyć baz "
                          "danych, a kopię sprawdza się, odtwarzając ją na próbę do nowej "
                          "bazy. Administrator serwera może na to pozwolić poleceniem:\n"
                          "GRANT CREATE DATABASE TO USER %1")
        .arg(props.user.toUpper());
}

// Restores the backup into a scratch database beside it and compares the rows per table.
// Returns why the backup could not be checked when the server does not let the user create the
// scratch database: the backup itself was reported whole by the engine, so it is kept.
QString checkBackup(const TRConProp &props, const QString &file, const QString &folder,
                    const TableCounts &expected, const ProgressLine &progress)
{
    // The scratch database goes into the backup's own folder, so on a server it lands in the
    // folder where the backup itself was just written.
    const QString scratch = scratchPath(folder, QStringLiteral("sprawdzenie"));
    QStringList lines;
    try {
        lines = restoreInto(props, file, scratch, false, progress);
    } catch (const ServiceError &error) {
        // The scratch database is dropped first, because a failed restore may have left a
        // half-made database behind.
        dropScratchDatabase(props, scratch);
        // A refused create is returned rather than thrown, so makeBackup keeps the file and
        // records the reason in report.notChecked.
        if (createRefused(error))
            return createRefusedText(props);
        throw BackupFailed(QStringLiteral("Kopia nie daje się odtworzyć, więc nie jest "
                                          "przydatna.\n\nSzczegóły błędu: %1")
                               .arg(error.text()));
    }
    // Only the restore's output is needed for the comparison, so the scratch database is dropped
    // straight away.
    dropScratchDatabase(props, scratch);
    // Compares the counts the backup wrote with the counts the restore reported.
    const QString differ = countsDiffer(expected, countsFromOutput(lines));
    if (!differ.isEmpty())
        throw BackupFailed(QStringLiteral("Kopia odtworzona na próbę ma inną liczbę wierszy niż "
                                          "zapisana, więc nie jest przydatna.\n\n%1")
                               .arg(differ));
    return {};
}

// Returns an invalid QDateTime when the setting is missing or is not ISO text.
QDateTime settingTime(const QSqlDatabase &db, const QString &key)
{
    return QDateTime::fromString(readSetting(db, key), Qt::ISODate);
}

} // namespace

// The name is precise only to the minute, so two backups in the same minute share it; makeBackup
// then adds "-2", "-3" and so on for local files.
QString backupFileName(const QDateTime &when)
{
    return QStringLiteral("garo-%1.fbk").arg(when.toString(QStringLiteral("yyyy-MM-dd-HHmm")));
}

bool filesAreLocal(const TRConProp &props)
{
    return isThisMachine(props.host);
}

QString defaultBackupFolder(const TRConProp &props)
{
    // An empty host means the embedded database, whose backups go under the user's documents
    // folder. For a server the default is the folder of the database path, which is empty for a
    // bare alias; makeBackup then refuses the empty folder.
    if (props.host.isEmpty())
        return QDir(documentsFolder()).filePath(QStringLiteral("garo-kopie"));
    return folderOf(props.database);
}

QString backupFolder(const QSqlDatabase &db, const TRConProp &props)
{
    return readSetting(db, kBackupFolderKey, defaultBackupFolder(props));
}

TableCounts countsFromOutput(const QStringList &lines)
{
    // The table name may be quoted or not. The lazy group stops before an optional closing quote,
    // so both 'writing data for table "FAKTURY"' and 'restoring data for table FAKTURY' give
    // FAKTURY.
    static const QRegularExpression table(
        QStringLiteral("(?:writing|restoring) data for table \"?([^\"]+?)\"?\\s*$"));
    static const QRegularExpression rows(QStringLiteral("(\\d+) records (?:written|restored)"));
    TableCounts counts;
    QString current;
    for (const QString &line : lines) {
        if (const auto m = table.match(line); m.hasMatch()) {
            current = m.captured(1);
            // A table counts 0 until its records line arrives; a table that never gets one keeps
            // 0.
            counts.insert(current, 0);
        } else if (const auto n = rows.match(line); n.hasMatch() && !current.isEmpty()) {
            // A records line counts only after a table line, and only once: clearing `current`
            // makes any further records line before the next table line ignored.
            counts.insert(current, n.captured(1).toLongLong());
            current.clear();
        }
    }
    return counts;
}

qint64 bytesFromOutput(const QStringList &lines)
{
    // Only the backup's closing line carries this text; the first match found is taken.
    static const QRegularExpression bytes(QStringLiteral("finishing\\. (\\d+) bytes written"));
    for (const QString &line : lines) {
        if (const auto m = bytes.match(line); m.hasMatch())
            return m.captured(1).toLongLong();
    }
    return -1;
}

BackupReport makeBackup(const QSqlDatabase &db, const TRConProp &props, const QString &folder,
                        const QDateTime &now, const ProgressLine &progress)
{
    // The timer covers the whole job, check included, and ends up in report.milliseconds.
    QElapsedTimer timer;
    timer.start();
    const bool local = filesAreLocal(props);
    if (folder.trimmed().isEmpty())
        throw BackupFailed(QStringLiteral("Nie wskazano folderu na kopie."));
    // Only a folder on this machine can be created from here; on a server the folder is left to
    // the engine.
    if (local && !QDir().mkpath(folder))
        throw BackupFailed(
            QStringLiteral("Nie można utworzyć folderu „%1” na kopie: brak uprawnień albo "
                           "dysk niedostępny.")
                .arg(folder));
    // Written before the backup starts so that the file holds it; inspectBackup reads it back as
    // BackupContents::taken. It stays written even if the backup then fails.
    writeSetting(db, kBackupTakenKey, now.toString(Qt::ISODate));

    BackupReport report;
    report.path = joinPath(folder, backupFileName(now));
    // An existing local file is never overwritten: if "garo-X.fbk" is taken, the next names tried
    // are "garo-X-2.fbk", then "garo-X-3.fbk". On a server, existence cannot be checked, so the
    // first name is used.
    for (int n = 2; local && QFileInfo::exists(report.path); ++n)
        report.path = joinPath(
            folder,
            backupFileName(now).replace(QStringLiteral(".fbk"), QStringLiteral("-%1.fbk").arg(n)));
    // The server's files cannot be renamed from here: there the engine's own rule holds, that
    // a backup which fails is removed by it.
    const QString written = local ? report.path + QStringLiteral(".tmp") : report.path;
    // Removes the file only when it is local; a file on a server is left to the engine.
    const auto removeWritten = [&] {
        if (local)
            QFile::remove(written);
    };
    // Clears any leftover .tmp of the same name before the engine writes.
    if (local)
        QFile::remove(written);
    QStringList lines;
    try {
        lines = runService(props, backupRequest(props.database, written), progress);
    } catch (const ServiceError &error) {
        removeWritten();
        // The error text is explained in terms of the chosen folder, so the message can point to
        // disk space or write rights there.
        throw BackupFailed(explainedServiceError(error.text(), folder));
    }
    report.counts = countsFromOutput(lines);
    report.bytes = bytesFromOutput(lines);
    if (progress)
        progress(QStringLiteral("Sprawdzanie kopii: odtwarzanie jej na próbę…"));
    try {
        // `notChecked` stays empty when the check ran. A failed check throws instead, and the
        // catch below handles it.
        report.notChecked = checkBackup(props, written, folder, report.counts, progress);
    } catch (const BackupFailed &failed) {
        removeWritten();
        // A local failure is rethrown as it is, with the .tmp already gone. On a server the file
        // stays under its final name, so the message tells the user to remove it.
        if (local)
            throw;
        throw BackupFailed(failed.text()
                           + QStringLiteral("\n\nPlik „%1” został na serwerze %2: usuń go, "
                                            "nie jest dobrą kopią.")
                                 .arg(report.path, props.host));
    }
    if (local) {
        // Only now does the file get its final name, so a failure at any earlier step leaves
        // nothing under that name.
        if (!QFile::rename(written, report.path)) {
            removeWritten();
            throw BackupFailed(
                QStringLiteral("Nie można nadać kopii nazwy „%1”.").arg(report.path));
        }
        // For a local file the size on disk replaces the count from the output; on a server the
        // output's count stays, or -1 when the output did not give one.
        report.bytes = QFileInfo(report.path).size();
    }
    // The last successful backup is recorded only here, after the check and the rename.
    writeSetting(db, kLastBackupKey, now.toString(Qt::ISODate));
    report.milliseconds = timer.elapsed();
    return report;
}

BackupContents inspectBackup(const TRConProp &props, const QString &file,
                             const ProgressLine &progress)
{
    // Builds the error without throwing it; each caller throws the result, so every refusal shares
    // one wording.
    const auto refuse = [&file](const QString &why) {
        return BackupFailed(
            QStringLiteral("Plik „%1” nie jest kopią bazy danych programu albo jest uszkodzony; "
                           "niczego nie zmieniono.\n\n%2")
                .arg(file, why));
    };
    // Only a local file can be looked at beforehand; on a server, a missing file shows up as a
    // failed restore.
    if (filesAreLocal(props) && !QFileInfo(file).isFile())
        throw refuse(QStringLiteral("Nie ma takiego pliku."));
    // The scratch database goes beside the database, or beside the file when the database is a
    // bare alias with no folder.
    QString folder = folderOf(props.database);
    if (folder.isEmpty())
        folder = folderOf(file);
    const QString scratch = scratchPath(folder, QStringLiteral("odczyt"));
    try {
        // The output is discarded: only that the restore ran to its end matters here.
        restoreInto(props, file, scratch, false, progress);
    } catch (const ServiceError &error) {
        dropScratchDatabase(props, scratch);
        // Unlike checkBackup, a refused create is fatal here, because without the scratch database
        // nothing about the file can be read.
        if (createRefused(error))
            throw BackupFailed(QStringLiteral("Nie można odczytać kopii „%1”; niczego nie "
                                              "zmieniono. %2\n\nSzczegóły błędu: %3")
                                   .arg(file, createRefusedText(props), error.text()));
        throw refuse(QStringLiteral("Szczegóły błędu: ") + error.text());
    }
    BackupContents contents;
    const QString name = QStringLiteral("garo-backup-inspect");
    QString fault;
    {
        TRConProp scratchProps = props;
        scratchProps.database = scratch;
        QSqlDatabase other = configureConnection(scratchProps, name);
        try {
            openConnection(other);
            // Missing program tables are checked first, so a backup of some other database fails
            // here; at most five missing names are listed.
            const QStringList missing = missingSchemaObjects(other);
            if (!missing.isEmpty()) {
                fault = QStringLiteral("Brak w niej tabel programu: %1.")
                            .arg(missing.mid(0, 5).join(QStringLiteral(", ")));
            } else if (const int version = databaseSchemaVersion(other);
                       version > programSchemaVersion()) {
                fault = QStringLiteral("Kopię zrobiono w nowszej wersji programu (wersja bazy "
                                       "%1, program zna %2).")
                            .arg(version)
                            .arg(programSchemaVersion());
            } else {
                const auto count = [&other](const QString &table) {
                    QSqlQuery query = execQuery(other, "SELECT COUNT(*) FROM " + table);
                    // Returns 0 when the query gives no row.
                    return query.next() ? query.value(0).toLongLong() : 0;
                };
                contents.customers = count(QStringLiteral("kontrahenci"));
                contents.orders = count(QStringLiteral("zlecenia_warsztatowe"));
                contents.invoices = count(QStringLiteral("faktury"));
                // `taken` is read only for schema version 2 or later; backups of older versions
                // leave it invalid.
                if (version >= 2)
                    contents.taken = settingTime(other, kBackupTakenKey);
            }
        } catch (const Error &error) {
            // Any Error from opening or querying becomes the fault, so the scratch database is
            // still closed and dropped before refuse throws.
            fault = error.text();
        }
        other.close();
    }
    // Called after the block so that `other`, the last handle on this connection, has already
    // gone; Qt's removeDatabase expects no QSqlDatabase to still use the connection.
    QSqlDatabase::removeDatabase(name);
    dropScratchDatabase(props, scratch);
    if (!fault.isEmpty())
        throw refuse(fault);
    return contents;
}

void checkNoOtherWorkstation(const QSqlDatabase &db, const TRConProp &props)
{
    // An empty host is the embedded database, which no other workstation can share.
    if (props.host.isEmpty())
        return;
    const QList<Attachment> others = otherAttachments(db);
    if (others.isEmpty())
        return;
    QStringList names;
    for (const Attachment &other : others)
        names << describeAttachment(other);
    throw BackupFailed(QStringLiteral("Bazę danych można odtworzyć z kopii tylko wtedy, gdy "
                                      "nikt inny z niej nie korzysta. Teraz korzystają:\n%1\n\n"
                                      "Zamknij program na tych stanowiskach i spróbuj ponownie.")
                           .arg(names.join('\n')));
}

BackupReport restoreBackup(QSqlDatabase db, const TRConProp &props, const QString &file,
                           const QString &safetyFolder, const QDateTime &now,
                           const ProgressLine &progress)
{
    // The check for other workstations comes first, before any scratch restore or safety backup is
    // made.
    checkNoOtherWorkstation(db, props);
    // The result is not needed: the call only throws when the file is not a whole backup of this
    // program.
    inspectBackup(props, file, progress);
    // The safety backup is taken while `db` is still open, because makeBackup writes its settings
    // through it.
    const BackupReport safety = makeBackup(db, props, safetyFolder, now, progress);
    // Closed before the restore replaces the database that `db` is attached to.
    db.close();
    QString failure;
    try {
        restoreInto(props, file, props.database, true, progress);
    } catch (const ServiceError &error) {
        failure = error.text();
        try {
            // Puts back the state from just before, using the safety backup made above.
            restoreInto(props, safety.path, props.database, true, progress);
        } catch (const ServiceError &again) {
            openConnection(db); // most likely fails as well, and says why
            throw BackupFailed(
                QStringLiteral("Nie udało się odtworzyć bazy danych z kopii ani przywrócić jej "
                               "stanu sprzed próby. Stan sprzed próby jest w kopii „%1”.\n\n"
                               "Szczegóły błędu: %2\n%3")
                    .arg(safety.path, failure, again.text()));
        }
    }
    // Reopened in both cases: after the wanted restore, or after the safety backup was put back.
    openConnection(db);
    if (!failure.isEmpty())
        throw BackupFailed(QStringLiteral("Nie udało się odtworzyć bazy danych z kopii; baza "
                                          "jest taka jak przed próbą.\n\nSzczegóły błędu: %1")
                               .arg(failure));
    // A backup of an earlier version of the program is brought up to this one's.
    if (databaseSchemaVersion(db) < programSchemaVersion())
        upgradeDatabase(db, loadMigrations(), programDescription(QStringLiteral("garo")));
    // The restored database remembers the backups as they stood when it was saved; the one
    // just made of the state before is the latest, and in the folder now in use.
    writeSetting(db, kLastBackupKey, now.toString(Qt::ISODate));
    // The folder of the safety backup becomes the chosen backup folder, matching the last-backup
    // time written just above.
    writeSetting(db, kBackupFolderKey, safetyFolder);
    return safety;
}

// With `days` 7 and the last backup on day 1, the backup is due from day 8, since daysTo gives 7
// and 7 >= 7; on day 7 the gap is 6 and it is not due. Only the date part of the last backup
// counts.
bool isBackupDue(const QDateTime &lastBackup, int days, const QDate &today)
{
    if (days <= 0)
        return false;
    return !lastBackup.isValid() || lastBackup.date().daysTo(today) >= days;
}

int reminderDays(const QSqlDatabase &db)
{
    bool ok = false;
    const int days = readSetting(db, kBackupReminderKey).toInt(&ok);
    // A missing, non-numeric or negative setting falls back to kDefaultReminderDays. A stored 0 is
    // kept, and isBackupDue never reports a backup due with 0.
    return ok && days >= 0 ? days : kDefaultReminderDays;
}

void setReminderDays(const QSqlDatabase &db, int days)
{
    // A negative value is stored as 0, which turns the reminder off.
    writeSetting(db, kBackupReminderKey, QString::number(std::max(days, 0)));
}

QDateTime lastBackup(const QSqlDatabase &db)
{
    return settingTime(db, kLastBackupKey);
}

bool backupDue(const QSqlDatabase &db, const QDate &today)
{
    return isBackupDue(lastBackup(db), reminderDays(db), today);
}

} // namespace garo
