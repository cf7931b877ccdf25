#pragma once

#include "data/dataset.h"

#include <span>

namespace garo {

// The customer columns of a vehicle's owner as a work order and a booking show them: the
// order list joins them, and the owner query below reads them.
std::span<const FieldDecl> ownerColumns();

// The owner of the current row of `vehicle` (followed by P_K_ID), read only: ownerColumns()
// with the display name clc_klient and the street line clc_kl_adres. Named qryKontrah.
Dataset *makeVehicleOwner(const QSqlDatabase &db, Dataset *vehicle, QObject *parent);

} // namespace garo
