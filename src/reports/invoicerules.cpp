#include "invoicerules.h"

#include "data/rules.h"

namespace garo {

bool splitPaymentRequired(double grossTotal, int partPositions)
{
    // Compared in whole grosze, as printed: 15 000,00 is not above the limit, 15 000,01 is.
    return partPositions > 0 && roundTo(grossTotal, 2) > 15000.0;
}

} // namespace garo

namespace garo::report {

QString vatRateLabel(const QString &rateText)
{
    const QString key = rateText.trimmed().toUpper();
    if (key == QStringLiteral("NIE PODLEGA"))
        return QStringLiteral("np");
    if (key == QStringLiteral("ZWOLNIONY"))
        return QStringLiteral("zw");
    return rateText;
}

} // namespace garo::report
