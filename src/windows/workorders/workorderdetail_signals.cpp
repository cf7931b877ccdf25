#include "workorderdetail.h"

#include "data/dataset.h"
#include "data/messages.h"
#include "modules/customers/dmfkontrahenci.h"
#include "modules/workorders/dmfzw.h"
#include "ui/editdialog.h"
#include "windows/customers/pickers.h"

#include <QCheckBox>

namespace garo {

// The invoice's controls follow the order; the totals follow every saved or dropped position.
void TZWszczeg::connectDatasets()
{
    Dataset *zw = m_dmf->qryZW();
    for (auto signal : {&Dataset::rowDataChanged, &Dataset::currentRowChanged})
        connect(zw, signal, this, &TZWszczeg::updateInvoiceControls);
    connect(zw, &Dataset::rowsReset, this, &TZWszczeg::updateInvoiceControls);
    connect(zw, &Dataset::stateChanged, this, &TZWszczeg::updateInvoiceControls);
    for (Dataset *positions : {m_dmf->qryZwPozUs(), m_dmf->qryZwPozCiM()}) {
        connect(positions, &Dataset::currentRowChanged, this, &TZWszczeg::readTotals);
        connect(positions, &Dataset::rowRemoved, this, &TZWszczeg::readTotals);
        connect(positions, &Dataset::rowsReset, this, &TZWszczeg::readTotals);
        connect(positions, &Dataset::stateChanged, this, &TZWszczeg::readTotals);
    }
}

void TZWszczeg::followInspectionText(const QString &text)
{
    const bool described = !text.trimmed().isEmpty();
    m_inspection->setChecked(described);
    Dataset &zw = *m_dmf->qryZW();
    const QString flag = described ? QStringLiteral("1") : QStringLiteral("0");
    if (!zw.isOpen() || zw.currentRow() < 0 || zw.text("ZW_F_PRZEGLAD").trimmed() == flag)
        return;
    guarded([&] {
        if (!zw.isEditing())
            zw.edit();
        zw.setValue("ZW_F_PRZEGLAD", flag);
    });
}

void TZWszczeg::readTotals()
{
    guarded([this] { m_dmf->RefreshTotals(); });
}

void TZWszczeg::chooseVehicle()
{
    Dataset &zw = *m_dmf->qryZW();
    const auto chosen = PickVehicle(this, m_kontrahenci, m_dmf->qryPojazd()->value("P_ID").toInt());
    if (!chosen || chosen->key == 0)
        return;
    // After printing or making the invoice the order is saved and no longer being edited.
    if (!zw.isEditing())
        zw.edit();
    zw.setValue("ZW_P_ID", chosen->key);
    // An owner without a discount gives none; the order's discount is never empty.
    const QVariant discount = m_kontrahenci->qryKontrahPojazdow()->value("K_RABAT_PROCENT");
    zw.setValue("ZW_RABAT_PROCENT", discount.isNull() ? 0.0 : discount.toDouble());
    m_dmf->qryPojazd()->refresh();
    m_dmf->qryKontrah()->refresh();
}

} // namespace garo
