#include "fieldinput.h"

#include "errors.h"
#include "field.h"
#include "format.h"

#include <cmath>
#include <limits>

namespace garo {

namespace {

[[noreturn]] void refuse(const QString &text, const char *what)
{
    throw ConversionError(
        QStringLiteral("'%1' nie jest poprawną %2.").arg(text, QString::fromUtf8(what)));
}

// Grouped numbers are shown with no-break spaces between the groups, so an unchanged text
// must read back.
QString withoutBlanks(const QString &text)
{
    QString plain = text;
    plain.remove(u' ').remove(QChar(0x00A0));
    return plain;
}

} // namespace

QVariant readInput(const Field &field, const QString &text)
{
    if (field.isText())
        return field.convert(text);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    switch (field.type()) {
    case FieldType::Integer: {
        bool ok = false;
        const qlonglong whole = withoutBlanks(trimmed).toLongLong(&ok);
        if (ok)
            return field.convert(whole);
        // A whole number shown with decimals ("12,00") reads back as itself.
        const double number = parseNumber(withoutBlanks(trimmed), &ok);
        // Whole but too large for any integer: the field's range says what it takes.
        if (ok && number == std::trunc(number))
            return field.convert(number);
        refuse(trimmed, "liczbą całkowitą");
    }
    case FieldType::Double: {
        bool ok = false;
        const double number = parseNumber(withoutBlanks(trimmed), &ok);
        if (!ok)
            refuse(trimmed, "liczbą");
        return field.convert(number);
    }
    case FieldType::Date: {
        bool ok = false;
        const QDate date = parseDate(trimmed, &ok);
        if (ok)
            return date;
        break;
    }
    default:
        break;
    }
    try {
        return field.convert(trimmed);
    } catch (const ConversionError &) {
        switch (field.type()) {
        case FieldType::Date:
            refuse(trimmed, "datą");
        case FieldType::Timestamp:
            refuse(trimmed, "datą i godziną");
        case FieldType::Time:
            refuse(trimmed, "godziną");
        default:
            refuse(trimmed, "wartością");
        }
    }
}

QString inputText(const Field &field, const QVariant &value)
{
    if (value.isNull())
        return {};
    return field.isText() ? value.toString() : field.displayText(value);
}

} // namespace garo
