#pragma once

#include "registerview.h"

#include <QDialog>

class QPushButton;

namespace garo {

// The two buttons of a lookup window: their captions and object names.
struct LookupButtons
{
    QString chooseCaption = QStringLiteral("Wybierz");
    QString cancelCaption = QStringLiteral("Anuluj");
    QString chooseName = QStringLiteral("btnChoose");
    QString cancelName = QStringLiteral("btnCancel");
};

// The buttons of the lookups that carry accelerators: "&Wybierz" (btnSelectAndClose) and
// "&Anuluj" (btnCancelAndClose).
inline const LookupButtons kSelectAndCloseButtons = {
    .chooseCaption = QStringLiteral("&Wybierz"),
    .cancelCaption = QStringLiteral("&Anuluj"),
    .chooseName = QStringLiteral("btnSelectAndClose"),
    .cancelName = QStringLiteral("btnCancelAndClose"),
};

// A modal pick of one row of a caller's list, with the register's own actions so that a
// missing row can be added on the way. exec() gives Accepted ("Wybierz", a double click) or
// Rejected ("Anuluj"); the caller reads the chosen row as its list's current row. A view
// without a menu title has no menu bar.
class LookupWindow : public QDialog
{
    Q_OBJECT

public:
    LookupWindow(const RegisterDecl &decl, Dataset *dataset, QWidget *parent = nullptr,
                 const LookupButtons &buttons = {});

    RegisterView *view() const { return m_view; }
    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    RegisterView *m_view;
    QPushButton *m_choose;
    QPushButton *m_cancel;
};

} // namespace garo
