/*
 * Sends invoices to KSeF over its REST API and collects a result for each one in a KsefSummary.
 * Everything is asynchronous. send() or checkConnection() starts authenticate(), which fetches the
 * public keys, answers the challenge with the encrypted token and polls until the access and
 * refresh tokens are redeemed. afterAuthentication() then either finishes, when only checking the
 * connection, or opens an online session and sends each item under one AES key; if every item was
 * already sent, it goes straight to polling. pollItem and takeStatus wait for each KSeF number,
 * after which closeSession and fetchUpo run, and the chain ends in finish(). Each step is a
 * continuation given to call(), which handles retries, rate limits and token refresh. The database
 * record is updated before the in-memory item and outcome, so a stop at any point leaves the
 * records showing how far it got.
 */
#include "ksefsender.h"

#include "data/errors.h"
#include "modules/invoicing/ksefdocument.h"

#include <QJsonArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace garo {

namespace {

// The invoice's status codes of KSeF that mean it has not taken the invoice for reasons of its
// own (a session error, an unknown error, processing cancelled): it is to be sent again.
bool notTakenForOwnReasons(int code)
{
    // Any other final code, apart from 200 and a 440 that carries the original number, goes to
    // reject() in takeStatus.
    return code == 405 || code == 500 || code == 550;
}

QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// Appended to the summary whenever any invoice is left ToSend or Sent.
const QString kSendLater = QStringLiteral(
    "Faktury „do wysłania” są wystawione, ale trzeba je wysłać do KSeF później, najpóźniej w "
    "następnym dniu roboczym po dniu ich wystawienia.");

} // namespace

int KsefSummary::count(KsefStatus status) const
{
    // Counts outcomes, not items, so invoices that failed before sending and those already
    // accepted are included.
    int n = 0;
    for (const KsefOutcome &outcome : outcomes)
        n += outcome.status == status ? 1 : 0;
    return n;
}

QString KsefSummary::text() const
{
    // Lines come in this order: the failure, the cancellation, the accepted count, one line per
    // outcome in the order send() built them, and finally the reminder. For example, with 3
    // invoices of which 2 were accepted, the count line reads "Przyjęte przez KSeF: 2 z 3.".
    QStringList lines;
    if (!failure.isEmpty())
        lines << failure;
    if (cancelled)
        lines << QStringLiteral("Wysyłanie przerwano.");
    if (!outcomes.isEmpty())
        lines << QStringLiteral("Przyjęte przez KSeF: %1 z %2.")
                     .arg(count(KsefStatus::Accepted))
                     .arg(outcomes.size());
    bool waiting = false;
    for (const KsefOutcome &outcome : outcomes) {
        if (outcome.status == KsefStatus::Accepted)
            lines << QStringLiteral("Faktura %1: numer KSeF %2.")
                         .arg(outcome.invoiceNumber, outcome.ksefNumber);
        else
            lines << QStringLiteral("Faktura %1 (%2): %3")
                         .arg(outcome.invoiceNumber, ksefStatusText(outcome.status),
                              outcome.message.isEmpty() ? QStringLiteral("nie wysłano.")
                                                        : outcome.message);
        waiting
            = waiting || outcome.status == KsefStatus::ToSend || outcome.status == KsefStatus::Sent;
    }
    if (waiting)
        lines << kSendLater;
    return lines.join(QLatin1Char('\n'));
}

KsefSender::KsefSender(const QSqlDatabase &db, const KsefSettings &settings, const QString &token,
                       QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_settings(settings)
    , m_token(token)
    , m_today([] { return QDate::currentDate(); })
{
}

KsefSender::~KsefSender()
{
    // Destroyed in the middle of a send, it stops where it is: the records say how far it got.
    m_finished = true;
    m_cancelled = true;
    for (const QPointer<QNetworkReply> &reply : std::as_const(m_replies)) {
        if (reply) {
            // Each reply is disconnected before it is aborted, so its finished signal cannot run a
            // continuation on an object being destroyed.
            reply->disconnect(this);
            reply->abort();
        }
    }
}

void KsefSender::send(const QList<int> &invoiceKeys)
{
    m_running = true;
    for (int key : invoiceKeys) {
        // Every key gets an outcome, even when its record cannot be made. Such a failure stays as
        // an outcome with a message but no item.
        KsefOutcome outcome {.invoiceKey = key};
        try {
            const KsefRecord record = ensureKsefRecord(m_db, key);
            outcome.invoiceNumber = record.invoiceNumber;
            outcome.status = record.status;
            outcome.ksefNumber = record.ksefNumber;
            // Invoices already accepted are reported with their number and are not sent again.
            if (record.status == KsefStatus::Accepted) {
                m_summary.outcomes << outcome;
                continue;
            }
            // A Sent record that already has an invoice reference is only looked up in KSeF
            // (lookup); any other record is sent.
            m_items << Item {.record = record,
                             .lookup = record.status == KsefStatus::Sent
                                 && !record.invoiceReference.isEmpty()};
        } catch (const KsefRefusal &refusal) {
            outcome.message = QStringLiteral("dokumentu KSeF nie można utworzyć:\n")
                + refusal.problems().join(QLatin1Char('\n'));
        } catch (const Error &error) {
            outcome.message = error.text();
        }
        m_summary.outcomes << outcome;
    }
    if (m_items.isEmpty()) {
        // finish() is deferred, so finished() is emitted after send() returns, just as it is on
        // the asynchronous path.
        later(0, [this] { finish(); });
        return;
    }
    emit progress(0, int(m_items.size()), QStringLiteral("Uwierzytelnianie w KSeF…"));
    // One authentication covers all items, in the context of the first item's seller NIP.
    authenticate(m_items.first().record.sellerNip, [this] { afterAuthentication(); });
}

void KsefSender::checkConnection(const QString &nip)
{
    m_running = true;
    // With m_checkOnly set, afterAuthentication finishes as soon as the tokens are redeemed, and
    // nothing is sent.
    m_checkOnly = true;
    authenticate(nip, [this] { afterAuthentication(); });
}

void KsefSender::cancel()
{
    // The call is ignored when nothing is running or a cancel has already happened.
    if (!m_running || m_cancelled)
        return;
    m_cancelled = true;
    m_summary.cancelled = true;
    // Aborted replies still emit finished, but their handlers return at the m_cancelled check.
    for (const QPointer<QNetworkReply> &reply : std::as_const(m_replies)) {
        if (reply)
            reply->abort();
    }
    // A direct singleShot is used here, because later() drops its step once m_cancelled is set.
    QTimer::singleShot(0, this, [this] { finish(); });
}

void KsefSender::later(int ms, std::function<void()> step)
{
    // Every delayed step goes through here, so a cancel drops it. The timer's context is this
    // object, so the timer dies with it.
    QTimer::singleShot(ms, this, [this, step = std::move(step)] {
        if (!m_cancelled)
            step();
    });
}

void KsefSender::call(const Request &request, Continuation done, int attempt, bool refreshed)
{
    if (m_cancelled)
        return;
    // The headers are built anew on each call. A retry after a token refresh therefore carries the
    // new m_accessToken.
    QNetworkRequest http(QUrl(m_settings.apiBase() + request.path));
    http.setTransferTimeout(m_timing.requestTimeoutMs);
    http.setRawHeader("Accept", request.xml ? "application/xml" : "application/json");
    const QByteArray *bearer = nullptr;
    switch (request.bearer) {
    case Bearer::Authentication:
        bearer = &m_authenticationToken;
        break;
    case Bearer::Access:
        bearer = &m_accessToken;
        break;
    case Bearer::Refresh:
        bearer = &m_refreshToken;
        break;
    case Bearer::None:
        break;
    }
    if (bearer)
        http.setRawHeader("Authorization", "Bearer " + *bearer);
    QByteArray body;
    // Only a POST carries a body. An empty body object sends nothing, as with the challenge and
    // close requests.
    if (request.method == "POST") {
        http.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        body = request.body.isEmpty() ? QByteArray()
                                      : QJsonDocument(request.body).toJson(QJsonDocument::Compact);
    }
    QNetworkReply *reply = m_network.sendCustomRequest(http, request.method, body);
    // Replies in flight are tracked so that cancel() and the destructor can abort them.
    m_replies << QPointer<QNetworkReply>(reply);
    connect(reply, &QNetworkReply::finished, this, [=, this] {
        reply->deleteLater();
        m_replies.removeAll(QPointer<QNetworkReply>(reply));
        if (m_cancelled)
            return;
        Reply r;
        r.http = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
        r.upoHash = reply->rawHeader("x-ms-meta-hash");
        // A status of 0 means no HTTP answer at all, such as a network error, a timeout or an
        // abort; the network error text is kept for the message.
        if (r.http == 0)
            r.networkError = reply->errorString();
        const QJsonDocument json = QJsonDocument::fromJson(r.body);
        // A top-level JSON array is wrapped as {"items": [...]}, which is how the key list is
        // read. A body that is not JSON gives an empty items array.
        r.json = json.isObject() ? json.object()
                                 : QJsonObject {{QStringLiteral("items"), json.array()}};
        const bool noAnswer = r.http == 0 || r.http >= 500;
        // A missing answer or a 5xx is retried up to m_timing.retries times, with a delay that
        // grows each time. With retryDelayMs of 1000, for example, the waits are 1 s, 2 s, 3 s and
        // so on.
        if (noAnswer && attempt < m_timing.retries) {
            later(m_timing.retryDelayMs * (attempt + 1),
                  [=, this] { call(request, done, attempt + 1, refreshed); });
            return;
        }
        // A 429 gets three times the retry budget, sharing the same attempt counter. A Retry-After
        // longer than maxRetryAfterS hands the 429 to the caller at once. A missing or non-numeric
        // header means a 1 s wait, and 50 ms are added, so "Retry-After: 5" waits 5050 ms.
        if (r.http == 429 && attempt < m_timing.retries * 3) {
            bool ok = false;
            const int seconds = reply->rawHeader("Retry-After").trimmed().toInt(&ok);
            if (ok && seconds > m_timing.maxRetryAfterS) {
                done(r);
                return;
            }
            later(qMax(ok ? seconds : 1, 0) * 1000 + 50,
                  [=, this] { call(request, done, attempt + 1, refreshed); });
            return;
        }
        // The refresh is tried only once per request. The refresh call uses Bearer::Refresh, so a
        // 401 to it cannot start another refresh.
        if (r.http == 401 && request.bearer == Bearer::Access && !refreshed
            && !m_refreshToken.isEmpty()) {
            // The access token ran out: a new one from the refresh token, then the same again.
            call({.method = "POST",
                  .path = QStringLiteral("/auth/token/refresh"),
                  .bearer = Bearer::Refresh},
                 [=, this](const Reply &refresh) {
                     const QString token = refresh.json.value(QStringLiteral("accessToken"))
                                               .toObject()
                                               .value(QStringLiteral("token"))
                                               .toString();
                     if (refresh.http != 200 || token.isEmpty()) {
                         // If the refresh fails, the caller gets the original 401 rather than the
                         // refresh's answer.
                         done(r);
                         return;
                     }
                     m_accessToken = token.toUtf8();
                     // The request is repeated with the same attempt count and refreshed set to
                     // true, so a second 401 goes straight to the caller.
                     call(request, done, attempt, true);
                 });
            return;
        }
        done(r);
    });
}

QString KsefSender::apiErrorText(const Reply &reply, int *code)
{
    // Reads the error from whichever shape KSeF's body has, tried in this order:
    // exception.exceptionDetailList, errors, status, then a plain "detail". The first entry of a
    // list wins, and its code replaces the HTTP status only when present. For example, status
    // {code 440, description "…"} with HTTP 200 yields code 440.
    int found = reply.http;
    QString text;
    const auto withDetails = [](QString description, const QJsonArray &details) {
        QStringList parts;
        for (const QJsonValue &detail : details)
            parts << detail.toString();
        // Empty detail strings are dropped, so no "()" is appended when every detail is blank.
        parts.removeAll(QString());
        if (!parts.isEmpty())
            description += QStringLiteral(" (") + parts.join(QStringLiteral("; ")) + ')';
        return description;
    };
    const QJsonObject exception = reply.json.value(QStringLiteral("exception")).toObject();
    const QJsonArray list = exception.value(QStringLiteral("exceptionDetailList")).toArray();
    const QJsonArray errors = reply.json.value(QStringLiteral("errors")).toArray();
    const QJsonObject status = reply.json.value(QStringLiteral("status")).toObject();
    if (!list.isEmpty()) {
        const QJsonObject first = list.first().toObject();
        found = first.value(QStringLiteral("exceptionCode")).toInt(found);
        text = withDetails(first.value(QStringLiteral("exceptionDescription")).toString(),
                           first.value(QStringLiteral("details")).toArray());
    } else if (!errors.isEmpty()) {
        const QJsonObject first = errors.first().toObject();
        found = first.value(QStringLiteral("code")).toInt(found);
        text = withDetails(first.value(QStringLiteral("description")).toString(),
                           first.value(QStringLiteral("details")).toArray());
    } else if (!status.isEmpty()) {
        found = status.value(QStringLiteral("code")).toInt(found);
        text = withDetails(status.value(QStringLiteral("description")).toString(),
                           status.value(QStringLiteral("details")).toArray());
    } else if (reply.json.contains(QStringLiteral("detail"))) {
        text = reply.json.value(QStringLiteral("detail")).toString();
    }
    // No answer and 429 always replace the text; 401 and 5xx fill it only when the body gave none.
    if (reply.http == 0)
        text = QStringLiteral("brak odpowiedzi: %1").arg(reply.networkError);
    else if (reply.http == 429)
        text = QStringLiteral("KSeF ogranicza liczbę zapytań, spróbuj później");
    else if (reply.http == 401 && text.isEmpty())
        text = QStringLiteral("KSeF nie uznał uwierzytelnienia");
    else if (reply.http >= 500 && text.isEmpty())
        text = QStringLiteral("błąd po stronie KSeF (HTTP %1)").arg(reply.http);
    else if (text.isEmpty())
        text = QStringLiteral("nieoczekiwana odpowiedź KSeF (HTTP %1)").arg(reply.http);
    if (code)
        *code = found;
    return text;
}

void KsefSender::authenticate(const QString &nip, std::function<void()> then)
{
    // Failures are deferred with later(0), so fail() and finished() come after the caller has
    // returned, as they would after a network round trip.
    if (m_token.isEmpty()) {
        later(0, [this] {
            fail(QStringLiteral("Brak tokena KSeF na tym stanowisku: wpisz go w oknie "
                                "Ustawienia → KSeF."));
        });
        return;
    }
    if (nip.isEmpty()) {
        later(0, [this] {
            fail(QStringLiteral("Brak NIP sprzedawcy, w imieniu którego "
                                "wysyła się faktury do KSeF."));
        });
        return;
    }
    const auto unreachable = [this](const QString &step, const Reply &reply) {
        // Transport problems (no answer, 5xx, 429) are reported as a connection failure; anything
        // else is reported as a refusal, with the step named.
        fail(reply.http == 0 || reply.http >= 500 || reply.http == 429
                 ? QStringLiteral("Nie można połączyć się z KSeF (%1): %2.")
                       .arg(step, apiErrorText(reply))
                 : QStringLiteral("KSeF odmówił: %1 (%2).").arg(apiErrorText(reply), step));
    };
    call(
        {.method = "GET", .path = QStringLiteral("/security/public-key-certificates")},
        [=, this](const Reply &keys) {
            if (keys.http != 200)
                return unreachable(QStringLiteral("pobranie kluczy publicznych"), keys);
            try {
                const QDateTime now = QDateTime::currentDateTimeUtc();
                for (const QJsonValue &value : keys.json.value(QStringLiteral("items")).toArray()) {
                    const QJsonObject certificate = value.toObject();
                    const QDateTime to = QDateTime::fromString(
                        certificate.value(QStringLiteral("validTo")).toString(), Qt::ISODate);
                    // Certificates past validTo are skipped; one whose date does not parse is
                    // still used. A later certificate with the same usage replaces an earlier one.
                    if (to.isValid() && to < now)
                        continue;
                    // An unreadable certificate throws. The exception is caught below and ends the
                    // whole run.
                    const ksef::PublicKey key = ksef::publicKeyOfCertificate(QByteArray::fromBase64(
                        certificate.value(QStringLiteral("certificate")).toString().toLatin1()));
                    const QJsonArray usage = certificate.value(QStringLiteral("usage")).toArray();
                    if (usage.contains(QStringLiteral("KsefTokenEncryption")))
                        m_tokenKey = key;
                    if (usage.contains(QStringLiteral("SymmetricKeyEncryption")))
                        m_sessionKey = key;
                }
            } catch (const Error &error) {
                return fail(error.text());
            }
            if (!m_tokenKey || !m_sessionKey)
                return fail(QStringLiteral("KSeF nie podał ważnych kluczy publicznych."));
            call({.method = "POST", .path = QStringLiteral("/auth/challenge")},
                 [=, this](const Reply &challenge) {
                     if (challenge.http != 200)
                         return unreachable(QStringLiteral("wyzwanie uwierzytelnienia"), challenge);
                     const qint64 timestamp
                         = challenge.json.value(QStringLiteral("timestampMs")).toInteger();
                     QByteArray encrypted;
                     try {
                         // The token is encrypted together with the challenge's timestamp, as
                         // "token|timestampMs".
                         encrypted = ksef::rsaOaepEncrypt(
                             m_tokenKey, m_token.toUtf8() + '|' + QByteArray::number(timestamp));
                     } catch (const Error &error) {
                         return fail(error.text());
                     }
                     const QJsonObject body {
                         {QStringLiteral("challenge"),
                          challenge.json.value(QStringLiteral("challenge"))},
                         {QStringLiteral("contextIdentifier"),
                          QJsonObject {{QStringLiteral("type"), QStringLiteral("Nip")},
                                       {QStringLiteral("value"), nip}}},
                         {QStringLiteral("encryptedToken"), base64(encrypted)},
                     };
                     call({.method = "POST",
                           .path = QStringLiteral("/auth/ksef-token"),
                           .body = body},
                          [=, this](const Reply &started) {
                              // 202 means authentication has started, not that it is done. The
                              // temporary authentication token returned here is used to poll the
                              // reference number.
                              if (started.http != 202)
                                  return unreachable(QStringLiteral("uwierzytelnienie tokenem"),
                                                     started);
                              m_authenticationToken
                                  = started.json.value(QStringLiteral("authenticationToken"))
                                        .toObject()
                                        .value(QStringLiteral("token"))
                                        .toString()
                                        .toUtf8();
                              pollAuthentication(
                                  started.json.value(QStringLiteral("referenceNumber")).toString(),
                                  0, then);
                          });
                 });
        });
}

void KsefSender::pollAuthentication(const QString &reference, int polls, std::function<void()> then)
{
    call({.method = "GET",
          .path = QStringLiteral("/auth/") + reference,
          .bearer = Bearer::Authentication},
         [=, this](const Reply &reply) {
             if (reply.http != 200)
                 return fail(QStringLiteral("Nie można sprawdzić uwierzytelnienia w KSeF: %1.")
                                 .arg(apiErrorText(reply)));
             int code = 0;
             const QString text = apiErrorText(reply, &code);
             // Code 100 means still in progress. It is polled every pollIntervalMs, up to maxPolls
             // repeats, before giving up; only 200 lets the run go on.
             if (code == 100) {
                 if (polls >= m_timing.maxPolls)
                     return fail(QStringLiteral("KSeF nie zakończył uwierzytelniania w "
                                                "wyznaczonym czasie."));
                 later(m_timing.pollIntervalMs,
                       [=, this] { pollAuthentication(reference, polls + 1, then); });
                 return;
             }
             if (code != 200)
                 return fail(QStringLiteral("KSeF odmówił uwierzytelnienia: %1 (kod %2). "
                                            "Sprawdź token KSeF w oknie Ustawienia → KSeF.")
                                 .arg(text)
                                 .arg(code));
             // Redeeming exchanges the authentication token for the access and refresh tokens that
             // all later calls use.
             call({.method = "POST",
                   .path = QStringLiteral("/auth/token/redeem"),
                   .bearer = Bearer::Authentication},
                  [=, this](const Reply &tokens) {
                      if (tokens.http != 200)
                          return fail(QStringLiteral("KSeF nie wydał tokena dostępowego: %1.")
                                          .arg(apiErrorText(tokens)));
                      const auto token = [&tokens](const char *name) {
                          return tokens.json.value(QLatin1String(name))
                              .toObject()
                              .value(QStringLiteral("token"))
                              .toString()
                              .toUtf8();
                      };
                      m_accessToken = token("accessToken");
                      m_refreshToken = token("refreshToken");
                      then();
                  });
         });
}

void KsefSender::afterAuthentication()
{
    // connected is set before the check-only exit, so a connection check reports success through
    // the summary.
    m_summary.connected = true;
    if (m_checkOnly)
        return finish();
    // Items that were already sent start out awaiting their number.
    for (Item &item : m_items)
        item.awaiting = item.lookup;
    // A session is opened only if at least one item needs sending. When every item is a lookup,
    // polling starts at once and m_session stays empty, so closeSession goes straight to fetchUpo.
    for (const Item &item : std::as_const(m_items)) {
        if (!item.lookup)
            return openSession();
    }
    pollItem(0);
}

void KsefSender::openSession()
{
    QJsonObject body;
    try {
        // One random AES key and IV per session; every invoice in the session is encrypted under
        // this pair.
        m_aesKey = ksef::randomBytes(32);
        m_aesIv = ksef::randomBytes(16);
        body = {
            {QStringLiteral("formCode"),
             QJsonObject {{QStringLiteral("systemCode"), QStringLiteral("FA (3)")},
                          {QStringLiteral("schemaVersion"), QStringLiteral("1-0E")},
                          {QStringLiteral("value"), QStringLiteral("FA")}}},
            {QStringLiteral("encryption"),
             QJsonObject {{QStringLiteral("encryptedSymmetricKey"),
                           base64(ksef::rsaOaepEncrypt(m_sessionKey, m_aesKey))},
                          {QStringLiteral("initializationVector"), base64(m_aesIv)}}},
        };
    } catch (const Error &error) {
        return fail(error.text());
    }
    call({.method = "POST",
          .path = QStringLiteral("/sessions/online"),
          .body = body,
          .bearer = Bearer::Access},
         [this](const Reply &reply) {
             m_session = reply.json.value(QStringLiteral("referenceNumber")).toString();
             // The session must be answered with 201 and a reference number; otherwise the run
             // stops before any invoice goes.
             if (reply.http != 201 || m_session.isEmpty())
                 return fail(
                     QStringLiteral("KSeF nie otworzył sesji: %1.").arg(apiErrorText(reply)));
             sendItem(0);
         });
}

KsefOutcome &KsefSender::outcome(int index)
{
    // Every item has an outcome with its key, added in send(). The outcome list also holds keys
    // that have no item, which is why the search goes by key rather than by index.
    const int key = m_items.at(index).record.invoiceKey;
    for (KsefOutcome &o : m_summary.outcomes) {
        if (o.invoiceKey == key)
            return o;
    }
    return m_summary.outcomes.first();
}

void KsefSender::sendItem(int index)
{
    // Lookup items are skipped. After the last item the run moves on to polling from the start.
    while (index < m_items.size() && m_items.at(index).lookup)
        ++index;
    if (index >= m_items.size())
        return pollItem(0);
    Item &item = m_items[index];
    KsefRecord &record = item.record;
    emit progress(index, int(m_items.size()),
                  QStringLiteral("Wysyłanie faktury %1…").arg(record.invoiceNumber));
    QByteArray encrypted;
    try {
        encrypted = ksef::aes256CbcEncrypt(m_aesKey, m_aesIv, record.xml);
        // Saved before it goes: should the program stop now, the next send finds it.
        markKsefInSession(m_db, record.invoiceKey, m_session);
    } catch (const Error &error) {
        return fail(error.text());
    }
    // The in-memory record follows the database: Sent in this session, with no invoice reference
    // yet.
    record.status = KsefStatus::Sent;
    record.sessionReference = m_session;
    record.invoiceReference.clear();
    outcome(index).status = KsefStatus::Sent;
    const QJsonObject body {
        {QStringLiteral("invoiceHash"), record.sha256},
        {QStringLiteral("invoiceSize"), qint64(record.xml.size())},
        {QStringLiteral("encryptedInvoiceHash"), ksefHash(encrypted)},
        {QStringLiteral("encryptedInvoiceSize"), qint64(encrypted.size())},
        {QStringLiteral("encryptedInvoiceContent"), base64(encrypted)},
        // Sent after its issue day, the invoice was issued offline.
        {QStringLiteral("offlineMode"), record.issueDate < m_today()},
    };
    call({.method = "POST",
          .path = QStringLiteral("/sessions/online/%1/invoices").arg(m_session),
          .body = body,
          .bearer = Bearer::Access},
         [=, this](const Reply &reply) {
             const QString reference
                 = reply.json.value(QStringLiteral("referenceNumber")).toString();
             // A 202 with a reference is stored in the database before the item is marked as
             // awaiting, and then the next item is sent.
             if (reply.http == 202 && !reference.isEmpty()) {
                 try {
                     markKsefInvoiceReference(m_db, m_items[index].record.invoiceKey, reference);
                 } catch (const Error &error) {
                     return fail(error.text());
                 }
                 m_items[index].record.invoiceReference = reference;
                 m_items[index].awaiting = true;
                 return sendItem(index + 1);
             }
             int code = 0;
             const QString text = apiErrorText(reply, &code);
             // A 4xx other than 429 is a definite no. The record goes back to ToSend and sending
             // continues with the next item.
             if (reply.http >= 400 && reply.http < 500 && reply.http != 429) {
                 // KSeF answered that it did not take it.
                 notSent(index, code, text);
                 return sendItem(index + 1);
             }
             // No answer: KSeF may have it. It stays "wysłana"; the next send tries again and
             // KSeF's duplicate check gives its number if it has it.
             outcome(index).message = QStringLiteral("nie wiadomo, czy KSeF otrzymał fakturę (%1); "
                                                     "zostanie sprawdzona przy następnej wysyłce.")
                                          .arg(text);
             // Errors writing this are swallowed, so the failure below is still reported.
             try {
                 setKsefError(m_db, m_items[index].record.invoiceKey, code, text);
             } catch (const Error &) {
             }
             fail(QStringLiteral("Połączenie z KSeF zostało przerwane: %1.").arg(text));
         });
}

void KsefSender::pollItem(int index)
{
    // Moves forward to the next item still awaiting. Items are polled one at a time, in order,
    // each until it settles or runs out of polls.
    while (index < m_items.size() && !m_items.at(index).awaiting)
        ++index;
    if (index >= m_items.size())
        return closeSession();
    const KsefRecord &record = m_items.at(index).record;
    emit progress(
        index, int(m_items.size()),
        QStringLiteral("Oczekiwanie na numer KSeF faktury %1…").arg(record.invoiceNumber));
    call({.method = "GET",
          .path = QStringLiteral("/sessions/%1/invoices/%2")
                      .arg(record.sessionReference, record.invoiceReference),
          .bearer = Bearer::Access},
         [=, this](const Reply &reply) { takeStatus(index, reply); });
}

void KsefSender::takeStatus(int index, const Reply &reply)
{
    Item &item = m_items[index];
    // 400 or 404 means KSeF knows no such invoice in the session, so the record returns to ToSend
    // and polling moves on.
    if (reply.http == 400 || reply.http == 404) {
        // KSeF knows no such invoice in that session: it never got it.
        int code = 0;
        const QString text = apiErrorText(reply, &code);
        notSent(index, code, text);
        return pollItem(index + 1);
    }
    // Any other non-200 stops the whole run, and the remaining items keep their Sent records.
    if (reply.http != 200)
        return fail(QStringLiteral("Nie można sprawdzić stanu faktury %1 w KSeF: %2.")
                        .arg(item.record.invoiceNumber, apiErrorText(reply)));
    const QJsonObject status = reply.json.value(QStringLiteral("status")).toObject();
    const int code = status.value(QStringLiteral("code")).toInt();
    // An acquisitionDate that does not parse gives an invalid QDateTime, which is passed on as it
    // is.
    const QDateTime at = QDateTime::fromString(
        reply.json.value(QStringLiteral("acquisitionDate")).toString(), Qt::ISODate);
    if (code == 200) {
        accept(index, reply.json.value(QStringLiteral("ksefNumber")).toString(), at);
        return pollItem(index + 1);
    }
    if (code == 440) {
        // KSeF has it already, from an earlier send: its number is the invoice's.
        const QJsonObject extensions = status.value(QStringLiteral("extensions")).toObject();
        const QString original = extensions.value(QStringLiteral("originalKsefNumber")).toString();
        const QString session
            = extensions.value(QStringLiteral("originalSessionReferenceNumber")).toString();
        if (!original.isEmpty()) {
            // The original session replaces the current one, so fetchUpo asks for the UPO where
            // KSeF first took the invoice.
            if (!session.isEmpty())
                item.record.sessionReference = session;
            accept(index, original, at);
            return pollItem(index + 1);
        }
    }
    // 100 and 150 mean still being processed. Each item has its own poll counter. Once it passes
    // maxPolls, the item is left Sent with a message and polling moves on.
    if (code == 100 || code == 150) {
        if (++item.polls > m_timing.maxPolls) {
            item.awaiting = false;
            outcome(index).message = QStringLiteral(
                "KSeF nie nadał jeszcze numeru; stan faktury zostanie sprawdzony przy następnej "
                "wysyłce.");
            return pollItem(index + 1);
        }
        later(m_timing.pollIntervalMs, [=, this] { pollItem(index); });
        return;
    }
    // A 440 without an original number ends up here too and, since 440 is not among the codes of
    // notTakenForOwnReasons, is rejected.
    QStringList details;
    for (const QJsonValue &detail : status.value(QStringLiteral("details")).toArray())
        details << detail.toString();
    QString text = status.value(QStringLiteral("description")).toString();
    if (!details.isEmpty())
        text += QStringLiteral(": ") + details.join(QStringLiteral("; "));
    if (notTakenForOwnReasons(code))
        notSent(index, code, text);
    else
        reject(index, code, text);
    pollItem(index + 1);
}

void KsefSender::accept(int index, const QString &ksefNumber, const QDateTime &at)
{
    Item &item = m_items[index];
    item.awaiting = false;
    // The database is written first. If that fails the run stops, and the item in memory keeps its
    // old status.
    try {
        markKsefAccepted(m_db, item.record.invoiceKey, ksefNumber, at);
    } catch (const Error &error) {
        return fail(error.text());
    }
    item.record.status = KsefStatus::Accepted;
    item.record.ksefNumber = ksefNumber;
    KsefOutcome &o = outcome(index);
    o.status = KsefStatus::Accepted;
    o.ksefNumber = ksefNumber;
    o.message.clear();
}

void KsefSender::notSent(int index, int code, const QString &text)
{
    Item &item = m_items[index];
    item.awaiting = false;
    try {
        // The record in the database goes back to ToSend with KSeF's code and text, so the next
        // send tries again.
        markKsefNotSent(m_db, item.record.invoiceKey, code, text);
    } catch (const Error &error) {
        return fail(error.text());
    }
    item.record.status = KsefStatus::ToSend;
    KsefOutcome &o = outcome(index);
    o.status = KsefStatus::ToSend;
    o.message = QStringLiteral("KSeF nie przyjął faktury z przyczyn po swojej stronie: %1 "
                               "(kod %2).")
                    .arg(text)
                    .arg(code);
}

void KsefSender::reject(int index, int code, const QString &text)
{
    Item &item = m_items[index];
    item.awaiting = false;
    try {
        // A rejection is final: unlike notSent, the invoice is not queued for another attempt.
        markKsefRejected(m_db, item.record.invoiceKey, code, text);
    } catch (const Error &error) {
        return fail(error.text());
    }
    item.record.status = KsefStatus::Rejected;
    KsefOutcome &o = outcome(index);
    o.status = KsefStatus::Rejected;
    o.message = QStringLiteral("KSeF odrzucił fakturę: %1 (kod %2).").arg(text).arg(code);
}

void KsefSender::closeSession()
{
    // Without a session (only lookups) there is nothing to close.
    if (m_session.isEmpty())
        return fetchUpo(0, 0);
    emit progress(int(m_items.size()), int(m_items.size()),
                  QStringLiteral("Zamykanie sesji KSeF…"));
    // The reference is copied before m_session is cleared, and the copy builds the close path.
    const QString session = m_session;
    m_session.clear();
    call({.method = "POST",
          .path = QStringLiteral("/sessions/online/%1/close").arg(session),
          .bearer = Bearer::Access},
         // An unclosed session is closed by KSeF itself when it expires: nothing is lost.
         [this](const Reply &) { fetchUpo(0, 0); });
}

void KsefSender::fetchUpo(int index, int attempt)
{
    // Only accepted items that have a session reference are fetched; a duplicate's reference
    // points to its original session.
    while (index < m_items.size()
           && (m_items.at(index).record.status != KsefStatus::Accepted
               || m_items.at(index).record.sessionReference.isEmpty()))
        ++index;
    if (index >= m_items.size())
        return finish();
    const KsefRecord &record = m_items.at(index).record;
    call({.method = "GET",
          .path = QStringLiteral("/sessions/%1/invoices/ksef/%2/upo")
                      .arg(record.sessionReference, record.ksefNumber),
          .bearer = Bearer::Access,
          .xml = true},
         [=, this](const Reply &reply) {
             if (reply.http == 200 && !reply.body.isEmpty()) {
                 try {
                     storeKsefUpo(m_db, m_items.at(index).record.invoiceKey, reply.body);
                 } catch (const Error &error) {
                     return fail(error.text());
                 }
                 return fetchUpo(index + 1, 0);
             }
             // A non-200 or empty answer is retried up to maxPolls/4 times; with maxPolls 20, for
             // example, that is 5 retries. A missing answer, after call()'s own retries, skips
             // straight to the next invoice.
             if (attempt < m_timing.maxPolls / 4 && reply.http != 0) {
                 later(m_timing.pollIntervalMs, [=, this] { fetchUpo(index, attempt + 1); });
                 return;
             }
             // The number is what counts; the UPO can be fetched again later.
             fetchUpo(index + 1, 0);
         });
}

void KsefSender::fail(const QString &text)
{
    // Runs only once. After finish(), later failures are ignored, so the first failure text stays
    // in the summary.
    if (m_finished)
        return;
    m_summary.failure = text;
    // Those never sent stay "do wysłania"; their records keep why.
    for (int i = 0; i < m_items.size(); ++i) {
        const KsefOutcome &o = outcome(i);
        if (o.status == KsefStatus::ToSend) {
            try {
                setKsefError(m_db, o.invoiceKey, 0, text);
            } catch (const Error &) {
            }
        }
    }
    finish();
}

void KsefSender::finish()
{
    // The guard makes finished() be emitted exactly once, whether finish() is reached through
    // fail(), cancel() or the normal end.
    if (m_finished)
        return;
    m_finished = true;
    m_running = false;
    emit finished();
}

} // namespace garo
