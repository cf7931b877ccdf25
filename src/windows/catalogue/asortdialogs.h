#pragma once

#include "modules/catalogue/dmfasortyment.h"

#include "ui/editdialog.h"
#include "ui/pickerrow.h"

class QLineEdit;
class QToolButton;

namespace garo {

class TdmfKontrahenci;
class TdmfSlowniki;

// What the two catalogue dialogs share: the fields of an entry with the unit and VAT-rate lists
// of a dictionaries module of their own, the entry's kind written into A_F_USLUGA as the
// dialog opens, and a save that reads the list again (for the joined names) and stays on the
// saved entry. The kind names the dialog and decides whether it has the EAN code.
class TPozAsort : public EditDialog
{
    Q_OBJECT
public:
    TdmfAsortyment *dmfAsortyment() const { return m_dmf; }
    TdmfSlowniki *dmfSlowniki() const { return m_slowniki; }

protected:
    TPozAsort(TdmfAsortyment *dmf, AsortKind kind, QWidget *parent);

private:
    TPozAsort(TdmfAsortyment *dmf, TdmfSlowniki *slowniki, AsortKind kind, QWidget *parent);

    TdmfAsortyment *m_dmf;
    TdmfSlowniki *m_slowniki;
};

// "Materiał lub część": an entry of the materials and parts, with its supplier and producer
// chosen among the customers of `kontrahenci`.
class TPozAsortMiC : public TPozAsort
{
    Q_OBJECT
public:
    TPozAsortMiC(TdmfAsortyment *dmf, TdmfKontrahenci *kontrahenci, QWidget *parent = nullptr);

    // Lets the user choose the customer stored in `keyField`, starting on the one stored
    // there; a choice also shows the customer's short name in `box`. Cancelling changes
    // nothing.
    void pickCustomer(const QString &keyField, QLineEdit *box);

private:
    // Puts at `row` a box showing `nameField` and the button that chooses `keyField`;
    // returns the button.
    QToolButton *addCustomerPicker(int row, const PickerDecl &decl, const QString &keyField,
                                   const QString &nameField);

    TdmfKontrahenci *m_kontrahenci;
};

// "Czynność obsługowa": a service activity (no EAN code, supplier or producer).
class TPozAsortCO : public TPozAsort
{
    Q_OBJECT
public:
    explicit TPozAsortCO(TdmfAsortyment *dmf, QWidget *parent = nullptr);
};

} // namespace garo
