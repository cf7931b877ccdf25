#pragma once

#include <QString>

#include <gmpxx.h>

namespace garo {

// An exact decimal number: a whole number of units times a power of ten. Money is reckoned in
// it so that an amount lying exactly on half a grosz is seen as such: 4.5 × 52.25 is 235.125,
// never 235.12499... as binary doubles would make it.
class Decimal
{
public:
    Decimal() = default;
    Decimal(long long units, int exponent = 0);

    // The shortest decimal that reads back as `value` (2.675 is 2.675, 0.1 + 0.2 is
    // 0.30000000000000004): what the user typed, for any double the program stored from a
    // typed number. NaN and infinities give 0; callers pass them by first.
    static Decimal fromDouble(double value);

    // The double nearest the exact value.
    double toDouble() const;
    // The value with exactly `decimals` places after a dot, rounded half away from zero
    // ("235.13", "-0.50", "12").
    QString toFixed(int decimals) const;

    // Rounded to `digits` decimals, a value exactly halfway going away from zero (art. 106e
    // ust. 11 of the VAT act for grosze); negative digits round to tens, hundreds...
    Decimal rounded(int digits) const;

    Decimal operator+(const Decimal &other) const;
    Decimal operator-(const Decimal &other) const;
    Decimal operator*(const Decimal &other) const;
    Decimal operator-() const;
    Decimal &operator+=(const Decimal &other) { return *this = *this + other; }
    // × 10^power, exactly (a percent is scaled(-2)).
    Decimal scaled(int power) const;

    int sign() const { return sgn(m_units); }
    bool operator==(const Decimal &other) const;
    bool operator!=(const Decimal &other) const { return !(*this == other); }
    bool operator<(const Decimal &other) const { return (*this - other).sign() < 0; }
    bool operator>(const Decimal &other) const { return other < *this; }

private:
    mpz_class m_units;
    int m_exponent = 0;
};

} // namespace garo
