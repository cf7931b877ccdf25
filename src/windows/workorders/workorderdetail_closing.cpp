#include "workorderdetail.h"

#include "data/dataset.h"
#include "data/messages.h"
#include "modules/workorders/dmfzw.h"
#include "ui/editdialog.h"

namespace garo {

bool TZWszczeg::save()
{
    Dataset &zw = *m_dmf->qryZW();
    try {
        if (!postIfEditing(zw))
            return false;
        m_deleteUnsaved = false;
        refreshAndRelocate(zw, "ZW_ID");
    } catch (...) {
        reportException(std::current_exception());
        return false;
    }
    accept();
    return true;
}

void TZWszczeg::dropOrderEdits()
{
    Dataset &zw = *m_dmf->qryZW();
    if (!zw.isEditing())
        return;
    const bool discountDropped
        = zw.value("ZW_RABAT_PROCENT").toDouble() != zw.oldValue("ZW_RABAT_PROCENT").toDouble();
    zw.cancel();
    // The positions were shown priced with the discount dropped; the database holds them as
    // they were.
    if (discountDropped) {
        for (Dataset *positions : {m_dmf->qryZwPozUs(), m_dmf->qryZwPozCiM()}) {
            if (positions->isOpen())
                positions->refresh();
        }
        readTotals();
    }
}

void TZWszczeg::done(int result)
{
    Dataset &zw = *m_dmf->qryZW();
    try {
        if (m_deleteUnsaved && m_newId != 0 && zw.value("ZW_ID").toInt() == m_newId) {
            // The new order is abandoned; its number stays used. A refused delete keeps the
            // window open, so that "Zapisz" can still keep the order.
            if (!zw.remove())
                return;
        } else {
            dropOrderEdits();
        }
    } catch (...) {
        reportException(std::current_exception());
    }
    // The next window reads the mechanics again.
    closeIfOpen(*m_dmf->qryMechanicy());
    QDialog::done(result);
}

} // namespace garo
