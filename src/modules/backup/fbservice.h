#pragma once

#include "backup.h"

#include <QByteArray>

namespace garo {

// The engine's services as this module uses them: the request of a backup or restore, run on
// the service manager of the database's server (this process's own engine for an embedded
// database), its verbose output read line by line.

// A call of the service manager that failed; the text is the client's own.
class ServiceError : public Error
{
public:
    using Error::Error;
};

QByteArray backupRequest(const QString &database, const QString &file);
QByteArray restoreRequest(const QString &file, const QString &database, bool replace);

// Runs `request` to its end and returns its output lines; raises ServiceError.
QStringList runService(const TRConProp &props, const QByteArray &request,
                       const ProgressLine &progress);

// Removes a database made for a moment (through the engine, which may be a server's); does
// nothing when it is not there.
void dropScratchDatabase(const TRConProp &props, const QString &path);

// The Polish text of a failed backup into `folder`, with the engine's below it.
QString explainedServiceError(const QString &engineText, const QString &folder);

} // namespace garo
