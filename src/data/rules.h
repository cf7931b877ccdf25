#pragma once

#include <QString>
#include <QVariant>

// Rules shared by every data module and window: flag texts, name and address texts, the two
// price formulas of a position and the money rounding. All are pure functions.
namespace garo {

// Flag texts of grids and printouts; a flag is set when it holds 1, anything else reads as 0.
QString plusMinusText(int flag); // "+" / "-"
QString yesNoText(int flag); // "Tak" / "Nie"

// Trimmed first name, one blank, trimmed surname.
QString fullName(const QString &firstName, const QString &surname);
// Trimmed postcode, one blank, trimmed post town.
QString postcodeLine(const QString &postcode, const QString &town);
// "J. Kowalski"; the surname alone when the first name is empty or blanks only. The initial is
// the first letter of the trimmed first name; the surname is used as stored.
QString initialAndSurname(const QString &firstName, const QString &surname);
// "Kowalski J.", by the same rules.
QString surnameAndInitial(const QString &firstName, const QString &surname);
// The short name as stored when it is not empty or blanks only, else the initial and surname.
QString customerDisplayName(const QString &shortName, const QString &firstName,
                            const QString &surname);
// "ul. Długa 5/3": empty without a street; the street is used as stored, the house and flat
// numbers trimmed; the flat number only follows a house number.
QString streetLine(const QString &street, const QString &houseNumber, const QString &flatNumber);

// The first character of `text` that the database's character set (WIN1250) cannot hold, whole
// (an emoji is two UTF-16 units); empty when every one fits.
QString unstorableCharacter(const QString &text);

// The digits of a text alone, in order ("PL 727-001-23-45" gives "7270012345").
QString digitsOf(const QString &text);

// Net value of a position before the discount: price × quantity, unrounded.
double lineValue(double price, double quantity);
// Net value after the discount: (1 − discount ÷ 100) × (price × quantity), where the product
// is a double before the factor multiplies it. Unrounded and unchecked: a discount above 100
// gives a negative value.
double discountedLineValue(double price, double quantity, double discountPercent);

// A discount is a percent from 0 to 100 (null: none). Raises Error with the message to show
// for any other value: a negative discount or one above 100 % would make positions and
// invoices negative. Serves as the value check of the discount fields.
void checkDiscountPercent(const QVariant &percent);

// Rounds to `digits` decimals (negative digits round to tens, hundreds...): the value is
// divided by f, the double nearest 10^-digits, in 80-bit extended precision, the quotient is
// rounded to an integer with ties to even and multiplied by f again in extended precision.
// Because the double nearest 0.01 is a little above one hundredth, a value lying exactly
// halfway in base 2 goes down (0.125 → 0.12), while 0.035, stored a little above, goes up.
// `digits` is limited to -22...22, where f is the nearest double.
double roundTo(double value, int digits);
// The same for a value formed in extended precision, without first making it a double
// (sums and products of invoice amounts).
double roundExtendedTo(long double value, int digits);

// The whole VAT percent of a rate held as a fraction (0.22 → 22): the rate × 100 as a double,
// rounded to 0 decimals, so 0.085 gives 8 and 0.095 gives 10.
double vatPercent(double rateFraction);

// The short label of a VAT rate as invoices show it: "np" for a rate text reading
// "NIE PODLEGA" and "zw" for "ZWOLNIONY" (trimmed, in any letter case); any other rate text
// unchanged, blanks included.
QString VatRateLabel(const QString &rate);

// Split payment: an invoice whose gross total exceeds 15 000 zł and whose work order has at
// least one part or material position carries the words below, printed and in the structured
// invoice (P_18A). The total is compared in whole grosze, so 15 000,00 zł itself does not.
bool splitPaymentRequired(double grossTotal, bool orderHasPartPositions);
inline const QString kSplitPaymentText = QStringLiteral("mechanizm podzielonej płatności");

} // namespace garo
