#pragma once

#include <QString>
#include <QVariant>

namespace garo {

class Field;

// The value a user typed into a grid cell or an edit box for `field`: numbers with a decimal
// comma or a dot (blanks between digit groups allowed), dates as yyyy-MM-dd, an empty text
// null for every type but text. Raises ConversionError with the message to show, such as
// "'abc' nie jest poprawną liczbą.".
QVariant readInput(const Field &field, const QString &text);

// The text an edit box or a grid cell editor starts from for `value` of `field`: the stored
// text of a text field, the display text of any other.
QString inputText(const Field &field, const QVariant &value);

} // namespace garo
