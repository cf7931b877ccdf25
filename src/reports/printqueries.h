#pragma once

#include "data/dataset.h"

#include <QSqlDatabase>

#include <memory>

// The print queries of the printed work order and the printed invoice: read-only, opened for
// one document while it is laid out and closed again.
namespace garo {

class WorkOrderPrintData
{
public:
    explicit WorkOrderPrintData(const QSqlDatabase &db);
    ~WorkOrderPrintData();

    // Reads the order `zwId` as saved now: the order with its vehicle, customer, mechanic and
    // invoice, its service and its part positions, and its sums, in that order; and the
    // workshop's own record `workshopKey`. A database error raises DbError.
    void open(int zwId, int workshopKey = 0);
    void close();

    // The order, with the texts the printout shows (clc_...).
    Dataset *qryPrtZW() const { return m_zw.get(); }
    // Service positions and part/material positions, in the order they were added.
    Dataset *qryPrtZwPozUs() const { return m_services.get(); }
    Dataset *qryPrtZwPozCiM() const { return m_parts.get(); }
    // ZW_SUM_NETTO_R, ZW_SUM_VAT, ZW_SUM_BRUTTO over all positions, unrounded; no row for an
    // order without positions.
    Dataset *qryPrtZwSum() const { return m_sum.get(); }
    // The workshop's own customer record (k_ua_id); no row when there is none.
    Dataset *qryPrtWarsztat() const { return m_workshop.get(); }

    // The statements, for measuring them raw.
    static QStringList statements();

private:
    std::unique_ptr<Dataset> m_zw, m_services, m_parts, m_sum, m_workshop;
};

class InvoicePrintData
{
public:
    explicit InvoicePrintData(const QSqlDatabase &db);
    ~InvoicePrintData();

    // Reads the invoice `fvId`: its header, positions and VAT summary, in that order.
    void open(int fvId);
    void close();

    // The header: the columns of faktury and the order's ZW_NR.
    Dataset *qryPrtFV() const { return m_fv.get(); }
    // The positions by FVP_LP, with the short rate label clc_st_vat_skrot.
    Dataset *qryPrtFVP() const { return m_positions.get(); }
    // One row per rate text, in the text's order: SUM_FVP_STAWKA_VAT_STR, SUM_NETTO_R,
    // SUM_KWOTA_VAT, SUM_BRUTTO.
    Dataset *qryPrtFvKwWgStVAT() const { return m_summary.get(); }

private:
    std::unique_ptr<Dataset> m_fv, m_positions, m_summary;
};

} // namespace garo
