/*
 * Builds a modal edit dialog from a declaration. Its fields become bound form rows, laid out in
 * columns that split at each Break, above a save and a cancel button. Save posts the dataset
 * through postIfEditing, then runs the after-save hook, then accepts. Every way of closing,
 * accepted or not, passes through done(), which cancels a pending edit.
 */
#include "editdialog.h"

#include "binder.h"
#include "dialogbuttons.h"
#include "fieldrows.h"

#include "data/dataset.h"
#include "data/messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace garo {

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
    layout->addLayout(columns);
    QFormLayout *form = nullptr;
    // Each column is a fresh form layout. m_form follows the last one built, so formLayout() hands
    // out the rightmost column.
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
        addFieldRow(form, f, m_binder);
    }
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *saveButton = addDialogButton(
        buttons, {.caption = decl.saveCaption, .objectName = "btnSaveAndClose", .isDefault = true});
    addDialogButton(buttons,
                    {.caption = decl.cancelCaption,
                     .objectName = "btnCancelAndClose",
                     .role = QDialogButtonBox::RejectRole});
    layout->addWidget(buttons);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The dialog takes the size its rows need and cannot be resized by the user.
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
        // The post comes first, so a failed post never reaches the after-save hook.
        if (!postIfEditing(*m_dataset))
            return false; // the post-error handler has spoken; the input stays
        if (m_afterSave)
            m_afterSave();
    } catch (...) {
        // An exception from the post or from the after-save hook is reported and returns false
        // before accept(), so the dialog stays open as it does after a refused post.
        reportException(std::current_exception());
        return false;
    }
    // accept() ends in done(), which calls cancelIfEditing; the post above has already run by this
    // point.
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
