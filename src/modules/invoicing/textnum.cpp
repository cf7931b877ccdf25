#include "textnum.h"

#include "data/errors.h"
#include "data/rules.h"

#include <array>
#include <cmath>

namespace garo {

namespace {

const std::array<const char *, 20> kUnitWords
    = {"",           "jeden",      "dwa",          "trzy",        "cztery",
       "pięć",       "sześć",      "siedem",       "osiem",       "dziewięć",
       "dziesięć",   "jedenaście", "dwanaście",    "trzynaście",  "czternaście",
       "piętnaście", "szesnaście", "siedemnaście", "osiemnaście", "dziewiętnaście"};
const std::array<const char *, 10> kTensWords = {"",
                                                 "dziesięć",
                                                 "dwadzieścia",
                                                 "trzydzieści",
                                                 "czterdzieści",
                                                 "pięćdziesiąt",
                                                 "sześćdziesiąt",
                                                 "siedemdziesiąt",
                                                 "osiemdziesiąt",
                                                 "dziewięćdziesiąt"};
const std::array<const char *, 10> kHundredsWords
    = {"",        "sto",      "dwieście",  "trzysta",  "czterysta",
       "pięćset", "sześćset", "siedemset", "osiemset", "dziewięćset"};

// The three forms a counted noun takes: after exactly one, after counts ending in 2 to 4
// (but not 12 to 14), and after every other count.
struct NounForms
{
    const char *one;
    const char *few;
    const char *many;
};

const NounForms kZloty = {"złoty", "złote", "złotych"};
const NounForms kGrosz = {"grosz", "grosze", "groszy"};
// Groups of three digits above the units, lowest first.
const std::array<NounForms, 4> kScales = {{{"tysiąc", "tysiące", "tysięcy"},
                                           {"milion", "miliony", "milionów"},
                                           {"miliard", "miliardy", "miliardów"},
                                           {"bilion", "biliony", "bilionów"}}};

const qint64 kLimit = 1'000'000'000'000'000; // 10^15 złoty: four scale groups and the units

// 21, 101 and 1001 take the "many" form: only the count 1 itself is singular.
const char *nounForm(qint64 count, const NounForms &forms)
{
    if (count == 1)
        return forms.one;
    const qint64 lastTwo = count % 100;
    const qint64 last = count % 10;
    if ((lastTwo < 10 || lastTwo > 19) && last >= 2 && last <= 4)
        return forms.few;
    return forms.many;
}

// Words for 1...999, each followed by one blank.
QString tripletInWords(int n)
{
    const int hundreds = n / 100;
    const int tens = n / 10 % 10;
    const int units = n % 10;
    const int lastTwo = n % 100;
    QString words;
    if (hundreds != 0)
        words += QString::fromUtf8(kHundredsWords[hundreds]) + u' ';
    if (lastTwo >= 1 && lastTwo <= 19) {
        words += QString::fromUtf8(kUnitWords[lastTwo]) + u' ';
    } else if (tens >= 2) {
        words += QString::fromUtf8(kTensWords[tens]) + u' ';
        if (units != 0)
            words += QString::fromUtf8(kUnitWords[units]) + u' ';
    }
    return words;
}

// Words for a count of 1 or more, each followed by one blank; the count is below kLimit.
QString numberInWords(qint64 n)
{
    QString words;
    qint64 scale = kLimit / 1000;
    for (int i = int(kScales.size()) - 1; i >= 0; --i, scale /= 1000) {
        const int group = int(n / scale % 1000);
        if (group != 0) {
            words += tripletInWords(group) + QString::fromUtf8(nounForm(group, kScales[size_t(i)]))
                + u' ';
        }
    }
    return words + tripletInWords(int(n % 1000));
}

QString countedInWords(qint64 count, const NounForms &forms)
{
    if (count == 0)
        return QStringLiteral("zero ") + QString::fromUtf8(forms.many);
    return numberInWords(count) + QString::fromUtf8(nounForm(count, forms));
}

} // namespace

QString AmountInWords(double amount)
{
    // The whole amount is rounded to grosze as all money is, never truncated:
    // 19.799999999999997 is 19,80, 0.125 is 0,13.
    const double rounded = roundMoney(amount);
    if (!std::isfinite(rounded) || std::fabs(rounded) >= static_cast<double>(kLimit)) {
        throw Error(QStringLiteral("Kwoty %1 nie można zapisać słownie.")
                        .arg(QString::number(amount, 'f', 2)));
    }
    const qint64 cents = moneyOf(amount).toFixed(2).remove(u'.').toLongLong();
    const qint64 size = cents < 0 ? -cents : cents;
    const QString text
        = countedInWords(size / 100, kZloty) + u' ' + countedInWords(size % 100, kGrosz);
    return cents < 0 ? QStringLiteral("minus ") + text : text;
}

} // namespace garo
