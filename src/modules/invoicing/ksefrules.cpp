#include "ksefrules.h"

#include "data/filenames.h"
#include "data/rules.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace garo {

namespace {

// Gross total above which an invoice for parts must carry the split-payment words.

// Drops trailing zeros of a number text, keeping at least `minDecimals` of them.
QString trimZeros(QString text, int minDecimals)
{
    const int point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return text;
    int end = text.size();
    while (end > point + 1 + minDecimals && text.at(end - 1) == QLatin1Char('0'))
        --end;
    if (end == point + 1)
        --end;
    text.truncate(end);
    // A value rounding to zero shows no sign.
    static const QRegularExpression negativeZero(QStringLiteral("^-0(\\.0*)?$"));
    if (negativeZero.match(text).hasMatch())
        text.remove(0, 1);
    return text;
}

} // namespace

std::optional<KsefRate> ksefRate(const QString &rateText, bool euBusinessService)
{
    const QString text = rateText.simplified().toLower();
    static const QStringList exempt {QStringLiteral("zw"), QStringLiteral("zw."),
                                     QStringLiteral("zwolniony"), QStringLiteral("zwolnione"),
                                     QStringLiteral("zwolniona")};
    static const QStringList notSubject {QStringLiteral("np"), QStringLiteral("np."),
                                         QStringLiteral("nie podlega"),
                                         QStringLiteral("niepodlega")};
    if (exempt.contains(text))
        return KsefRate {.code = QStringLiteral("zw"), .bucket = KsefRateBucket::Exempt};
    static const QStringList reverseCharge {QStringLiteral("oo"),
                                            QStringLiteral("odwrotne obciążenie")};
    if (notSubject.contains(text)) {
        if (euBusinessService)
            return KsefRate {.code = QStringLiteral("np II"), .bucket = KsefRateBucket::EuService};
        return KsefRate {.code = QStringLiteral("np I"), .bucket = KsefRateBucket::NotSubject};
    }
    if (reverseCharge.contains(text))
        return KsefRate {.code = QStringLiteral("oo"), .bucket = KsefRateBucket::ReverseCharge};

    // A whole percent; "23,00" is still 23, "23,5" is no rate of the schema.
    static const QRegularExpression percent(QStringLiteral("^(\\d{1,3})(?:[.,]0+)? ?%?$"));
    const QRegularExpressionMatch match = percent.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int value = match.captured(1).toInt();
    const auto rate = [value](KsefRateBucket bucket) {
        return KsefRate {.code = QString::number(value), .bucket = bucket, .percent = value};
    };
    switch (value) {
    case 23:
    case 22:
        return rate(KsefRateBucket::Basic);
    case 8:
    case 7:
        return rate(KsefRateBucket::Reduced);
    case 5:
        return rate(KsefRateBucket::Reduced2);
    case 0:
        return KsefRate {.code = QStringLiteral("0 KR"), .bucket = KsefRateBucket::Zero};
    default:
        return std::nullopt;
    }
}

bool isReverseCharge(const KsefRate &rate)
{
    return rate.bucket == KsefRateBucket::EuService || rate.bucket == KsefRateBucket::ReverseCharge;
}

QString euVatPrefix(const QString &vatNumber, const QString &country)
{
    // The prefixes of the schema's list: the ISO codes of the member states but Greece's EL,
    // and XI for Northern Ireland.
    static const QStringList prefixes {"AT", "BE", "BG", "CY", "CZ", "DE", "DK", "EE", "EL", "ES",
                                       "FI", "FR", "HR", "HU", "IE", "IT", "LT", "LU", "LV", "MT",
                                       "NL", "PL", "PT", "RO", "SE", "SI", "SK", "XI"};
    const QString number = normalizedVatNumber(vatNumber);
    if (prefixes.contains(number.left(2)))
        return number.left(2);
    const QString code = countryCode(country);
    const QString fromCountry = code == QStringLiteral("GR") ? QStringLiteral("EL") : code;
    return prefixes.contains(fromCountry) ? fromCountry : QString();
}

QString euVatNumberBody(const QString &vatNumber, const QString &country)
{
    const QString number = normalizedVatNumber(vatNumber);
    return number.left(2) == euVatPrefix(number, country) ? number.mid(2) : number;
}

QString ksefDigitsOnly(const QString &text)
{
    return nipDigits(text);
}

bool hasAccountLength(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{26}$"));
    return form.match(ksefDigitsOnly(text)).hasMatch();
}

bool isValidAccountNumber(const QString &text)
{
    if (!hasAccountLength(text))
        return false;
    const QString account = ksefDigitsOnly(text);
    // The IBAN check: the account behind its check digits, "PL" as 25 21, then the check
    // digits; the whole number modulo 97 is 1.
    const QString number = account.mid(2) + QStringLiteral("2521") + account.left(2);
    int rest = 0;
    for (const QChar c : number)
        rest = (rest * 10 + c.digitValue()) % 97;
    return rest == 1;
}

qint64 toGrosze(double amount)
{
    return std::llround(amount * 100.0);
}

QString ksefAmount(qint64 grosze)
{
    const qint64 size = grosze < 0 ? -grosze : grosze;
    return QStringLiteral("%1%2.%3")
        .arg(grosze < 0 ? QStringLiteral("-") : QString())
        .arg(size / 100)
        .arg(size % 100, 2, 10, QLatin1Char('0'));
}

QString ksefQuantity(double quantity)
{
    return trimZeros(QString::number(quantity, 'f', 6), 0);
}

QString ksefUnitPrice(double price)
{
    return trimZeros(QString::number(price, 'f', 8), 2);
}

QString ksefFileName(const QString &invoiceNumber)
{
    // Every number gets a name of its own: "/" (the usual separator) becomes "_", and every
    // other character a file name cannot hold, "_" and "%" themselves, becomes "%" and its
    // code, so "1/12/2026" and "1_12_2026" never share a file.
    static const QString forbidden = QStringLiteral("\\:*?\"<>|%_");
    const auto escaped = [](QChar c) {
        return QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    };
    QString name;
    for (const QChar c : invoiceNumber.trimmed()) {
        if (c == QLatin1Char('/'))
            name += QLatin1Char('_');
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f || forbidden.contains(c))
            name += escaped(c);
        else
            name += c;
    }
    if (name.isEmpty())
        return QStringLiteral("faktura.xml");
    // Windows drops a trailing dot, and keeps a few names for devices: their last character
    // is written as its code instead.
    if (name.endsWith(QLatin1Char('.')) || isDeviceName(name))
        name = name.chopped(1) + escaped(name.back());
    return name + QStringLiteral(".xml");
}

} // namespace garo
