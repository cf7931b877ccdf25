#pragma once

#include "data/dataset.h"

#include <QObject>

namespace garo {

// The planned services: the bookings with their service point, mechanic, vehicle and owner,
// and for the booking dialog the booked vehicle and its owner. One instance per register.
//
// Links: qryPojazd follows qryPlanUs by PU_P_ID, qryKontrah follows qryPojazd by P_K_ID.
class TdmfPlanUs : public QObject
{
    Q_OBJECT
public:
    explicit TdmfPlanUs(const QSqlDatabase &db, QObject *parent = nullptr);

    // Every booking, also those without mechanic or vehicle, sorted in memory by PU_DATA.
    // A new one is booked for now and taken now, for one hour at service point 1 (left
    // empty when the workshop has no point with that key), with no mechanic and no vehicle.
    Dataset *qryPlanUs() const { return m_qryPlanUs; }
    // The current booking's vehicle with its brand; no row when the booking has none.
    Dataset *qryPojazd() const { return m_qryPojazd; }
    // That vehicle's owner, with the display name clc_klient and the street line clc_kl_adres.
    Dataset *qryKontrah() const { return m_qryKontrah; }

    // The service point a new booking starts at: key 1, or null when no point has it.
    QVariant defaultServicePoint() const;

private:
    Dataset *m_qryPlanUs;
    Dataset *m_qryPojazd;
    Dataset *m_qryKontrah;
};

} // namespace garo
