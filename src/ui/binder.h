#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

namespace garo {

class Dataset;

// Ties edit controls to fields of a dataset's current row. The controls show the row's values
// whenever the row, its data or the dataset's state changes (held while the dataset's controls
// are disabled). Changing a control puts the dataset into Edit state; a control is read-only
// while there is no row, when its field is read-only or when setReadOnly() says so.
//
// Check boxes, lookup lists and date pickers write their field at once. Edit boxes and memos
// write it when they are left (focus out, or Enter in an edit box) and on commit(), which
// every post calls first. Edit boxes and memos take no more characters than their text
// field holds. A text that is no valid value of the field (a number may have a decimal comma
// or a dot), or that the field refuses, stays in its control, still to be written: commit()
// and Enter refuse it with an error box, and the control keeps the text and takes the focus;
// leaving the control says nothing, so that a cancel can always drop the edit. The shortcuts
// of the window's actions go to the actions, also while the focus is in a box.
class Binder : public QObject
{
    Q_OBJECT

public:
    explicit Binder(Dataset *dataset, QObject *parent = nullptr);
    ~Binder() override;

    Dataset *dataset() const { return m_dataset; }

    // An edit box.
    void bind(QLineEdit *edit, const QString &field);
    // Memos.
    void bind(QPlainTextEdit *edit, const QString &field);
    void bind(QTextEdit *edit, const QString &field);
    // A flag: ticked stores 1 (0 when clear) in a number field, "1" ("0") in a text field.
    void bind(QCheckBox *box, const QString &field);
    // A date, date-and-time or time picker (QDateEdit, QDateTimeEdit, QTimeEdit). A picker
    // showing only the date of a timestamp keeps its time and one showing only the time keeps
    // its date. A null value shows as the picker's minimum with a blank special text; setting
    // the picker back to its minimum stores null.
    void bind(QDateTimeEdit *edit, const QString &field);
    // A drop-down list of the rows of `list`, showing `listField` and storing `keyField` of
    // the chosen row into `field`. The items follow the list dataset; a value that no row has
    // shows no item and is kept.
    void bindLookup(QComboBox *box, const QString &field, Dataset *list, const QString &listField,
                    const QString &keyField);

    // Makes a bound control read-only (or back) whatever its field allows.
    void setReadOnly(QWidget *control, bool readOnly);
    // Whether the user can change the control now.
    bool isReadOnly(QWidget *control) const;

    // Writes every control's pending text to its field; false (after the error box) when one
    // was refused, which then has the focus.
    bool commit();
    // Shows the current row's values in every control (dropping pending texts).
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding;

    Binding &add(QWidget *control, int kind, const QString &field);
    template<typename Memo> void bindMemo(Memo *memo, const QString &field);
    Binding *find(const QObject *control) const;
    void show(Binding &binding);
    void showAll(bool keepPending);
    void fillLookup(Binding &binding);
    void changed(Binding &binding);
    // Writes the control's pending text; false when it was refused (with the box when
    // `report`), the text then still pending.
    bool commit(Binding &binding, bool report);
    bool write(Binding &binding, const QVariant &value);
    QVariant pickerValue(const Binding &binding) const;

    Dataset *m_dataset;
    std::vector<std::unique_ptr<Binding>> m_bindings;
    bool m_showing = false;
    bool m_reporting = false;
};

} // namespace garo
