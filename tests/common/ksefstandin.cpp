/*
 * Stands in for the KSeF v2 web service on localhost so client code can be tested against it.
 * handleRequest records each request, serves any queued fault first and otherwise hands the
 * request to route, which answers the public-key, authentication, token, session, invoice-status
 * and UPO endpoints. The flow the client must follow is challenge, ksef-token, status poll,
 * redeem, then open a session, send invoices, poll them and close the session; each step looks up
 * what an earlier step stored in the maps of challenges, authentications, tokens, sessions and
 * invoices. A single counter feeds every generated reference and KSeF number, and complaints
 * collect the text of every error answer and every failed invoice check.
 */
#include "ksefstandin.h"

#include "ksefxml.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QtHttpServer/QHttpServerRequest>
#include <QtHttpServer/QHttpServerResponder>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace garo::test {

namespace {

// A key pair of its own and a self-signed certificate of it, DER.
std::pair<std::shared_ptr<EVP_PKEY>, QByteArray> makeKey(const char *name)
{
    // The key and the self-signed certificate are built here in memory; the caller keeps the key
    // to decrypt what clients encrypt with the certificate's public key.
    std::shared_ptr<EVP_PKEY> key(EVP_RSA_gen(2048), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
    // Version field 2 means an X.509 v3 certificate, the encoding counts from zero.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    // Valid from an hour ago, so a client clock slightly behind still accepts it, until a year
    // from now.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600L * 24 * 365);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME *subject = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(name), -1, -1, 0);
    // Issuer equals subject and the certificate is signed with its own key, which is what makes it
    // self-signed.
    X509_set_issuer_name(certificate.get(), subject);
    X509_sign(certificate.get(), key.get(), EVP_sha256());
    // i2d_X509 runs twice: with a null target it only returns the DER length, used to size the
    // buffer, and the second call writes into it.
    QByteArray der(i2d_X509(certificate.get(), nullptr), Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(der.data());
    // The call advances `out` past the written bytes, so a copy of the pointer is passed rather
    // than der.data() itself.
    i2d_X509(certificate.get(), &out);
    return {key, der};
}

// RSA-OAEP SHA-256 decryption; empty when it fails.
QByteArray rsaDecrypt(EVP_PKEY *key, const QByteArray &cipher)
{
    // The context is freed by the unique_ptr on every return path, including the early failures.
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new(key, nullptr), EVP_PKEY_CTX_free);
    // Padding, OAEP digest and MGF1 digest must all be SHA-256 to match what the client uses; a
    // mismatch makes decryption fail and the function return empty.
    if (EVP_PKEY_decrypt_init(context.get()) <= 0
        || EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) <= 0
        || EVP_PKEY_CTX_set_rsa_oaep_md(context.get(), EVP_sha256()) <= 0
        || EVP_PKEY_CTX_set_rsa_mgf1_md(context.get(), EVP_sha256()) <= 0)
        return {};
    const auto *in = reinterpret_cast<const unsigned char *>(cipher.constData());
    size_t size = 0;
    // First call with a null output only reports an upper bound for the plaintext size.
    if (EVP_PKEY_decrypt(context.get(), nullptr, &size, in, cipher.size()) <= 0)
        return {};
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (EVP_PKEY_decrypt(context.get(), reinterpret_cast<unsigned char *>(out.data()), &size, in,
                         cipher.size())
        <= 0)
        return {};
    // The second call replaces `size` with the real plaintext length, which can be shorter than
    // the bound, so the buffer is trimmed to it.
    out.resize(qsizetype(size));
    return out;
}

// AES-256-CBC with PKCS#7 decryption; nullopt when the key or the padding is wrong.
std::optional<QByteArray> aesDecrypt(const QByteArray &key, const QByteArray &iv,
                                     const QByteArray &cipher)
{
    // The cipher context is released by the unique_ptr whatever branch returns.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
    // One spare block of 16 bytes beyond the cipher text covers what the update step may write
    // before the final step strips the padding.
    QByteArray out(cipher.size() + 16, Qt::Uninitialized);
    int written = 0;
    int last = 0;
    auto *target = reinterpret_cast<unsigned char *>(out.data());
    // Key and IV lengths are checked first so OpenSSL never reads past a short key or IV; the
    // chain stops at the first failing step.
    if (key.size() != 32 || iv.size() != 16
        || EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()),
                              reinterpret_cast<const unsigned char *>(iv.constData()))
            != 1
        || EVP_DecryptUpdate(context.get(), target, &written,
                             reinterpret_cast<const unsigned char *>(cipher.constData()),
                             int(cipher.size()))
            != 1
        || EVP_DecryptFinal_ex(context.get(), target + written, &last) != 1)
        return std::nullopt;
    // Plaintext length is what the update wrote plus what the final step wrote; a 32-byte cipher
    // text of two blocks with 5 padding bytes ends as 27 bytes.
    out.resize(written + last);
    return out;
}

// Base64 of the SHA-256 digest, not hex: this form is compared with the hashes clients send and is
// returned in invoiceHash and UPO fields.
QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toBase64());
}

// Compact JSON keeps bodies on one line; every answer body built here goes through it.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Times are always sent in UTC with milliseconds, whatever the local time zone.
QString iso(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

// Only the token and NIP given here are accepted by the authentication step; the schema checker
// validates every decrypted invoice.
KsefStandIn::KsefStandIn(const QString &token, const QString &nip, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_token(token)
    , m_nip(nip)
    , m_schema(std::make_unique<Schema>())
{
    // Two separate key pairs: one decrypts the KSeF token, the other the session's symmetric key,
    // matching the two certificate usages published later.
    std::tie(m_tokenKey, m_tokenCertificate) = makeKey("KSeF stand-in token key");
    std::tie(m_sessionKey, m_sessionCertificate) = makeKey("KSeF stand-in session key");
}

// Defined here, where Schema is a complete type, so the unique_ptr member can destroy it.
KsefStandIn::~KsefStandIn() = default;

// Returns the base URL including /v2, which handleRequest strips again; an empty string means
// listening failed. Passing port 0 lets the system pick a free port, and the URL carries the one
// actually bound.
QString KsefStandIn::start(quint16 port)
{
    const quint16 bound = listen(QHostAddress::LocalHost, port);
    return bound ? QStringLiteral("http://127.0.0.1:%1/v2").arg(bound) : QString();
}

int KsefStandIn::requests(const QString &pathPattern, const QString &method) const
{
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(pathPattern));
    int n = 0;
    // Each request is recorded once in handleRequest, including those answered by a fault or a
    // 401.
    for (const auto &[m, path] : m_seen)
        n += (method.isEmpty() || m == method) && pattern.match(path).hasMatch() ? 1 : 0;
    return n;
}

// Looks up the key built from the configured NIP, so only invoices whose seller NIP equals it are
// found; an unknown number gives an empty string.
QString KsefStandIn::ksefNumberOf(const QString &invoiceNumber) const
{
    return m_numbers.value(m_nip + '|' + invoiceNumber).first;
}

// Linear search over received invoices; empty when no invoice has that KSeF number.
QByteArray KsefStandIn::documentOf(const QString &ksefNumber) const
{
    for (const Invoice &invoice : m_invoices) {
        if (invoice.ksefNumber == ksefNumber)
            return invoice.document;
    }
    return {};
}

// Each call increments the shared counter, so every reference and any KSeF number made right after
// differ; with counter 1 and kind CR it yields yyyyMMdd-CR-0000000001-0000001EEF-01, since 7919 is
// 1EEF in hex.
QString KsefStandIn::reference(const char *kind)
{
    // 36 characters, like KSeF's: date, kind, two groups of ten and a check of two.
    ++m_counter;
    return QStringLiteral("%1-%2-%3-%4-%5")
        .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")), QLatin1String(kind))
        .arg(m_counter, 10, 16, QLatin1Char('0'))
        .arg(m_counter * 7919, 10, 16, QLatin1Char('0'))
        .arg(m_counter % 256, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// No answer is written; aborting the socket makes the client see a dropped connection.
void KsefStandIn::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    socket->abort();
}

// Every request is answered here and true is returned, so the missing handler is not used for
// regular paths.
bool KsefStandIn::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Only GET and POST are mapped; any other method is recorded as OTHER and so matches no route.
    static const char *const kMethods[] = {"GET", "POST", "DELETE", "PUT"};
    QString method = QStringLiteral("OTHER");
    const QHttpServerRequest::Method m = request.method();
    if (m == QHttpServerRequest::Method::Get)
        method = QString::fromLatin1(kMethods[0]);
    else if (m == QHttpServerRequest::Method::Post)
        method = QString::fromLatin1(kMethods[1]);
    // Paths are stored and routed without the /v2 prefix, so /v2/auth/challenge becomes
    // /auth/challenge, and fault and count patterns are written without it.
    QString path = request.url().path();
    if (path.startsWith(QLatin1String("/v2")))
        path.remove(0, 3);
    // Recording happens before faults and the hook, so injected failures are counted too.
    m_seen << std::make_pair(method, path);
    if (m_hook)
        m_hook(method, path);
    // Faults are tried in queue order and only the first whose pattern matches the whole path is
    // served.
    for (int i = 0; i < m_faults.size(); ++i) {
        Fault &fault = m_faults[i];
        if (!QRegularExpression(QRegularExpression::anchoredPattern(fault.path))
                 .match(path)
                 .hasMatch())
            continue;
        // The fault is copied before the count is decremented because removeAt invalidates the
        // reference; a fault queued with times 2 is served on two matching requests, then removed.
        const Fault met = fault;
        if (--fault.times <= 0)
            m_faults.removeAt(i);
        // A dropping fault aborts the connection without any status line, like a network failure.
        if (met.drop) {
            socket->abort();
            return true;
        }
        // A served fault answers with its status and a JSON status body, never reaching route, so
        // the simulated failure leaves no state changed.
        QHttpServerResponder responder = makeResponder(request, socket);
        responder.writeStatusLine(QHttpServerResponder::StatusCode(met.status));
        QByteArray body = json(
            {{QStringLiteral("status"),
              QJsonObject {{QStringLiteral("code"), met.status},
                           {QStringLiteral("description"), QStringLiteral("Błąd zasymulowany")},
                           {QStringLiteral("details"), QJsonArray()}}}});
        responder.writeHeader("Content-Type", "application/json");
        responder.writeHeader("Content-Length", QByteArray::number(body.size()));
        // A negative retryAfter means no Retry-After header is sent.
        if (met.retryAfter >= 0)
            responder.writeHeader("Retry-After", QByteArray::number(met.retryAfter));
        responder.writeBody(body);
        return true;
    }
    // Content-Type and Content-Length come before the extra headers the answer carries, such as
    // the UPO hash.
    const Answer answer = route(method, path, request);
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(QHttpServerResponder::StatusCode(answer.status));
    responder.writeHeader("Content-Type", answer.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(answer.body.size()));
    for (const auto &[name, value] : answer.headers)
        responder.writeHeader(name, value);
    responder.writeBody(answer.body);
    return true;
}

// Every error answer is also appended to the complaints as "code description details", so tests
// can inspect what the client got wrong.
KsefStandIn::Answer KsefStandIn::error(int status, int code, const QString &description,
                                       const QString &details)
{
    m_complaints << QStringLiteral("%1 %2 %3").arg(code).arg(description, details);
    QJsonArray list {QJsonObject {{QStringLiteral("exceptionCode"), code},
                                  {QStringLiteral("exceptionDescription"), description},
                                  {QStringLiteral("details"), QJsonArray {details}}}};
    return {.status = status,
            .body = json({{QStringLiteral("exception"),
                           QJsonObject {{QStringLiteral("exceptionDetailList"), list}}}})};
}

// The header must be exactly "Bearer " followed by a token in the given set; the seven characters
// of that prefix are skipped before the lookup.
bool KsefStandIn::authorised(const QHttpServerRequest &request,
                             const QSet<QByteArray> &tokens) const
{
    const QByteArray header = request.value("Authorization");
    return header.startsWith("Bearer ") && tokens.contains(header.mid(7));
}

// Dispatches on method and path, in order; a body that is not a JSON object becomes an empty
// object, so missing fields compare as empty strings or zero.
KsefStandIn::Answer KsefStandIn::route(const QString &method, const QString &path,
                                       const QHttpServerRequest &request)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // 401 answers use the problem+json form, unlike the other errors built by error().
    const Answer unauthorised {
        .status = 401,
        .body = json({{QStringLiteral("title"), QStringLiteral("Unauthorized")},
                      {QStringLiteral("status"), 401},
                      {QStringLiteral("detail"), QStringLiteral("Brak ważnego tokena.")}}),
        .contentType = "application/problem+json"};

    // The public-key list needs no token; it publishes both certificates with the usage each key
    // serves.
    if (method == QLatin1String("GET")
        && path == QLatin1String("/security/public-key-certificates")) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // publicKeyId is the Base64 SHA-256 of the certificate's DER, and the validity window
        // always covers now.
        const auto entry = [&](const QByteArray &der, const char *usage) {
            return QJsonObject {
                {QStringLiteral("certificate"), QString::fromLatin1(der.toBase64())},
                {QStringLiteral("certificateId"), QStringLiteral("c1")},
                {QStringLiteral("publicKeyId"), sha256(der)},
                {QStringLiteral("validFrom"), iso(now.addDays(-1))},
                {QStringLiteral("validTo"), iso(now.addYears(1))},
                {QStringLiteral("usage"), QJsonArray {QString::fromLatin1(usage)}}};
        };
        return {.body
                = QJsonDocument(QJsonArray {entry(m_tokenCertificate, "KsefTokenEncryption"),
                                            entry(m_sessionCertificate, "SymmetricKeyEncryption")})
                      .toJson(QJsonDocument::Compact)};
    }
    // A challenge remembers its timestamp in milliseconds, which the encrypted token must later
    // carry.
    if (method == QLatin1String("POST") && path == QLatin1String("/auth/challenge")) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString challenge = reference("CR");
        m_challenges.insert(challenge, now.toMSecsSinceEpoch());
        return {.body = json({{QStringLiteral("challenge"), challenge},
                              {QStringLiteral("timestamp"), iso(now)},
                              {QStringLiteral("timestampMs"), now.toMSecsSinceEpoch()},
                              {QStringLiteral("clientIp"), QStringLiteral("127.0.0.1")}})};
    }
    // The encrypted token is expected to decrypt to "token|timestampMs", e.g. "abc|12345"; the
    // last bar splits the two.
    if (method == QLatin1String("POST") && path == QLatin1String("/auth/ksef-token")) {
        const QString challenge = body.value(QStringLiteral("challenge")).toString();
        // Only a challenge still stored is accepted; each is removed below after one use, so
        // replaying it gets this error.
        if (!m_challenges.contains(challenge))
            return error(400, 21111, QStringLiteral("Nieprawidłowe wyzwanie autoryzacyjne."));
        const QJsonObject context = body.value(QStringLiteral("contextIdentifier")).toObject();
        if (context.value(QStringLiteral("type")).toString() != QLatin1String("Nip"))
            return error(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."),
                         QStringLiteral("contextIdentifier.type"));
        const QByteArray plain
            = rsaDecrypt(m_tokenKey.get(),
                         QByteArray::fromBase64(
                             body.value(QStringLiteral("encryptedToken")).toString().toLatin1()));
        // Only failing checks set a code here; a token that passes all three keeps the struct's
        // initial code, which the status poll reports.
        Authentication authentication {.token = reference("AT").toUtf8()};
        const qsizetype bar = plain.lastIndexOf('|');
        // An empty plaintext covers RSA decryption failure; a wrong token is tested before the
        // timestamp, and the NIP last.
        if (plain.isEmpty() || bar < 0 || QString::fromUtf8(plain.left(bar)) != m_token) {
            authentication.code = 450;
            authentication.details = QStringLiteral("Nieprawidłowy token");
        } else if (plain.mid(bar + 1).toLongLong() != m_challenges.value(challenge)) {
            authentication.code = 450;
            authentication.details = QStringLiteral("Nieprawidłowy czas tokena");
        } else if (context.value(QStringLiteral("value")).toString() != m_nip) {
            authentication.code = 415;
            authentication.details = QStringLiteral("Brak przypisanych uprawnień");
        }
        // The answer is 202 with a reference even when a check failed; the failure only shows when
        // the client polls the authentication status.
        m_challenges.remove(challenge);
        const QString ref = reference("AU");
        m_authentications.insert(ref, authentication);
        return {
            .status = 202,
            .body = json(
                {{QStringLiteral("referenceNumber"), ref},
                 {QStringLiteral("authenticationToken"),
                  QJsonObject {{QStringLiteral("token"), QString::fromUtf8(authentication.token)},
                               {QStringLiteral("validUntil"),
                                iso(QDateTime::currentDateTimeUtc().addSecs(600))}}}})};
    }
    // Status poll for /auth/{reference}; it must be authorised with that authentication's own
    // token, not an access token.
    if (method == QLatin1String("GET") && parts.size() == 2
        && parts.at(0) == QLatin1String("auth")) {
        auto it = m_authentications.find(parts.at(1));
        if (it == m_authentications.end()
            || request.value("Authorization") != "Bearer " + it->token)
            return unauthorised;
        Authentication &authentication = *it;
        QJsonObject status;
        if (authentication.code == 100) {
            // In progress once, then done: the client polls.
            status = {{QStringLiteral("code"), 100},
                      {QStringLiteral("description"), QStringLiteral("Uwierzytelnianie w toku")}};
            // Flipping to 200 here means redeem succeeds only after at least one poll.
            authentication.code = 200;
        } else if (authentication.code == 200) {
            status = {{QStringLiteral("code"), 200},
                      {QStringLiteral("description"),
                       QStringLiteral("Uwierzytelnianie zakończone sukcesem")}};
        } else {
            // Failure codes stay the same on every poll; 450 gets the wrong-token description and
            // others a general one.
            status = {{QStringLiteral("code"), authentication.code},
                      {QStringLiteral("description"),
                       authentication.code == 450
                           ? QStringLiteral("Uwierzytelnianie zakończone niepowodzeniem z powodu "
                                            "błędnego tokenu")
                           : QStringLiteral("Uwierzytelnianie zakończone niepowodzeniem")},
                      {QStringLiteral("details"), QJsonArray {authentication.details}}};
        }
        return {.body = json({{QStringLiteral("startDate"), iso(QDateTime::currentDateTimeUtc())},
                              {QStringLiteral("authenticationMethod"), QStringLiteral("Token")},
                              {QStringLiteral("status"), status}})};
    }
    // Redeem looks up the authentication by the bearer token, since the path carries no reference.
    if (method == QLatin1String("POST") && path == QLatin1String("/auth/token/redeem")) {
        for (Authentication &authentication : m_authentications) {
            if (request.value("Authorization") != "Bearer " + authentication.token)
                continue;
            // Each authentication yields tokens once; a second redeem or one before a successful
            // poll is rejected.
            if (authentication.code != 200 || authentication.redeemed)
                return error(400, 21301, QStringLiteral("Brak autoryzacji."));
            authentication.redeemed = true;
            const QByteArray access = reference("AC").toUtf8();
            const QByteArray refresh = reference("RF").toUtf8();
            m_accessTokens.insert(access);
            m_refreshTokens.insert(refresh);
            const QString until = iso(QDateTime::currentDateTimeUtc().addSecs(900));
            return {.body
                    = json({{QStringLiteral("accessToken"),
                             QJsonObject {{QStringLiteral("token"), QString::fromUtf8(access)},
                                          {QStringLiteral("validUntil"), until}}},
                            {QStringLiteral("refreshToken"),
                             QJsonObject {{QStringLiteral("token"), QString::fromUtf8(refresh)},
                                          {QStringLiteral("validUntil"), until}}}})};
        }
        return unauthorised;
    }
    // Refresh adds a new access token without removing older ones, so earlier access tokens keep
    // working.
    if (method == QLatin1String("POST") && path == QLatin1String("/auth/token/refresh")) {
        if (!authorised(request, m_refreshTokens))
            return unauthorised;
        const QByteArray access = reference("AC").toUtf8();
        m_accessTokens.insert(access);
        return {.body
                = json({{QStringLiteral("accessToken"),
                         QJsonObject {{QStringLiteral("token"), QString::fromUtf8(access)},
                                      {QStringLiteral("validUntil"),
                                       iso(QDateTime::currentDateTimeUtc().addSecs(900))}}}})};
    }

    // Everything below needs an access token.
    if (!authorised(request, m_accessTokens))
        return unauthorised;
    // Opening a session demands form FA (3), schema 1-0E, value FA exactly; any other combination
    // is a validation error.
    if (method == QLatin1String("POST") && path == QLatin1String("/sessions/online")) {
        const QJsonObject form = body.value(QStringLiteral("formCode")).toObject();
        if (form.value(QStringLiteral("systemCode")).toString() != QLatin1String("FA (3)")
            || form.value(QStringLiteral("schemaVersion")).toString() != QLatin1String("1-0E")
            || form.value(QStringLiteral("value")).toString() != QLatin1String("FA"))
            return error(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."),
                         QStringLiteral("formCode"));
        const QJsonObject encryption = body.value(QStringLiteral("encryption")).toObject();
        Session session {
            .key = rsaDecrypt(
                m_sessionKey.get(),
                QByteArray::fromBase64(encryption.value(QStringLiteral("encryptedSymmetricKey"))
                                           .toString()
                                           .toLatin1())),
            .iv = QByteArray::fromBase64(
                encryption.value(QStringLiteral("initializationVector")).toString().toLatin1())};
        // A failed RSA decryption gives an empty key, so this size check also catches a key
        // encrypted for the wrong certificate.
        if (session.key.size() != 32 || session.iv.size() != 16)
            return error(400, 21405, QStringLiteral("Błąd walidacji danych wejściowych."),
                         QStringLiteral("encryption"));
        const QString ref = reference("SO");
        m_sessions.insert(ref, session);
        return {.status = 201,
                .body = json({{QStringLiteral("referenceNumber"), ref},
                              {QStringLiteral("validUntil"),
                               iso(QDateTime::currentDateTimeUtc().addSecs(3600))}})};
    }
    // Upload path is /sessions/online/{session}/invoices; the session reference is the third path
    // part.
    if (method == QLatin1String("POST") && parts.size() == 4
        && parts.at(0) == QLatin1String("sessions") && parts.at(1) == QLatin1String("online")
        && parts.at(3) == QLatin1String("invoices"))
        return receiveInvoice(parts.at(2), request.body());
    if (method == QLatin1String("POST") && parts.size() == 4
        && parts.at(0) == QLatin1String("sessions") && parts.at(1) == QLatin1String("online")
        && parts.at(3) == QLatin1String("close")) {
        // Closing only marks the session closed; later uploads to it are refused, but its invoices
        // can still be polled.
        auto it = m_sessions.find(parts.at(2));
        if (it == m_sessions.end())
            return error(400, 21173,
                         QStringLiteral("Brak sesji o wskazanym numerze referencyjnym."));
        it->open = false;
        return {.status = 204, .body = {}, .contentType = "text/plain"};
    }
    if (method == QLatin1String("GET") && parts.size() == 4
        && parts.at(0) == QLatin1String("sessions") && parts.at(2) == QLatin1String("invoices")) {
        // The invoice must also belong to the session named in the path; a reference from another
        // session is reported as not found.
        auto it = m_invoices.find(parts.at(3));
        if (it == m_invoices.end() || it->session != parts.at(1))
            return error(404, 21178, QStringLiteral("Nie znaleziono faktury."));
        Invoice &invoice = *it;
        // Each invoice answers "processing" (150) while polls remain, then its final status.
        if (invoice.pollsLeft > 0) {
            --invoice.pollsLeft;
            return {.body
                    = json({{QStringLiteral("ordinalNumber"), 1},
                            {QStringLiteral("referenceNumber"), invoice.reference},
                            {QStringLiteral("invoiceHash"), sha256(invoice.document)},
                            {QStringLiteral("invoicingDate"), iso(QDateTime::currentDateTimeUtc())},
                            {QStringLiteral("status"),
                             QJsonObject {{QStringLiteral("code"), 150},
                                          {QStringLiteral("description"),
                                           QStringLiteral("Trwa przetwarzanie")}}}})};
        }
        return invoiceStatus(invoice);
    }
    if (method == QLatin1String("GET") && parts.size() == 6
        && parts.at(0) == QLatin1String("sessions") && parts.at(2) == QLatin1String("invoices")
        && parts.at(3) == QLatin1String("ksef") && parts.at(5) == QLatin1String("upo")) {
        // The UPO exists only for an accepted invoice of the named session with that KSeF number.
        for (const Invoice &invoice : std::as_const(m_invoices)) {
            if (invoice.ksefNumber == parts.at(4) && invoice.session == parts.at(1)
                && invoice.code == 200) {
                const QByteArray upo = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Potwierdzenie>"
                                       "<NumerReferencyjnySesji>"
                    + invoice.session.toUtf8() + "</NumerReferencyjnySesji><NumerKSeFDokumentu>"
                    + invoice.ksefNumber.toUtf8() + "</NumerKSeFDokumentu><SkrotDokumentu>"
                    + sha256(invoice.document).toUtf8() + "</SkrotDokumentu></Potwierdzenie>";
                // x-ms-meta-hash carries the Base64 SHA-256 of the UPO body itself, so a client
                // can check what it downloaded.
                return {.body = upo,
                        .contentType = "application/xml",
                        .headers = {{"x-ms-meta-hash", sha256(upo).toLatin1()}}};
            }
        }
        return error(404, 21178, QStringLiteral("Nie znaleziono UPO."));
    }
    // Unknown paths give 404 with code 0 and the path in the details, which also lands in the
    // complaints.
    return error(404, 0, QStringLiteral("Nieznany adres"), path);
}

KsefStandIn::Answer KsefStandIn::receiveInvoice(const QString &sessionReference,
                                                const QByteArray &requestBody)
{
    // Sending requires an existing, still open session; both failures leave no invoice record.
    auto session = m_sessions.find(sessionReference);
    if (session == m_sessions.end())
        return error(400, 21173, QStringLiteral("Brak sesji o wskazanym numerze referencyjnym."));
    if (!session->open)
        return error(400, 21180, QStringLiteral("Status sesji nie pozwala na wykonanie operacji."));
    const QJsonObject body = QJsonDocument::fromJson(requestBody).object();
    const QByteArray encrypted = QByteArray::fromBase64(
        body.value(QStringLiteral("encryptedInvoiceContent")).toString().toLatin1());
    // The hash and size of the encrypted content are checked before decrypting; a mismatch is
    // answered at once and, unlike later failures, creates no invoice record and is not counted.
    if (body.value(QStringLiteral("encryptedInvoiceHash")).toString() != sha256(encrypted)
        || body.value(QStringLiteral("encryptedInvoiceSize")).toInteger() != encrypted.size())
        return error(400, 21402, QStringLiteral("Nieprawidłowy rozmiar pliku."),
                     QStringLiteral("Skrót lub rozmiar zaszyfrowanej faktury się nie zgadza."));
    // From here on every upload is counted, its offlineMode flag recorded, and an invoice record
    // kept whatever its outcome.
    const std::optional<QByteArray> plain = aesDecrypt(session->key, session->iv, encrypted);
    Invoice invoice {.session = sessionReference, .reference = reference("EE")};
    ++m_invoicesReceived;
    m_offlineModes << body.value(QStringLiteral("offlineMode")).toBool();
    // Decryption failure (435) is tested first, then hash and size of the plaintext (430), then
    // the schema (450).
    if (!plain) {
        invoice.code = 435;
        invoice.description = QStringLiteral("Błąd odszyfrowania pliku");
    } else if (body.value(QStringLiteral("invoiceHash")).toString() != sha256(*plain)
               || body.value(QStringLiteral("invoiceSize")).toInteger() != plain->size()) {
        invoice.code = 430;
        invoice.description = QStringLiteral("Błąd weryfikacji pliku faktury");
        invoice.details << QStringLiteral("Skrót lub rozmiar faktury się nie zgadza.");
        m_complaints << invoice.details;
    } else if (const QStringList errors = m_schema->errors(*plain); !errors.isEmpty()) {
        invoice.code = 450;
        invoice.description = QStringLiteral("Błąd weryfikacji semantyki dokumentu faktury");
        invoice.details = errors;
        m_complaints << errors;
    } else {
        // The document is stored before the rejection and duplicate checks, so rejected and
        // duplicate invoices keep their XML too.
        invoice.document = *plain;
        const Document document(*plain);
        const QString number = document.value(QStringLiteral("Fa/P_2"));
        const QString nip = document.value(QStringLiteral("Podmiot1/DaneIdentyfikacyjne/NIP"));
        // Duplicates are keyed by seller NIP and invoice number, so the same number from another
        // NIP is accepted.
        const QString key = nip + '|' + number;
        // Rejections queued for an invoice number turn an otherwise valid invoice into a 450 with
        // the queued details.
        if (m_rejections.contains(number)) {
            invoice.code = 450;
            invoice.description = QStringLiteral("Błąd weryfikacji semantyki dokumentu faktury");
            invoice.details << m_rejections.value(number);
        } else if (m_numbers.contains(key)) {
            invoice.code = 440;
            invoice.description = QStringLiteral("Duplikat faktury");
            invoice.originalKsefNumber = m_numbers.value(key).first;
            invoice.originalSession = m_numbers.value(key).second;
        } else {
            invoice.code = 200;
            invoice.description = QStringLiteral("Sukces");
            invoice.acquired = QDateTime::currentDateTimeUtc();
            // The counter here is the value reference("EE") just set, so each accepted invoice
            // gets a distinct number; with counter 1 the middle group is 000000019919, as 104729
            // is 19919 in hex, and the check is 01.
            invoice.ksefNumber = QStringLiteral("%1-%2-%3-%4")
                                     .arg(nip, QDate::currentDate().toString("yyyyMMdd"))
                                     .arg(m_counter * 104729, 12, 16, QLatin1Char('0'))
                                     .arg(m_counter % 256, 2, 16, QLatin1Char('0'))
                                     .toUpper();
            // The KSeF number and session are remembered so a later duplicate can report them and
            // ksefNumberOf can find them.
            m_numbers.insert(key, {invoice.ksefNumber, sessionReference});
        }
    }
    // Records are keyed by the invoice reference returned here, which the client then polls.
    m_invoices.insert(invoice.reference, invoice);
    return {.status = 202, .body = json({{QStringLiteral("referenceNumber"), invoice.reference}})};
}

// Builds the final status; details appear only when present, and the original session and number
// only for duplicates.
KsefStandIn::Answer KsefStandIn::invoiceStatus(const Invoice &invoice)
{
    QJsonObject status {{QStringLiteral("code"), invoice.code},
                        {QStringLiteral("description"), invoice.description}};
    if (!invoice.details.isEmpty())
        status.insert(QStringLiteral("details"), QJsonArray::fromStringList(invoice.details));
    if (invoice.code == 440)
        status.insert(
            QStringLiteral("extensions"),
            QJsonObject {
                {QStringLiteral("originalSessionReferenceNumber"), invoice.originalSession},
                {QStringLiteral("originalKsefNumber"), invoice.originalKsefNumber}});
    // invoiceHash is computed from the stored document, which stays empty for invoices that failed
    // decryption, hash or schema checks.
    QJsonObject answer {{QStringLiteral("ordinalNumber"), 1},
                        {QStringLiteral("referenceNumber"), invoice.reference},
                        {QStringLiteral("invoiceHash"), sha256(invoice.document)},
                        {QStringLiteral("invoicingDate"), iso(QDateTime::currentDateTimeUtc())},
                        {QStringLiteral("status"), status}};
    // Only accepted invoices carry a KSeF number and acquisition date.
    if (invoice.code == 200) {
        answer.insert(QStringLiteral("ksefNumber"), invoice.ksefNumber);
        answer.insert(QStringLiteral("acquisitionDate"), iso(invoice.acquired));
    }
    return {.body = json(answer)};
}

} // namespace garo::test
