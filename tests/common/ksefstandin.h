#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QtHttpServer/QAbstractHttpServer>

#include <functional>
#include <memory>

typedef struct evp_pkey_st EVP_PKEY;

namespace garo::test {

class Schema;

// A stand-in for KSeF on a loopback port, answering the requests of an online send as the
// Ministry's API description gives them: its own key pairs with certificates served by the
// public-key endpoint; the challenge; the token and its timestamp decrypted and checked; access
// and refresh tokens; online sessions whose invoices it decrypts, checks (hashes, sizes, the
// FA(3) schema) and numbers; a repeated invoice answered as a duplicate (440) with the first
// number; UPOs. Faults are told to it ahead: a rejection, an answer of any status (401, 429
// with Retry-After, 5xx) or a dropped connection for the next requests of a path.
class KsefStandIn : public QAbstractHttpServer
{
    Q_OBJECT
public:
    // `token`: the KSeF token it accepts; `nip`: the context it knows.
    KsefStandIn(const QString &token, const QString &nip, QObject *parent = nullptr);
    ~KsefStandIn() override;

    // Listens on 127.0.0.1 (`port` 0: any free one); the API base address to give the client.
    QString start(quint16 port = 0);

    struct Fault
    {
        QString path = {}; // a regular expression matched against the request's path
        int status = 0; // the answer's HTTP status; 0 with `drop`
        bool drop = false; // the connection is closed without an answer
        int retryAfter = -1; // Retry-After, in seconds, when not negative
        int times = 1; // how many requests meet it
    };
    void addFault(const Fault &fault) { m_faults << fault; }
    // Invoices of this number are refused with code 450 and `reason`.
    void rejectInvoice(const QString &invoiceNumber, const QString &reason)
    {
        m_rejections.insert(invoiceNumber, reason);
    }
    // Every access token given so far stops being valid (the client refreshes).
    void expireAccessTokens() { m_accessTokens.clear(); }
    // Called with the path of every request before it is answered; `hook` may stop the client.
    void setRequestHook(std::function<void(const QString &method, const QString &path)> hook)
    {
        m_hook = std::move(hook);
    }

    // What it has seen.
    int requests(const QString &pathPattern, const QString &method = {}) const;
    int invoicesReceived() const { return m_invoicesReceived; } // sends it took into a session
    int invoicesNumbered() const { return int(m_numbers.size()); } // distinct KSeF invoices
    QString ksefNumberOf(const QString &invoiceNumber) const;
    // The decrypted document of the KSeF number.
    QByteArray documentOf(const QString &ksefNumber) const;
    // Whether every invoice sent was marked as offline (sent after its issue day).
    QList<bool> offlineModes() const { return m_offlineModes; }
    // The failures of the client's requests it answered with an error (wrong hash, token...).
    QStringList complaints() const { return m_complaints; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Invoice
    {
        QString session = {};
        QString reference = {};
        int code = 150;
        QString description = {};
        QStringList details = {};
        QString ksefNumber = {};
        QString originalKsefNumber = {};
        QString originalSession = {};
        QDateTime acquired = {};
        QByteArray document = {};
        int pollsLeft = 1; // "in progress" answers before the outcome
    };
    struct Session
    {
        QByteArray key = {};
        QByteArray iv = {};
        bool open = true;
    };
    struct Answer
    {
        int status = 200;
        QByteArray body = {};
        QByteArray contentType = "application/json";
        QList<std::pair<QByteArray, QByteArray>> headers = {};
    };

    Answer route(const QString &method, const QString &path, const QHttpServerRequest &request);
    Answer error(int status, int code, const QString &description, const QString &details = {});
    bool authorised(const QHttpServerRequest &request, const QSet<QByteArray> &tokens) const;
    Answer invoiceStatus(const Invoice &invoice);
    Answer receiveInvoice(const QString &session, const QByteArray &body);
    QString reference(const char *kind);

    QString m_token;
    QString m_nip;
    std::shared_ptr<EVP_PKEY> m_tokenKey;
    std::shared_ptr<EVP_PKEY> m_sessionKey;
    QByteArray m_tokenCertificate;
    QByteArray m_sessionCertificate;
    std::unique_ptr<Schema> m_schema;

    QHash<QString, qint64> m_challenges;
    struct Authentication
    {
        QByteArray token = {};
        int code = 100;
        QString details = {};
        bool redeemed = false;
    };
    QHash<QString, Authentication> m_authentications;
    QSet<QByteArray> m_accessTokens;
    QSet<QByteArray> m_refreshTokens;
    QHash<QString, Session> m_sessions;
    QHash<QString, Invoice> m_invoices; // by reference
    QMap<QString, std::pair<QString, QString>> m_numbers; // "nip|number" -> KSeF number, session
    QHash<QString, QString> m_rejections;
    QList<Fault> m_faults;
    QList<std::pair<QString, QString>> m_seen; // method, path
    QList<bool> m_offlineModes;
    QStringList m_complaints;
    std::function<void(const QString &, const QString &)> m_hook;
    int m_invoicesReceived = 0;
    int m_counter = 0;
};

} // namespace garo::test
