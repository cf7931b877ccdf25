/*
 * Builds a modal dialog that wraps a RegisterView on a caller's dataset, with the view's window
 * menu on an optional menu bar and a choose and a cancel button beneath. The choose button, a
 * double click or Enter on a row all accept; the cancel button rejects.
 */
#include "lookupwindow.h"

#include "dialogbuttons.h"
#include "editdialog.h"

#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace garo {

LookupWindow::LookupWindow(const RegisterDecl &decl, Dataset *dataset, QWidget *parent,
                           const LookupButtons &names)
    : QDialog(parent)
{
    setObjectName(decl.objectName);
    setWindowTitle(decl.caption);
    setWindowFlags(kModalWindowFlags);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    m_view = new RegisterView(decl, dataset, nullptr, this);
    // The lookup lives shorter than its caller's list: it must leave it open.
    m_view->setClosesDataset(false);
    // Only a declaration with a menu title gets the menu bar, which holds the view's own window
    // menu.
    if (!decl.menuTitle.isEmpty()) {
        auto *bar = new QMenuBar(this);
        bar->addMenu(m_view->windowMenu());
        layout->setMenuBar(bar);
    }
    layout->addWidget(m_view);
    auto *buttons = new QDialogButtonBox(this);
    buttons->setContentsMargins(0, 0, 6, 0);
    m_choose = addDialogButton(
        buttons,
        {.caption = names.chooseCaption, .objectName = names.chooseName, .isDefault = true});
    m_cancel = addDialogButton(buttons,
                               {.caption = names.cancelCaption,
                                .objectName = names.cancelName,
                                .role = QDialogButtonBox::RejectRole});
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // rowActivated comes from a double click or Enter on the grid, so the chosen row is the
    // dataset's current row when exec() returns.
    connect(m_view, &RegisterView::rowActivated, this, &QDialog::accept);
    // Without a valid declared size the dialog keeps the size its layout gives it.
    if (decl.clientSize.isValid())
        resize(decl.clientSize);
}

} // namespace garo
