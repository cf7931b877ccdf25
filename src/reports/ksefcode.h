#pragma once

#include "layout.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The verification code KOD I on a printed invoice: a QR code of the link to the invoice in
// KSeF (the seller's NIP, the issue date and the SHA-256 of the stored document), with the
// KSeF number under it, or "OFFLINE" while KSeF has not given one.
namespace garo {

struct KsefCode
{
    QString link;
    QString label; // the KSeF number or "OFFLINE"
    QString warning = {}; // printed beside an offline code
};

// The code of invoice `fvId`, its document made first when it has none yet; nullopt when the
// invoice's data cannot make a document KSeF would take. DbError when the database refuses.
std::optional<KsefCode> invoiceKsefCode(const QSqlDatabase &db, int fvId);

// The modules of the QR code of `text` (error correction M), row by row, true for dark; the
// quiet zone is not included. Raises Error when the text cannot be encoded.
QList<QList<bool>> qrModules(const QString &text);

// The band of `code`: the QR code `size` mm wide at `x`, its label under it and the warning
// to its right.
report::Band ksefCodeBand(const KsefCode &code, double x, double size, double right);

} // namespace garo
