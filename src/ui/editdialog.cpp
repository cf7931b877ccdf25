#include "editdialog.h"

#include "binder.h"
#include "dialogbuttons.h"

#include "data/dataset.h"
#include "data/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace garo {

static QWidget *makeControl(const EditField &f, QWidget *parent, Binder *binder)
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
        auto *picker = new QDateEdit(parent);
        picker->setCalendarPopup(true);
        picker->setDisplayFormat("yyyy-MM-dd");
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
    case EditField::Break:
        return nullptr;
    }
    control->setObjectName(f.objectName);
    if (!f.hint.isEmpty())
        control->setToolTip(f.hint);
    return control;
}

EditDialog::EditDialog(Dataset *dataset, const EditDialogDecl &decl, QWidget *parent)
    : QDialog(parent)
    , m_dataset(dataset)
    , m_binder(new Binder(dataset, this))
{
    setObjectName(decl.objectName);
    setWindowTitle(decl.caption);
    setWindowFlags(kModalWindowFlags);
    auto *layout = new QVBoxLayout(this);
    auto *columns = new QHBoxLayout;
    QFormLayout *form = nullptr;
    auto newColumn = [&] {
        form = new QFormLayout;
        form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
        columns->addLayout(form);
        m_form = form;
    };
    newColumn();
    for (const EditField &f : decl.fields) {
        if (f.kind == EditField::Break) {
            columns->addSpacing(12);
            newColumn();
            continue;
        }
        QWidget *control = makeControl(f, this, m_binder);
        QWidget *shown = control;
        if (!f.suffix.isEmpty()) {
            shown = new QWidget(this);
            auto *row = new QHBoxLayout(shown);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(control);
            row->addWidget(new QLabel(f.suffix, shown));
            row->addStretch();
        }
        if (f.kind == EditField::Check) {
            form->addRow(QString(), shown);
        } else {
            auto *label = new QLabel(f.label, this);
            label->setBuddy(control);
            form->addRow(label, shown);
        }
    }
    layout->addLayout(columns);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *saveButton = addDialogButton(
        buttons, {.caption = decl.saveCaption, .objectName = "btnSaveAndClose", .isDefault = true});
    addDialogButton(buttons, {.caption = decl.cancelCaption,
                              .objectName = "btnCancelAndClose",
                              .role = QDialogButtonBox::RejectRole});
    layout->addWidget(buttons);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget *EditDialog::control(const QString &objectName) const
{
    return findChild<QWidget *>(objectName);
}

bool EditDialog::save()
{
    // The bound controls write what is typed before the post (and refuse a bad text there).
    try {
        if (!postIfEditing(*m_dataset))
            return false; // the post-error handler has spoken; the input stays
        if (m_afterSave)
            m_afterSave();
    } catch (...) {
        reportException(std::current_exception());
        return false;
    }
    accept();
    return true;
}

void EditDialog::done(int result)
{
    // However the dialog closes, what was not saved is dropped.
    cancelIfEditing(*m_dataset);
    QDialog::done(result);
}

void setInfoColour(QWidget *control)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    control->setPalette(palette);
}

} // namespace garo
