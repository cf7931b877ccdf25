#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <QHash>

#include <functional>

namespace garo {

// The days a filter lets through for one date column, both ends included; an invalid end is
// open.
struct DayRange
{
    QDate first, last;

    // Whether every day of `other` is one of these.
    bool contains(const DayRange &other) const
    {
        return (!first.isValid() || (other.first.isValid() && other.first >= first))
            && (!last.isValid() || (other.last.isValid() && other.last <= last));
    }
};

// A row filter read from a condition text such as
//   ZW_DATA >= '2024-03-01' AND ZW_DATA <= '2024-03-15' AND K_NAZWA = 'O''Brien'
//   AND ZW_F_ZAKONCZONE = 1
//   AND P_NR_REJ STARTING WITH 'wx' AND DIGITS(FV_NAB_NIP) STARTING WITH '727'
// Conditions are COLUMN <op> literal, joined by AND (any case); <op> is one of = <> < <= > >=
// or STARTING WITH; a literal is a text between apostrophes (an apostrophe inside written
// twice) or a number. DIGITS(COLUMN) stands for the digits of the column's text alone, so a
// tax number written with or without hyphens or a country prefix compares the same.
// STARTING WITH passes a value whose text begins with the literal, ignoring letter case (as
// the search dialog finds a row). Otherwise a date column is compared with a text holding a
// whole date (yyyy-mm-dd or dd.mm.yyyy) by its day, so a timestamp on the last day of a range
// passes "<="; any other literal for a date column is refused when the filter is bound. Texts
// are compared exactly, numbers as numbers; a null column value passes no condition. An empty
// text passes every row.
class RowFilter
{
public:
    enum class Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, StartsWith };

    struct Condition
    {
        QString column; // upper case
        bool digits = false; // DIGITS(COLUMN): the column's digits alone
        Op op = Op::Equal;
        QVariant literal; // QString, qlonglong or double
        QDate date; // the literal read as a date, when it is one
        int index = -1; // set by bind()
    };

    using ColumnIndex = std::function<int(const QString &column)>;
    using IsDateColumn = std::function<bool(int index)>;

    RowFilter() = default;
    // Raises Error with a Polish message for a text it cannot read.
    static RowFilter parse(const QString &text);

    bool isEmpty() const { return m_conditions.isEmpty(); }
    const QList<Condition> &conditions() const { return m_conditions; }

    // Resolves the columns to positions in the rows given to matches(); `indexOf` returns -1
    // for a column it does not know, which raises Error, as does a date column (by
    // `isDateColumn`) compared with anything but a valid date.
    void bind(const ColumnIndex &indexOf, const IsDateColumn &isDateColumn = {});
    // Whether the row passes every condition; call bind() first.
    bool matches(const QList<QVariant> &row) const;

    // For each column (upper case) for which `isDay` holds and that is compared with a date
    // (=, <, <=, >, >=), the days its conditions together let through: a row whose day is
    // outside passes no filter. Columns compared otherwise are left out.
    QHash<QString, DayRange> dayRanges(const std::function<bool(const QString &)> &isDay) const;

private:
    QList<Condition> m_conditions;
    QString m_text;
};

} // namespace garo
