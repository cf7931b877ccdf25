#pragma once

#include "data/config.h"
#include "ui/menuentry.h"
#include "ui/registerview.h"

#include <QDialog>
#include <QSqlDatabase>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace garo {

class Binder;
class TdmfZW;

// "Faktury zleceń warsztatowych": every invoice, narrowed by the invoice filter, to view, print,
// delete and export. Its own work-order module lists every invoice (its work orders stay
// closed).
class TFaktury : public RegisterView
{
    Q_OBJECT
public:
    explicit TFaktury(const QSqlDatabase &db, const Config &config = Config(),
                      QWidget *parent = nullptr);

    TdmfZW *dmfZW() const { return m_dmf; }
    // The keys of the invoices the list shows, in its order.
    QList<int> listedInvoices() const;

    // "Przeglądaj fa&kturę": TFaktura on the current invoice.
    void viewInvoice();
    // The export of every listed invoice into a folder the user picks.
    void exportListed();
    // "Wyślij niewysłane do KSeF": every invoice KSeF has not accepted yet.
    void sendWaiting();
    // The line under the grid: how many invoices are shown, and their gross, paid and left.
    QString sumsText() const;

private:
    TFaktury(TdmfZW *dmf, QWidget *parent);
    void updateSums();

    TdmfZW *m_dmf;
    QLabel *m_sums;
};

// "Faktura ": the invoice that is current in the opener's qryFV, its header and positions,
// shown and printed, never changed. It works on the opener's data module and leaves it open.
class TFaktura : public QDialog
{
    Q_OBJECT
public:
    // Reads qryFV again (keeping the same invoice current) and opens its positions.
    explicit TFaktura(TdmfZW *dmf, QWidget *parent = nullptr);
    ~TFaktura() override;

    TdmfZW *dmfZW() const { return m_dmf; }
    RegisterView *positionsView() const { return m_positions; }
    Binder *binder() const { return m_binder; }

    // "Drukuj": the printed invoice in the print preview.
    void print();
    // The export of the invoice into a file the user picks.
    void exportInvoice();
    // "Wyślij do KSeF".
    void sendToKsef();
    // "Korekta…": the correction window over the invoice.
    void correct();
    // "Dodaj wpłatę": the payment dialog on a new payment of the invoice (what is left, today,
    // the invoice's form); saved, the invoice's settlement is read again.
    void addPayment();
    RegisterView *paymentsView() const { return m_payments; }
    bool isCorrection() const { return m_correction; }

private:
    QLineEdit *box(const QString &name, const QString &field, const QString &hint = {});
    QPlainTextEdit *memo(const QString &name, const QString &field);
    void updateControls();
    void updateKsef();

    TdmfZW *m_dmf;
    Binder *m_binder;
    RegisterView *m_positions = nullptr;
    RegisterView *m_payments = nullptr;
    QLineEdit *m_bank = nullptr;
    QLineEdit *m_account = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_export = nullptr;
    QLineEdit *m_ksef = nullptr;
    QPushButton *m_sendKsef = nullptr;
    QPushButton *m_saveUpo = nullptr;
    QPushButton *m_correct = nullptr;
    QPushButton *m_addPayment = nullptr;
    bool m_closesPositions = false;
    bool m_correction = false; // a correction invoice: read only, no correction of its own
};

// Opens TFaktura modally over `owner` on the invoice that is current in dmf's qryFV and
// returns when it has been closed. Errors of reading the invoice propagate.
void ShowInvoice(QWidget *owner, TdmfZW *dmf);

// The main menu's item of the invoice list: "&Faktury".
MenuEntry invoiceMenuEntry();

} // namespace garo
