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
    // One dictionary's query, edited through generated statements on its table.
    struct DictionaryQuery
    {
        QString name; // the query's object name
        QString sql;
        QString table;
        QString key; // the key column, filled from `generator` in new rows
        QString generator;
        QString postName; // the record's name in the duplicate-key message
        QString deleteName; // and in the genitive, in the refused-delete message
    };
    Dataset *dictionary(const QSqlDatabase &db, const DictionaryQuery &decl);

    Dataset *m_qryJM;
    Dataset *m_qryStVAT;
    Dataset *m_qryMP;
    Dataset *m_qryPktUs;
    Dataset *m_qryOstNrFakt;
};

} // namespace garo
