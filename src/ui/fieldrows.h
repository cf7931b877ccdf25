#pragma once

#include "editdialog.h"

class QDate;
class QDateEdit;
class QFormLayout;
class QString;

namespace garo {

class Binder;

// Bound controls made from EditField declarations, for the edit dialogs and for the windows
// that lay out their own forms (several groups, several datasets: one binder each).

// The control of `field`, bound through `binder`, with its object name and hint; nullptr for
// a Break. A read-only field is shown on the tooltip colour and cannot be changed.
QWidget *makeFieldControl(const EditField &field, QWidget *parent, Binder *binder);

// Makes a bound control shown only, on the tooltip colour, or editable (as far as its field
// allows) on the normal colour again.
void setShownOnly(Binder *binder, QWidget *control, bool shownOnly);

// Adds the labelled row of `field` to `form` at `row` (-1: after the last row): the control
// with its suffix; a check box stands without a label, as its text is its label. Returns the
// control.
QWidget *addFieldRow(QFormLayout *form, const EditField &field, Binder *binder, int row = -1);

// A date as every window shows and takes it: yyyy-MM-dd with a calendar to pick from.
QDateEdit *datePicker(QWidget *parent, const QString &objectName, const QDate &date);

} // namespace garo
