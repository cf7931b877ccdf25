#include "lookupwindow.h"

#include "editdialog.h"

#include <QHBoxLayout>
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
    if (!decl.menuTitle.isEmpty()) {
        auto *bar = new QMenuBar(this);
        bar->addMenu(m_view->windowMenu());
        layout->setMenuBar(bar);
    }
    layout->addWidget(m_view);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *choose = m_choose = new QPushButton(names.chooseCaption, this);
    choose->setObjectName(names.chooseName);
    choose->setDefault(true);
    auto *cancel = m_cancel = new QPushButton(names.cancelCaption, this);
    cancel->setObjectName(names.cancelName);
    buttons->addWidget(choose);
    buttons->addWidget(cancel);
    buttons->addSpacing(6);
    layout->addLayout(buttons);
    connect(choose, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_view, &RegisterView::rowActivated, this, &QDialog::accept);
    if (decl.clientSize.isValid())
        resize(decl.clientSize);
}

} // namespace garo
