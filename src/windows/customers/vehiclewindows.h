#pragma once

#include "data/config.h"
#include "ui/editdialog.h"
#include "ui/lookupwindow.h"
#include "ui/registerview.h"

#include <QDialog>
#include <QSqlDatabase>

namespace garo {

class Binder;
class TdmfKontrahenci;

// "Pojazdy": the vehicle register.
class TPojazdy : public RegisterView
{
    Q_OBJECT
public:
    explicit TPojazdy(const QSqlDatabase &db, const Config &config = Config(),
                      QWidget *parent = nullptr);
    TdmfKontrahenci *dmfKontrahenci() const { return m_dmf; }

private:
    TPojazdy(TdmfKontrahenci *dmf, QWidget *parent);
    TdmfKontrahenci *m_dmf;
};

// The two vehicle dialogs. Their list is read again after a save and after an edit dropped by
// closing, so it shows the joined brand and owner names of the row as stored.
class VehicleDialog : public EditDialog
{
    Q_OBJECT
public:
    VehicleDialog(Dataset *vehicles, const EditDialogDecl &decl, QWidget *parent);
    void done(int result) override;
};

// "Pojazd": the current vehicle of qryPojazdy, with its owner chosen through the customer
// lookup.
class TPojazd : public VehicleDialog
{
    Q_OBJECT
public:
    explicit TPojazd(TdmfKontrahenci *dmf, QWidget *parent = nullptr);
    // The button beside the owner: the lookup opens on the current owner; a choice becomes
    // the vehicle's owner (saved with the vehicle), a cancel leaves it.
    void chooseOwner();

private:
    TdmfKontrahenci *m_dmf;
    Binder *m_ownerBinder;
};

// "Pojazdy klienta": the vehicles of the customer register's current customer.
class TPojazdyKlienta : public QDialog
{
    Q_OBJECT
public:
    explicit TPojazdyKlienta(TdmfKontrahenci *dmf, QWidget *parent = nullptr);
    RegisterView *view() const { return m_view; }

private:
    RegisterView *m_view;
};

// "Pojazd klienta": a vehicle of qryPojazdyKontrah; a new one belongs to the current customer.
class TPojazdKlienta : public VehicleDialog
{
    Q_OBJECT
public:
    explicit TPojazdKlienta(TdmfKontrahenci *dmf, QWidget *parent = nullptr);
};

// "Pojazdy": picks a vehicle of qryPojazdy.
class TPojazdyKlientaLW : public LookupWindow
{
    Q_OBJECT
public:
    explicit TPojazdyKlientaLW(TdmfKontrahenci *dmf, QWidget *parent = nullptr);
    // The lookup opens on the vehicle with this key; 0 opens it on the first row, and a key
    // that is not listed where the list stood.
    void preselectVehicle(int key);
};

// Shows the vehicles of `dmf`'s current customer modally, to add, edit and delete them.
void ShowCustomerVehicles(QWidget *caller, TdmfKontrahenci *dmf);

} // namespace garo
