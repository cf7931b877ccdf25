#pragma once

#include "data/config.h"
#include "ui/menuentry.h"
#include "ui/registerview.h"

#include <QSqlDatabase>

class QLabel;

namespace garo {

class TdmfNaleznosci;

// "Należności": every invoice with something left to pay or to give back, by buyer, with the
// days past its payment date and the totals of the list.
class TNaleznosci : public RegisterView
{
    Q_OBJECT
public:
    // `config` names the workshop's own record (k_ua_id): the letterhead of demand letters.
    explicit TNaleznosci(const QSqlDatabase &db, const Config &config = Config(),
                         QWidget *parent = nullptr);

    TdmfNaleznosci *dmf() const { return m_dmf; }
    // "Wezwanie do zapłaty": the demand letter to the buyer of the current invoice, for all
    // their overdue invoices, in the print preview.
    void printDemandLetter();
    // The line under the grid: the number of invoices, what is left and what of it is overdue.
    QString totalsText() const;

private:
    TNaleznosci(TdmfNaleznosci *dmf, const Config &config, QWidget *parent);
    void updateTotals();

    TdmfNaleznosci *m_dmf;
    Config m_config;
    QLabel *m_totals;
};

// The main menu's "Rozliczenia" items.
QList<MenuEntry> settlementMenuEntries();

} // namespace garo
