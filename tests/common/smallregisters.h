#pragma once

#include "testdb.h"

#include "data/dataset.h"

#include <memory>

namespace garo::test {

// Three brands, three customers (the second without a short name, the third without
// vehicles), three vehicles of the first two customers; the brand, customer and vehicle
// generators restarted at 10. For a database made without the demo data.
void addSmallRegisters(const TestDatabase &db);

// The vehicles with their brand names, by key.
inline const char *const kVehicleSelect
    = "SELECT p.*, m.m_nazwa FROM pojazdy p JOIN marki m ON m.m_id = p.p_m_id ORDER BY p.p_id";

// The brands by key, open, saved through generated statements.
std::unique_ptr<Dataset> openBrands(const QSqlDatabase &db);

} // namespace garo::test
