#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace garo {

class Binder;
class RegisterView;
class TdmfZW;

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

private:
    QLineEdit *box(const QString &name, const QString &field, const QString &hint = {});
    QPlainTextEdit *memo(const QString &name, const QString &field);
    void updateControls();

    TdmfZW *m_dmf;
    Binder *m_binder;
    RegisterView *m_positions = nullptr;
    QLineEdit *m_bank = nullptr;
    QLineEdit *m_account = nullptr;
    QPushButton *m_print = nullptr;
    bool m_closesPositions = false;
};

// Opens TFaktura modally over `owner` on the invoice that is current in dmf's qryFV and
// returns when it has been closed. Errors of reading the invoice propagate.
void ShowInvoice(QWidget *owner, TdmfZW *dmf);

} // namespace garo
