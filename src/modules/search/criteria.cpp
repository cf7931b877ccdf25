/*
 * Builds the row-filter condition text of the work-order, invoice and planned-service lists, and
 * fills those lists' default criteria. Each list has a table of Criterion entries, each pairing a
 * column name with a pointer to a member of the list's record. conditionOf walks that table in
 * order, picks the condition builder by the member's type, and joins the non-empty results with "
 * AND ". anySetOf asks whether any of the table's members is switched on. Every builder returns
 * empty text for a criterion that is off, so off criteria drop out. Text values go through
 * quotedLiteral, and dates are written in ISO form.
 */
#include "criteria.h"

#include "data/rules.h"

#include <algorithm>
#include <span>
#include <variant>

namespace garo {

namespace {

// Always ISO, whatever the locale: the row filter reads yyyy-MM-dd, and a locale's short
// format (such as M/d/yy) would be misread or refused.
QString dateLiteral(const QDate &date)
{
    return quotedLiteral(date.toString(Qt::ISODate));
}

// Both date criteria of the work-order and invoice lists share one default range.
TrFltDate fortnightAround(bool isSet, const QDate &today)
{
    TrFltDate range;
    // Today minus and plus 14 days, both included: from the 20th of a month, the range runs from
    // the 6th to the day 14 days after the 20th.
    setDateRange(isSet, range, today.addDays(-14), today.addDays(14));
    return range;
}

// One criterion of a list's record: the column it filters and the member that holds it. A
// text criterion with `digits` compares the digits of a number such as a NIP.
template<typename Record> struct Criterion
{
    const char *column;
    // The alternative held decides which builder conditionOf calls and lets std::visit reach the
    // member's isSet.
    std::variant<TrFltDate Record::*, TrFltString Record::*, TrFltInt Record::*> member;
    // Read only for text members. digitsCondition replaces textCondition for them.
    bool digits = false;
};

template<typename Record>
QString conditionOf(const Record &record, std::span<const Criterion<Record>> criteria)
{
    QString condition;
    for (const Criterion<Record> &c : criteria) {
        const QString column = QString::fromLatin1(c.column);
        // The last branch is reached only for the int alternative, the one left after the date and
        // text checks.
        if (const auto date = std::get_if<TrFltDate Record::*>(&c.member))
            addCondition(dateRangeCondition(column, record.**date), condition);
        else if (const auto text = std::get_if<TrFltString Record::*>(&c.member))
            addCondition(c.digits ? digitsCondition(column, record.**text)
                                  : textCondition(column, record.**text),
                         condition);
        else
            addCondition(intCondition(column, record.*std::get<TrFltInt Record::*>(c.member)),
                         condition);
    }
    return condition;
}

template<typename Record>
bool anySetOf(const Record &record, std::span<const Criterion<Record>> criteria)
{
    return std::any_of(criteria.begin(), criteria.end(), [&record](const Criterion<Record> &c) {
        // Every alternative's type has isSet, so one generic lambda serves all three.
        return std::visit([&record](auto member) { return (record.*member).isSet; }, c.member);
    });
}

// The criteria of each list, in the order their conditions are joined.
const Criterion<TrFltZW> kOrderCriteria[] = {
    {.column = "ZW_DATA", .member = &TrFltZW::zwData},
    {.column = "ZW_TERM_REALIZ", .member = &TrFltZW::zwTermRealiz},
    {.column = "ZW_NR", .member = &TrFltZW::zwNr},
    {.column = "P_NR_REJ", .member = &TrFltZW::pNrRej},
    {.column = "ZW_F_ZAKONCZONE", .member = &TrFltZW::zwFZakonczone},
    {.column = "ZW_F_CZEKA_NA_CZE", .member = &TrFltZW::zwFCzekaNaCze},
};

// The invoice NIP compares by digits. The entries' order is the order of the joined conditions.
const Criterion<TrFltFV> kInvoiceCriteria[] = {
    {.column = "FV_DATA", .member = &TrFltFV::fvData},
    {.column = "FV_NAB_NIP", .member = &TrFltFV::fvNabNip, .digits = true},
    {.column = "FV_DATA_PLATN", .member = &TrFltFV::fvDataPlatn},
    {.column = "KF_PRZYJETA", .member = &TrFltFV::kfPrzyjeta},
    {.column = "FV_KOREKTA", .member = &TrFltFV::fvKorekta},
    {.column = "clc_nierozliczona", .member = &TrFltFV::fvNierozliczona},
    {.column = "clc_po_terminie", .member = &TrFltFV::fvPoTerminie},
};

const Criterion<TrFltPlanUs> kBookingCriteria[] = {
    {.column = "PU_DATA", .member = &TrFltPlanUs::puData},
    {.column = "PUS_NAZWA", .member = &TrFltPlanUs::pusNazwa},
    {.column = "mch_nazwisko", .member = &TrFltPlanUs::mchNazwisko},
    {.column = "P_NR_REJ", .member = &TrFltPlanUs::pNrRej},
    {.column = "PU_DATA_REJESTR", .member = &TrFltPlanUs::puDataRejestr},
};

} // namespace

void setDateRange(bool isSet, TrFltDate &record, const QDate &from, const QDate &to)
{
    // The dates are written even when isSet is false, so a switched-off range keeps its values.
    record.isSet = isSet;
    record.dateFrom = from;
    record.dateTo = to;
}

void setText(bool isSet, const QString &text, TrFltString &record)
{
    record.isSet = isSet;
    record.fltText = text;
}

void clearText(TrFltString &record)
{
    setText(false, QString(), record);
}

void setInt(bool isSet, int value, TrFltInt &record)
{
    record.isSet = isSet;
    record.fltValue = value;
}

// Each bound is added only when valid. A switched-on criterion with two invalid dates yields empty
// text and filters nothing.
QString dateRangeCondition(const QString &column, const TrFltDate &record)
{
    QString condition;
    if (!record.isSet)
        return condition;
    if (record.dateFrom.isValid())
        addCondition(column + QLatin1String(" >= ") + dateLiteral(record.dateFrom), condition);
    if (record.dateTo.isValid())
        addCondition(column + QLatin1String(" <= ") + dateLiteral(record.dateTo), condition);
    return condition;
}

QString textCondition(const QString &column, const TrFltString &record)
{
    if (!record.isSet)
        return QString();
    if (record.fltText.isEmpty())
        return column + QLatin1String(" = ''");
    // Example: O'Neil becomes "COLUMN STARTING WITH 'O''Neil'".
    return column + QLatin1String(" STARTING WITH ") + quotedLiteral(record.fltText);
}

QString digitsCondition(const QString &column, const TrFltString &record)
{
    // When the criterion is off, or the text has no digits, textCondition decides, and it returns
    // empty text for an off criterion.
    const QString digits = digitsOf(record.fltText);
    if (!record.isSet || digits.isEmpty())
        return textCondition(column, record);
    return QLatin1String("DIGITS(") + column + QLatin1String(") STARTING WITH ")
        + quotedLiteral(digits);
}

QString intCondition(const QString &column, const TrFltInt &record)
{
    if (!record.isSet)
        return QString();
    return column + QLatin1String(" = ") + QString::number(record.fltValue);
}

void addCondition(const QString &condition, QString &accumulated)
{
    if (condition.isEmpty())
        return;
    if (accumulated.isEmpty())
        accumulated = condition;
    else
        accumulated += QLatin1String(" AND ") + condition;
}

QString quotedLiteral(const QString &text)
{
    QString doubled = text;
    // Doubling keeps an apostrophe inside the value from ending the literal.
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QDate endOfMonth(const QDate &date)
{
    // Uses the date's own month length: February of a leap year gives the 29th.
    return QDate(date.year(), date.month(), date.daysInMonth());
}

TrFltDate nextDays(const QDate &today, int days)
{
    TrFltDate range;
    // nextDays(today, 30) covers 31 days, because both ends are included.
    setDateRange(true, range, today, today.addDays(days));
    return range;
}

void defaultsZW(TrFltZW &record, const QDate &today)
{
    // The completion-date range is off but prefilled with the same fortnight, so switching it on
    // starts from a sensible range.
    record.zwData = fortnightAround(true, today);
    record.zwTermRealiz = fortnightAround(false, today);
    clearText(record.zwNr);
    clearText(record.pNrRej);
    setInt(false, 0, record.zwFZakonczone);
    setInt(false, 0, record.zwFCzekaNaCze);
}

QString conditionZW(const TrFltZW &record)
{
    // Record is given explicitly because template deduction does not look through the array's
    // conversion to std::span.
    return conditionOf<TrFltZW>(record, kOrderCriteria);
}

bool anySetZW(const TrFltZW &record)
{
    return anySetOf<TrFltZW>(record, kOrderCriteria);
}

void defaultsFV(TrFltFV &record, const QDate &today)
{
    record.fvData = fortnightAround(true, today);
    clearText(record.fvNabNip);
    record.fvDataPlatn = fortnightAround(false, today);
    setInt(false, 0, record.kfPrzyjeta);
    setInt(false, 0, record.fvKorekta);
    setInt(false, 0, record.fvNierozliczona);
    setInt(false, 0, record.fvPoTerminie);
}

QString conditionFV(const TrFltFV &record)
{
    return conditionOf<TrFltFV>(record, kInvoiceCriteria);
}

bool anySetFV(const TrFltFV &record)
{
    return anySetOf<TrFltFV>(record, kInvoiceCriteria);
}

void defaultsPlanUs(TrFltPlanUs &record, const QDate &today)
{
    // Both ranges hold the whole current month; only the planned date is switched on.
    const QDate first(today.year(), today.month(), 1);
    const QDate last = endOfMonth(today);
    setDateRange(true, record.puData, first, last);
    clearText(record.pusNazwa);
    clearText(record.mchNazwisko);
    clearText(record.pNrRej);
    setDateRange(false, record.puDataRejestr, first, last);
}

QString conditionPlanUs(const TrFltPlanUs &record)
{
    return conditionOf<TrFltPlanUs>(record, kBookingCriteria);
}

bool anySetPlanUs(const TrFltPlanUs &record)
{
    return anySetOf<TrFltPlanUs>(record, kBookingCriteria);
}

} // namespace garo
