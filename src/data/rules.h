#pragma once

#include "decimal.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// Rules shared by every data module and window: flag texts, name and address texts, the two
// price formulas of a position and the money rounding. All are pure functions.
namespace garo {

class CalcRow;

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
// Sets the calculated field clc_klient of a row that holds K_NAZWA, K_IMIE and K_NAZWISKO to
// the customer's display name.
void setCustomerName(CalcRow &row);
// "ul. Długa 5/3": empty without a street; the street is used as stored, the house and flat
// numbers trimmed; the flat number only follows a house number.
QString streetLine(const QString &street, const QString &houseNumber, const QString &flatNumber);

// The first character of `text` that the database's character set (WIN1250) cannot hold, whole
// (an emoji is two UTF-16 units); empty when every one fits.
QString unstorableCharacter(const QString &text);

// The digits of a text alone, in order ("PL 727-001-23-45" gives "7270012345").
QString digitsOf(const QString &text);

// Where the street is empty (a village without streets), the address line of an invoice:
// the town and the house number ("Prażmów 47", "Prażmów 47/2"; the town alone without a house
// number); with a street, streetLine().
QString addressLine(const QString &street, const QString &houseNumber, const QString &flatNumber,
                    const QString &town);

// Net value of a position before the discount: price × quantity, reckoned on the exact
// decimals of both (Decimal::fromDouble) and kept as the nearest double, unrounded: 4.5 ×
// 52.25 is 235.125, the double that reads back as 235.125.
double lineValue(double price, double quantity);
// Net value after the discount: (1 − discount ÷ 100) × price × quantity, reckoned the same way
// (0.95 × 16.70 is 15.865). Unrounded and unchecked: a discount above 100 gives a negative
// value.
double discountedLineValue(double price, double quantity, double discountPercent);

// A discount is a percent from 0 to 100 (null: none). Raises Error with the message to show
// for any other value: a negative discount or one above 100 % would make positions and
// invoices negative. Serves as the value check of the discount fields.
void checkDiscountPercent(const QVariant &percent);

// The one rounding of money to grosze (art. 106e ust. 11 of the VAT act): the exact decimal
// of the stored value (Decimal::fromDouble, so 2.675 is 2.675) rounded half away from zero:
// 235.125 → 235.13, 0.835 → 0.84, 2.675 → 2.68, −0.125 → −0.13, 10.004 → 10.00. NaN and
// infinities pass through.
double roundMoney(double value);
Decimal moneyOf(double value);

// The amounts of one invoice position from the stored values of a work-order position: both
// net values rounded to grosze, the VAT the rounded net after the discount × the percent,
// rounded, and the gross the sum of those two. The invoice and the order's totals both come
// from here, so the order shows what its invoice will say.
struct PositionAmounts
{
    Decimal net; // before the discount
    Decimal netDiscounted;
    Decimal vat;
    Decimal gross;
};
PositionAmounts positionAmounts(double netValue, double discountedValue, double vatPercent);

// Plain sums of position amounts, never rounded again.
struct AmountTotals
{
    Decimal net;
    Decimal netDiscounted;
    Decimal vat;
    Decimal gross;
    void add(const PositionAmounts &position);
};

// Rounds to `digits` decimals the old way, for what is not money (the whole VAT percent of a
// rate): the value is divided by f, the double nearest 10^-digits, in 80-bit extended
// precision, the quotient is rounded to an integer with ties to even and multiplied by f
// again. `digits` is limited to -22...22, where f is the nearest double.
double roundTo(double value, int digits);

// The whole VAT percent of a rate held as a fraction (0.22 → 22): the rate × 100 as a double,
// rounded to 0 decimals, so 0.085 gives 8 and 0.095 gives 10.
double vatPercent(double rateFraction);

// The short label of a VAT rate as invoices show it: "np" for a rate text reading
// "NIE PODLEGA" and "zw" for "ZWOLNIONY" (trimmed, in any letter case); any other rate text
// unchanged, blanks included.
QString VatRateLabel(const QString &rate);

// Split payment (art. 106e ust. 1 pkt 18a): an invoice for a taxpayer (a buyer with a Polish
// NIP) whose gross total exceeds 15 000 zł and which sells at least one part or material (the
// goods of annex 15) carries the words below, printed and in the structured invoice (P_18A).
// 15 000,00 zł itself does not.
bool splitPaymentRequired(const Decimal &grossTotal, bool hasPartPositions, bool buyerHasNip);
inline const QString kSplitPaymentText = QStringLiteral("mechanizm podzielonej płatności");
// The words of an invoice whose buyer settles the VAT (art. 106e ust. 1 pkt 18).
inline const QString kReverseChargeText = QStringLiteral("odwrotne obciążenie");

// A Polish NIP as typed ("727-123-45-64", "PL 7271234564", "727 123 45 64") stored as its ten
// digits; any other text trimmed, as typed.
QString normalizedNip(const QString &text);
// True for a Polish NIP: ten digits (blanks, dashes and a "PL" prefix allowed around them)
// whose check digit is right and whose form the tax office gives out (first digit not 0, not
// 00 at the second and third place).
bool isValidNip(const QString &text);
// True when the text holds ten digits once blanks, dashes and a "PL" prefix are taken out:
// a Polish NIP, right or wrong.
bool hasNipForm(const QString &text);
// The text with blanks and dashes taken out, and a leading "PL" (any case) too.
QString nipDigits(const QString &text);

// Countries, as ISO 3166 codes in capitals ("PL", "DE"); an empty code is Poland.
inline const QString kHomeCountry = QStringLiteral("PL");
QString countryCode(const QString &text);
// The member states of the European Union.
bool isEuCountry(const QString &code);
// An EU VAT number as typed, without blanks, dashes and dots, in capitals ("DE 123 456 789"
// → "DE123456789").
QString normalizedVatNumber(const QString &text);

// The basis of exemption an invoice states for "zw" positions when the workshop has set none.
inline const QString kDefaultExemptionBasis
    = QStringLiteral("art. 43 ust. 1 ustawy o podatku od towarów i usług");
// The workshop's setting of it (table ustawienia).
inline const QString kExemptionBasisSetting = QStringLiteral("faktura.podstawa_zwolnienia");

} // namespace garo
