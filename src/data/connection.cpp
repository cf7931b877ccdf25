/*
 * Opens and watches the program's Firebird connection through Qt's QIBASE driver, and turns the
 * engine's failures into the program's exceptions. configureConnection() checks and stores the
 * settings. probeServer() tries a remote server on a thread of its own. openConnection() then
 * opens the driver's connection and notes its attachment number. Failed statements go through
 * execChecked() and throwDbError(), which sort out lost connections, refused commits and other
 * errors; after a refused commit, endFailedTransaction() ends the attachment from a second
 * connection. One Watchdog thread cancels writes that wait on locks past lockWaitLimit(), and
 * reconnect() reopens from the stored settings and calls the whenReconnected() listeners.
 */
#include "connection.h"
#include "clienttext.h"
#include "dberrortext.h"

#include "errors.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <ibase.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace garo {

namespace {

// The engine's CURRENT_CONNECTION number as openConnection() noted it; an id of 0 means unknown,
// and endFailedTransaction() then does nothing.
struct Attachment
{
    qint64 id = 0;
};

// By connection name.
QHash<QString, Attachment> &attachments()
{
    // Built on first use; no lock guards it.
    static QHash<QString, Attachment> known;
    return known;
}

// Atomics, so a setter and a reader on different threads do not race; the defaults are 20000 ms
// and 15 s.
std::atomic<int> g_lockWaitLimit {20000};
std::atomic<int> g_connectTimeout {15};

// The engine's handle of the attachment `db` holds, as the driver keeps it; 0 when closed.
isc_db_handle engineHandle(const QSqlDatabase &db)
{
    // A closed connection or one without a driver has no handle, so LockWaitWatch then watches
    // nothing.
    if (!db.isOpen() || !db.driver())
        return 0;
    const QVariant handle = db.driver()->handle();
    // The driver hands out its handle by value, typed as what isc_db_handle is defined as.
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(isc_db_handle))
        return 0;
    // The size check above ensures the variant holds exactly an isc_db_handle's bytes before they
    // are read as one.
    return *static_cast<const isc_db_handle *>(handle.constData());
}

// One thread that cancels the statements that outlive their limit. A statement that waits
// for a lock blocks the thread that runs it, so the cancel must come from another.
class Watchdog
{
public:
    // A function-local static: its thread starts at the first use and is joined when static
    // objects are destroyed at exit.
    static Watchdog &instance()
    {
        static Watchdog watchdog;
        return watchdog;
    }

    // The deadline is now plus the limit, e.g. a start at t with 20000 ms gives t + 20 s; the
    // notify wakes run() so it can recompute its earliest deadline.
    quint64 watch(isc_db_handle handle, std::chrono::milliseconds limit)
    {
        std::lock_guard lock(m_mutex);
        const quint64 id = m_nextId++;
        m_watched.emplace(id, Watched {handle, Clock::now() + limit, false});
        m_wake.notify_all();
        return id;
    }

    // Ends the watch; true when the statement was cancelled.
    bool release(quint64 id)
    {
        // Erasing the entry keeps run() from cancelling it later; an unknown id, including 0 since
        // ids start at 1, gives false.
        std::lock_guard lock(m_mutex);
        const auto it = m_watched.find(id);
        if (it == m_watched.end())
            return false;
        const bool cancelled = it->second.cancelled;
        m_watched.erase(it);
        return cancelled;
    }

private:
    using Clock = std::chrono::steady_clock;
    // cancelled stays set until release(), so the caller can tell a cancel from an ordinary
    // failure, and run() skips such entries when timing.
    struct Watched
    {
        isc_db_handle handle;
        Clock::time_point deadline;
        bool cancelled;
    };

    // m_thread is the last member, so the thread starts only after the mutex, condition and map it
    // uses exist.
    Watchdog()
        : m_thread([this] { run(); })
    {
    }
    // m_stopping is set under the lock, so run() cannot test it and then miss the notify before
    // waiting.
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void run()
    {
        // The lock is held except while waiting, so the map is only read or changed under m_mutex.
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            // The earliest deadline among entries not yet cancelled.
            auto next = Clock::time_point::max();
            for (const auto &[id, w] : m_watched) {
                if (!w.cancelled)
                    next = std::min(next, w.deadline);
            }
            // Nothing to time: sleep until watch() or the destructor notifies.
            if (next == Clock::time_point::max()) {
                m_wake.wait(lock);
                continue;
            }
            // Wakes on the deadline, on a notify or spuriously; the scan below compares with the
            // clock, so only entries whose time has come are cancelled.
            m_wake.wait_until(lock, next);
            const auto now = Clock::now();
            for (auto &[id, w] : m_watched) {
                if (w.cancelled || w.deadline > now)
                    continue;
                // Marked before the call, so no entry is cancelled twice; fb_cancel_raise makes
                // the statement fail on the thread that runs it.
                w.cancelled = true;
                ISC_STATUS_ARRAY status;
                fb_cancel_operation(status, &w.handle, fb_cancel_raise);
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<quint64, Watched> m_watched;
    quint64 m_nextId = 1;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace

QString clientText(const ISC_STATUS *status)
{
    QStringList lines;
    char buffer[512];
    const ISC_STATUS *vector = status;
    // fb_interpret moves `vector` past each message it formats and returns 0 after the last,
    // giving one line a message, each at most what the 512-byte buffer holds.
    while (fb_interpret(buffer, sizeof buffer, &vector))
        lines << QString::fromLocal8Bit(buffer);
    return lines.join('\n');
}

QString connectionString(const TRConProp &props)
{
    // The port is converted whatever the host, as the connection takes it before connecting.
    const int port = toInteger(props.port);
    if (props.host.isEmpty())
        return props.database;
    // Port 0 is taken like 3050, so both give host:path, e.g. srv:/data/garo.fdb; a negative port
    // falls to the range check below.
    if (port == 3050 || port == 0)
        return props.host + ':' + props.database;
    if (port < 1 || port > 65535)
        throw ConnectionRefused(
            QStringLiteral("Port serwera bazy danych %1 jest spoza zakresu 1–65535.").arg(port));
    // E.g. host srv, port 3051 and path /data/garo.fdb give srv/3051:/data/garo.fdb.
    return props.host + '/' + QString::number(port) + ':' + props.database;
}

bool isThisMachine(const QString &host)
{
    // Compares text only, without resolving names: an empty host, localhost in any case, any 127.x
    // address, and ::1 with or without brackets.
    return host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || host.startsWith(QLatin1String("127.")) || host == QLatin1String("::1")
        || host == QLatin1String("[::1]");
}

void checkLocalDatabasePath(const QString &path)
{
    if (path.isEmpty())
        return;
    // realpath follows every link to the end; on success the path resolves and the buffer it
    // allocated is freed at once.
    if (char *resolved = ::realpath(QFile::encodeName(path).constData(), nullptr)) {
        std::free(resolved);
        return;
    }
    QString reason;
    switch (errno) {
    // A missing file or folder passes, as the header explains.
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
        // Any other errno is shown with Qt's text for it.
        reason = qt_error_string(errno);
    }
    throw ConnectionRefused(QStringLiteral("Nie można odnaleźć pliku bazy danych „%1”: %2.")
                                .arg(abbreviated(path, 200), reason));
}

namespace {

// What each connection was configured with, for reconnect().
QHash<QString, TRConProp> &settingsOf()
{
    // Filled by configureConnection(); reconnect() reads it to probe the same server again.
    static QHash<QString, TRConProp> settings;
    return settings;
}

// Set by noteConnectionLost() and cleared only after reconnect() succeeds; throwDbError() reads it
// to keep reporting a closed connection as lost.
bool g_connectionLost = false;

std::vector<std::pair<QPointer<QObject>, std::function<void()>>> &reconnectListeners()
{
    // Each listener is paired with a QPointer to its context, which becomes null once the context
    // is destroyed.
    static std::vector<std::pair<QPointer<QObject>, std::function<void()>>> listeners;
    return listeners;
}

} // namespace

bool isConnectionLost()
{
    return g_connectionLost;
}

void noteConnectionLost()
{
    g_connectionLost = true;
}

void reconnect()
{
    // false: the registered connection is fetched without being opened.
    QSqlDatabase db = QSqlDatabase::database(kConnectionName, false);
    if (!db.isValid())
        throw Error(QStringLiteral("Brak połączenia z bazą danych."));
    // The old attachment is gone with its server; the driver only forgets it.
    db.close();
    // The probe comes before opening, so a server that does not answer fails within the connect
    // timeout; on any failure the flag stays set and no listener runs.
    probeServer(settingsOf().value(kConnectionName));
    openConnection(db);
    g_connectionLost = false;
    auto &listeners = reconnectListeners();
    // Listeners whose context is gone are dropped for good before the calls.
    std::erase_if(listeners, [](const auto &entry) { return !entry.first; });
    // A copy: a listener may add another.
    const auto current = listeners;
    for (const auto &[context, listener] : current) {
        // A context destroyed by an earlier listener of this pass is skipped.
        if (context)
            listener();
    }
}

void whenReconnected(QObject *context, std::function<void()> listener)
{
    reconnectListeners().emplace_back(context, std::move(listener));
}

void restoreLostConnection()
{
    // Does nothing unless a loss was noted; a failure is only logged, so the caller goes on.
    if (!g_connectionLost)
        return;
    try {
        reconnect();
    } catch (const Error &error) {
        // Still lost: the action says so when it reaches the database.
        qWarning("The database connection could not be opened again: %s", error.what());
    }
}

QSqlDatabase configureConnection(const TRConProp &props, const QString &name)
{
    // The settings are checked before anything is registered, so a bad one leaves no
    // connection.
    const QString target = connectionString(props);
    // Firebird 3 keeps a user name in 31 bytes; a longer one makes the server go down, and
    // every workstation with it.
    if (props.user.toUtf8().size() > kMaxUserNameBytes)
        throw ConnectionRefused(
            QStringLiteral("Nazwa użytkownika bazy danych „%1” jest za długa: serwer przyjmuje "
                           "najwyżej %2 znaków (polska litera liczy się za dwa).")
                .arg(abbreviated(props.user), QString::number(kMaxUserNameBytes)));
    // Only a path of this machine can be checked here; a remote server resolves its own paths.
    if (isThisMachine(props.host))
        checkLocalDatabasePath(props.database);
    // An existing registration is reused and closed first, so configuring again replaces its
    // settings instead of adding a second connection.
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase("QIBASE", name);
    if (db.isOpen())
        db.close();
    // The host is already part of the connection string, so the driver's own host name is cleared.
    db.setHostName({});
    db.setDatabaseName(target);
    db.setUserName(props.user);
    db.setPassword(props.password);
    // Stored only after every check passed, so reconnect() never sees settings that were refused.
    settingsOf()[name] = props;
    return db;
}

static int sqlCode(const QSqlError &error)
{
    bool ok = false;
    // The driver gives the SQLCODE as text; text that is no number gives 0.
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code : 0;
}

static bool isLostConnectionText(const QString &engineText)
{
    // Matched against the engine's English texts, letter case ignored; any one phrase is enough.
    for (const char *words :
         {"Error writing data to the connection", "Error reading data from the connection",
          "connection shutdown", "connection lost", "Unable to complete network request"}) {
        if (engineText.contains(QLatin1String(words), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString explainedDbError(const QString &engineText)
{
    const auto has = [&engineText](const char *words) {
        return engineText.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    // Known cases are tried in order: disk full or a failed write, an untranslatable character, a
    // lost connection, a lock time-out; any other text returns unchanged.
    QString polish;
    if (has("No space left on device") || (has("I/O error") && has("write"))) {
        // The engine names the file it could not write: "... for file "/srv/garo.fdb"".
        static const QRegularExpression file(QStringLiteral("for file \"([^\"]+)\""));
        // E.g. a text with for file "/srv/garo.fdb" gives the folder /srv; no match leaves the
        // path empty and the message without a folder.
        const QString path = file.match(engineText).captured(1);
        const QString folder = path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
        polish = folder.isEmpty()
            ? QStringLiteral("Zabrakło miejsca na dysku bazy danych i zmian nie zapisano. "
                             "Zwolnij miejsce na tym dysku i spróbuj ponownie.")
            : QStringLiteral("Zabrakło miejsca na dysku bazy danych i zmian nie zapisano. "
                             "Zwolnij miejsce na dysku z folderem „%1” i spróbuj ponownie.")
                  .arg(abbreviated(folder, 200));
    } else if (has("Cannot transliterate character")) {
        polish = QStringLiteral("Tekst zawiera znak, którego baza danych nie może zapisać "
                                "(na przykład emoji albo litery cyrylicy lub chińskie), i zmian "
                                "nie zapisano. Usuń ten znak i zapisz ponownie.");
    } else if (isLostConnectionText(engineText)) {
        polish = QStringLiteral("Utracono połączenie z serwerem bazy danych: tego, co było w "
                                "toku, nie zapisano. Sprawdź, czy serwer działa i czy sieć jest "
                                "dostępna. Program połączy się ponownie przy następnej "
                                "czynności, gdy serwer odpowie (albo wybierz Plik › Połącz "
                                "ponownie); niezapisane zmiany zostają w oknie, by można je było "
                                "zapisać ponownie.");
    } else if (has("lock time-out")) {
        polish = QStringLiteral("Rekord jest zajęty przez inne stanowisko i zmian nie zapisano. "
                                "Spróbuj ponownie za chwilę.");
    }
    if (polish.isEmpty())
        return engineText;
    // The engine's text stays after a blank line, so no detail is lost.
    return polish + QStringLiteral("\n\nSzczegóły błędu: ") + engineText;
}

[[noreturn]] void throwDbError(const QSqlError &error)
{
    QString text = error.databaseText();
    // The engine's text is preferred; the driver's text is used only when the engine gave none.
    if (text.isEmpty())
        text = error.driverText();
    // A lost connection becomes ConnectionLost whatever the error type, so it can be caught apart
    // from other failures.
    if (isLostConnectionText(text))
        throw ConnectionLost(explainedDbError(text), sqlCode(error));
    // Closed after an attempt to open it again failed: still the lost connection.
    if (g_connectionLost && (error.type() == QSqlError::ConnectionError || text.isEmpty()))
        throw ConnectionLost(explainedDbError(QStringLiteral("connection lost: ") + text),
                             sqlCode(error));
    // Every other failure becomes a DbError with its SQLCODE, 0 when the driver gave none.
    throw DbError(explainedDbError(text), sqlCode(error));
}

QSqlQuery execQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(db);
    // Forward-only, so the driver need not keep rows already passed.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throwDbError(query);
    for (const QVariant &value : values)
        query.addBindValue(value);
    // execChecked() also catches a commit the driver reports as done but the engine refused.
    if (!execChecked(query))
        throwDbError(query);
    return query;
}

bool isUpdateConflict(const DbError &error)
{
    // An UpdateConflict or SQLCODE -913 counts at once; -901 counts only with one of the lock or
    // concurrency phrases below.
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

int connectTimeout()
{
    return g_connectTimeout;
}

void setConnectTimeout(int seconds)
{
    g_connectTimeout = seconds;
}

void probeServer(const TRConProp &props, const std::function<bool()> &keepWaiting)
{
    // No host: this process opens the file itself and there is no server to wait for.
    if (props.host.isEmpty())
        return;
    struct Probe
    {
        std::atomic<bool> done {false};
        ISC_STATUS_ARRAY status {};
    };
    const QByteArray target = connectionString(props).toLocal8Bit();
    // The parameter block is a version byte, then each item as its tag, one length byte and its
    // bytes.
    QByteArray dpb(1, char(isc_dpb_version1));
    const auto add = [&dpb](char item, const QByteArray &value) {
        dpb += item;
        dpb += char(value.size());
        dpb += value;
    };
    // Cut so each length fits its one byte: the user name to 31 bytes, the password to 255.
    add(isc_dpb_user_name, props.user.toUtf8().left(kMaxUserNameBytes));
    add(isc_dpb_password, props.password.toUtf8().left(255));
    const qint32 timeout = connectTimeout();
    // The timeout goes in as the four raw bytes of a 32-bit integer.
    add(isc_dpb_connect_timeout,
        QByteArray::fromRawData(reinterpret_cast<const char *>(&timeout), 4));
    // The attempt runs on a thread of its own, so that this one can give up on it (the client
    // may wait longer than it was told) and can still hear the user end the program.
    auto probe = std::make_shared<Probe>();
    // The thread holds its own share of the Probe and copies of the target and block, so nothing
    // it uses is freed when this call gives up first.
    std::thread([probe, target, dpb] {
        isc_db_handle handle = 0;
        isc_attach_database(probe->status, 0, target.constData(), &handle, short(dpb.size()),
                            dpb.constData());
        if (handle) {
            ISC_STATUS_ARRAY ignored;
            isc_detach_database(ignored, &handle);
        }
        // Set after the status is written, so a waiter that sees done reads a complete status.
        probe->done = true;
    }).detach();
    QElapsedTimer waited;
    waited.start();
    // The client's timeout plus 3 s of slack: with 15 s the wait ends after 18000 ms, reported as
    // 18 s.
    const qint64 limit = qint64(timeout) * 1000 + 3000;
    while (!probe->done) {
        if (waited.elapsed() > limit)
            throw DbError(QStringLiteral("Serwer bazy danych %1 nie odpowiada (czekano %2 s).")
                              .arg(abbreviated(props.host), QString::number(limit / 1000)),
                          -902);
        if (keepWaiting && !keepWaiting())
            throw ConnectInterrupted(QStringLiteral("Przerwano łączenie z bazą danych."));
        // Polled every 20 ms, which bounds how soon keepWaiting is asked and done is seen.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A status vector starts with 1 and then the error code; a non-zero code means the attach
    // failed.
    if (probe->status[0] == 1 && probe->status[1] != 0)
        throw DbError(clientText(probe->status), int(isc_sqlcode(probe->status)));
}

void openConnection(QSqlDatabase &db)
{
    if (!db.open())
        throwDbError(db.lastError());
    // The entry exists even when the query below fails; its id is then 0 and
    // endFailedTransaction() declines.
    Attachment &attachment = attachments()[db.connectionName()];
    QSqlQuery query(db);
    attachment.id
        = query.exec(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")) && query.next()
        ? query.value(0).toLongLong()
        : 0;
}

qint64 attachmentId(const QSqlDatabase &db)
{
    return attachments().value(db.connectionName()).id;
}

bool endFailedTransaction(QSqlDatabase &db)
{
    const qint64 id = attachmentId(db);
    if (id == 0)
        return false;
    // A second registration, named after this one plus -ending, so the stuck attachment can be
    // removed from outside it.
    const QString name = db.connectionName() + QStringLiteral("-ending");
    bool ended = false;
    {
        QSqlDatabase other = QSqlDatabase::cloneDatabase(db, name);
        if (other.open()) {
            QSqlQuery query(other);
            // The comma operator runs addBindValue() and then exec(); exec()'s result is the one
            // kept.
            ended = query.prepare(
                        QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?"))
                && (query.addBindValue(id), query.exec());
            query.finish();
            other.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!ended)
        return false;
    // The engine refuses to detach an attachment with a transaction open; this one is gone.
    db.close();
    // Reopening gives the connection a new attachment number; a failure here is reported as false
    // rather than raised.
    try {
        openConnection(db);
    } catch (const DbError &) {
        return false;
    }
    return true;
}

bool execChecked(QSqlQuery &query)
{
    // A refused commit leaves a TransactionError on the query even though exec() returned true.
    return query.exec() && query.lastError().type() != QSqlError::TransactionError;
}

bool execChecked(QSqlQuery &query, const QString &sql)
{
    return query.exec(sql) && query.lastError().type() != QSqlError::TransactionError;
}

void throwDbError(const QSqlQuery &query)
{
    const QSqlError error = query.lastError();
    if (error.type() == QSqlError::TransactionError) {
        // Only a commit the engine refused leaves a transaction the driver no longer knows.
        for (const QString &name : QSqlDatabase::connectionNames()) {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            // The connection is found by its driver, as the query gives back no QSqlDatabase; only
            // the first match is ended.
            if (db.driver() == query.driver()) {
                endFailedTransaction(db);
                break;
            }
        }
    }
    throwDbError(error);
}

int lockWaitLimit()
{
    return g_lockWaitLimit;
}

void setLockWaitLimit(int milliseconds)
{
    g_lockWaitLimit = milliseconds;
}

LockWaitWatch::LockWaitWatch(const QSqlDatabase &db)
{
    // Without a handle m_id stays 0, and neither the destructor nor raiseIfCancelled() touches the
    // watchdog.
    if (const isc_db_handle handle = engineHandle(db))
        m_id = Watchdog::instance().watch(handle, std::chrono::milliseconds(lockWaitLimit()));
}

LockWaitWatch::~LockWaitWatch()
{
    // Ends the watch whether the statement succeeded or failed.
    if (m_id)
        Watchdog::instance().release(m_id);
}

void LockWaitWatch::raiseIfCancelled(const DbError &error)
{
    // m_id is zeroed first, so the destructor does not release the same id again.
    const quint64 id = std::exchange(m_id, 0);
    // Only a cancel by the watchdog becomes LockTimeout; any other failure returns, and
    // withBoundedLockWait() rethrows it.
    if (!id || !Watchdog::instance().release(id))
        return;
    // The limit is shown in whole seconds: 20000 ms gives 20.
    throw LockTimeout(QStringLiteral("Rekord, który ta operacja zmienia, jest zajęty przez inne "
                                     "stanowisko dłużej niż %1 s, więc przerwano ją i niczego "
                                     "nie zapisano. Spróbuj ponownie za chwilę.\n\n"
                                     "Szczegóły błędu: %2")
                          .arg(lockWaitLimit() / 1000)
                          .arg(error.text()),
                      error.code());
}

const QStringList &generatorNames()
{
    // nextKey() checks names against this list too, so only these names are put into statement
    // text.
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
    // Collects the first column, trimmed and upper-cased, so it compares with the upper-cased
    // names below.
    const auto names = [&db](const QString &sql) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!execChecked(query, sql))
            throwDbError(query);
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
        // E.g. g_zw_pozycje gives the table ZW_POZYCJE.
        const QString table = generator.mid(2).toUpper();
        if (!tables.contains(table))
            missing << table;
    }
    // Missing tables come first, then missing generators, each in the order of generatorNames().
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
    // E.g. g_faktury gives SELECT GEN_ID( g_faktury, 1 ) …, which raises the generator by one and
    // returns its new value.
    const QString sql = QStringLiteral("SELECT GEN_ID( %1, 1 ) retID FROM RDB$DATABASE;")
                            .arg(generator.toLower());
    if (!execChecked(query, sql))
        throwDbError(query);
    // No row after a successful statement still raises, with whatever error the query holds.
    if (!query.next())
        throwDbError(query);
    return query.value(0).toInt();
}

} // namespace garo
