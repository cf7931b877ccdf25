#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <limits>
#include <optional>

namespace garo {

class Dataset;

enum class FieldType { Integer, Double, Text, Date, Timestamp, Time, Boolean, Binary };

// One column of a dataset, read from the query or calculated (clc_...). A Field lives as long
// as its dataset and keeps the settings made on it across close/open, so a data module sets
// labels, formats and flags once, before or after the first open.
class Field
{
public:
    // Upper-case column name as the query returns it; calculated fields keep the given name.
    const QString &name() const { return m_name; }
    // Column in the row values (see Dataset::value(int, int)).
    int index() const { return m_index; }

    // The title of grids and messages; the name when no label was given.
    QString label() const { return m_label.isEmpty() ? m_name : m_label; }
    Field &setLabel(const QString &label);

    FieldType type() const { return m_type; }
    bool isText() const { return m_type == FieldType::Text; }
    bool isNumeric() const { return m_type == FieldType::Integer || m_type == FieldType::Double; }

    // Characters a text may hold (0: no limit). Taken from the column's definition in the
    // database where the query names a table column; a longer text is refused on assignment
    // (calculated fields, which are only shown, keep the whole text).
    int size() const { return m_size; }
    Field &setSize(int size);

    // The whole numbers an integer field takes: the range of its column's type (SMALLINT,
    // INTEGER, BIGINT). A value outside it is refused on assignment, never wrapped around.
    qint64 minimum() const { return m_minimum; }
    qint64 maximum() const { return m_maximum; }

    // A check of every value assigned to the field (already converted to its type, null
    // included) before it is stored: an Error it raises refuses the assignment.
    using ValueCheck = std::function<void(const QVariant &value)>;
    Field &setValueCheck(ValueCheck check);
    const ValueCheck &valueCheck() const { return m_check; }

    // A required field refuses the post while empty (null, or an empty text). Unless set here,
    // a column of the dataset's update table is required when it is NOT NULL in the database.
    bool isRequired() const;
    Field &setRequired(bool required);

    // Read-only fields are not edited by bound controls; code may still assign them.
    bool isReadOnly() const { return m_readOnly || m_calculated; }
    Field &setReadOnly(bool readOnly);

    // "0.00", "0.0000" for numbers; "yyyy-mm-dd hh:nn" style for dates and times.
    const QString &displayFormat() const { return m_displayFormat; }
    Field &setDisplayFormat(const QString &format);

    // A text of several lines (notes, descriptions) keeps its line breaks; any other control
    // character (the C0 codes but the tab) is refused on assignment in a stored text field,
    // naming the field: it cannot be seen, and the database keeps it behind the user's back.
    bool isMultiLine() const { return m_multiLine; }
    Field &setMultiLine(bool multiLine);

    // When set, assigning an empty text stores NULL. By default '' stays ''.
    bool storesNullForEmpty() const { return m_nullForEmpty; }
    Field &setNullForEmpty(bool nullForEmpty);

    bool isCalculated() const { return m_calculated; }
    // The base table of the column as the query reports it (upper case); empty for
    // expressions and calculated fields.
    const QString &tableName() const { return m_tableName; }
    // The column's default in the database (its DEFAULT clause without the keyword), when the
    // column belongs to the dataset's update table; empty otherwise.
    const QString &databaseDefault() const { return m_defaultSource; }

    // The text shown for `value` under this field's type and display format: a comma as the
    // decimal separator, dates as yyyy-MM-dd, "Tak"/"Nie" for booleans, "" for null.
    QString displayText(const QVariant &value) const;
    // `value` turned into this field's type (texts such as "12,5" or "2024-03-01" are read);
    // an empty text is null for non-text fields. Raises ConversionError for a bad text and for
    // a text longer than the field's size.
    QVariant convert(const QVariant &value) const;

private:
    friend class Dataset;
    void setIntegerBytes(int bytes);

    Field(const QString &name, FieldType type, bool calculated)
        : m_name(name)
        , m_type(type)
        , m_calculated(calculated)
    {
    }

    QString m_name;
    QString m_label;
    QString m_displayFormat;
    QString m_tableName;
    QString m_defaultSource;
    FieldType m_type;
    int m_index = -1;
    int m_size = 0;
    qint64 m_minimum = std::numeric_limits<qint64>::min();
    qint64 m_maximum = std::numeric_limits<qint64>::max();
    bool m_calculated;
    bool m_readOnly = false;
    bool m_nullForEmpty = false;
    bool m_multiLine = false;
    bool m_sizeSet = false;
    bool m_typeSet = false;
    bool m_dbNotNull = false;
    bool m_declared = false; // added by addField() ahead of the query
    bool m_inUpdateTable = false;
    std::optional<bool> m_required;
    ValueCheck m_check;
};

// The largest magnitude a number of a double-precision column takes (money, prices,
// quantities, percentages): a billion less a grosz. Within it every amount keeps its grosze
// exactly, and so does the sum of all positions of an invoice (at most 32 767 of them); a
// larger value is refused on assignment.
inline constexpr double kNumberLimit = 999'999'999.99;

// The text of a number field's range for messages: "od -999 999 999,99 do 999 999 999,99".
QString rangeText(const Field &field);

// Display text of a date or time with a Delphi-style format ("yyyy-mm-dd hh:nn"); an empty
// format gives yyyy-MM-dd, yyyy-MM-dd hh:mm:ss or hh:mm:ss by the value's type. Numbers are
// shown by formatNumber() of format.h.
QString formatDateTime(const QVariant &value, const QString &format = {});

} // namespace garo
