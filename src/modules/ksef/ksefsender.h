#pragma once

#include "ksefcrypto.h"
#include "ksefsettings.h"
#include "modules/invoicing/ksefrecord.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>

#include <functional>

class QNetworkReply;

// Sending stored invoices to KSeF, never blocking the thread it runs in: authentication with
// the KSeF token, an online session, each invoice sent, its status polled to a KSeF number or
// a rejection, the session closed and the UPO fetched. Every step is saved in the invoice's
// record as it happens, so that a send broken off anywhere (the program killed) is looked up
// by the next one rather than repeated.
namespace garo {

// How long the sender waits and how often it asks; the defaults suit the real KSeF, tests make
// them short.
struct KsefTiming
{
    int requestTimeoutMs = 30000; // one request, from sending to the last byte
    int retries = 3; // of a request that met no answer, a dropped connection or a 5xx
    int retryDelayMs = 2000;
    int pollIntervalMs = 1000; // between status questions
    int maxPolls = 60; // per status awaited
    int maxRetryAfterS = 120; // the longest Retry-After honoured; a longer one ends the send
};

// What became of one invoice.
struct KsefOutcome
{
    int invoiceKey = 0;
    QString invoiceNumber = {};
    KsefStatus status = KsefStatus::ToSend;
    QString ksefNumber = {};
    QString message = {}; // in Polish: why it is not accepted, empty when it is
};

struct KsefSummary
{
    QList<KsefOutcome> outcomes = {};
    QString failure = {}; // why the whole send stopped (no connection, no authentication...)
    bool cancelled = false;
    bool connected = false; // authentication succeeded

    int count(KsefStatus status) const;
    // The closing message in Polish.
    QString text() const;
};

class KsefSender : public QObject
{
    Q_OBJECT
public:
    // `token` is the workstation's KSeF token; it is never written anywhere by the sender.
    KsefSender(const QSqlDatabase &db, const KsefSettings &settings, const QString &token,
               QObject *parent = nullptr);
    ~KsefSender() override;

    void setTiming(const KsefTiming &timing) { m_timing = timing; }
    // Today, for telling an invoice sent after its issue day (offlineMode); tests set it.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

    // Sends the invoices `invoiceKeys` (accepted ones are skipped; those left inside a session
    // are looked up first). Emits finished() once, from the event loop.
    void send(const QList<int> &invoiceKeys);
    // Authenticates in the context `nip` and stops: "Sprawdź połączenie".
    void checkConnection(const QString &nip);
    // Stops at the next step; the invoices keep what their records say. finished() follows.
    void cancel();
    bool isRunning() const { return m_running; }
    const KsefSummary &summary() const { return m_summary; }

signals:
    void progress(int done, int total, const QString &text);
    void finished();

private:
    struct Reply
    {
        int http = 0; // 0: no answer
        QByteArray body = {};
        QJsonObject json = {};
        QString networkError = {}; // why there was no answer
        QByteArray upoHash = {};
    };
    enum class Bearer { None, Authentication, Access, Refresh };
    struct Request
    {
        QByteArray method = {};
        QString path = {};
        QJsonObject body = {};
        Bearer bearer = Bearer::None;
        bool xml = false;
    };
    struct Item
    {
        KsefRecord record = {};
        bool lookup = false; // left in a session with its reference: ask, never send again
        bool awaiting = false; // its status is to be polled
        int polls = 0;
    };
    using Continuation = std::function<void(const Reply &)>;

    void call(const Request &request, Continuation done, int attempt = 0, bool refreshed = false);
    void authenticate(const QString &nip, std::function<void()> then);
    void pollAuthentication(const QString &reference, int polls, std::function<void()> then);
    void afterAuthentication();
    void openSession();
    void sendItem(int index);
    void pollItem(int index);
    void closeSession();
    void fetchUpo(int index, int attempt);
    void finishItem(int index);
    void fail(const QString &text);
    void finish();

    // The outcomes of KSeF's invoice status.
    void takeStatus(int index, const Reply &reply);
    void accept(int index, const QString &ksefNumber, const QDateTime &at);
    void notSent(int index, int code, const QString &text);
    void reject(int index, int code, const QString &text);
    KsefOutcome &outcome(int index);
    void later(int ms, std::function<void()> step);

    static QString apiErrorText(const Reply &reply, int *code = nullptr);

    QSqlDatabase m_db;
    KsefSettings m_settings;
    QString m_token;
    KsefTiming m_timing;
    std::function<QDate()> m_today;
    QNetworkAccessManager m_network;
    QList<QPointer<QNetworkReply>> m_replies;

    ksef::PublicKey m_tokenKey;
    ksef::PublicKey m_sessionKey;
    QByteArray m_authenticationToken;
    QByteArray m_accessToken;
    QByteArray m_refreshToken;
    QByteArray m_aesKey;
    QByteArray m_aesIv;
    QString m_session;

    QList<Item> m_items;
    KsefSummary m_summary;
    bool m_running = false;
    bool m_checkOnly = false;
    bool m_cancelled = false;
    bool m_finished = false;
};

} // namespace garo
