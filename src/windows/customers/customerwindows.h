#pragma once

#include "data/config.h"
#include "ui/editdialog.h"
#include "ui/lookupwindow.h"
#include "ui/menuentry.h"
#include "ui/registerview.h"

#include <QSqlDatabase>

namespace garo {

class TdmfKontrahenci;

// "Kontrahenci": the customer register (the workshop's own record is never listed).
class TKontrahenci : public RegisterView
{
    Q_OBJECT
public:
    explicit TKontrahenci(const QSqlDatabase &db, const Config &config = Config(),
                          QWidget *parent = nullptr);
    TdmfKontrahenci *dmfKontrahenci() const { return m_dmf; }

private:
    TKontrahenci(TdmfKontrahenci *dmf, QWidget *parent);
    TdmfKontrahenci *m_dmf;
};

// "Kontrahent": the current customer of the caller's qryKontrah, new or edited.
class TKontrahent : public EditDialog
{
    Q_OBJECT
public:
    explicit TKontrahent(TdmfKontrahenci *dmf, QWidget *parent = nullptr);
    // For the workshop's own data: the four roles and the discount cannot be changed.
    void lockRolesAndDiscount();
    // For the workshop's own data: the basis of exemption its invoices state for "zw"
    // positions, a setting the whole workshop shares, kept when the dialog saves.
    void addExemptionBasis();

private:
    // A customer on record shows what they owe over all their invoices.
    void addBalance();
};

// "Kontrahenci": picks a customer of the caller's qryKontrah. It opens on the row where the
// caller placed the list; the caller reads the choice as the list's current row.
class TKontrahenciLW : public LookupWindow
{
    Q_OBJECT
public:
    explicit TKontrahenciLW(TdmfKontrahenci *dmf, QWidget *parent = nullptr);
};

// The main menu's items of the customer registers: "&Pojazdy" and "&Kontrahenci".
QList<MenuEntry> customerMenuEntries();

} // namespace garo
