#pragma once

// An invoice issued as the work-order window issues it, for the KSeF tests.

#include "data/config.h"
#include "data/dataset.h"
#include "modules/invoicing/invoicecreation.h"
#include "orderfixture.h"

namespace garo::test {

// Adds a work order of `spec` and issues its invoice (a fresh number, CreateInvoice) with the
// garo.ini of `db`'s folder; returns FV_ID.
inline int issueInvoice(const TestDatabase &db, const OrderSpec &spec)
{
    const int order = addOrder(db.db(), spec);
    TdmfZW dm(db.db(), Config(db.folder()));
    for (Dataset *q : {dm.qryZW(), dm.qryPojazd(), dm.qryKontrah(), dm.qryFV(), dm.qryFVP()})
        q->open();
    if (!dm.qryZW()->locate("ZW_ID", order))
        qFatal("order %d is not listed", order);
    dm.qryZW()->edit();
    dm.GenerateInvoiceNumber();
    if (CreateInvoice(dm, order))
        qFatal("order %d had an invoice", order);
    return dm.qryFV()->value("FV_ID").toInt();
}

} // namespace garo::test
