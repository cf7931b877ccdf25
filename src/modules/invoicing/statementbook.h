#pragma once

#include "statements.h"

#include <QSqlDatabase>

// Bank statements in the database: the named layouts of the settings table, the lines
// imported (table wyciagi_pozycje, each once), and the payments booked from them.
namespace garo {

// The names of the statement layouts kept in the settings table, in the order of their names.
QStringList statementProfileNames(const QSqlDatabase &db);
// The layout `name`; Error when there is none.
StatementProfile readStatementProfile(const QSqlDatabase &db, const QString &name);
void writeStatementProfile(const QSqlDatabase &db, const StatementProfile &profile);

// How a stored line stands (WYP_STAN).
enum class StatementLineState { Waiting = 0, Settled = 1, NotInvoices = 2 };

struct StoredStatementLine
{
    int key = 0; // WYP_ID
    StatementLine line = {};
    StatementLineState state = StatementLineState::Waiting;
};

struct StatementImport
{
    int added = 0; // lines new to the database, now waiting
    int known = 0; // lines imported before (the same fingerprint), left as they were
};

// Stores the lines of a statement that were not imported before, as waiting, in one
// transaction; a line seen before (by its fingerprint) is never stored or booked again.
StatementImport storeStatementLines(const QSqlDatabase &db, const QList<StatementLine> &lines);
// The lines that wait to be settled, by date and position.
QList<StoredStatementLine> waitingStatementLines(const QSqlDatabase &db);
// The invoices with something left to pay, with their buyers' accounts.
QList<OpenInvoice> openInvoices(const QSqlDatabase &db);

// What the user decided for one waiting line.
struct StatementDecision
{
    enum Action { Skip, Book, NotInvoices };
    int lineKey = 0;
    Action action = Skip;
    QList<MatchPart> parts = {}; // Book: the payments to make from it
};

// Carries out the decisions in one transaction: the parts of each booked line become transfer
// payments dated as the line, noted with the statement and position, and the line is settled;
// a line that is not an invoice's payment is marked so; a skipped one waits. Raises Error
// (nothing booked) when a line is no longer waiting or its parts exceed its amount.
void settleStatementLines(const QSqlDatabase &db, const QList<StatementDecision> &decisions);

} // namespace garo
