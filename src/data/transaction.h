#pragma once

#include <QSqlDatabase>

namespace garo {

// A database transaction for work of several statements that must be saved whole or not at
// all. The constructor begins one on `db`; when the connection has one open already (a caller
// further up began it) this one joins it: commit() then leaves committing to the caller and a
// failure rolls back the whole of the caller's work. Destroyed uncommitted, it rolls back.
// Every statement run on `db` meanwhile, by datasets or temporary queries, belongs to it.
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // True when this object began the transaction, false when it joined the caller's.
    bool isOwn() const { return m_own; }
    bool isActive() const { return m_active; }

    // Commits (own transaction) and ends this object's part; raises DbError when the database
    // refuses the commit, after ending the transaction for real (endFailedTransaction()).
    void commit();
    // Rolls the transaction back now (a joined one too: the caller's commit then fails).
    void rollback();

private:
    QSqlDatabase m_db;
    bool m_own = false;
    bool m_active = false;
};

} // namespace garo
