#include "criteria.h"

#include "data/rules.h"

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
    setDateRange(isSet, range, today.addDays(-14), today.addDays(14));
    return range;
}

} // namespace

void setDateRange(bool isSet, TrFltDate &record, const QDate &from, const QDate &to)
{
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
    return column + QLatin1String(" STARTING WITH ") + quotedLiteral(record.fltText);
}

QString digitsCondition(const QString &column, const TrFltString &record)
{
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
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QDate endOfMonth(const QDate &date)
{
    return QDate(date.year(), date.month(), date.daysInMonth());
}

TrFltDate nextDays(const QDate &today, int days)
{
    TrFltDate range;
    setDateRange(true, range, today, today.addDays(days));
    return range;
}

void defaultsZW(TrFltZW &record, const QDate &today)
{
    record.zwData = fortnightAround(true, today);
    record.zwTermRealiz = fortnightAround(false, today);
    clearText(record.zwNr);
    clearText(record.pNrRej);
    setInt(false, 0, record.zwFZakonczone);
    setInt(false, 0, record.zwFCzekaNaCze);
}

QString conditionZW(const TrFltZW &record)
{
    QString condition;
    addCondition(dateRangeCondition(QStringLiteral("ZW_DATA"), record.zwData), condition);
    addCondition(dateRangeCondition(QStringLiteral("ZW_TERM_REALIZ"), record.zwTermRealiz),
                 condition);
    addCondition(textCondition(QStringLiteral("ZW_NR"), record.zwNr), condition);
    addCondition(textCondition(QStringLiteral("P_NR_REJ"), record.pNrRej), condition);
    addCondition(intCondition(QStringLiteral("ZW_F_ZAKONCZONE"), record.zwFZakonczone), condition);
    addCondition(intCondition(QStringLiteral("ZW_F_CZEKA_NA_CZE"), record.zwFCzekaNaCze),
                 condition);
    return condition;
}

bool anySetZW(const TrFltZW &record)
{
    return record.zwData.isSet || record.zwTermRealiz.isSet || record.zwNr.isSet
        || record.pNrRej.isSet || record.zwFZakonczone.isSet || record.zwFCzekaNaCze.isSet;
}

void defaultsFV(TrFltFV &record, const QDate &today)
{
    record.fvData = fortnightAround(true, today);
    clearText(record.fvNabNip);
    record.fvDataPlatn = fortnightAround(false, today);
    setInt(false, 0, record.kfPrzyjeta);
    setInt(false, 0, record.fvKorekta);
}

QString conditionFV(const TrFltFV &record)
{
    QString condition;
    addCondition(dateRangeCondition(QStringLiteral("FV_DATA"), record.fvData), condition);
    addCondition(digitsCondition(QStringLiteral("FV_NAB_NIP"), record.fvNabNip), condition);
    addCondition(dateRangeCondition(QStringLiteral("FV_DATA_PLATN"), record.fvDataPlatn),
                 condition);
    addCondition(intCondition(QStringLiteral("KF_PRZYJETA"), record.kfPrzyjeta), condition);
    addCondition(intCondition(QStringLiteral("FV_KOREKTA"), record.fvKorekta), condition);
    return condition;
}

bool anySetFV(const TrFltFV &record)
{
    return record.fvData.isSet || record.fvNabNip.isSet || record.fvDataPlatn.isSet
        || record.kfPrzyjeta.isSet || record.fvKorekta.isSet;
}

void defaultsPlanUs(TrFltPlanUs &record, const QDate &today)
{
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
    QString condition;
    addCondition(dateRangeCondition(QStringLiteral("PU_DATA"), record.puData), condition);
    addCondition(textCondition(QStringLiteral("PUS_NAZWA"), record.pusNazwa), condition);
    addCondition(textCondition(QStringLiteral("mch_nazwisko"), record.mchNazwisko), condition);
    addCondition(textCondition(QStringLiteral("P_NR_REJ"), record.pNrRej), condition);
    addCondition(dateRangeCondition(QStringLiteral("PU_DATA_REJESTR"), record.puDataRejestr),
                 condition);
    return condition;
}

bool anySetPlanUs(const TrFltPlanUs &record)
{
    return record.puData.isSet || record.pusNazwa.isSet || record.mchNazwisko.isSet
        || record.pNrRej.isSet || record.puDataRejestr.isSet;
}

} // namespace garo
