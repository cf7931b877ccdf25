#pragma once

#include <QDate>
#include <QString>

namespace garo {

// Filter criteria of the work-order, invoice and planned-service lists. Each criterion keeps
// its values while switched off, so the filter dialog can show them again; only switched-on
// criteria reach the condition text, which RowFilter reads.

// The column's date lies between the two dates, both days included.
struct TrFltDate
{
    bool isSet = false;
    QDate dateFrom;
    QDate dateTo;

    bool operator==(const TrFltDate &) const = default;
};

// The column's value begins with the text, in any letter case; an empty text, switched on,
// asks for an empty value.
struct TrFltString
{
    bool isSet = false;
    QString fltText;

    bool operator==(const TrFltString &) const = default;
};

// The column equals the number (the lists use it for 0/1 flags).
struct TrFltInt
{
    bool isSet = false;
    int fltValue = 0;

    bool operator==(const TrFltInt &) const = default;
};

// Work orders; the members are in the order their conditions are joined.
struct TrFltZW
{
    TrFltDate zwData; // ZW_DATA
    TrFltDate zwTermRealiz; // ZW_TERM_REALIZ
    TrFltString zwNr; // ZW_NR
    TrFltString pNrRej; // P_NR_REJ
    TrFltInt zwFZakonczone; // ZW_F_ZAKONCZONE
    TrFltInt zwFCzekaNaCze; // ZW_F_CZEKA_NA_CZE

    bool operator==(const TrFltZW &) const = default;
};

// Invoices.
struct TrFltFV
{
    TrFltDate fvData; // FV_DATA
    TrFltString fvNabNip; // FV_NAB_NIP
    TrFltDate fvDataPlatn; // FV_DATA_PLATN
    TrFltInt kfPrzyjeta; // KF_PRZYJETA: accepted by KSeF (1) or not yet (0)
    TrFltInt fvKorekta; // FV_KOREKTA: a correction invoice (1) or a VAT invoice (0)
    TrFltInt fvNierozliczona; // clc_nierozliczona: something left to pay or give back (1)
    TrFltInt fvPoTerminie; // clc_po_terminie: overdue (1) or not (0)

    bool operator==(const TrFltFV &) const = default;
};

// Planned services.
struct TrFltPlanUs
{
    TrFltDate puData; // PU_DATA
    TrFltString pusNazwa; // PUS_NAZWA
    TrFltString mchNazwisko; // mch_nazwisko
    TrFltString pNrRej; // P_NR_REJ
    TrFltDate puDataRejestr; // PU_DATA_REJESTR

    bool operator==(const TrFltPlanUs &) const = default;
};

void setDateRange(bool isSet, TrFltDate &record, const QDate &from, const QDate &to);
void setText(bool isSet, const QString &text, TrFltString &record);
void clearText(TrFltString &record);
void setInt(bool isSet, int value, TrFltInt &record);

// "COLUMN >= 'yyyy-MM-dd' AND COLUMN <= 'yyyy-MM-dd'", or empty while the criterion is off.
// A bound without a valid date is left open. A start after the end is kept as given and
// matches no row.
QString dateRangeCondition(const QString &column, const TrFltDate &record);
// "COLUMN STARTING WITH 'text'" with every apostrophe of the text doubled ("COLUMN = ''" for
// an empty text), or empty while off.
QString textCondition(const QString &column, const TrFltString &record);
// For a number such as a NIP, written with or without hyphens, blanks or a country prefix:
// "DIGITS(COLUMN) STARTING WITH 'digits'", the digits of the text against those of the value.
// A text without any digit is matched as textCondition() matches it.
QString digitsCondition(const QString &column, const TrFltString &record);
// "COLUMN = n", or empty while off.
QString intCondition(const QString &column, const TrFltInt &record);
// Appends a condition to `accumulated`, joined by " AND "; an empty condition changes nothing.
void addCondition(const QString &condition, QString &accumulated);

// The text as one literal between apostrophes, apostrophes inside doubled.
QString quotedLiteral(const QString &text);
// The last day of the date's month.
QDate endOfMonth(const QDate &date);
// From today to the day `days` ahead, both included, switched on: "Następne 30 dni" of the
// planned services, which at the end of a month also shows the coming weeks.
TrFltDate nextDays(const QDate &today, int days);

// Order date within 14 days either side of today, on; everything else off.
void defaultsZW(TrFltZW &record, const QDate &today = QDate::currentDate());
QString conditionZW(const TrFltZW &record);
bool anySetZW(const TrFltZW &record);

// Invoice date within 14 days either side of today, on; everything else off.
void defaultsFV(TrFltFV &record, const QDate &today = QDate::currentDate());
QString conditionFV(const TrFltFV &record);
bool anySetFV(const TrFltFV &record);

// Planned date within today's month, on; everything else off.
void defaultsPlanUs(TrFltPlanUs &record, const QDate &today = QDate::currentDate());
QString conditionPlanUs(const TrFltPlanUs &record);
bool anySetPlanUs(const TrFltPlanUs &record);

} // namespace garo
