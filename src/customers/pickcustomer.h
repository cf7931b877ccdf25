#pragma once

#include <QString>
#include <QVariant>

#include <optional>

class QWidget;

namespace garo {

class TdmfKontrahenci;

struct PickedCustomer
{
    int key = 0; // K_ID
    QString shortName; // K_NAZWA
};

// The customer lookup (TKontrahenciLW) on `dmf`'s qryKontrah, opened first when closed and
// placed on the customer whose key is `openOnKey` (where the list stood when that key is
// empty or not listed). Returns the chosen customer, or nothing when the user cancelled.
// The list stays open and on the chosen row.
std::optional<PickedCustomer> pickCustomer(QWidget *owner, TdmfKontrahenci &dmf,
                                           const QVariant &openOnKey = {});

} // namespace garo
