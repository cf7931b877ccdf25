#include "ksefcode.h"

#include "data/errors.h"
#include "modules/invoicing/ksefrecord.h"
#include "modules/ksef/ksefoffline.h"
#include "modules/ksef/ksefsettings.h"

#include <qrencode.h>

namespace garo {

using namespace report;

std::optional<KsefCode> invoiceKsefCode(const QSqlDatabase &db, int fvId)
{
    // The workstation's certificate path comes from Config(), so callers that print for the local
    // workstation need not pass one.
    return invoiceKsefCode(db, fvId, ksefOfflineCertificatePath(Config()));
}

std::optional<KsefCode> invoiceKsefCode(const QSqlDatabase &db, int fvId,
                                        const QString &certificatePath)
{
    KsefRecord record;
    // A KsefRefusal means no document KSeF would take can be made, so the invoice prints without a
    // code; any other exception, such as a database error, propagates to the caller.
    try {
        record = ensureKsefRecord(db, fvId);
    } catch (const KsefRefusal &) {
        return std::nullopt;
    }
    const QString qrBase = readKsefSettings(db).qrBase();
    KsefCode code {
        .link = ksefVerificationLink(qrBase, record.sellerNip, record.issueDate, record.sha256),
        .label
        = record.status == KsefStatus::Accepted ? record.ksefNumber : QStringLiteral("OFFLINE")};
    // An accepted invoice needs no KOD II, so the Offline certificate is not read at all.
    if (record.status == KsefStatus::Accepted)
        return code;
    const std::optional<KsefOfflineCertificate> certificate
        = readKsefOfflineCertificate(certificatePath);
    // For an invoice that is not accepted, exactly one of three results holds: no certificate
    // gives a warning, a certificate not valid at the current UTC time gives a warning with its
    // serial and end date in local time, and only a valid one gives the certificate link.
    if (!certificate)
        code.warning = QStringLiteral("Faktura nie ma jeszcze numeru KSeF. Brak KODU II: nie "
                                      "wczytano certyfikatu KSeF typu Offline.");
    else if (!certificate->isValidAt(QDateTime::currentDateTimeUtc()))
        code.warning
            = QStringLiteral("Faktura nie ma jeszcze numeru KSeF. Brak KODU II: "
                             "certyfikat KSeF typu Offline nr %1 nie jest ważny "
                             "(ważny do %2).")
                  .arg(certificate->serial,
                       certificate->validTo.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")));
    else
        code.certificateLink
            = ksefCertificateLink(qrBase, record.sellerNip, *certificate, record.sha256);
    return code;
}

QList<QList<bool>> qrModules(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets libqrencode pick the smallest symbol that holds the bytes; 8-bit mode encodes
    // the UTF-8 bytes unchanged, so Polish letters survive.
    QRcode *code = QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M);
    if (!code)
        throw Error(QStringLiteral("Nie można utworzyć kodu QR."));
    QList<QList<bool>> rows;
    for (int y = 0; y < code->width; ++y) {
        QList<bool> row;
        for (int x = 0; x < code->width; ++x)
            row << ((code->data[y * code->width + x] & 1) != 0);
        rows << row;
    }
    QRcode_free(code);
    return rows;
}

namespace {

// One QR code `size` mm wide at (`x`, `top`) with `label` under it, into `band`.
void addQrCode(Band &band, const QString &text, const QString &label, double x, double top,
               double size)
{
    const QList<QList<bool>> modules = qrModules(text);
    // The quiet zone of four modules on every side belongs to the code's square.
    const int count = int(modules.size()) + 8;
    const double module = size / count;
    for (int row = 0; row < modules.size(); ++row) {
        // y is the middle of the module row, four quiet-zone modules down, because a rule is drawn
        // centred on its line.
        const double y = top + (row + 4 + 0.5) * module;
        for (int column = 0; column < modules.size();) {
            if (!modules[row][column]) {
                ++column;
                continue;
            }
            // A run of dark modules is one line as thick as a module, its ends square.
            int end = column;
            while (end < modules.size() && modules[row][end])
                ++end;
            // The line is slightly thicker than a module, so that adjacent rows overlap rather
            // than leave hairline gaps between them.
            band.items << Rule {.x1 = x + (column + 4) * module,
                                .y1 = y,
                                .x2 = x + (end + 4) * module,
                                .y2 = y,
                                .width = module * 1.02};
            column = end;
        }
    }
    const Font font {.size = 8, .bold = true};
    // The label box reaches 10 mm past the code on each side and shrinks to one line, so a long
    // KSeF number gets a smaller font instead of wrapping.
    band.items << Text {.x = x - 10,
                        .y = top + size,
                        .width = size + 20,
                        .height = lineHeight(font),
                        .text = label,
                        .font = font,
                        .align = Qt::AlignHCenter | Qt::AlignTop,
                        .shrink = true};
}

} // namespace

Band ksefCodeBand(const KsefCode &code, double x, double size, double right)
{
    Band band;
    const double top = 4;
    addQrCode(band, code.link, code.label, x, top, size);
    // Each further item starts 12 mm to the right of the previous code.
    double next = x + size + 12;
    if (!code.certificateLink.isEmpty()) {
        addQrCode(band, code.certificateLink, QStringLiteral("CERTYFIKAT"), next, top, size);
        next += size + 12;
    }
    // The warning starts a third of the way down the code and grows, so a long message wraps
    // within the room up to `right` and makes the band taller.
    if (!code.warning.isEmpty())
        band.items << Text {.x = next,
                            .y = top + size / 3,
                            .width = right - next,
                            .height = lineHeight({.size = 9}),
                            .text = code.warning,
                            .font = {.size = 9, .italic = true},
                            .grow = true};
    return band;
}

} // namespace garo
