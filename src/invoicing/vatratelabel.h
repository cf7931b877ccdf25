#pragma once

#include <QString>

namespace garo {

// The short label of a VAT rate as invoices show it: "np" for a rate text reading
// "NIE PODLEGA" and "zw" for "ZWOLNIONY" (trimmed, in any letter case); any other rate text
// unchanged, blanks included. Inline, so the work-order module can label invoice positions
// without linking the invoicing library that builds on it.
inline QString VatRateLabel(const QString &rate)
{
    const QString key = rate.trimmed().toUpper();
    if (key == QStringLiteral("NIE PODLEGA"))
        return QStringLiteral("np");
    if (key == QStringLiteral("ZWOLNIONY"))
        return QStringLiteral("zw");
    return rate;
}

} // namespace garo
