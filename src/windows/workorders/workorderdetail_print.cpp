#include "workorderdetail.h"

#include "data/dataset.h"
#include "modules/workorders/dmfzw.h"
#include "reports/workorderprint.h"
#include "ui/editdialog.h"

namespace garo {

void TZWszczeg::print()
{
    for (Dataset *q : {m_dmf->qryZW(), m_dmf->qryZwPozUs(), m_dmf->qryZwPozCiM()}) {
        if (!postIfEditing(*q))
            return;
    }
    // The workshop heads the page; a k_ua_id that cannot be read leaves the heading out.
    int workshop = 0;
    try {
        workshop = m_dmf->config().userRecordKey();
    } catch (const Error &) {
    }
    previewWorkOrder(this, m_dmf->database(), m_dmf->qryZW()->value("ZW_ID").toInt(), workshop);
}

} // namespace garo
