/*
 * Keeps one ksef_faktury row per invoice: the FA(3) XML made once, its SHA-256, and what KSeF
 * reported about sending it. ensureKsefRecord makes the row when first needed and returns the
 * stored one from then on, so the document is not rebuilt from data changed later. The mark
 * functions then set kf_status: 1 in a session, 2 accepted, 3 rejected, 0 back to not sent.
 * invoicesAwaitingKsef and ksefBacklog use the same filter, and ksefVerificationLink builds the
 * verification link from the record's seller NIP, issue date and hash.
 */
#include "ksefrecord.h"

#include "invoicerows.h"
#include "ksefinvoice.h"
#include "ksefrules.h"

#include "data/connection.h"
#include "data/transaction.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QVariant>

namespace garo {

namespace {

// The inner join skips a record whose invoice row is gone; number, date and seller NIP come from
// faktury for the verification link.
const QString kRecordStatement = QStringLiteral(
    "SELECT kf_fv_id, kf_xml, kf_sha256, kf_status, kf_nr_ksef, kf_data_przyjecia, kf_upo,"
    " kf_blad_kod, kf_blad_opis, kf_sesja_ref, kf_faktura_ref, kf_wyslano, fv_nr, fv_data,"
    " fv_sp_nip FROM ksef_faktury INNER JOIN faktury ON fv_id = kf_fv_id"
    " WHERE kf_fv_id = :fv_id");

// An empty text is bound as a NULL typed as a string, so the column holds NULL rather than an
// empty string.
QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

// A NULL typed as an integer, bound where an error code of 0 means none.
QVariant nullInt()
{
    return QVariant(QMetaType(QMetaType::Int));
}

// The description cut to its column, so that a long answer of KSeF never fails the save.
QString errorColumn(const QString &text)
{
    // Keeps the first 2000 characters; a shorter text is unchanged.
    return text.left(2000);
}

} // namespace

// A value outside the four gives an empty string.
QString ksefStatusText(KsefStatus status)
{
    switch (status) {
    case KsefStatus::ToSend:
        return QStringLiteral("do wysłania");
    case KsefStatus::Sent:
        return QStringLiteral("wysłana");
    case KsefStatus::Accepted:
        return QStringLiteral("przyjęta");
    case KsefStatus::Rejected:
        return QStringLiteral("odrzucona");
    }
    return {};
}

// The hash of the exact stored bytes, as standard Base64; ksefVerificationLink decodes it again.
QString ksefHash(const QByteArray &bytes)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toBase64());
}

// nullopt when the invoice has no record; NULL columns read as empty, zero or invalid, so a
// missing error code gives 0.
std::optional<KsefRecord> readKsefRecord(const QSqlDatabase &db, int invoiceKey)
{
    QSqlQuery q = runStatement(db, kRecordStatement, {invoiceKey});
    if (!q.next())
        return std::nullopt;
    return KsefRecord {
        .invoiceKey = q.value(0).toInt(),
        .xml = q.value(1).toByteArray(),
        .sha256 = q.value(2).toString(),
        .status = KsefStatus(q.value(3).toInt()),
        .ksefNumber = q.value(4).toString(),
        .acceptedAt = q.value(5).toDateTime(),
        .upo = q.value(6).toByteArray(),
        .errorCode = q.value(7).toInt(),
        .errorText = q.value(8).toString(),
        .sessionReference = q.value(9).toString(),
        .invoiceReference = q.value(10).toString(),
        .sentAt = q.value(11).toDateTime(),
        .invoiceNumber = q.value(12).toString(),
        .issueDate = q.value(13).toDate(),
        .sellerNip = ksefDigitsOnly(q.value(14).toString()),
    };
}

// A record already there is returned as it is, even when the invoice has changed since; only a
// first call reads the invoice, checks it and makes the document.
KsefRecord ensureKsefRecord(const QSqlDatabase &db, int invoiceKey, const KsefOptions &options)
{
    if (std::optional<KsefRecord> record = readKsefRecord(db, invoiceKey))
        return *record;
    const std::optional<KsefInvoice> invoice = readKsefInvoice(db, invoiceKey);
    if (!invoice)
        throw KsefRefusal(
            {QStringLiteral("Nie ma faktury o numerze systemowym %1.").arg(invoiceKey)});
    // The document names the corrected invoice by its KSeF number, which it has only once
    // accepted: made before, it would name an invoice "issued outside KSeF" for good.
    if (invoice->correction && invoice->correction->correctedKsefNumber.isEmpty())
        throw KsefRefusal({QStringLiteral("Korektę %1 wysyła się do KSeF dopiero wtedy, gdy"
                                          " faktura korygowana %2 ma numer KSeF: najpierw"
                                          " wyślij fakturę %2.")
                               .arg(invoice->number, invoice->correction->correctedNumber)});
    // Raises KsefRefusal before anything is stored when the invoice cannot be exported.
    const QByteArray xml = ksefDocument(*invoice, options);
    // Another workstation making the same record at the same moment keeps the one made first:
    // the insert adds nothing when a record is there.
    runStatement(db,
                 QStringLiteral("MERGE INTO ksef_faktury USING rdb$database ON kf_fv_id = ?"
                                " WHEN NOT MATCHED THEN INSERT (kf_fv_id, kf_xml, kf_sha256)"
                                " VALUES (?, ?, ?)"),
                 {invoiceKey, invoiceKey, xml, ksefHash(xml)});
    // Read back instead of built from `xml`, so the caller gets the row that was kept, which may
    // hold another workstation's document and hash.
    std::optional<KsefRecord> record = readKsefRecord(db, invoiceKey);
    if (!record)
        throw Error(QStringLiteral("Nie zapisano dokumentu KSeF faktury %1.").arg(invoiceKey));
    return *record;
}

// Only a refusal is swallowed; a database error or any other Error still reaches the caller.
void recordIssuedInvoice(const QSqlDatabase &db, int invoiceKey)
{
    try {
        ensureKsefRecord(db, invoiceKey);
    } catch (const KsefRefusal &) {
        // The send or the first print makes it, telling the user what to fix.
    }
}

// Clears the invoice reference and any earlier error, and stamps the send time with the database's
// clock.
void markKsefInSession(const QSqlDatabase &db, int invoiceKey, const QString &sessionReference)
{
    runStatement(db,
                 QStringLiteral("UPDATE ksef_faktury SET kf_status = 1, kf_sesja_ref = ?,"
                                " kf_faktura_ref = NULL, kf_wyslano = CURRENT_TIMESTAMP,"
                                " kf_blad_kod = NULL, kf_blad_opis = NULL WHERE kf_fv_id = ?"),
                 {sessionReference, invoiceKey});
}

void markKsefInvoiceReference(const QSqlDatabase &db, int invoiceKey,
                              const QString &invoiceReference)
{
    runStatement(db,
                 QStringLiteral("UPDATE ksef_faktury SET kf_faktura_ref = ? WHERE kf_fv_id = ?"),
                 {invoiceReference, invoiceKey});
}

// An invalid `acceptedAt` stores the current local time; a valid one is stored converted to local
// time.
void markKsefAccepted(const QSqlDatabase &db, int invoiceKey, const QString &ksefNumber,
                      const QDateTime &acceptedAt)
{
    runStatement(db,
                 QStringLiteral("UPDATE ksef_faktury SET kf_status = 2, kf_nr_ksef = ?,"
                                " kf_data_przyjecia = ?, kf_blad_kod = NULL, kf_blad_opis = NULL"
                                " WHERE kf_fv_id = ?"),
                 {ksefNumber,
                  acceptedAt.isValid() ? QVariant(acceptedAt.toLocalTime())
                                       : QVariant(QDateTime::currentDateTime()),
                  invoiceKey});
}

// The session and invoice references stay as they were, and the error text is cut to its column.
void markKsefRejected(const QSqlDatabase &db, int invoiceKey, int code, const QString &text)
{
    runStatement(db,
                 QStringLiteral("UPDATE ksef_faktury SET kf_status = 3, kf_blad_kod = ?,"
                                " kf_blad_opis = ? WHERE kf_fv_id = ?"),
                 {code, errorColumn(text), invoiceKey});
}

// The kf_status <> 2 guard means an accepted record is never set back; a code of 0 and an empty
// text are both stored as NULL.
void markKsefNotSent(const QSqlDatabase &db, int invoiceKey, int code, const QString &text)
{
    runStatement(db,
                 QStringLiteral("UPDATE ksef_faktury SET kf_status = 0, kf_sesja_ref = NULL,"
                                " kf_faktura_ref = NULL, kf_blad_kod = ?, kf_blad_opis = ?"
                                " WHERE kf_fv_id = ? AND kf_status <> 2"),
                 {code ? QVariant(code) : nullInt(), textOrNull(errorColumn(text)), invoiceKey});
}

// Only the error columns change; the status stays as it is.
void setKsefError(const QSqlDatabase &db, int invoiceKey, int code, const QString &text)
{
    runStatement(db,
                 QStringLiteral("UPDATE ksef_faktury SET kf_blad_kod = ?, kf_blad_opis = ?"
                                " WHERE kf_fv_id = ?"),
                 {code ? QVariant(code) : nullInt(), textOrNull(errorColumn(text)), invoiceKey});
}

void storeKsefUpo(const QSqlDatabase &db, int invoiceKey, const QByteArray &upo)
{
    runStatement(db, QStringLiteral("UPDATE ksef_faktury SET kf_upo = ? WHERE kf_fv_id = ?"),
                 {upo, invoiceKey});
}

// Invoices without fv_nr_ksef that have no record yet, or one at status 0 or 1; rejected ones are
// left out. The oldest issue date comes first, with fv_id deciding between equal dates.
QList<int> invoicesAwaitingKsef(const QSqlDatabase &db)
{
    QSqlQuery q = runStatement(db,
                               QStringLiteral("SELECT fv_id FROM faktury LEFT JOIN ksef_faktury"
                                              " ON kf_fv_id = fv_id WHERE fv_nr_ksef IS NULL AND"
                                              " (kf_status IS NULL OR kf_status IN (0, 1))"
                                              " ORDER BY fv_data, fv_id"));
    QList<int> keys;
    while (q.next())
        keys << q.value(0).toInt();
    return keys;
}

KsefBacklog ksefBacklog(const QSqlDatabase &db)
{
    QSqlQuery q
        = runStatement(db,
                       QStringLiteral("SELECT COUNT(*), MIN(fv_data) FROM faktury LEFT JOIN"
                                      " ksef_faktury ON kf_fv_id = fv_id WHERE fv_nr_ksef IS NULL"
                                      " AND (kf_status IS NULL OR kf_status IN (0, 1))"));
    // The aggregate always gives one row: with nothing waiting the count is 0 and the date null.
    q.next();
    return {.count = q.value(0).toInt(), .oldest = q.value(1).toDate()};
}

QString ksefVerificationLink(const QString &qrBase, const QString &sellerNip,
                             const QDate &issueDate, const QString &sha256Base64)
{
    // The stored hash is standard Base64; it is decoded and encoded again URL-safe without
    // padding. Every trailing slash of the base is dropped so the path never holds "//", the NIP
    // keeps only its digits, and the date is written as dd-MM-yyyy.
    const QByteArray hash = QByteArray::fromBase64(sha256Base64.toLatin1());
    QString base = qrBase;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QStringLiteral("%1/invoice/%2/%3/%4")
        .arg(base, ksefDigitsOnly(sellerNip), issueDate.toString(QStringLiteral("dd-MM-yyyy")),
             QString::fromLatin1(
                 hash.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
}

} // namespace garo
