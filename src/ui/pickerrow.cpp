/*
 * Builds the picker row: a read-only box beside a "..." tool button whose click is passed on as
 * pickRequested(), plus a helper that inserts such a row with its label into a form.
 */
#include "pickerrow.h"

#include "editdialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace garo {

PickerRow::PickerRow(const PickerDecl &decl, QWidget *parent)
    : QWidget(parent)
    , m_box(new QLineEdit(this))
    , m_button(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_box->setObjectName(decl.boxName);
    m_box->setReadOnly(true);
    m_box->setFocusPolicy(Qt::ClickFocus);
    setInfoColour(m_box);
    m_button->setObjectName(decl.buttonName);
    m_button->setText(QStringLiteral("..."));
    m_button->setToolTip(decl.hint);
    layout->addWidget(m_box);
    layout->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, &PickerRow::pickRequested);
}

PickerRow *addPickerRow(QFormLayout *form, const PickerDecl &decl, int row)
{
    // Both widgets are made on the form's widget, which owns them once the form holds them.
    QWidget *owner = form->parentWidget();
    auto *picker = new PickerRow(decl, owner);
    auto *label = new QLabel(decl.label, owner);
    // The buddy is the button, not the read-only box, so the label's accelerator moves the focus
    // to the button that picks.
    label->setBuddy(picker->button());
    form->insertRow(row, label, picker);
    return picker;
}

} // namespace garo
