#pragma once

#include "data/dataset.h"

#include <QDateTime>
#include <QObject>

#include <optional>

namespace garo {

// Another booking of the same service point at a time that overlaps a booking being saved.
struct BookingClash
{
    QString point; // the service point's name
    QDateTime start;
    double hours = 0;
    QString what; // what is booked: the plate number, else the customer's note, else the
                  // description, else "Nr sys." and the key
};

// Whether two bookings overlap: each holds its point from its start for its duration in
// hours, the end itself free again (so one booking may start when another ends). A booking
// without a duration holds the moment of its start, and two bookings starting at the same
// moment always overlap.
bool bookingsOverlap(const QDateTime &aStart, double aHours, const QDateTime &bStart,
                     double bHours);
// "Punkt Stanowisko 1 jest już zarezerwowany na 2026-12-18 08:00–09:30 (WPI 4K721). Zapisać
// mimo to?"
QString doubleBookingQuestion(const BookingClash &clash);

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

    // The first booking, by its start, that the current booking of qryPlanUs (as it is being
    // edited) would overlap at its service point; none without a point or time.
    std::optional<BookingClash> clashOfCurrent() const;

private:
    Dataset *m_qryPlanUs;
    Dataset *m_qryPojazd;
    Dataset *m_qryKontrah;
};

} // namespace garo
