#pragma once

#include "data/config.h"

#include <QDialog>
#include <QSqlDatabase>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace garo {

class RegisterView;
class TdmfKorekta;

// "Faktura korygująca": the correction of one invoice being made. The positions as they stand
// now (after earlier corrections), editable beside their values before; the reason, the date,
// the kind of its effect; the buyer's data; the totals before, after and their difference,
// live. "Zapisz" creates the correction, "Anuluj" leaves nothing.
class TKorekta : public QDialog
{
    Q_OBJECT
public:
    // Error when there is no invoice `invoiceKey`.
    TKorekta(const QSqlDatabase &db, const Config &config, int invoiceKey,
             QWidget *parent = nullptr);

    TdmfKorekta *dmf() const { return m_dmf; }
    RegisterView *positionsView() const { return m_positions; }
    // The correction saved (FV_ID), 0 until then.
    int correctionKey() const { return m_correctionKey; }

    // "Zapisz".
    void save();
    // "Dodaj usługę…", "Dodaj część…": a position from the catalogue.
    void addService();
    void addPart();
    // "Do zera": every position removed.
    void toZero();

private:
    QLineEdit *buyerBox(const QString &name, const QString &text);
    void updateTotals();

    TdmfKorekta *m_dmf;
    Config m_config;
    RegisterView *m_positions = nullptr;
    QDateEdit *m_date = nullptr;
    QComboBox *m_type = nullptr;
    QComboBox *m_reason = nullptr;
    QLineEdit *m_buyerName = nullptr;
    QLineEdit *m_buyerAddress = nullptr;
    QLineEdit *m_buyerPostcode = nullptr;
    QLineEdit *m_buyerNip = nullptr;
    // Net, VAT and gross before, after and the difference.
    QLabel *m_totals[3][3] = {};
    int m_correctionKey = 0;
};

// Opens TKorekta modally over `owner` for invoice `invoiceKey`; the correction saved, or 0.
int MakeCorrection(QWidget *owner, const QSqlDatabase &db, const Config &config, int invoiceKey);

} // namespace garo
