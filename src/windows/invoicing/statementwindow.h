#pragma once

#include "ui/menuentry.h"
#include "ui/registerview.h"

#include <QSqlDatabase>

namespace garo {

class TdmfWyciagi;

// "Import wyciągu bankowego": the incoming payments of bank statements that wait to be
// settled, each with the invoices the matching proposes and why; the user confirms, chooses
// another invoice, skips or marks a line as no invoice's payment, then books all at once.
class TImportWyciagu : public RegisterView
{
    Q_OBJECT
public:
    explicit TImportWyciagu(const QSqlDatabase &db, QWidget *parent = nullptr);

    TdmfWyciagi *dmf() const { return m_dmf; }
    // "Wczytaj wyciąg…": the layout and the file the user picks; the result is told.
    void importStatement();
    // Reads `path` with the layout `profile` and says how many lines are new.
    void importFile(const QString &path, const QString &profile);
    // "Wybierz fakturę…": the invoice number the user types.
    void chooseInvoice();
    // "Zaksięguj": every decision in one transaction.
    void book();

private:
    TImportWyciagu(TdmfWyciagi *dmf, QWidget *parent);

    TdmfWyciagi *m_dmf;
};

// "Rozliczenia → Import wyciągu bankowego…".
MenuEntry statementImportMenuEntry();

} // namespace garo
