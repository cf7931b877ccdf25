/*
 * Implements a dataset column's settings, the text it shows for a value and the conversion of
 * assigned values into its type. The setters return the field itself so a data module can chain
 * them, and the private setIntegerBytes fixes the range that convert() enforces and rangeText()
 * reports. convert() is the gate for stored values: it checks a text's length and control
 * characters, reads texts into numbers, dates, times and booleans, and raises ConversionError with
 * a Polish message naming the field. displayText() and formatDateTime() go the other way, with
 * qtDateFormat turning a Delphi-style display format into Qt's letters.
 */
#include "field.h"

#include "errors.h"
#include "format.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace garo {

Field &Field::setLabel(const QString &label)
{
    m_label = label;
    return *this;
}

Field &Field::setSize(int size)
{
    m_size = size;
    // The explicit size is also marked in m_sizeSet, next to the value itself.
    m_sizeSet = true;
    return *this;
}

Field &Field::setValueCheck(ValueCheck check)
{
    m_check = std::move(check);
    return *this;
}

void Field::setIntegerBytes(int bytes)
{
    // Signed two's-complement range of a column `bytes` wide: 2 bytes give -32768 to 32767 and 4
    // give -2147483648 to 2147483647. Eight or more take the qint64 limits directly, because
    // shifting 1 left by 63 would overflow the signed type.
    m_minimum = bytes >= 8 ? std::numeric_limits<qint64>::min() : -(qint64(1) << (bytes * 8 - 1));
    m_maximum
        = bytes >= 8 ? std::numeric_limits<qint64>::max() : (qint64(1) << (bytes * 8 - 1)) - 1;
}

QString rangeText(const Field &field)
{
    // Integers report their own limits as plain numbers ("od -32768 do 32767"); every double field
    // reports the common ±kNumberLimit, grouped by formatNumber.
    if (field.type() == FieldType::Integer)
        return QStringLiteral("od %1 do %2").arg(field.minimum()).arg(field.maximum());
    const QString limit = formatNumber(kNumberLimit, QStringLiteral("#,##0.00"));
    return QStringLiteral("od -%1 do %1").arg(limit);
}

bool Field::isRequired() const
{
    // An explicit setRequired() wins; otherwise a NOT NULL column is required unless the field is
    // calculated.
    return m_required.value_or(m_dbNotNull && !m_calculated);
}

Field &Field::setRequired(bool required)
{
    m_required = required;
    return *this;
}

Field &Field::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    return *this;
}

Field &Field::setDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    return *this;
}

Field &Field::setNullForEmpty(bool nullForEmpty)
{
    m_nullForEmpty = nullForEmpty;
    return *this;
}

Field &Field::setMultiLine(bool multiLine)
{
    m_multiLine = multiLine;
    return *this;
}

// Delphi-style date format letters (yyyy, mm, dd, hh, nn, ss; mm after hh means minutes) turned
// into QDateTime::toString() format letters; other letters are quoted.
static QString qtDateFormat(const QString &format)
{
    QString out;
    // True while the last letter run was an hour, so "hh:mm" keeps mm as minutes; separators such
    // as ':' leave it unchanged, while any other letter resets it.
    bool afterHour = false;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i].toLower();
        // A quoted literal is copied up to its closing quote, with its own single quotes doubled
        // as Qt expects; an unclosed quote takes the rest of the format.
        if (format[i] == '\'' || format[i] == '"') {
            const qsizetype end = format.indexOf(format[i], i + 1);
            const QString literal = format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            out += '\'' + QString(literal).replace('\'', "''") + '\'';
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        // The format is read in runs of one letter repeated, case ignored: "yyyy-mm-dd hh:nn"
        // gives the runs yyyy, mm, dd, hh, nn and becomes "yyyy-MM-dd hh:mm".
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run].toLower() == c)
            ++run;
        switch (c.unicode()) {
        case 'y':
            // One or two y's give a two-digit year, three or more the four-digit one.
            out += QString(run >= 3 ? 4 : 2, 'y');
            break;
        case 'm':
            // An m run of one or two after an hour means minutes; otherwise it is the month,
            // keeping its length so mmm and mmmm give month names.
            out += QString(run, afterHour && run <= 2 ? 'm' : 'M');
            break;
        case 'd':
            out += QString(run, 'd');
            break;
        case 'h':
            out += QString(run, 'h');
            break;
        case 'n':
            out += QString(run, 'm');
            break;
        case 's':
            out += QString(run, 's');
            break;
        case 'z':
            // Any run of z becomes Qt's three-digit milliseconds.
            out += QString("zzz");
            break;
        default:
            // Other letters are quoted so Qt prints them as written instead of reading them as
            // format letters; non-letters pass through unchanged.
            if (c.isLetter())
                out += '\'' + format.mid(i, run) + '\'';
            else
                out += format.mid(i, run);
        }
        if (c.isLetter())
            afterHour = (c == 'h');
        i += run;
    }
    return out;
}

QString formatDateTime(const QVariant &value, const QString &format)
{
    if (value.isNull())
        return {};
    const int type = value.typeId();
    const QString qtFormat = format.isEmpty() ? QString() : qtDateFormat(format);
    if (type == QMetaType::QDate) {
        return value.toDate().toString(qtFormat.isEmpty() ? QStringLiteral("yyyy-MM-dd")
                                                          : qtFormat);
    }
    if (type == QMetaType::QTime)
        return value.toTime().toString(qtFormat.isEmpty() ? QStringLiteral("hh:mm:ss") : qtFormat);
    // Anything that is neither a QDate nor a QTime, a text included, is read as a date-time.
    return value.toDateTime().toString(qtFormat.isEmpty() ? QStringLiteral("yyyy-MM-dd hh:mm:ss")
                                                          : qtFormat);
}

QString Field::displayText(const QVariant &value) const
{
    if (value.isNull())
        return {};
    switch (m_type) {
    case FieldType::Integer:
        // Without a format an integer is printed from toLongLong, keeping every digit that a trip
        // through double would round away beyond 2^53; with a format it goes through formatNumber
        // as a double.
        if (m_displayFormat.isEmpty())
            return QString::number(value.toLongLong());
        return formatNumber(value.toDouble(), m_displayFormat);
    case FieldType::Double:
        return formatNumber(value.toDouble(), m_displayFormat);
    case FieldType::Date:
    case FieldType::Timestamp:
    case FieldType::Time:
        return formatDateTime(value, m_displayFormat);
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("Tak") : QStringLiteral("Nie");
    case FieldType::Binary:
        // Binary values are shown as their bytes read as UTF-8.
        return QString::fromUtf8(value.toByteArray());
    case FieldType::Text:
        break;
    }
    return value.toString();
}

static bool isTextValue(const QVariant &value)
{
    return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
}

static QDate readDate(const QString &text)
{
    // parseDate of format.h is tried first, then dd.MM.yyyy; when both fail the result is an
    // invalid QDate, which convert() refuses.
    bool ok = false;
    const QDate date = parseDate(text, &ok);
    if (ok)
        return date;
    return QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
}

static QDateTime readDateTime(const QString &text)
{
    // Formats are tried in order and the first valid result wins; a text holding only a date
    // becomes that date at the start of the day.
    for (const char *format : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy-MM-ddThh:mm:ss",
                               "dd.MM.yyyy hh:mm:ss", "dd.MM.yyyy hh:mm"}) {
        const QDateTime dt = QDateTime::fromString(text, QLatin1String(format));
        if (dt.isValid())
            return dt;
    }
    const QDate date = readDate(text);
    return date.isValid() ? date.startOfDay() : QDateTime();
}

static QTime readTime(const QString &text)
{
    // Tried in order; an invalid QTime when none fits, which convert() refuses.
    for (const char *format : {"hh:mm:ss", "hh:mm", "h:mm"}) {
        const QTime time = QTime::fromString(text, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return {};
}

QVariant Field::convert(const QVariant &value) const
{
    // Null passes through for every type before any check, so a too-long or bad value can never
    // come from a null.
    if (value.isNull())
        return {};
    if (m_type == FieldType::Text) {
        QString text = value.toString();
        // Calculated fields skip both checks. With size 10, a 12-character text raises "znaków:
        // 12, najwyżej: 10".
        if (m_size > 0 && text.size() > m_size && !m_calculated) {
            throw ConversionError(
                QStringLiteral("Tekst pola '%1' jest za długi (znaków: %2, najwyżej: %3).")
                    .arg(label())
                    .arg(text.size())
                    .arg(m_size));
        }
        if (!m_calculated) {
            for (const QChar c : std::as_const(text)) {
                // Characters from 0x20 up and the tab always pass; CR and LF pass only in a
                // multi-line field, and any other C0 code refuses the whole text.
                if (c.unicode() >= 0x20 || c == u'\t'
                    || (m_multiLine && (c == u'\n' || c == u'\r')))
                    continue;
                throw ConversionError(QStringLiteral("Pole '%1' zawiera znak sterujący (kod %2), "
                                                     "którego nie można zapisać. Usuń go i "
                                                     "spróbuj ponownie.")
                                          .arg(label())
                                          .arg(c.unicode()));
            }
        }
        // An empty text stays '' unless the field stores NULL for empty.
        if (text.isEmpty() && m_nullForEmpty)
            return {};
        return text;
    }
    // For the other types a text value is trimmed and a blank one becomes null; a non-text value
    // leaves `text` empty and is read through its own type.
    const QString text = isTextValue(value) ? value.toString().trimmed() : QString();
    if (isTextValue(value) && text.isEmpty())
        return {};
    // Both lambdas always throw; their QVariant return type only lets a case end with `return
    // refuse(...)`.
    auto refuse = [&](const char *what) -> QVariant {
        throw ConversionError(QStringLiteral("'%1' nie jest poprawną wartością (%2) pola '%3'.")
                                  .arg(value.toString(), QString::fromUtf8(what), label()));
    };
    // A number the column cannot hold is refused here, before the driver would wrap it into
    // another one; calculated fields are only shown and take what they are given.
    auto outOfRange = [&]() -> QVariant {
        throw ConversionError(QStringLiteral("Pole '%1' przyjmuje %2 %3.")
                                  .arg(label(),
                                       m_type == FieldType::Integer
                                           ? QStringLiteral("liczby całkowite")
                                           : QStringLiteral("liczby"),
                                       rangeText(*this)));
    };
    switch (m_type) {
    case FieldType::Integer: {
        const int type = value.typeId();
        // A double is checked before toLongLong: NaN and infinity are refused, and magnitudes from
        // 9.2e18 up are out of range.
        if (type == QMetaType::Double || type == QMetaType::Float) {
            const double x = value.toDouble();
            if (!std::isfinite(x))
                return refuse("liczba całkowita");
            // Beyond what a 64-bit integer holds, converting is undefined.
            if (std::fabs(x) >= 9.2e18)
                return outOfRange();
        }
        bool ok = true;
        // A text is read by QString::toLongLong, which refuses "12,5"; the range check skips
        // calculated fields, so a SMALLINT field given 40000 raises the range message.
        const qlonglong n = isTextValue(value) ? text.toLongLong(&ok) : value.toLongLong(&ok);
        if (!ok)
            return refuse("liczba całkowita");
        if (!m_calculated && (n < m_minimum || n > m_maximum))
            return outOfRange();
        // A value that fits an int is returned as int, a larger one as qlonglong, so the variant's
        // type depends on the magnitude.
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return int(n);
        return n;
    }
    case FieldType::Double: {
        bool ok = true;
        double x = 0;
        if (isTextValue(value)) {
            x = parseNumber(text, &ok);
        } else {
            x = value.toDouble(&ok);
        }
        if (!ok)
            return refuse("liczba");
        // Written as !(x <= limit) so NaN, for which every comparison is false, is refused too:
        // 999999999.99 is taken, 1000000000 and infinity are not.
        if (!m_calculated && !(std::fabs(x) <= kNumberLimit))
            return outOfRange();
        return x;
    }
    case FieldType::Date: {
        const int type = value.typeId();
        // A date-time gives its date part; any other type is read from the trimmed text, so a
        // non-text value of another type, leaving that text empty, is refused.
        const QDate date = type == QMetaType::QDate ? value.toDate()
            : type == QMetaType::QDateTime          ? value.toDateTime().date()
                                                    : readDate(text);
        if (!date.isValid())
            return refuse("data");
        return date;
    }
    case FieldType::Timestamp: {
        const int type = value.typeId();
        // A bare date becomes a timestamp at midnight of that day.
        const QDateTime dt = type == QMetaType::QDateTime ? value.toDateTime()
            : type == QMetaType::QDate                    ? value.toDate().startOfDay()
                                                          : readDateTime(text);
        if (!dt.isValid())
            return refuse("data i godzina");
        return dt;
    }
    case FieldType::Time: {
        const int type = value.typeId();
        // A date-time gives its time of day; anything else is read from the trimmed text.
        const QTime time = type == QMetaType::QTime ? value.toTime()
            : type == QMetaType::QDateTime          ? value.toDateTime().time()
                                                    : readTime(text);
        if (!time.isValid())
            return refuse("godzina");
        return time;
    }
    case FieldType::Boolean:
        if (isTextValue(value)) {
            // Texts are matched case-insensitively against 1/tak/true and 0/nie/false, and any
            // other text is refused; non-text values go through QVariant::toBool.
            const QString t = text.toLower();
            if (t == "1" || t == "tak" || t == "true")
                return true;
            if (t == "0" || t == "nie" || t == "false")
                return false;
            return refuse("tak/nie");
        }
        return value.toBool();
    case FieldType::Binary:
        return value.toByteArray();
    case FieldType::Text:
        break;
    }
    return value;
}

} // namespace garo
