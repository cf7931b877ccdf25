#include "transaction.h"

#include "connection.h"
#include "errors.h"

#include <QHash>
#include <QSqlError>

namespace garo {

namespace {

// Connections whose transaction a joined part has rolled back: the owner's commit must fail
// rather than report the rest as saved.
QHash<QString, bool> &abandoned()
{
    static QHash<QString, bool> connections;
    return connections;
}

} // namespace

Transaction::Transaction(const QSqlDatabase &db)
    : m_db(db)
{
    if (!m_db.isOpen())
        throw Error(QStringLiteral("Brak połączenia z bazą danych."));
    // The driver refuses a second transaction on a connection that has one open: that one is
    // the caller's, and this object works inside it.
    m_own = m_db.transaction();
    if (m_own)
        abandoned().remove(m_db.connectionName());
    m_active = true;
}

Transaction::~Transaction()
{
    rollback();
}

void Transaction::commit()
{
    if (!m_active)
        return;
    m_active = false;
    if (!m_own)
        return;
    if (abandoned().take(m_db.connectionName())) {
        m_db.rollback();
        throw Error(QStringLiteral("Zmiany nie zostały zapisane: część operacji się nie "
                                   "powiodła i całość wycofano."));
    }
    if (!m_db.commit()) {
        const QSqlError error = m_db.lastError();
        // The driver has forgotten the transaction, so a rollback would end nothing.
        endFailedTransaction(m_db);
        throwDbError(error);
    }
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    m_db.rollback();
    if (m_own)
        abandoned().remove(m_db.connectionName());
    else
        abandoned().insert(m_db.connectionName(), true);
}

} // namespace garo
