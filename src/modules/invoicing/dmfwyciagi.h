#pragma once

#include "statementbook.h"

#include "data/dataset.h"

#include <QMap>
#include <QObject>

namespace garo {

// The import of bank statements: the lines that wait to be settled, what the matching
// proposes for each, and the user's decisions, booked together.
class TdmfWyciagi : public QObject
{
    Q_OBJECT
public:
    explicit TdmfWyciagi(const QSqlDatabase &db, QObject *parent = nullptr);

    QSqlDatabase database() const { return m_db; }
    // The waiting lines (WYP_ID, WYP_DATA, WYP_KWOTA, WYP_NADAWCA, WYP_TYTUL, WYP_NR_WYCIAGU,
    // WYP_POZYCJA) with clc_propozycja (the invoices proposed or the candidates), clc_powod
    // (why) and clc_decyzja (what the user decided).
    Dataset *qryPozycje() const { return m_qryPozycje; }

    // Reads the statement file `path` laid out as the profile `profileName` says and stores its
    // new lines; nothing is stored from a file that failed to read (StatementError).
    StatementImport importFile(const QString &path, const QString &profileName);
    // Reads the waiting lines and the open invoices again and proposes anew; decisions on
    // lines that still wait are kept.
    void reload();

    // Decisions on the current line of qryPozycje.
    // Its proposal (Error when there is none).
    void acceptProposal();
    // The invoice with number `invoiceNumber` (any case and separators, as the matching reads
    // a title) gets the line's whole amount. Error when no open invoice has that number.
    void chooseInvoice(const QString &invoiceNumber);
    void skip();
    void markNotInvoices();
    // The decisions made (skips left out).
    int decisionCount() const;
    // Books every decision in one transaction, then reads the lines again.
    void bookDecisions();

private:
    QString proposalText(const MatchProposal &proposal) const;
    QString decisionText(const StatementDecision &decision) const;
    void decide(StatementDecision decision);
    int currentLine() const;

    QSqlDatabase m_db;
    Dataset *m_qryPozycje;
    QList<OpenInvoice> m_open;
    QMap<int, StoredStatementLine> m_lines;
    QMap<int, MatchProposal> m_proposals;
    QMap<int, StatementDecision> m_decisions;
};

} // namespace garo
