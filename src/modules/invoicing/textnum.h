#pragma once

#include <QString>

// The gross amount of an invoice written out in Polish words, as the invoice stores it.
namespace garo {

// "dwa tysiące dwa złote dwa grosze" for 2002.02: the złoty part, one blank and the grosz
// part, each with the currency word in the form its count needs; a zero part reads
// "zero złotych" or "zero groszy". The amount is first rounded to whole grosze (ties to even,
// in extended precision), so 0.35000000000000003 and 0.999 read as 35 groszy and one złoty.
// Below zero the text starts with "minus"; an amount that rounds to zero has no sign.
// Millions, milliards and billions are spelled like thousands. A text is made for every
// amount under 10^15 in size; beyond that, and for NaN or infinity, Error is raised.
// The text of an amount up to 999 999.99 has at most 124 characters; larger amounts may give
// longer texts.
QString AmountInWords(double amount);

} // namespace garo
