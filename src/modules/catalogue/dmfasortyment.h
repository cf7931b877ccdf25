#pragma once

#include "data/config.h"
#include "data/dataset.h"

#include <QObject>

namespace garo {

// The two halves of the catalogue, told apart by A_F_USLUGA.
enum class AsortKind { MaterialOrPart = 0, Service = 1 };

// The catalogue (table asortyment): materials and parts, and service activities. One instance
// per window that needs it; a lookup may switch an instance from one kind to the other.
class TdmfAsortyment : public QObject
{
    Q_OBJECT
public:
    // `config` gives the unit and VAT rate of new entries, read at each insert.
    TdmfAsortyment(const QSqlDatabase &db, const Config &config, QObject *parent = nullptr);

    Dataset *qryAsortyment() const { return m_qryAsortyment; }
    const Config &config() const { return m_config; }

    // Lists entries of one kind only: sets p_usluga, then opens the query or reads it again.
    void showKind(AsortKind kind);
    AsortKind kind() const;

private:
    Config m_config;
    Dataset *m_qryAsortyment;
};

} // namespace garo
