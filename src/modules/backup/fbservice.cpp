/*
 * Builds the engine's service parameter blocks and runs a backup or restore on a service manager,
 * reading its verbose output line by line. backupRequest and restoreRequest produce the request
 * bytes. runService attaches a Service to service_mgr on the database's host, starts the request
 * and polls until the service has stopped and no lines are left. dropScratchDatabase attaches to a
 * scratch database to drop it and also removes a local file directly. explainedServiceError puts
 * the engine's error text under a Polish message for the user.
 */
#include "fbservice.h"

#include "data/clienttext.h"
#include "data/connection.h"

#include <QFile>

#include <ibase.h>

#include <thread>

namespace garo {

namespace {

// Writes a tag, then the length as two bytes, low byte first, then the UTF-8 bytes: "abc" becomes
// tag, 3, 0, 'a', 'b', 'c'.
void addString(QByteArray &buffer, char tag, const QString &value)
{
    const QByteArray bytes = value.toUtf8();
    buffer += tag;
    buffer += char(bytes.size() & 0xff);
    buffer += char((bytes.size() >> 8) & 0xff);
    buffer += bytes;
}

// Has a single length byte, so callers cut values to fit: 255 bytes for the password,
// kMaxUserNameBytes for the user.
void addShortString(QByteArray &buffer, char tag, const QByteArray &value)
{
    buffer += tag;
    buffer += char(value.size());
    buffer += value;
}

// Writes four bytes, low byte first: 0x0102 becomes 02 01 00 00.
void addInteger(QByteArray &buffer, char tag, quint32 value)
{
    buffer += tag;
    for (int i = 0; i < 4; ++i)
        buffer += char((value >> (8 * i)) & 0xff);
}

// Serves both the service block and the database block because the tags are passed in; only the
// service block's version byte is followed by the current-version byte. An empty password is left
// out entirely.
QByteArray attachParameters(const TRConProp &props, char version, char user, char password)
{
    QByteArray parameters;
    parameters += version;
    if (version == char(isc_spb_version))
        parameters += char(isc_spb_current_version);
    addShortString(parameters, user, props.user.toUtf8().left(kMaxUserNameBytes));
    if (!props.password.isEmpty())
        addShortString(parameters, password, props.password.toUtf8().left(255));
    return parameters;
}

// One attachment to a service manager, detached when it goes.
class Service
{
public:
    // Attaches to the service manager of the host that the database's connection string names,
    // with the database's own user and password.
    explicit Service(const TRConProp &props)
    {
        TRConProp manager = props;
        manager.database = QStringLiteral("service_mgr");
        const QByteArray name = connectionString(manager).toLocal8Bit();
        const QByteArray spb = attachParameters(props, char(isc_spb_version),
                                                char(isc_spb_user_name), char(isc_spb_password));
        if (isc_service_attach(m_status, 0, name.constData(), &m_handle, short(spb.size()),
                               spb.constData()))
            throw ServiceError(clientText(m_status));
    }
    // Detach errors are ignored because a destructor has no way to report them.
    ~Service()
    {
        ISC_STATUS_ARRAY ignored;
        if (m_handle)
            isc_service_detach(ignored, &m_handle);
    }
    Service(const Service &) = delete;
    Service &operator=(const Service &) = delete;

    void start(const QByteArray &request)
    {
        if (isc_service_start(m_status, &m_handle, nullptr, ushort(request.size()),
                              request.constData()))
            throw ServiceError(clientText(m_status));
    }

    // The next line of output; empty when there is none at the moment.
    QString line()
    {
        const char item = isc_info_svc_line;
        const QByteArray reply = query(item);
        // A reply starts with the item byte, then a two-byte length read by isc_vax_integer, then
        // the text. Any other first byte counts as no line.
        if (reply.at(0) != char(isc_info_svc_line))
            return {};
        const int length = isc_vax_integer(reply.constData() + 1, 2);
        return QString::fromUtf8(reply.constData() + 3, length).trimmed();
    }

    bool running()
    {
        const char item = isc_info_svc_running;
        const QByteArray reply = query(item);
        // The running flag follows its item byte as a four-byte integer that is nonzero while the
        // service works.
        return reply.at(0) == char(isc_info_svc_running)
            && isc_vax_integer(reply.constData() + 1, 4) != 0;
    }

private:
    QByteArray query(char item)
    {
        // Each query uses a fresh 16384-byte buffer, and the whole buffer is returned.
        QByteArray reply(16384, '\0');
        if (isc_service_query(m_status, &m_handle, nullptr, 0, nullptr, 1, &item,
                              ushort(reply.size()), reply.data()))
            throw ServiceError(clientText(m_status));
        return reply;
    }

    ISC_STATUS_ARRAY m_status {};
    isc_svc_handle m_handle = 0;
};

} // namespace

QByteArray backupRequest(const QString &database, const QString &file)
{
    QByteArray request(1, char(isc_action_svc_backup));
    addString(request, isc_spb_dbname, database);
    addString(request, isc_spb_bkp_file, file);
    request += char(isc_spb_verbose);
    return request;
}

QByteArray restoreRequest(const QString &file, const QString &database, bool replace)
{
    QByteArray request(1, char(isc_action_svc_restore));
    addString(request, isc_spb_bkp_file, file);
    addString(request, isc_spb_dbname, database);
    request += char(isc_spb_verbose);
    addInteger(request, isc_spb_options, replace ? isc_spb_res_replace : isc_spb_res_create);
    return request;
}

QStringList runService(const TRConProp &props, const QByteArray &request,
                       const ProgressLine &progress)
{
    Service service(props);
    service.start(request);
    QStringList lines;
    // An empty line means no output at this moment, or none any more once the service has
    // stopped; a failure of the service comes as the query's error.
    for (;;) {
        QString line = service.line();
        if (line.isEmpty()) {
            if (service.running()) {
                // Waits 20 ms between empty reads while the service still works, so polling does
                // not spin the processor.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            // One more read is made after the service stops, because output may arrive between an
            // empty read and the running check. The loop ends only when that read is empty too.
            line = service.line();
            if (line.isEmpty())
                break;
        }
        // Removes the "gbak:" prefix so lines start with their message, such as "restoring data
        // for table …", which countsFromOutput matches.
        if (line.startsWith(QLatin1String("gbak:")))
            line.remove(0, 5);
        lines << line.trimmed();
        if (progress)
            progress(lines.last());
    }
    return lines;
}

void dropScratchDatabase(const TRConProp &props, const QString &path)
{
    TRConProp scratch = props;
    scratch.database = path;
    const QByteArray name = connectionString(scratch).toLocal8Bit();
    const QByteArray dpb = attachParameters(props, char(isc_dpb_version1), char(isc_dpb_user_name),
                                            char(isc_dpb_password));
    ISC_STATUS_ARRAY status {};
    isc_db_handle handle = 0;
    // The drop is attempted only when the attach succeeded, and its status is ignored; a missing
    // database simply fails the attach.
    if (!isc_attach_database(status, 0, name.constData(), &handle, short(dpb.size()),
                             dpb.constData()))
        isc_drop_database(status, &handle);
    // A database the restore left half made may refuse attachments; a file of this machine
    // goes all the same.
    if (isThisMachine(props.host))
        QFile::remove(path);
}

QString explainedServiceError(const QString &engineText, const QString &folder)
{
    const auto has = [&engineText](const char *words) {
        return engineText.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    QString polish;
    // Disk-full words are checked first, then write rights. The third branch's words, such as
    // "permission", also match "Permission denied" regardless of case, so the order decides which
    // message is shown.
    if (has("No space left") || has("disk space exhausted") || has("disk full")
        || has("write failed") || (has("I/O error") && has("write")))
        polish = QStringLiteral("Zabrakło miejsca na dysku z folderem „%1” i kopii nie zrobiono. "
                                "Zwolnij miejsce albo wybierz inny folder.")
                     .arg(folder);
    else if (has("Permission denied") || has("cannot open backup file") || has("Read-only"))
        polish = QStringLiteral("Nie można zapisać kopii w folderze „%1” (brak uprawnień do "
                                "zapisu albo folder nie istnieje) i kopii nie zrobiono. Wybierz "
                                "inny folder.")
                     .arg(folder);
    else if (has("service") || has("password") || has("not allowed") || has("permission"))
        polish = QStringLiteral("Serwer bazy danych odmówił wykonania kopii.");
    else
        polish = QStringLiteral("Kopii bazy danych nie zrobiono.");
    // The engine's own text always follows the Polish message after a blank line.
    return polish + QStringLiteral("\n\nSzczegóły błędu: ") + engineText;
}

} // namespace garo
