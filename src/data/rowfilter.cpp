/*
 * Reads a filter text into a list of conditions and tests rows against them. parse() hands the
 * text to Parser, which walks one position through it and stops with Error through refuse() at the
 * first thing it cannot read. bind() then turns each column name into a row position and refuses a
 * date column given no date. matches() needs every condition to hold through conditionHolds().
 * dayRanges() works from the conditions alone and gives, for each date column, the days they let
 * through.
 */
#include "rowfilter.h"

#include "errors.h"
#include "rules.h"

namespace garo {

namespace {

// Every parse or bind error ends here, with the reason followed by the whole filter text on the
// next line.
[[noreturn]] void refuse(const QString &reason, const QString &text)
{
    throw Error(QStringLiteral("Niepoprawny warunek filtru: %1.\n%2").arg(reason, text));
}

// The whole text must be the date: '2024-02-30' or '2024-03-01xyz' is none.
QDate readDate(const QString &text)
{
    // The ISO form is tried first; a text valid in neither form gives an invalid date, which
    // bind() and conditionHolds() treat as no date.
    const QDate iso = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return iso.isValid() ? iso : QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
}

// Keeps a reference to the text, so it must not outlive the string given to the constructor; m_pos
// starts at 0, so one Parser reads its text once.
class Parser
{
public:
    explicit Parser(const QString &text)
        : m_text(text)
    {
    }

    // A blank or empty text yields no conditions, so every row passes; otherwise each condition
    // must be followed by AND or the end of the text, so OR is an error.
    QList<RowFilter::Condition> parse()
    {
        QList<RowFilter::Condition> conditions;
        skipBlanks();
        if (atEnd())
            return conditions;
        for (;;) {
            conditions.append(condition());
            skipBlanks();
            if (atEnd())
                return conditions;
            if (!keyword(u"AND"))
                fail(QStringLiteral("oczekiwano AND w miejscu „%1”").arg(rest()));
        }
    }

private:
    RowFilter::Condition condition()
    {
        RowFilter::Condition c;
        skipBlanks();
        c.column = identifier();
        skipBlanks();
        // A parenthesis after the name is accepted only for DIGITS, compared after upper-casing so
        // digits(x) works too; the inner name becomes the column.
        if (!atEnd() && m_text[m_pos] == '(') {
            if (c.column != QLatin1String("DIGITS"))
                fail(QStringLiteral("nieznana funkcja %1").arg(c.column));
            ++m_pos;
            skipBlanks();
            c.column = identifier();
            c.digits = true;
            skipBlanks();
            if (atEnd() || m_text[m_pos] != ')')
                fail(QStringLiteral("oczekiwano „)” w miejscu „%1”").arg(rest()));
            ++m_pos;
            skipBlanks();
        }
        c.op = op();
        skipBlanks();
        c.literal = literal();
        // Only a quoted literal is tried as a date; a number such as 20240301 never sets date.
        if (c.literal.typeId() == QMetaType::QString)
            c.date = readDate(c.literal.toString());
        return c;
    }

    // A name starts with a letter or underscore and may go on with letters, digits, underscores
    // and dollar signs, so '1X' is refused; upper-casing makes conditions and dayRanges() keys
    // upper case whatever was typed.
    QString identifier()
    {
        const qsizetype start = m_pos;
        if (!atEnd() && (m_text[m_pos].isLetter() || m_text[m_pos] == '_')) {
            while (!atEnd()
                   && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == '_'
                       || m_text[m_pos] == '$'))
                ++m_pos;
        }
        if (m_pos == start)
            fail(QStringLiteral("oczekiwano nazwy kolumny w miejscu „%1”").arg(rest()));
        return m_text.mid(start, m_pos - start).toUpper();
    }

    RowFilter::Op op()
    {
        using Op = RowFilter::Op;
        const qsizetype start = m_pos;
        // When STARTING is not followed by WITH, the position goes back so the error below shows
        // the text from STARTING on.
        if (keyword(u"STARTING")) {
            skipBlanks();
            if (keyword(u"WITH"))
                return Op::StartsWith;
            m_pos = start;
        }
        // Two-character operators are tried first: with '<' before '<=', the '=' would be left for
        // literal() and refused there.
        static const struct
        {
            const char *text;
            Op op;
        } ops[] = {{"<>", Op::NotEqual},       {"!=", Op::NotEqual}, {"<=", Op::LessOrEqual},
                   {">=", Op::GreaterOrEqual}, {"=", Op::Equal},     {"<", Op::Less},
                   {">", Op::Greater}};
        for (const auto &o : ops) {
            const QLatin1String t(o.text);
            if (m_text.mid(m_pos, t.size()) == t) {
                m_pos += t.size();
                return o.op;
            }
        }
        fail(QStringLiteral("oczekiwano operatora porównania w miejscu „%1”").arg(rest()));
    }

    // A quoted text runs to the closing apostrophe, two apostrophes giving one: 'O''Brien' yields
    // O'Brien. Anything else must be an optional sign, then digits and points.
    QVariant literal()
    {
        if (atEnd())
            fail(QStringLiteral("brak wartości na końcu warunku"));
        if (m_text[m_pos] == '\'') {
            QString value;
            ++m_pos;
            for (;;) {
                if (atEnd())
                    fail(QStringLiteral("niezamknięty tekst w apostrofach"));
                if (m_text[m_pos] == '\'') {
                    if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\'') {
                        value += '\'';
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    return value;
                }
                value += m_text[m_pos++];
            }
        }
        const qsizetype start = m_pos;
        if (m_text[m_pos] == '-' || m_text[m_pos] == '+')
            ++m_pos;
        while (!atEnd() && (m_text[m_pos].isDigit() || m_text[m_pos] == '.'))
            ++m_pos;
        const QString number = m_text.mid(start, m_pos - start);
        // A number glued to other characters, as 12abc, is refused. An integer is tried before a
        // double, so 15 stays a qlonglong and 15.5 becomes a double; 1.2.3 or a lone sign passes
        // neither.
        if (atEnd() || m_text[m_pos].isSpace()) {
            bool ok = false;
            const qlonglong whole = number.toLongLong(&ok);
            if (ok)
                return whole;
            const double real = number.toDouble(&ok);
            if (ok)
                return real;
        }
        // Going back to the start makes the error show the whole bad literal.
        m_pos = start;
        fail(QStringLiteral("oczekiwano liczby lub tekstu w apostrofach w miejscu „%1”")
                 .arg(rest()));
    }

    // Matches in any case, but only when a blank follows: in ANDY the AND is not taken, and a
    // keyword at the very end of the text is not taken either.
    bool keyword(QStringView word)
    {
        if (m_text.mid(m_pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype after = m_pos + word.size();
        if (after >= m_text.size() || !m_text[after].isSpace())
            return false;
        m_pos = after;
        return true;
    }

    [[noreturn]] void fail(const QString &reason) const { refuse(reason, m_text); }

    void skipBlanks()
    {
        while (!atEnd() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    bool atEnd() const { return m_pos >= m_text.size(); }
    QString rest() const { return m_text.mid(m_pos, 20); }

    const QString &m_text;
    qsizetype m_pos = 0;
};

// Texts come in as the result of QString::compare against 0, so Less means the value sorts before
// the literal.
template<typename T> bool holds(RowFilter::Op op, const T &a, const T &b)
{
    switch (op) {
    case RowFilter::Op::Equal:
        return a == b;
    case RowFilter::Op::NotEqual:
        return a != b;
    case RowFilter::Op::Less:
        return a < b;
    case RowFilter::Op::LessOrEqual:
        return a <= b;
    case RowFilter::Op::Greater:
        return a > b;
    case RowFilter::Op::GreaterOrEqual:
        return a >= b;
    case RowFilter::Op::StartsWith:
        break; // compared as texts, never here
    }
    return false;
}

// The text a value is compared as: a date as written in the filter (yyyy-MM-dd), a timestamp
// followed by its time.
QString textOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return value.toString();
}

// A null value fails every condition, NotEqual included, so K_NAZWA <> 'X' also drops rows with no
// name.
bool conditionHolds(const RowFilter::Condition &c, const QVariant &value)
{
    if (value.isNull())
        return false;
    // DIGITS and STARTING WITH work on text from textOf(), cut to its digits under DIGITS;
    // STARTING WITH ignores case, other operators compare exactly. A value 727-002-18-95 becomes
    // 7270021895, which STARTING WITH '727' passes.
    if (c.digits || c.op == RowFilter::Op::StartsWith) {
        const QString text = c.digits ? digitsOf(textOf(value)) : textOf(value);
        const QString literal = c.literal.toString();
        if (c.op == RowFilter::Op::StartsWith)
            return text.startsWith(literal, Qt::CaseInsensitive);
        return holds(c.op, QString::compare(text, literal), 0);
    }
    const int type = value.typeId();
    const bool textLiteral = c.literal.typeId() == QMetaType::QString;
    // A literal that is no date makes every date or timestamp value fail; bind() refuses that case
    // earlier when it is given isDateColumn.
    if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
        // Dates are compared by their day, whatever time a timestamp holds.
        if (!c.date.isValid())
            return false;
        const QDate day = type == QMetaType::QDate ? value.toDate() : value.toDateTime().date();
        return holds(c.op, day, c.date);
    }
    // A quoted literal against a non-date value compares texts exactly, so 'abc' and 'ABC' differ
    // and '10' sorts before '9'.
    if (textLiteral) {
        return holds(c.op, QString::compare(value.toString(), c.literal.toString()), 0);
    }
    // A numeric literal needs a value that converts to a number; a text value such as 'abc' fails.
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return false;
    // Integer literals against non-double values compare as 64-bit integers, keeping large keys
    // exact; when either side is a double both compare as doubles, so 2 = 2.0 holds.
    if (c.literal.typeId() == QMetaType::LongLong && type != QMetaType::Double)
        return holds(c.op, value.toLongLong(), c.literal.toLongLong());
    return holds(c.op, number, c.literal.toDouble());
}

} // namespace

RowFilter RowFilter::parse(const QString &text)
{
    RowFilter filter;
    filter.m_conditions = Parser(text).parse();
    filter.m_text = text;
    return filter;
}

// Must run before matches(), since every condition starts at index -1; the first unknown column or
// bad date literal stops it with the earlier conditions already bound.
void RowFilter::bind(const ColumnIndex &indexOf, const IsDateColumn &isDateColumn)
{
    for (Condition &c : m_conditions) {
        c.index = indexOf(c.column);
        if (c.index < 0)
            throw Error(
                QStringLiteral("Warunek filtru dotyczy nieznanej kolumny %1.").arg(c.column));
        // Otherwise no row would pass, and the list would go empty without a word. A date's
        // beginning or digits are compared as text.
        if (!c.date.isValid() && !c.digits && c.op != Op::StartsWith && isDateColumn
            && isDateColumn(c.index))
            refuse(QStringLiteral("%1 nie jest datą (rrrr-mm-dd) dla kolumny %2")
                       .arg(c.literal.typeId() == QMetaType::QString
                                ? QStringLiteral("„%1”").arg(c.literal.toString())
                                : c.literal.toString(),
                            c.column),
                   m_text);
    }
}

// A condition still at -1 or past the row's end fails, so an unbound filter passes only rows when
// it has no conditions at all.
bool RowFilter::matches(const QList<QVariant> &row) const
{
    for (const Condition &c : m_conditions) {
        if (c.index < 0 || c.index >= row.size() || !conditionHolds(c, row[c.index]))
            return false;
    }
    return true;
}

// Only conditions whose literal read as a date count; a lower bound keeps the latest start and an
// upper bound the earliest end. For day d, > d starts the range at d + 1 and < d ends it at d - 1,
// so > d AND <= e gives d + 1 to e.
QHash<QString, DayRange>
RowFilter::dayRanges(const std::function<bool(const QString &)> &isDay) const
{
    QHash<QString, DayRange> ranges;
    for (const Condition &c : m_conditions) {
        if (!c.date.isValid() || c.op == Op::NotEqual || !isDay(c.column))
            continue;
        DayRange &range = ranges[c.column];
        auto from = [&](QDate day) {
            if (!range.first.isValid() || day > range.first)
                range.first = day;
        };
        auto to = [&](QDate day) {
            if (!range.last.isValid() || day < range.last)
                range.last = day;
        };
        switch (c.op) {
        case Op::Equal:
            from(c.date);
            to(c.date);
            break;
        case Op::Greater:
            from(c.date.addDays(1));
            break;
        case Op::GreaterOrEqual:
            from(c.date);
            break;
        case Op::Less:
            to(c.date.addDays(-1));
            break;
        case Op::LessOrEqual:
            to(c.date);
            break;
        case Op::NotEqual:
            break;
        }
    }
    return ranges;
}

} // namespace garo
