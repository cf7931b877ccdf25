#pragma once

#include "layout.h"

#include "modules/vatregister/vatregister.h"

#include <QDateTime>

namespace garo {

// The printed sales VAT register of a month, on A4 landscape: a row per document (dates,
// number, KSeF number or why it has none, buyer, tax number, GTU_07) with its net and VAT per
// rate, the totals per rate and the grand total. `workshop` heads it (name and NIP).
report::Document layOutSalesRegister(const SalesRegister &reg, const QString &workshop,
                                     const QDateTime &printedAt);

// "styczeń 2027".
QString monthTitle(int year, int month);

} // namespace garo
