/*
 * Implements Decimal on GMP integers, with the value m_units × 10^m_exponent. Values are not
 * normalised: 1.5 may be 15e-1 or 150e-2, and comparison subtracts, so both compare equal.
 * Addition aligns exponents and multiplication adds them, so both stay exact. Conversion to and
 * from double goes through shortest decimal text, and rounding goes half away from zero.
 */
#include "decimal.h"

#include <QByteArray>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace garo {

namespace {

// Exactly 10^power; power must not be negative, since it is cast to unsigned. Callers pass
// differences that are at least 0.
mpz_class powerOfTen(int power)
{
    mpz_class result;
    mpz_ui_pow_ui(result.get_mpz_t(), 10, unsigned(power));
    return result;
}

} // namespace

Decimal::Decimal(long long units, int exponent)
    : m_units(static_cast<long>(units))
    , m_exponent(exponent)
{
}

Decimal Decimal::fromDouble(double value)
{
    Decimal d;
    // Zero and non-finite values give units 0 and exponent 0.
    if (!std::isfinite(value) || value == 0)
        return d;
    // "2.675", "1e+21", "1.5e-07": digits, an optional point and an optional exponent.
    const QByteArray text = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    const qsizetype e = text.indexOf('e');
    QByteArray mantissa = e < 0 ? text : text.left(e);
    int exponent = e < 0 ? 0 : text.mid(e + 1).toInt();
    const qsizetype point = mantissa.indexOf('.');
    // "1.5e-07" gives mantissa "15" and exponent -7 - 1 = -8; "2.675" gives 2675 × 10^-3. A minus
    // sign stays in the mantissa and is read by mpz.
    if (point >= 0) {
        exponent -= int(mantissa.size() - point - 1);
        mantissa.remove(point, 1);
    }
    d.m_units = mpz_class(mantissa.constData(), 10);
    d.m_exponent = exponent;
    return d;
}

double Decimal::toDouble() const
{
    // Qt reads the text the same in every locale and rounds it correctly.
    const QByteArray text
        = QByteArray(m_units.get_str().c_str()) + 'e' + QByteArray::number(m_exponent);
    return text.toDouble();
}

Decimal Decimal::rounded(int digits) const
{
    // A value already at `digits` places or fewer comes back unchanged.
    if (m_exponent >= -digits)
        return *this;
    const mpz_class step = powerOfTen(-digits - m_exponent);
    mpz_class size = abs(m_units);
    // The magnitude is rounded and the sign restored afterwards, which gives half away from zero.
    // For 235125e-3 at 2 digits: step 10, units 23512, rest 5, and 2 × 5 ≥ 10 gives 23513e-2, that
    // is 235.13.
    mpz_class units = size / step;
    const mpz_class rest = size - units * step;
    if (2 * rest >= step)
        ++units;
    Decimal result;
    result.m_units = m_units < 0 ? mpz_class(-units) : units;
    result.m_exponent = -digits;
    return result;
}

QString Decimal::toFixed(int decimals) const
{
    decimals = std::max(decimals, 0);
    const Decimal r = rounded(decimals);
    // Units at exactly `decimals` places.
    const mpz_class units = r.m_exponent > -decimals
        ? mpz_class(r.m_units * powerOfTen(r.m_exponent + decimals))
        : r.m_units;
    QString digits = QString::fromStdString(mpz_class(abs(units)).get_str());
    // Zeros are padded so that one digit stays before the dot: 5 units at 2 places become "005",
    // then "0.05".
    if (digits.size() <= decimals)
        digits = QString(decimals - digits.size() + 1, u'0') + digits;
    QString text = units < 0 ? QStringLiteral("-") : QString();
    text += digits.left(digits.size() - decimals);
    if (decimals > 0)
        text += u'.' + digits.right(decimals);
    return text;
}

Decimal Decimal::operator+(const Decimal &other) const
{
    // Both sides are aligned to the finer exponent: 15e-1 + 2e0 is 15 + 20 = 35e-1.
    const int exponent = std::min(m_exponent, other.m_exponent);
    Decimal result;
    result.m_units = m_units * powerOfTen(m_exponent - exponent)
        + other.m_units * powerOfTen(other.m_exponent - exponent);
    result.m_exponent = exponent;
    return result;
}

Decimal Decimal::operator-(const Decimal &other) const
{
    return *this + -other;
}

Decimal Decimal::operator*(const Decimal &other) const
{
    Decimal result;
    result.m_units = m_units * other.m_units;
    // 45e-1 × 5225e-2 gives 235125e-3, exactly 235.125.
    result.m_exponent = m_exponent + other.m_exponent;
    return result;
}

Decimal Decimal::operator-() const
{
    Decimal result = *this;
    result.m_units = -m_units;
    return result;
}

Decimal Decimal::scaled(int power) const
{
    Decimal result = *this;
    result.m_exponent += power;
    return result;
}

bool Decimal::operator==(const Decimal &other) const
{
    return (*this - other).sign() == 0;
}

} // namespace garo
