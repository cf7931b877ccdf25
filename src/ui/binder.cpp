/*
 * Ties widgets to fields of one Dataset: each bind call adds a Binding, installs the Binder as the
 * widget's event filter and shows the current value. Dataset signals trigger showAll, which
 * refreshes every control and keeps or drops typed text depending on whether editing goes on. Text
 * typed into line edits and memos is only marked pending and is converted and written on commit,
 * called before a post, on focus out or on Enter; check boxes, pickers and lookups write at once
 * through write(). m_showing marks the Binder's own updates so the change signals they raise are
 * not taken for user edits, and the event filter blocks input to read-only check boxes and
 * lookups.
 */
#include "binder.h"

#include "data/dataset.h"
#include "data/fieldinput.h"
#include "data/messages.h"
#include "windowshortcuts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextEdit>

#include <type_traits>

namespace garo {

namespace {

// Stored in Binding::kind; show() and commit() cast the control according to it.
enum Kind { LineEdit, PlainText, RichText, CheckBox, Picker, Lookup };

// Null is unchecked; a text field is checked only by "1" after trimming (so " 1 " counts, "0" or
// "T" do not), a boolean by its value, anything else by a non-zero number.
bool isChecked(const Field &field, const QVariant &value)
{
    if (value.isNull())
        return false;
    switch (field.type()) {
    case FieldType::Text:
        return value.toString().trimmed() == QLatin1String("1");
    case FieldType::Boolean:
        return value.toBool();
    default:
        return value.toDouble() != 0;
    }
}

// The inverse of isChecked for each field type, so a written flag reads back as the same state.
QVariant flagValue(const Field &field, bool checked)
{
    switch (field.type()) {
    case FieldType::Text:
        return checked ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::Boolean:
        return checked;
    default:
        return checked ? 1 : 0;
    }
}

// Compared as strings, so an int 5 and a string "5" match; a null on either side never matches,
// which leaves a lookup with no item selected.
bool sameKey(const QVariant &a, const QVariant &b)
{
    return !a.isNull() && !b.isNull() && a.toString() == b.toString();
}

bool showsDate(const QDateTimeEdit *edit)
{
    return edit->displayedSections() & QDateTimeEdit::DateSections_Mask;
}

bool showsTime(const QDateTimeEdit *edit)
{
    return edit->displayedSections() & QDateTimeEdit::TimeSections_Mask;
}

// A memo with pending typed text keeps it; only its read-only state follows the field.
template<typename Memo> void showMemo(Memo *memo, const auto &binding, const QString &text)
{
    memo->setReadOnly(binding.readOnly);
    if (!binding.pending && memo->toPlainText() != text)
        memo->setPlainText(text);
}

// A memo stops taking text at its field's size, as an edit box does: what was typed or
// pasted beyond it, just before the cursor, goes again.
template<typename Memo> void limitLength(Memo *memo, int size)
{
    // E.g. size 10, 13 characters, cursor at 12: excess 3, so the three characters before the
    // cursor (9 to 12) go; if the cursor stands before position excess, everything past size is
    // cut instead.
    const qsizetype excess = memo->toPlainText().size() - size;
    if (excess <= 0)
        return;
    QTextCursor cursor = memo->textCursor();
    const int end = cursor.position();
    if (end >= excess) {
        cursor.setPosition(int(end - excess));
        cursor.setPosition(end, QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(size);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
}

} // namespace

// The dataset's field and read-only state as last shown for one control; list, listField and
// keyField are used by lookups only, and QPointer lets a destroyed control read as null so it is
// skipped.
struct Binder::Binding
{
    int kind;
    QPointer<QWidget> control;
    QString field;
    bool pending = false; // a typed text not written to the field yet
    bool forcedReadOnly = false;
    bool readOnly = true; // as last shown
    QPointer<Dataset> list;
    QString listField;
    QString keyField;
};

// Row changes and resets drop pending text; a data change of the current row keeps it.
Binder::Binder(Dataset *dataset, QObject *parent)
    : QObject(parent)
    , m_dataset(dataset)
{
    connect(dataset, &Dataset::currentRowChanged, this, [this] { showAll(false); });
    connect(dataset, &Dataset::rowsReset, this, [this] { showAll(false); });
    connect(dataset, &Dataset::rowDataChanged, this, [this](int row) {
        if (row == m_dataset->currentRow())
            showAll(true);
    });
    // Entering Edit keeps what is being typed; leaving it (post, cancel) drops it.
    connect(dataset, &Dataset::stateChanged, this, [this] { showAll(m_dataset->isEditing()); });
    // However the row gets saved (a save button, a toolbar that takes no focus, moving to
    // another row), what is typed in a box goes with it.
    dataset->addBeforePost(this, [this] { return commit(); });
}

Binder::~Binder() = default;

// Bindings live behind unique_ptr so their addresses stay fixed as m_bindings grows; the signal
// lambdas capture them by reference.
Binder::Binding &Binder::add(QWidget *control, int kind, const QString &field)
{
    auto binding = std::make_unique<Binding>();
    binding->kind = kind;
    binding->control = control;
    binding->field = field;
    m_bindings.push_back(std::move(binding));
    control->installEventFilter(this);
    return *m_bindings.back();
}

// Linear search; nullptr for a control that was never bound.
Binder::Binding *Binder::find(const QObject *control) const
{
    for (const auto &b : m_bindings) {
        if (b->control == control)
            return b.get();
    }
    return nullptr;
}

void Binder::bind(QLineEdit *edit, const QString &field)
{
    Binding &b = add(edit, LineEdit, field);
    // textEdited fires for user edits only, not for setText in show(), so only typing marks the
    // text pending.
    connect(edit, &QLineEdit::textEdited, this, [this, &b] { changed(b); });
    show(b);
}

template<typename Memo> void Binder::bindMemo(Memo *memo, const QString &field)
{
    Binding &b = add(memo, std::is_same_v<Memo, QTextEdit> ? RichText : PlainText, field);
    // What a memo holds has lines.
    if (Field *f = m_dataset->findField(field))
        f->setMultiLine(true);
    // textChanged also fires for setPlainText in show(), hence the m_showing check.
    connect(memo, &Memo::textChanged, this, [this, &b, memo] {
        if (m_showing)
            return;
        const Field *field = m_dataset->findField(b.field);
        // Only text fields with a positive size limit the length, as setMaxLength does for a line
        // edit.
        if (field && field->isText() && field->size() > 0)
            limitLength(memo, field->size());
        changed(b);
    });
    show(b);
}

void Binder::bind(QPlainTextEdit *edit, const QString &field)
{
    bindMemo(edit, field);
}

void Binder::bind(QTextEdit *edit, const QString &field)
{
    // Rich text is refused, and the field is read back with toPlainText.
    edit->setAcceptRichText(false);
    bindMemo(edit, field);
}

void Binder::bind(QCheckBox *box, const QString &field)
{
    Binding &b = add(box, CheckBox, field);
    // clicked comes from the user only, so setChecked in show() writes nothing back; a click on a
    // box whose field is unknown is not written.
    connect(box, &QCheckBox::clicked, this, [this, &b](bool checked) {
        const Field *f = m_dataset->findField(b.field);
        if (f)
            write(b, flagValue(*f, checked));
    });
    show(b);
}

void Binder::bind(QDateTimeEdit *edit, const QString &field)
{
    Binding &b = add(edit, Picker, field);
    // The special value text shows at the minimum date, so the minimum stands for an empty date:
    // show() sets it for null and pickerValue() reads it back as null.
    if (showsDate(edit) && edit->specialValueText().isEmpty())
        edit->setSpecialValueText(QStringLiteral(" "));
    // dateTimeChanged also fires when show() sets the value, hence the m_showing check.
    connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this, &b] {
        if (!m_showing)
            write(b, pickerValue(b));
    });
    show(b);
}

void Binder::bindLookup(QComboBox *box, const QString &field, Dataset *list,
                        const QString &listField, const QString &keyField)
{
    Binding &b = add(box, Lookup, field);
    b.list = list;
    b.listField = listField;
    b.keyField = keyField;
    box->setEditable(false);
    // Any change to the list rebuilds the box's items and reselects the field's key.
    auto refill = [this, &b] {
        fillLookup(b);
    };
    connect(list, &Dataset::rowsReset, this, refill);
    connect(list, &Dataset::rowDataChanged, this, refill);
    connect(list, &Dataset::rowInserted, this, refill);
    connect(list, &Dataset::rowRemoved, this, refill);
    // activated is raised for user choices only; the chosen item's data, the list's key, is what
    // gets written.
    connect(box, &QComboBox::activated, this, [this, &b](int index) {
        auto *combo = static_cast<QComboBox *>(b.control.data());
        if (combo && index >= 0)
            write(b, combo->itemData(index));
    });
    fillLookup(b);
}

void Binder::setReadOnly(QWidget *control, bool readOnly)
{
    if (Binding *b = find(control)) {
        b->forcedReadOnly = readOnly;
        show(*b);
    }
}

// An unbound control counts as read-only; otherwise the state as last shown.
bool Binder::isReadOnly(QWidget *control) const
{
    const Binding *b = find(control);
    return !b || b->readOnly;
}

void Binder::refresh()
{
    showAll(false);
}

void Binder::showAll(bool keepPending)
{
    // The dataset holds its signals while controls are disabled and sends them on resume.
    if (m_dataset->controlsDisabled())
        return;
    for (const auto &b : m_bindings) {
        if (!keepPending)
            b->pending = false;
        show(*b);
    }
}

// Rebuilds the items with the box's signals blocked and m_showing set, each showing listField and
// carrying keyField as its data; a closed or missing list leaves the box empty. show() then
// selects the current key.
void Binder::fillLookup(Binding &b)
{
    auto *box = qobject_cast<QComboBox *>(b.control.data());
    if (!box || (b.list && b.list->controlsDisabled()))
        return;
    {
        QScopedValueRollback showing(m_showing, true);
        const QSignalBlocker blocker(box);
        box->clear();
        if (b.list && b.list->isOpen()) {
            const int shown = b.list->fieldIndex(b.listField);
            const int key = b.list->fieldIndex(b.keyField);
            for (int row = 0; row < b.list->rowCount(); ++row)
                box->addItem(b.list->displayText(row, shown), b.list->value(row, key));
        }
    }
    show(b);
}

// A field counts as having a value only when it exists, the dataset is open and there is a current
// row; otherwise the value is null and the control is read-only.
void Binder::show(Binding &b)
{
    QWidget *control = b.control;
    if (!control || m_dataset->controlsDisabled())
        return;
    const Field *field = m_dataset->findField(b.field);
    const bool hasRow = field && m_dataset->isOpen() && m_dataset->currentRow() >= 0;
    const QVariant value = hasRow ? m_dataset->value(b.field) : QVariant();
    b.readOnly = !hasRow || field->isReadOnly() || b.forcedReadOnly;
    const QString text = field ? inputText(*field, value) : QString();
    QScopedValueRollback showing(m_showing, true);
    switch (b.kind) {
    case LineEdit: {
        auto *edit = static_cast<QLineEdit *>(control);
        // 32767 is QLineEdit's default maximum, used when the field has no text size.
        edit->setMaxLength(field && field->isText() && field->size() > 0 ? field->size() : 32767);
        edit->setReadOnly(b.readOnly);
        if (!b.pending && edit->text() != text)
            edit->setText(text);
        break;
    }
    case PlainText:
        showMemo(static_cast<QPlainTextEdit *>(control), b, text);
        break;
    case RichText:
        showMemo(static_cast<QTextEdit *>(control), b, text);
        break;
    case CheckBox:
        static_cast<QCheckBox *>(control)->setChecked(field && isChecked(*field, value));
        break;
    case Picker: {
        auto *edit = static_cast<QDateTimeEdit *>(control);
        edit->setReadOnly(b.readOnly);
        // A null value shows as the minimum, which a date picker displays as its blank special
        // text.
        if (value.isNull()) {
            if (showsDate(edit))
                edit->setDateTime(edit->minimumDateTime());
            else
                edit->setTime(edit->minimumTime());
        } else if (value.typeId() == QMetaType::QDate) {
            edit->setDate(value.toDate());
        } else if (value.typeId() == QMetaType::QTime) {
            edit->setTime(value.toTime());
        } else {
            edit->setDateTime(value.toDateTime());
        }
        break;
    }
    case Lookup: {
        auto *box = static_cast<QComboBox *>(control);
        int index = -1;
        // Selects the first item whose key matches; no match leaves index -1, an empty selection.
        for (int i = 0; i < box->count() && index < 0; ++i) {
            if (sameKey(box->itemData(i), value))
                index = i;
        }
        // Blocked so the reselection raises no index-change signals.
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(index);
        break;
    }
    }
}

// A date picker at its minimum gives null. For a date-time field a one-part picker keeps the other
// part: a time-only picker set to 09:30 over a stored D 08:00 gives D 09:30, or today 09:30 when
// nothing is stored; a date-only picker with nothing stored takes 00:00.
QVariant Binder::pickerValue(const Binding &b) const
{
    const auto *edit = static_cast<const QDateTimeEdit *>(b.control.data());
    const Field *field = m_dataset->findField(b.field);
    if (!edit || !field)
        return {};
    if (showsDate(edit) && edit->dateTime() == edit->minimumDateTime())
        return {};
    switch (field->type()) {
    case FieldType::Date:
        return edit->date();
    case FieldType::Time:
        return edit->time();
    default: {
        // A picker of one part keeps the other part of the stored moment.
        const QDateTime old = m_dataset->value(b.field).toDateTime();
        const QDate date = showsDate(edit) ? edit->date()
            : old.isValid()                ? old.date()
                                           : QDate::currentDate();
        const QTime time = showsTime(edit) ? edit->time()
            : old.isValid()                ? old.time()
                                           : QTime(0, 0);
        return QDateTime(date, time);
    }
    }
}

// Only the first keystroke of a text does anything: it marks the text pending and enters Edit; if
// entering fails, the mark is dropped and show() restores the stored text.
void Binder::changed(Binding &b)
{
    if (b.pending)
        return;
    b.pending = true;
    if (m_dataset->isEditing())
        return;
    try {
        m_dataset->edit();
    } catch (...) {
        b.pending = false;
        reportException(std::current_exception());
        show(b);
    }
}

// On failure the control is shown again, so it falls back to the stored value; returns whether the
// value was written.
bool Binder::write(Binding &b, const QVariant &value)
{
    try {
        if (!m_dataset->isEditing())
            m_dataset->edit();
        m_dataset->setValue(b.field, value);
        return true;
    } catch (...) {
        reportException(std::current_exception());
    }
    show(b);
    return false;
}

// Returns true when there is nothing to write: no pending text, a destroyed control, an unknown
// field or a kind that writes at once. A false result leaves the text pending.
bool Binder::commit(Binding &b, bool report)
{
    QWidget *control = b.control;
    const Field *field = m_dataset->findField(b.field);
    if (!b.pending || !control || !field)
        return true;
    QString text;
    switch (b.kind) {
    case LineEdit:
        text = static_cast<QLineEdit *>(control)->text();
        break;
    case PlainText:
        text = static_cast<QPlainTextEdit *>(control)->toPlainText();
        break;
    case RichText:
        text = static_cast<QTextEdit *>(control)->toPlainText();
        break;
    default:
        return true;
    }
    // A refused text stays in the box, still to be written: the user corrects it, or drops
    // the edit.
    QScopedValueRollback reporting(m_reporting, true);
    QVariant value;
    try {
        value = readInput(*field, text);
    } catch (const Error &error) {
        if (report)
            messages().error(error.text());
        return false;
    }
    try {
        if (!m_dataset->isEditing())
            m_dataset->edit();
        m_dataset->setValue(b.field, value);
    } catch (...) {
        if (report)
            reportException(std::current_exception());
        return false;
    }
    b.pending = false;
    return true;
}

// Stops at the first text that is refused, puts the focus on its control and returns false to the
// dataset's before-post hook.
bool Binder::commit()
{
    for (const auto &b : m_bindings) {
        if (!commit(*b, true)) {
            if (b->control)
                b->control->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

bool Binder::eventFilter(QObject *watched, QEvent *event)
{
    Binding *b = find(watched);
    if (!b)
        return false;
    // QCheckBox and QComboBox have no read-only mode of their own, so input to them is swallowed
    // here while their field is read-only.
    const bool guarded = (b->kind == CheckBox || b->kind == Lookup) && b->readOnly;
    switch (event->type()) {
    case QEvent::FocusOut: {
        // A box of this program or another window, a popup or a context menu take the focus
        // only for a while.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Nothing to write while reporting, without pending text, or when the focus leaves only
        // for a window switch or a popup.
        if (m_reporting || !b->pending || reason == Qt::ActiveWindowFocusReason
            || reason == Qt::PopupFocusReason)
            break;
        // Only saving refuses a text: the focus may be on its way to "Anuluj", which must
        // drop the edit whatever the boxes hold. A text that fits is written now, so what
        // depends on the field follows at once.
        commit(*b, false);
        break;
    }
    case QEvent::ShortcutOverride: {
        // The window's own shortcuts (Ctrl+Z "Zapisz", Ctrl+A "Anuluj") before the box's.
        if (takenByWindowAction(b->control, static_cast<QKeyEvent *>(event))) {
            event->ignore();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Keys that move the focus, cancel or confirm still pass to a guarded control.
        if (guarded && key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Escape
            && key != Qt::Key_Return && key != Qt::Key_Enter)
            return true;
        // A refused text swallows Enter, so nothing else acts on the key while the box holds text
        // that cannot be written.
        if (b->kind == LineEdit && (key == Qt::Key_Return || key == Qt::Key_Enter)
            && !commit(*b, true))
            return true;
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    // A wheel turn would change a combo box's item, so a guarded one does not get it.
    case QEvent::Wheel:
        if (guarded)
            return true;
        break;
    default:
        break;
    }
    return false;
}

} // namespace garo
