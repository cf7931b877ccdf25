/*
 * Formats and reads numbers and dates in the program's fixed Polish notation, whatever the system
 * locale. formatNumber() turns the display format into a NumberPattern, takes the value rounded to
 * its places as fixed-point text, trims and pads its digits, groups them, and rebuilds the text
 * with sign, decimal comma, prefix and suffix. parseNumber() reads a comma as a decimal point and
 * refuses anything that is not finite.
 */
#include "format.h"

#include "decimal.h"

#include <QLocale>

#include <cmath>

namespace garo {

namespace {

const QChar kDecimalComma(u',');
const QChar kGroupSeparator(0x00A0); // the Polish thousands separator, a no-break space

struct NumberPattern
{
    QString prefix;
    QString suffix;
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
};

bool isPatternChar(QChar c)
{
    return c == u'0' || c == u'#' || c == u'.' || c == u',';
}

// The prefix runs up to the first pattern character and the suffix starts after the last. For
// example, "#,##0.00 zł" gives an empty prefix, the suffix " zł", grouping on, one integer digit,
// and two decimals at least and at most. With "0.0#", minDecimals is 1 and maxDecimals is 2.
NumberPattern parsePattern(const QString &format)
{
    NumberPattern p;
    qsizetype first = 0;
    while (first < format.size() && !isPatternChar(format.at(first)))
        ++first;
    qsizetype last = format.size() - 1;
    while (last >= first && !isPatternChar(format.at(last)))
        --last;
    p.prefix = format.left(first);
    p.suffix = format.mid(last + 1);
    bool afterPoint = false;
    for (qsizetype i = first; i <= last; ++i) {
        const QChar c = format.at(i);
        if (c == u'.') {
            afterPoint = true;
        } else if (c == u',') {
            p.grouping = p.grouping || !afterPoint;
        } else if (afterPoint) {
            ++p.maxDecimals;
            if (c == u'0')
                p.minDecimals = p.maxDecimals;
        } else if (c == u'0') {
            ++p.minIntegerDigits;
        }
    }
    return p;
}

// Puts a separator wherever a multiple of three digits remains: "1234" becomes "1 234", and
// "123456" becomes "123 456". Nothing goes before the first digit.
QString groupByThree(const QString &digits)
{
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += kGroupSeparator;
        grouped += digits.at(i);
    }
    return grouped;
}

bool hasNonZeroDigit(const QString &text)
{
    for (QChar c : text) {
        if (c.isDigit() && c != u'0')
            return true;
    }
    return false;
}

QString nonFiniteText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

} // namespace

QString formatNumber(double value, const QString &format)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    if (format.isEmpty()) {
        QString text = QString::number(value, 'g', 15);
        // A text without a nonzero digit becomes a plain "0", so a zero never shows a sign.
        if (!hasNonZeroDigit(text))
            text = QStringLiteral("0");
        return text.replace(u'.', kDecimalComma);
    }
    const NumberPattern p = parsePattern(format);
    // The shortest decimal of the value rounded to the places asked, a tie away from zero:
    // shown as money is rounded.
    const QString plain = Decimal::fromDouble(std::fabs(value)).toFixed(p.maxDecimals);
    const qsizetype point = plain.indexOf(u'.');
    QString integer = point < 0 ? plain : plain.left(point);
    QString decimals = point < 0 ? QString() : plain.mid(point + 1);
    // Keeps only the decimals the pattern forces: with "0.0#", the value 2 gives "2.00" here,
    // which is chopped to "0".
    while (decimals.size() > p.minDecimals && decimals.endsWith(u'0'))
        decimals.chop(1);
    // With no forced integer digit, a value below one loses its zero: "#.00" and 0.5 give ",50".
    if (integer == u"0" && p.minIntegerDigits == 0)
        integer.clear();
    if (integer.size() < p.minIntegerDigits)
        integer = QString(p.minIntegerDigits - integer.size(), u'0') + integer;
    if (p.grouping)
        integer = groupByThree(integer);
    // The sign is read from the rounded text, so -0.001 in "0.00" gives "0,00" without a minus.
    const bool negative = value < 0 && hasNonZeroDigit(plain);
    QString text = negative ? QStringLiteral("-") : QString();
    text += p.prefix + integer;
    if (!decimals.isEmpty())
        text += kDecimalComma + decimals;
    return text + p.suffix;
}

double parseNumber(const QString &text, bool *ok)
{
    QString plain = text.trimmed();
    // Both separators become a dot for the C locale: "1,5e3" reads as 1500, and "1,2.3" is refused
    // because it has two points.
    plain.replace(u',', u'.');
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool valid = false;
    double value = plain.isEmpty() ? 0.0 : c.toDouble(plain, &valid);
    // A result that is not finite also counts as invalid, so a caller sees either a finite number
    // or 0 with *ok false.
    if (!valid || !std::isfinite(value)) {
        valid = false;
        value = 0.0;
    }
    if (ok)
        *ok = valid;
    return value;
}

QString formatDate(const QDate &date)
{
    return date.isValid() ? date.toString(kDateFormat) : QString();
}

QString formatTimestamp(const QDateTime &timestamp)
{
    return timestamp.isValid() ? timestamp.toString(kTimestampFormat) : QString();
}

QDate parseDate(const QString &text, bool *ok)
{
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-M-d"));
    if (ok)
        *ok = date.isValid();
    return date;
}

} // namespace garo
