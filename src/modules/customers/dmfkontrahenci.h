#pragma once

#include "data/config.h"
#include "data/dataset.h"

#include <QObject>

namespace garo {

// Customers, their vehicles, the brand pick list and a vehicle's service history. Every window
// that needs them makes its own instance and hands it to its dialogs and lookups; the
// windows open the queries they use.
class TdmfKontrahenci : public QObject
{
    Q_OBJECT
public:
    // Reads k_ua_id from `config` into qryKontrah, so the workshop's own record is left out
    // of every customer list. A bad k_ua_id is shown in the general error box; the module is
    // still made, and its customer list then leaves nobody out.
    explicit TdmfKontrahenci(const QSqlDatabase &db, const Config &config = Config(),
                             QObject *parent = nullptr);

    // Every customer except the one whose key is the parameter k_ua_id.
    Dataset *qryKontrah() const { return m_qryKontrah; }
    // The vehicles of qryKontrah's current customer; a vehicle added here is theirs.
    Dataset *qryPojazdyKontrah() const { return m_qryPojazdyKontrah; }
    // Vehicle brands, sorted by name (read only).
    Dataset *qryMarki() const { return m_qryMarki; }
    // Every vehicle with its brand and owner.
    Dataset *qryPojazdy() const { return m_qryPojazdy; }
    // The owner of qryPojazdy's current vehicle.
    Dataset *qryKontrahPojazdow() const { return m_qryKontrahPojazdow; }
    // The service positions of qryPojazdy's current vehicle.
    Dataset *qryCzynObs() const { return m_qryCzynObs; }
    // For the printed history: one vehicle chosen by parameter p_id, and its service
    // positions ascending by completion date.
    Dataset *qryPrtPojazd() const { return m_qryPrtPojazd; }
    Dataset *qryPrtCzynObs() const { return m_qryPrtCzynObs; }

private:
    Dataset *m_qryKontrah;
    Dataset *m_qryPojazdyKontrah;
    Dataset *m_qryMarki;
    Dataset *m_qryPojazdy;
    Dataset *m_qryKontrahPojazdow;
    Dataset *m_qryCzynObs;
    Dataset *m_qryPrtPojazd;
    Dataset *m_qryPrtCzynObs;
};

} // namespace garo
