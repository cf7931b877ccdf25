#include "rules.h"

#include "errors.h"

#include <QLocale>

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

QString initialAndSurname(const QString &firstName, const QString &surname)
{
    if (isBlank(firstName))
        return surname;
    return firstName.trimmed().at(0) + QStringLiteral(". ") + surname;
}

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

QString streetLine(const QString &street, const QString &houseNumber, const QString &flatNumber)
{
    if (street.isEmpty())
        return {};
    QString line = QStringLiteral("ul. ") + street;
    const QString house = houseNumber.trimmed();
    if (house.isEmpty())
        return line;
    line += ' ' + house;
    const QString flat = flatNumber.trimmed();
    if (!flat.isEmpty())
        line += '/' + flat;
    return line;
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
    return price * quantity;
}

double discountedLineValue(double price, double quantity, double discountPercent)
{
    const double value = price * quantity;
    return (1.0 - discountPercent / 100.0) * value;
}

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

// The double nearest 10^-digits: powers of ten up to 10^22 are exact doubles, so one correctly
// rounded division gives it.
static double decimalStep(int digits)
{
    double power = 1.0;
    for (int i = 0; i < std::abs(digits); ++i)
        power *= 10.0;
    return digits >= 0 ? 1.0 / power : power;
}

double roundExtendedTo(long double value, int digits)
{
    digits = std::clamp(digits, -22, 22);
    const long double step = decimalStep(digits);
    // nearbyint follows the default rounding mode: to nearest, ties to even.
    const long double units = std::nearbyint(value / step);
    return static_cast<double>(units * step);
}

double roundTo(double value, int digits)
{
    return roundExtendedTo(static_cast<long double>(value), digits);
}

double vatPercent(double rateFraction)
{
    // The product is made a double first; in extended precision 0.085 × 100 lies above 8.5.
    const double percent = rateFraction * 100.0;
    return roundTo(percent, 0);
}

QString VatRateLabel(const QString &rate)
{
    const QString key = rate.trimmed().toUpper();
    if (key == QStringLiteral("NIE PODLEGA"))
        return QStringLiteral("np");
    if (key == QStringLiteral("ZWOLNIONY"))
        return QStringLiteral("zw");
    return rate;
}

bool splitPaymentRequired(double grossTotal, bool orderHasPartPositions)
{
    return orderHasPartPositions && std::llround(grossTotal * 100.0) > 1'500'000;
}

} // namespace garo
