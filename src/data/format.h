#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Numbers and dates as the program shows and reads them: the Polish way (decimal comma, dates
// year first with hyphens), whatever the system locale is.
namespace garo {

inline const QString kAmountFormat = QStringLiteral("0.00"); // money and percents
inline const QString kPriceFormat = QStringLiteral("0.0000"); // unit prices
inline const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString kTimestampFormat = QStringLiteral("yyyy-MM-dd hh:mm");

// The text of `value` in a display format made of these characters:
//   0  a digit always shown (before the point: the least number of integer digits);
//   #  a digit shown only when needed (after the point: trailing zeros dropped);
//   .  the place of the decimal comma;
//   ,  anywhere before the point: group the integer digits by three with a no-break space.
// Text before the first and after the last of these characters is copied, e.g. "0.00 zł".
// Examples: "0.00" 1234.5 → "1234,50"; "#,##0.00" → "1 234,50"; "0.0#" 2 → "2,0"; "0" 8.5 → "9".
// The shown digits are rounded as money is (roundMoney()): from the shortest decimal of the
// value, an exact half away from zero (0.125 → "0,13", 2.675 → "2,68").
// A value that rounds to zero shows no minus sign. An empty format gives up to 15 significant
// digits with no trailing zeros ("2,5"). NaN and infinities show as "NAN", "INF", "-INF".
QString formatNumber(double value, const QString &format);

// Reads a number typed by the user: optional blanks around, an optional sign, digits with one
// decimal separator that may be a comma or a dot, and an optional exponent ("1,5e3").
// Anything else (empty text, letters, two separators, group separators, infinities) sets *ok
// to false and returns 0.
double parseNumber(const QString &text, bool *ok = nullptr);

// "2009-03-01"; the empty text for a null or invalid date.
QString formatDate(const QDate &date);
// "2009-03-01 14:05" (24-hour clock, no seconds); empty for a null or invalid timestamp.
QString formatTimestamp(const QDateTime &timestamp);
// Reads "2009-03-01" (month and day also without their leading zero), blanks around allowed;
// a null date and *ok false for anything else.
QDate parseDate(const QString &text, bool *ok = nullptr);

} // namespace garo
