/*
 * Turns EditField declarations into bound controls and form rows. makeFieldControl creates the
 * control for the field's kind and binds it through the given Binder. addFieldRow wraps that
 * control with an optional live field label and a fixed suffix, then inserts it into a form layout
 * under its label. setShownOnly keeps the binder's read-only switch and the tooltip colour
 * together, and datePicker gives the common date format.
 */
#include "fieldrows.h"

#include "binder.h"

#include "data/dataset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>

namespace garo {

QWidget *makeFieldControl(const EditField &f, QWidget *parent, Binder *binder)
{
    QWidget *control = nullptr;
    switch (f.kind) {
    case EditField::Line: {
        auto *edit = new QLineEdit(parent);
        binder->bind(edit, f.field);
        control = edit;
        break;
    }
    case EditField::Memo: {
        auto *memo = new QPlainTextEdit(parent);
        // Tab moves on to the next control instead of typing a tab into the memo.
        memo->setTabChangesFocus(true);
        memo->setFixedHeight(60);
        binder->bind(memo, f.field);
        control = memo;
        break;
    }
    case EditField::Check: {
        auto *box = new QCheckBox(f.label, parent);
        binder->bind(box, f.field);
        control = box;
        break;
    }
    case EditField::Lookup: {
        auto *combo = new QComboBox(parent);
        binder->bindLookup(combo, f.field, f.list, f.listField, f.keyField);
        control = combo;
        break;
    }
    case EditField::Date: {
        // An empty object name and an invalid date leave the picker's own name and date; the name
        // is set below from the declaration.
        QDateEdit *picker = datePicker(parent, {}, {});
        binder->bind(picker, f.field);
        control = picker;
        break;
    }
    case EditField::DateTime: {
        auto *picker = new QDateTimeEdit(parent);
        picker->setCalendarPopup(true);
        picker->setDisplayFormat("yyyy-MM-dd HH:mm");
        binder->bind(picker, f.field);
        control = picker;
        break;
    }
    case EditField::Time: {
        auto *picker = new QTimeEdit(parent);
        picker->setDisplayFormat("HH:mm");
        binder->bind(picker, f.field);
        control = picker;
        break;
    }
    // A Break has no control, so it returns before the naming and hint steps below, and callers
    // get nullptr.
    case EditField::Break:
        return nullptr;
    }
    control->setObjectName(f.objectName);
    if (!f.hint.isEmpty())
        control->setToolTip(f.hint);
    // Going through setShownOnly changes the binder's read-only flag and the colour together.
    if (f.readOnly)
        setShownOnly(binder, control, true);
    return control;
}

void setShownOnly(Binder *binder, QWidget *control, bool shownOnly)
{
    binder->setReadOnly(control, shownOnly);
    // Turning shown-only off resets the control to a default palette, which drops the tooltip
    // background that setInfoColour gave it.
    if (shownOnly)
        setInfoColour(control);
    else
        control->setPalette(QPalette()); // what the window gives its boxes
}

// The text of a field of the binder's current row, kept in step with it.
static QLabel *fieldLabel(Binder *binder, const QString &field, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // A value of the database, never markup.
    label->setTextFormat(Qt::PlainText);
    Dataset *dataset = binder->dataset();
    // The label is emptied while the dataset is closed or has no current row. Otherwise it shows
    // the field's display text, and it is shown again on every row move, row data change, row
    // reset and state change.
    auto show = [label, dataset, field] {
        const bool hasRow = dataset->isOpen() && dataset->currentRow() >= 0;
        label->setText(hasRow ? dataset->displayText(field) : QString());
    };
    QObject::connect(dataset, &Dataset::currentRowChanged, label, show);
    QObject::connect(dataset, &Dataset::rowDataChanged, label, show);
    QObject::connect(dataset, &Dataset::rowsReset, label, show);
    QObject::connect(dataset, &Dataset::stateChanged, label, show);
    // Filled once right away, so the label is correct before any of these signals arrives.
    show();
    return label;
}

QWidget *addFieldRow(QFormLayout *form, const EditField &f, Binder *binder, int row)
{
    QWidget *parent = form->parentWidget();
    QWidget *control = makeFieldControl(f, parent, binder);
    if (!control)
        return nullptr;
    QWidget *shown = control;
    // A suffix or a suffix field wraps the control in a widget of its own. The form row gets the
    // wrapper, while the returned value is still the control itself.
    if (!f.suffix.isEmpty() || !f.suffixField.isEmpty()) {
        shown = new QWidget(parent);
        auto *line = new QHBoxLayout(shown);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(control);
        if (!f.suffixField.isEmpty())
            line->addWidget(fieldLabel(binder, f.suffixField, shown));
        if (!f.suffix.isEmpty())
            line->addWidget(new QLabel(f.suffix, shown));
        // The stretch keeps the control and its suffixes at their own widths, packed to the left.
        line->addStretch();
    }
    if (f.kind == EditField::Check) {
        form->insertRow(row, QString(), shown);
    } else {
        auto *label = new QLabel(f.label, parent);
        // The buddy is the control, not the wrapper, so the label's mnemonic moves the focus into
        // the control.
        label->setBuddy(control);
        form->insertRow(row, label, shown);
    }
    return control;
}

QDateEdit *datePicker(QWidget *parent, const QString &objectName, const QDate &date)
{
    auto *picker = new QDateEdit(parent);
    picker->setObjectName(objectName);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // An invalid date leaves the picker at its default date.
    if (date.isValid())
        picker->setDate(date);
    return picker;
}

} // namespace garo
