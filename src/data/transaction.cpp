#include "transaction.h"

#include "connection.h"
#include "errors.h"

#include <QHash>
#include <QSqlError>

namespace garo {

namespace {

// The connections with a transaction a Transaction has begun and not yet ended, and whether
// a joined part has rolled it back: the owner's commit must then fail rather than report the
// rest as saved.
QHash<QString, bool> &openTransactions()
{
    static QHash<QString, bool> connections;
    return connections;
}

} // namespace

Transaction::Transaction(const QSqlDatabase &db, Mode mode)
    : m_db(db)
    , m_own(mode == Begin)
{
    if (!m_db.isOpen())
        throw Error(QStringLiteral("Brak połączenia z bazą danych."));
    const bool open = openTransactions().contains(m_db.connectionName());
    if (m_own) {
        if (open)
            throw Error(QStringLiteral("Transakcja na tym połączeniu jest już otwarta."));
        if (!m_db.transaction())
            throwDbError(m_db.lastError());
        openTransactions().insert(m_db.connectionName(), false);
    } else if (!open) {
        throw Error(QStringLiteral("Brak otwartej transakcji, do której można dołączyć."));
    }
    m_active = true;
}

bool Transaction::isOpen(const QSqlDatabase &db)
{
    return openTransactions().contains(db.connectionName());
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
    if (openTransactions().take(m_db.connectionName())) {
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
        openTransactions().remove(m_db.connectionName());
    else
        openTransactions().insert(m_db.connectionName(), true);
}

} // namespace garo
