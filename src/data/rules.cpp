/*
 * Business rules of the data layer: how names, addresses and VAT rate labels are shown, how money
 * is multiplied and rounded through Decimal so positions and totals agree, and how tax numbers
 * (NIP), VAT numbers and country codes are checked and normalized. The functions keep no state;
 * setCustomerName() writes one computed column of a row, the others only return values, and
 * checkDiscountPercent() raises Error for a bad discount.
 */
#include "rules.h"

#include "dataset.h"
#include "errors.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace garo {

// Money must round the same on every build, so the extended type has to be the x87 one.
static_assert(std::numeric_limits<long double>::digits == 64,
              "rounding needs 80-bit extended precision (64-bit mantissa)");

QString plusMinusText(int flag)
{
    return flag == 1 ? QStringLiteral("+") : QStringLiteral("-");
}

QString yesNoText(int flag)
{
    return flag == 1 ? QStringLiteral("Tak") : QStringLiteral("Nie");
}

QString fullName(const QString &firstName, const QString &surname)
{
    return firstName.trimmed() + ' ' + surname.trimmed();
}

QString postcodeLine(const QString &postcode, const QString &town)
{
    return postcode.trimmed() + ' ' + town.trimmed();
}

// A name typed as blanks only is no name: it would otherwise show as a lone blank or " . ".
static bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// A blank first name gives the surname unchanged; otherwise ' Adam' and 'Nowak' give 'A. Nowak'.
// Only the first name is trimmed.
QString initialAndSurname(const QString &firstName, const QString &surname)
{
    if (isBlank(firstName))
        return surname;
    return firstName.trimmed().at(0) + QStringLiteral(". ") + surname;
}

// The same rule turned round: 'Adam' and 'Nowak' give 'Nowak A.'.
QString surnameAndInitial(const QString &firstName, const QString &surname)
{
    if (isBlank(firstName))
        return surname;
    return surname + ' ' + firstName.trimmed().at(0) + '.';
}

QString customerDisplayName(const QString &shortName, const QString &firstName,
                            const QString &surname)
{
    return isBlank(shortName) ? initialAndSurname(firstName, surname) : shortName;
}

// Fills the computed clc_klient from K_NAZWA, falling back to K_IMIE and K_NAZWISKO when the short
// name is blank.
void setCustomerName(CalcRow &row)
{
    row.setValue(
        "clc_klient",
        customerDisplayName(row.text("K_NAZWA"), row.text("K_IMIE"), row.text("K_NAZWISKO")));
}

namespace {

// `line` followed by the house number and, after "/", the flat number, when there is a house.
QString withHouseNumber(QString line, const QString &houseNumber, const QString &flatNumber)
{
    const QString house = houseNumber.trimmed();
    if (house.isEmpty())
        return line;
    line += ' ' + house;
    const QString flat = flatNumber.trimmed();
    if (!flat.isEmpty())
        line += '/' + flat;
    return line;
}

} // namespace

// An empty street gives an empty line; street 'Polna', house 5, flat 3 gives 'ul. Polna 5/3', and
// a flat without a house is dropped.
QString streetLine(const QString &street, const QString &houseNumber, const QString &flatNumber)
{
    if (street.isEmpty())
        return {};
    return withHouseNumber(QStringLiteral("ul. ") + street, houseNumber, flatNumber);
}

// Without a street the town carries the house number: 'Wola' with house 12 gives 'Wola 12'; a
// blank town with house 12 gives '12'.
QString addressLine(const QString &street, const QString &houseNumber, const QString &flatNumber,
                    const QString &town)
{
    if (!street.trimmed().isEmpty())
        return streetLine(street, houseNumber, flatNumber);
    return withHouseNumber(town.trimmed(), houseNumber, flatNumber).trimmed();
}

QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits += c;
    }
    return digits;
}

// Returns the first character outside both ranges, a surrogate pair whole so it shows complete, or
// an empty text when every character fits.
QString unstorableCharacter(const QString &text)
{
    // The upper half of windows-1250; below it, ASCII.
    static const QString upper = QStringLiteral(
        "€‚„…†‡‰Š‹ŚŤŽŹ‘’“”•–—™š›śťžź\u00A0ˇ˘Ł¤Ą¦§¨©Ş«¬\u00AD®Ż°±˛ł´µ¶·¸ąş»Ľ˝ľżŔÁÂĂÄĹĆÇČÉĘËĚÍÎĎĐ"
        "ŃŇÓÔŐÖ×ŘŮÚŰÜÝŢßŕáâăäĺćçčéęëěíîďđńňóôőö÷řůúűüýţ˙");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80 || upper.contains(c))
            continue;
        const bool pair
            = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        return text.mid(i, pair ? 2 : 1);
    }
    return {};
}

double lineValue(double price, double quantity)
{
    return (Decimal::fromDouble(price) * Decimal::fromDouble(quantity)).toDouble();
}

// The discount enters as a factor of 100 minus the percent, and scaled(-2) is applied once, to the
// product of all three.
double discountedLineValue(double price, double quantity, double discountPercent)
{
    const Decimal factor = Decimal(100) - Decimal::fromDouble(discountPercent);
    return (Decimal::fromDouble(price) * Decimal::fromDouble(quantity) * factor)
        .scaled(-2)
        .toDouble();
}

// A null discount is allowed. NaN fails both comparisons and is refused like 150; the message
// shows up to 15 significant digits with the Polish decimal comma.
void checkDiscountPercent(const QVariant &percent)
{
    if (percent.isNull())
        return;
    const double value = percent.toDouble();
    if (value >= 0.0 && value <= 100.0)
        return;
    throw Error(QStringLiteral("Niepoprawny rabat: %1%. Rabat podaje się w procentach, "
                               "od 0 do 100.")
                    .arg(QLocale(QLocale::Polish).toString(value, 'g', 15)));
}

Decimal moneyOf(double value)
{
    return Decimal::fromDouble(value).rounded(2);
}

// NaN and infinities come back unchanged instead of going through Decimal.
double roundMoney(double value)
{
    if (!std::isfinite(value))
        return value;
    return moneyOf(value).toDouble();
}

// Net amounts and VAT are each rounded to two places before gross is formed, so gross is exactly
// discounted net plus VAT, and totals built by AmountTotals::add() equal the sums of their
// positions.
PositionAmounts positionAmounts(double netValue, double discountedValue, double vatPercent)
{
    PositionAmounts p;
    p.net = moneyOf(netValue);
    p.netDiscounted = moneyOf(discountedValue);
    p.vat = (p.netDiscounted * Decimal::fromDouble(vatPercent)).scaled(-2).rounded(2);
    p.gross = p.netDiscounted + p.vat;
    return p;
}

void AmountTotals::add(const PositionAmounts &position)
{
    net += position.net;
    netDiscounted += position.netDiscounted;
    vat += position.vat;
    gross += position.gross;
}

// The double nearest 10^-digits: powers of ten up to 10^22 are exact doubles, so one correctly
// rounded division gives it.
static double decimalStep(int digits)
{
    double power = 1.0;
    for (int i = 0; i < std::abs(digits); ++i)
        power *= 10.0;
    return digits >= 0 ? 1.0 / power : power;
}

// digits is clamped to ±22, where decimalStep() stays exact. roundTo(1234.0, -2) uses step 100,
// 12.34 rounds to 12, giving 1200; roundTo(2.5, 0) gives 2.
double roundTo(double value, int digits)
{
    digits = std::clamp(digits, -22, 22);
    const long double step = decimalStep(digits);
    // nearbyint follows the default rounding mode: to nearest, ties to even.
    const long double units = std::nearbyint(static_cast<long double>(value) / step);
    return static_cast<double>(units * step);
}

// 0.23 gives 23; 0.085 gives exactly 8.5, which ties to even and returns 8.
double vatPercent(double rateFraction)
{
    // The product is made a double first; in extended precision 0.085 × 100 lies above 8.5.
    const double percent = rateFraction * 100.0;
    return roundTo(percent, 0);
}

// Compares trimmed and upper-cased, so ' zwolniony ' gives zw; any other rate comes back as given,
// untrimmed.
QString VatRateLabel(const QString &rate)
{
    const QString key = rate.trimmed().toUpper();
    if (key == QStringLiteral("NIE PODLEGA"))
        return QStringLiteral("np");
    if (key == QStringLiteral("ZWOLNIONY"))
        return QStringLiteral("zw");
    return rate;
}

// All three must hold, and a gross of exactly 15000 does not require split payment.
bool splitPaymentRequired(const Decimal &grossTotal, bool hasPartPositions, bool buyerHasNip)
{
    return buyerHasNip && hasPartPositions && grossTotal > Decimal(15000);
}

// Only a leading PL, after trimming and in any case, is removed, then blanks and hyphens anywhere:
// 'pl 727-002-18-95' gives 7270021895. Other letters stay.
QString nipDigits(const QString &text)
{
    QString result = text.trimmed();
    if (result.startsWith(QLatin1String("PL"), Qt::CaseInsensitive))
        result.remove(0, 2);
    result.removeIf([](QChar c) { return c.isSpace() || c == QLatin1Char('-'); });
    return result;
}

bool hasNipForm(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{10}$"));
    return form.match(nipDigits(text)).hasMatch();
}

// A text that reduces to ten digits is kept as those digits; anything else is only trimmed.
QString normalizedNip(const QString &text)
{
    return hasNipForm(text) ? nipDigits(text) : text.trimmed();
}

// Needs ten digits, the first nonzero and the second and third not both zero; the weighted sum of
// the first nine modulo 11 must equal the tenth. For 123456789 the sum is 230, remainder 10, which
// no digit equals.
bool isValidNip(const QString &text)
{
    const QString nip = nipDigits(text);
    static const QRegularExpression form(QStringLiteral("^[1-9](\\d[1-9]|[1-9]\\d)\\d{7}$"));
    if (!form.match(nip).hasMatch())
        return false;
    static const int weights[9] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += weights[i] * nip.at(i).digitValue();
    return sum % 11 == nip.at(9).digitValue();
}

// A blank text gives kHomeCountry; any other is only trimmed and upper-cased, not checked.
QString countryCode(const QString &text)
{
    const QString code = text.trimmed().toUpper();
    return code.isEmpty() ? kHomeCountry : code;
}

// Goes through countryCode(), so ' de ' counts, and a blank code counts when kHomeCountry is on
// the list.
bool isEuCountry(const QString &code)
{
    static const QStringList members {"AT", "BE", "BG", "CY", "CZ", "DE", "DK", "EE", "ES",
                                      "FI", "FR", "GR", "HR", "HU", "IE", "IT", "LT", "LU",
                                      "LV", "MT", "NL", "PL", "PT", "RO", "SE", "SI", "SK"};
    return members.contains(countryCode(code));
}

// Upper-cases and drops blanks, hyphens and dots, keeping any country prefix: 'de 123.456' gives
// DE123456.
QString normalizedVatNumber(const QString &text)
{
    QString result = text.toUpper();
    result.removeIf([](QChar c) { return c.isSpace() || c == u'-' || c == u'.'; });
    return result;
}

} // namespace garo
