#pragma once

#include <QString>

namespace garo {

// Whether an invoice must carry the words "mechanizm podzielonej płatności": its gross total
// exceeds 15 000 zł and its work order holds at least one part or material position. The
// printed invoice and the electronic one (KSeF) both ask here.
bool splitPaymentRequired(double grossTotal, int partPositions);

inline const QString kSplitPaymentText = QStringLiteral("mechanizm podzielonej płatności");

} // namespace garo

namespace garo::report {

// The short label of a VAT rate on invoice positions: "np" for "NIE PODLEGA", "zw" for
// "ZWOLNIONY" (trimmed, in any letter case), otherwise the rate text as it stands.
QString vatRateLabel(const QString &rateText);

} // namespace garo::report
