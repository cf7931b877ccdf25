#pragma once

#include "ksefdocument.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// What KSeF knows of each invoice (table ksef_faktury): the FA(3) document made once when the
// invoice is issued, its SHA-256, and how far sending it has gone. Every send and every printed
// verification code uses the stored bytes, never a document made again.
namespace garo {

enum class KsefStatus {
    ToSend = 0, // "do wysłania": not in KSeF yet
    Sent = 1, // "wysłana": inside a session; KSeF may have it, its answer is not known yet
    Accepted = 2, // "przyjęta": has its KSeF number
    Rejected = 3, // "odrzucona": KSeF refused the document
};

// The status as the windows show it: "do wysłania", "wysłana", "przyjęta", "odrzucona".
QString ksefStatusText(KsefStatus status);

struct KsefRecord
{
    int invoiceKey = 0; // KF_FV_ID
    QByteArray xml = {}; // the document, byte for byte as sent
    QString sha256 = {}; // its SHA-256 in Base64
    KsefStatus status = KsefStatus::ToSend;
    QString ksefNumber = {};
    QDateTime acceptedAt = {}; // when KSeF gave the number
    QByteArray upo = {}; // the UPO document, once fetched
    int errorCode = 0; // the last error: KSeF's code (0: none)
    QString errorText = {}; // and its description
    QString sessionReference = {}; // of the last send
    QString invoiceReference = {}; // of the last send; empty until KSeF answered the send
    QDateTime sentAt = {}; // when the invoice last went into a session
    // From the invoice itself: what the verification link and the send need.
    QString invoiceNumber = {}; // FV_NR
    QDate issueDate = {}; // FV_DATA
    QString sellerNip = {}; // FV_SP_NIP
};

// The SHA-256 of `bytes` in Base64, as KSeF takes invoice hashes.
QString ksefHash(const QByteArray &bytes);

// The record of invoice `invoiceKey`, or nullopt when none has been made. DbError when refused.
std::optional<KsefRecord> readKsefRecord(const QSqlDatabase &db, int invoiceKey);

// The record of invoice `invoiceKey`, made first when there is none: the FA(3) document of the
// stored invoice, kept together with its hash. Raises KsefRefusal when the invoice cannot make
// a document (also for a key no invoice has, and for a correction whose corrected invoice
// has no KSeF number yet), DbError when the database refuses. Runs inside
// the caller's transaction when there is one.
KsefRecord ensureKsefRecord(const QSqlDatabase &db, int invoiceKey,
                            const KsefOptions &options = {});

// Makes the record of a just-issued invoice when its document can be made; an invoice whose
// data KSeF would refuse gets none now (the send or the first print tries again and says why).
void recordIssuedInvoice(const QSqlDatabase &db, int invoiceKey);

// The steps of a send, each saved at once so that a send broken off anywhere is found again.
// Into a session: status "wysłana", the session reference, no invoice reference yet.
void markKsefInSession(const QSqlDatabase &db, int invoiceKey, const QString &sessionReference);
// KSeF took the invoice into the session under `invoiceReference`.
void markKsefInvoiceReference(const QSqlDatabase &db, int invoiceKey,
                              const QString &invoiceReference);
// KSeF gave its number.
void markKsefAccepted(const QSqlDatabase &db, int invoiceKey, const QString &ksefNumber,
                      const QDateTime &acceptedAt);
// KSeF refused the document itself: status "odrzucona" with KSeF's code and description.
void markKsefRejected(const QSqlDatabase &db, int invoiceKey, int code, const QString &text);
// The invoice goes back to "do wysłania" with the reason why it is not in KSeF (KSeF says it
// has not got it); the session references are dropped. An accepted invoice stays as it is.
void markKsefNotSent(const QSqlDatabase &db, int invoiceKey, int code, const QString &text);
// Keeps the last error without changing the status.
void setKsefError(const QSqlDatabase &db, int invoiceKey, int code, const QString &text);
void storeKsefUpo(const QSqlDatabase &db, int invoiceKey, const QByteArray &upo);

// The invoices still to go to KSeF, oldest first: those without a record or "do wysłania", and
// those left inside a session ("wysłana"), whose fate a send looks up before sending anything.
QList<int> invoicesAwaitingKsef(const QSqlDatabase &db);

// How many invoices wait for KSeF and the issue date of the oldest (null when none).
struct KsefBacklog
{
    int count = 0;
    QDate oldest = {};
};
KsefBacklog ksefBacklog(const QSqlDatabase &db);

// The text shown when an invoice KSeF has (or may have) is to be deleted.
inline const QString kKsefDeleteRefusal
    = QStringLiteral("Faktura została wysłana do KSeF i nie można jej usunąć. Wysłaną fakturę "
                     "się koryguje (fakturą korygującą), a nie usuwa.");
// The database exception that refuses deleting such an invoice (trigger faktury_bd).
inline const QString kKsefDeleteException = QStringLiteral("E_FAKTURA_W_KSEF");

// The verification link (KOD I) of an invoice: `qrBase` ("https://qr.ksef.mf.gov.pl"), the
// seller's NIP, the issue date as DD-MM-RRRR and the Base64URL SHA-256 of the document.
QString ksefVerificationLink(const QString &qrBase, const QString &sellerNip,
                             const QDate &issueDate, const QString &sha256Base64);

} // namespace garo
