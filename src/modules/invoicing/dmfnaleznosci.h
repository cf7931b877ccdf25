#pragma once

#include "data/dataset.h"

#include <QDate>
#include <QObject>
#include <QSqlDatabase>

#include <functional>

namespace garo {

// "Należności": the invoices with something left to pay (or to give back), by buyer and
// payment date, with what each buyer owes over all their invoices.
class TdmfNaleznosci : public QObject
{
    Q_OBJECT
public:
    explicit TdmfNaleznosci(const QSqlDatabase &db, QObject *parent = nullptr);

    QSqlDatabase database() const { return m_db; }
    // FV_ID, FV_K_ID, FV_NR, FV_DATA, FV_DATA_PLATN, FV_FORMA_PLATN, FV_NAB_NAZWA, FV_NALEZNE
    // (the gross with the corrections), FV_ZAPLACONO, K_SALDO (what the buyer owes over all
    // invoices); calculated clc_pozostalo, clc_dni_po_terminie and clc_stan on today().
    Dataset *qryNaleznosci() const { return m_qryNaleznosci; }

    // Where "today" comes from (tests give fixed days); the system date by default.
    void setClock(std::function<QDate()> today) { m_today = std::move(today); }
    QDate today() const { return m_today(); }

private:
    QSqlDatabase m_db;
    std::function<QDate()> m_today;
    Dataset *m_qryNaleznosci;
};

} // namespace garo
