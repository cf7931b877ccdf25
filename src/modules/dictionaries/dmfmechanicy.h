#pragma once

#include "data/dataset.h"

#include <QObject>

namespace garo {

// The mechanics: one instance per window that lists them.
class TdmfMechanicy : public QObject
{
    Q_OBJECT
public:
    explicit TdmfMechanicy(const QSqlDatabase &db, QObject *parent = nullptr);

    Dataset *qryMechanicy() const { return m_qryMechanicy; }
    int nextMechanicKey() const;

private:
    Dataset *m_qryMechanicy;
};

} // namespace garo
