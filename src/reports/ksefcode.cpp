#include "ksefcode.h"

#include "data/errors.h"
#include "modules/invoicing/ksefrecord.h"
#include "modules/ksef/ksefsettings.h"

#include <qrencode.h>

namespace garo {

using namespace report;

std::optional<KsefCode> invoiceKsefCode(const QSqlDatabase &db, int fvId)
{
    KsefRecord record;
    try {
        record = ensureKsefRecord(db, fvId);
    } catch (const KsefRefusal &) {
        return std::nullopt;
    }
    KsefCode code {.link = ksefVerificationLink(readKsefSettings(db).qrBase(), record.sellerNip,
                                                record.issueDate, record.sha256),
                   .label = record.status == KsefStatus::Accepted ? record.ksefNumber
                                                                  : QStringLiteral("OFFLINE")};
    if (record.status != KsefStatus::Accepted)
        code.warning = QStringLiteral(
            "Faktura nie ma jeszcze numeru KSeF. Brak KODU II: nie wczytano certyfikatu KSeF "
            "typu Offline.");
    return code;
}

QList<QList<bool>> qrModules(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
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

Band ksefCodeBand(const KsefCode &code, double x, double size, double right)
{
    const QList<QList<bool>> modules = qrModules(code.link);
    // The quiet zone of four modules on every side belongs to the code's square.
    const int count = int(modules.size()) + 8;
    const double module = size / count;
    Band band;
    const double top = 4;
    for (int row = 0; row < modules.size(); ++row) {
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
            band.items << Rule {.x1 = x + (column + 4) * module,
                                .y1 = y,
                                .x2 = x + (end + 4) * module,
                                .y2 = y,
                                .width = module * 1.02};
            column = end;
        }
    }
    const Font label {.size = 8, .bold = true};
    band.items << Text {.x = x - 10,
                        .y = top + size,
                        .width = size + 20,
                        .height = lineHeight(label),
                        .text = code.label,
                        .font = label,
                        .align = Qt::AlignHCenter | Qt::AlignTop,
                        .shrink = true};
    if (!code.warning.isEmpty())
        band.items << Text {.x = x + size + 12,
                            .y = top + size / 3,
                            .width = right - x - size - 12,
                            .height = lineHeight({.size = 9}),
                            .text = code.warning,
                            .font = {.size = 9, .italic = true},
                            .grow = true};
    return band;
}

} // namespace garo
