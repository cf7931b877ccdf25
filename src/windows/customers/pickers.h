#pragma once

#include <QString>
#include <QVariant>

#include <optional>

class QWidget;

// The pickers of customers and vehicles that other windows use: each opens its lookup
// modally and returns the picked values, or nothing when the user cancelled.
namespace garo {

class TdmfKontrahenci;

struct PickedCustomer
{
    int key = 0; // K_ID
    QString shortName = {}; // K_NAZWA
};

// The customer lookup (TKontrahenciLW) on `dmf`'s qryKontrah, opened first when closed and
// placed on the customer whose key is `openOnKey` (where the list stood when that key is
// empty or not listed). Returns the chosen customer, or nothing when the user cancelled.
// The list stays open and on the chosen row.
std::optional<PickedCustomer> pickCustomer(QWidget *owner, TdmfKontrahenci &dmf,
                                           const QVariant &openOnKey = {});

struct PickedVehicle
{
    int key = 0; // P_ID
    QString plateNumber = {}; // P_NR_REJ
    int ownerKey = 0; // P_K_ID
};

// The vehicle lookup (TPojazdyKlientaLW) on `dmf`'s qryPojazdy, opened in the middle of the
// screen on the vehicle `vehicleKey` (0: on the first row; a key not listed: where the list
// stood). Returns the chosen vehicle, or nothing when the user cancelled or the list had no
// row to choose. qryPojazdy then stands on the chosen vehicle and qryKontrahPojazdow on its
// owner, where the caller reads what else it needs (the owner's discount).
std::optional<PickedVehicle> PickVehicle(QWidget *caller, TdmfKontrahenci *dmf, int vehicleKey);

} // namespace garo
