#pragma once

#include "data/config.h"
#include "ui/menuentry.h"
#include "ui/registerview.h"

#include <QSqlDatabase>

namespace garo {

class TdmfAsortyment;
class TdmfKontrahenci;
class TdmfZW;

// "Zlecenia warsztatowe": the list of work orders, narrowed by the work-order filter, from
// which orders are added, edited and deleted and their invoices shown. It owns the work-order,
// customer and catalogue modules that the detail window, the vehicle lookup and the position
// pickers work on.
class TZW : public RegisterView
{
    Q_OBJECT
public:
    explicit TZW(const QSqlDatabase &db, const Config &config = Config(),
                 QWidget *parent = nullptr);
    ~TZW() override;

    TdmfZW *dmfZW() const { return m_dmf; }
    TdmfKontrahenci *dmfKontrahenci() const { return m_kontrahenci; }
    TdmfAsortyment *dmfAsortyment() const { return m_asortyment; }

    // "&Dodaj ": the new order is saved at once with its number and opened in the detail
    // window, which deletes it again unless it is closed with "Zapisz".
    void addOrder();
    // "&Popraw": the current order, read again before and after, in the detail window.
    void editOrder();
    // "Fa&ktura ": the invoice of the current order.
    void showInvoice();

private:
    TZW(TdmfZW *dmf, TdmfKontrahenci *kontrahenci, TdmfAsortyment *asortyment, QWidget *parent);
    // The detail window on the current order, already in Edit state; the list is back in
    // Browse state however it ends.
    void openDetails(int newId, bool deleteUnsaved);

    TdmfZW *m_dmf;
    TdmfKontrahenci *m_kontrahenci;
    TdmfAsortyment *m_asortyment;
};

// The main menu's item of the work orders: "&Zlecenia warsztatowe".
MenuEntry workOrderMenuEntry();

} // namespace garo
