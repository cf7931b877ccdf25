#pragma once

#include "layout.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The verification code KOD I on a printed invoice: a QR code of the link to the invoice in
// KSeF (the seller's NIP, the issue date and the SHA-256 of the stored document), with the
// KSeF number under it, or "OFFLINE" while KSeF has not given one. An invoice without its KSeF
// number also carries KOD II, "CERTYFIKAT": the link to the check of the workshop's Offline
// certificate, signed with its key.
namespace garo {

struct KsefCode
{
    QString link;
    QString label; // the KSeF number or "OFFLINE"
    QString warning = {}; // printed beside an offline code
    QString certificateLink = {}; // KOD II; empty for an invoice with its KSeF number
};

// The code of invoice `fvId`, its document made first when it has none yet; nullopt when the
// invoice's data cannot make a document KSeF would take. KOD II is signed with the certificate
// kept in `certificatePath` (by default the workstation's, beside garo.ini). DbError when the
// database refuses.
std::optional<KsefCode> invoiceKsefCode(const QSqlDatabase &db, int fvId);
std::optional<KsefCode> invoiceKsefCode(const QSqlDatabase &db, int fvId,
                                        const QString &certificatePath);

// The modules of the QR code of `text` (error correction M), row by row, true for dark; the
// quiet zone is not included. Raises Error when the text cannot be encoded.
QList<QList<bool>> qrModules(const QString &text);

// The band of `code`: the QR code `size` mm wide at `x`, its label under it, KOD II beside it
// when there is one, and the warning to their right.
report::Band ksefCodeBand(const KsefCode &code, double x, double size, double right);

} // namespace garo
