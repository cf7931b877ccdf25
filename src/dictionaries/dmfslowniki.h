#pragma once

#include "data/dataset.h"

#include <QObject>

namespace garo {

// The small dictionaries (units, VAT rates, brands, service points) and the invoice numbering
// series; one instance per window that uses them.
class TdmfSlowniki : public QObject
{
    Q_OBJECT
public:
    explicit TdmfSlowniki(const QSqlDatabase &db, QObject *parent = nullptr);

    Dataset *qryJM() const { return m_qryJM; }
    Dataset *qryStVAT() const { return m_qryStVAT; }
    Dataset *qryMP() const { return m_qryMP; }
    Dataset *qryPktUs() const { return m_qryPktUs; }
    Dataset *qryOstNrFakt() const { return m_qryOstNrFakt; }

    // The post-error handler of the numbering rows, with its own two messages.
    static Dataset::ErrorAction ostNrFaktPostError(Dataset &ds, const Error &error);

private:
    Dataset *dictionary(const QSqlDatabase &db, const QString &name, const QString &sql,
                        const QString &table, const QString &key, const QString &generator,
                        const QString &postName, const QString &deleteName);

    Dataset *m_qryJM;
    Dataset *m_qryStVAT;
    Dataset *m_qryMP;
    Dataset *m_qryPktUs;
    Dataset *m_qryOstNrFakt;
};

} // namespace garo
