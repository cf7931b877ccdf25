#pragma once

#include <QSqlDatabase>

namespace garo {

// A database transaction for work of several statements that must be saved whole or not at
// all. Destroyed uncommitted, it rolls back. Every statement run on the connection meanwhile,
// by datasets or temporary queries, belongs to it. The caller says which part it plays:
// - Begin: the transaction is this object's own, saved by commit(). The connection must have
//   none open: one begun further up is joined, never begun over (Error).
// - Join: this object works inside the transaction a Transaction further up has begun on the
//   connection (Error when there is none): commit() leaves committing to that owner, and a
//   rollback of this part fails the owner's commit, so that nothing of the whole is saved.
class Transaction
{
public:
    enum Mode { Begin, Join };

    Transaction(const QSqlDatabase &db, Mode mode);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Whether a Transaction has begun one on `db` and not yet ended it: work that must be
    // whole joins it rather than beginning its own.
    static bool isOpen(const QSqlDatabase &db);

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
