#pragma once

#include "registerview.h"

#include <QDialog>

namespace garo {

// A modal pick of one row of a caller's list, with the register's own actions so that a
// missing row can be added on the way. exec() gives Accepted ("Wybierz", a double click) or
// Rejected ("Anuluj"); the caller reads the chosen row as its list's current row.
class LookupWindow : public QDialog
{
    Q_OBJECT

public:
    LookupWindow(const RegisterDecl &decl, Dataset *dataset, QWidget *parent = nullptr,
                 const QString &chooseCaption = QStringLiteral("Wybierz"),
                 const QString &cancelCaption = QStringLiteral("Anuluj"));

    RegisterView *view() const { return m_view; }

private:
    RegisterView *m_view;
};

} // namespace garo
