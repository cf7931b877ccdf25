#pragma once

#include <QDialog>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace garo {

class Binder;
class RegisterView;
class TdmfAsortyment;
class TdmfKontrahenci;
class TdmfZW;

// "Szczegóły zlecenia": the current order of the list's qryZW, which the list has put into
// Edit state, with its vehicle, customer, positions, totals, invoice and payment. Positions
// are added and changed through the pickers and saved at once; the order's own fields, and the
// positions priced anew by a changed discount, are saved by "Zapisz", by printing and by
// making the invoice.
class TZWszczeg : public QDialog
{
    Q_OBJECT
public:
    // `newId` and `deleteUnsaved`: the order the list saved in advance, deleted again when the
    // window closes without "Zapisz" (0 and false for an order being edited).
    TZWszczeg(TdmfZW *dmf, TdmfKontrahenci *kontrahenci, TdmfAsortyment *asortyment, int newId,
              bool deleteUnsaved, QWidget *parent = nullptr);
    ~TZWszczeg() override;

    RegisterView *servicesView() const { return m_services; }
    RegisterView *partsView() const { return m_parts; }
    bool deletesUnsaved() const { return m_deleteUnsaved; }

    // The vehicle button: the vehicle lookup on the order's vehicle; a choice becomes the
    // order's vehicle, and its owner's discount the order's, which prices every position anew
    // (written at the order's save).
    void chooseVehicle();
    // actGenNrFakt: a new invoice number, over a number already there only when the user says
    // so.
    void generateInvoiceNumber();
    // actFaktura: the invoice of the order, made first when there is none.
    void invoice();
    // actDrkZlecenie: the order as saved, in the print preview.
    void print();
    // "Zapisz": saves the order and closes; a refused save keeps the window open.
    bool save();

    // Every way of closing ends here: a new order not saved is deleted again (a refused
    // delete keeps the window open); otherwise what the order's fields hold unsaved is
    // dropped.
    void done(int result) override;

private:
    // workorderdetail.cpp: the window's own actions.
    void makeActions();
    // workorderdetail_panels.cpp, workorderdetail_positions.cpp: the panels, their controls
    // bound to the order, its vehicle, customer and totals.
    QWidget *makeOrderColumn();
    QWidget *makeWorkPart();
    QWidget *makeDescription();
    RegisterView *makePositions(bool services);
    QWidget *makeTotalsAndPayment();
    QWidget *makeButtons();

    // workorderdetail_signals.cpp: what follows the datasets and the controls.
    void connectDatasets();
    void followInspectionText(const QString &text);
    void readTotals();

    // workorderdetail_invoice.cpp
    bool checkInvoicePreconditions();
    void updateInvoiceControls();

    // workorderdetail_closing.cpp
    // Drops the order's unsaved fields; positions shown priced with a discount that is
    // dropped are read again as saved.
    void dropOrderEdits();

    TdmfZW *m_dmf;
    TdmfKontrahenci *m_kontrahenci;
    TdmfAsortyment *m_asortyment;
    int m_newId;
    bool m_deleteUnsaved;

    Binder *m_order;
    Binder *m_vehicle;
    Binder *m_customer;
    Binder *m_totals;
    RegisterView *m_services = nullptr;
    RegisterView *m_parts = nullptr;
    QCheckBox *m_inspection = nullptr;
    QLineEdit *m_invoiceNumber = nullptr;
    QDateTimeEdit *m_invoiceDate = nullptr;
    QDateTimeEdit *m_saleDate = nullptr;
    QDateTimeEdit *m_dueDate = nullptr;
    QComboBox *m_paymentForm = nullptr;
    QPushButton *m_invoiceButton = nullptr;
};

// Opens TZWszczeg modally over `owner` on dmf's current order and returns its result when it
// has closed. The customer module serves the vehicle lookup, the catalogue module the pickers.
int OpenWorkOrderDetails(QWidget *owner, TdmfZW *dmf, TdmfKontrahenci *kontrahenci, int newId,
                         bool deleteUnsaved, TdmfAsortyment *asortyment);

} // namespace garo
