/*
 * Keeps the statement lines waiting to be settled, a match proposal for each line and the user's
 * decisions, all keyed by WYP_ID. reload() rebuilds the open invoices and proposals from the
 * database, and it is also what first opens qryPozycje, since the constructor leaves it closed.
 * The calculated columns read m_proposals and m_decisions, so every change to a decision re-reads
 * the dataset. Decisions collect in memory until bookDecisions() settles them in one call and
 * reloads.
 */
#include "dmfwyciagi.h"

#include "data/format.h"
#include "modules/workorders/paymentrules.h"

#include <QFile>

namespace garo {

namespace {

// Only lines with wyp_stan = 0 are read: they are ordered by date, then statement number, then
// position.
const char *const kWaitingSql
    = "SELECT wyp_id, wyp_data, wyp_kwota, wyp_nadawca, wyp_tytul, wyp_nr_wyciagu, wyp_pozycja"
      " FROM wyciagi_pozycje WHERE wyp_stan = 0 ORDER BY wyp_data, wyp_nr_wyciagu, wyp_pozycja";

} // namespace

TdmfWyciagi::TdmfWyciagi(const QSqlDatabase &db, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_qryPozycje(new Dataset(db, QString::fromLatin1(kWaitingSql), this))
{
    setObjectName("dmfWyciagi");
    Dataset &q = *m_qryPozycje;
    q.setObjectName("qryPozycje");
    declareFields(q,
                  {
                      {.name = "WYP_ID", .label = "Nr sys."},
                      {.name = "WYP_DATA", .label = "Data"},
                      {.name = "WYP_KWOTA", .label = "Kwota", .format = kAmountFormat},
                      {.name = "WYP_NADAWCA", .label = "Nadawca"},
                      {.name = "WYP_TYTUL", .label = "Tytuł"},
                      {.name = "WYP_NR_WYCIAGU", .label = "Nr wyciągu"},
                      {.name = "WYP_POZYCJA", .label = "Poz."},
                  });
    q.addCalculatedField("clc_propozycja", FieldType::Text, 200).setLabel("Propozycja");
    q.addCalculatedField("clc_powod", FieldType::Text, 300).setLabel("Dlaczego");
    q.addCalculatedField("clc_decyzja", FieldType::Text, 200).setLabel("Decyzja");
    q.setCalcHandler([this](CalcRow &row) {
        const int key = row.value("WYP_ID").toInt();
        // A line without a proposal gets a default MatchProposal, which proposalText() turns into
        // an empty text.
        const MatchProposal proposal = m_proposals.value(key);
        row.setValue("clc_propozycja", proposalText(proposal));
        row.setValue("clc_powod", proposal.reason);
        row.setValue("clc_decyzja",
                     m_decisions.contains(key) ? decisionText(m_decisions[key]) : QString());
    });
}

StatementImport TdmfWyciagi::importFile(const QString &path, const QString &profileName)
{
    QFile file(path);
    // The file is opened before the profile is read, so an unreadable path fails without touching
    // the database.
    if (!file.open(QIODevice::ReadOnly))
        throw Error(
            QStringLiteral("Nie można odczytać pliku %1: %2").arg(path, file.errorString()));
    const StatementProfile profile = readStatementProfile(m_db, profileName);
    const QList<StatementLine> lines = readStatement(file.readAll(), profile);
    const StatementImport result = storeStatementLines(m_db, lines);
    // Newly stored lines get their proposals here.
    reload();
    return result;
}

void TdmfWyciagi::reload()
{
    m_open = openInvoices(m_db);
    m_lines.clear();
    m_proposals.clear();
    for (const StoredStatementLine &line : waitingStatementLines(m_db)) {
        m_lines[line.key] = line;
        m_proposals[line.key] = proposeMatch(line.line, m_open);
    }
    // Decisions survive a reload only for lines that still wait. The others are erased with
    // erase()'s returned iterator, which keeps the loop valid.
    for (auto it = m_decisions.begin(); it != m_decisions.end();) {
        if (m_lines.contains(it.key()))
            ++it;
        else
            it = m_decisions.erase(it);
    }
    // The first call opens the dataset; later calls go through refreshAndRelocate on WYP_ID.
    if (m_qryPozycje->isOpen())
        refreshAndRelocate(*m_qryPozycje, "WYP_ID");
    else
        m_qryPozycje->open();
}

QString TdmfWyciagi::proposalText(const MatchProposal &proposal) const
{
    // An invoice no longer among the open ones shows its key as a number.
    const auto number = [this](int key) {
        for (const OpenInvoice &i : m_open) {
            if (i.key == key)
                return i.number;
        }
        return QString::number(key);
    };
    QStringList parts;
    for (const MatchPart &part : proposal.parts)
        parts << QStringLiteral("%1: %2 zł").arg(number(part.invoiceKey), moneyText(part.amount));
    // Parts win over candidates, and candidates are shown only when there are no parts: a proposal
    // with neither gives an empty text.
    if (!parts.isEmpty())
        return parts.join(QStringLiteral("; "));
    QStringList candidates;
    for (int key : proposal.candidates)
        candidates << number(key);
    return candidates.isEmpty()
        ? QString()
        : QStringLiteral("do wyboru: ") + candidates.join(QStringLiteral(", "));
}

QString TdmfWyciagi::decisionText(const StatementDecision &decision) const
{
    switch (decision.action) {
    case StatementDecision::Skip:
        return QStringLiteral("pomiń");
    case StatementDecision::NotInvoices:
        return QStringLiteral("nie dotyczy faktur");
    case StatementDecision::Book:
        // Reuses proposalText() with only the decision's parts, so the reason and candidates are
        // left out.
        return QStringLiteral("zaksięguj ")
            + proposalText(MatchProposal {.parts = decision.parts, .reason = {}, .candidates = {}});
    }
    return {};
}

int TdmfWyciagi::currentLine() const
{
    const Dataset &q = *m_qryPozycje;
    // Refused when the dataset is closed or has no current row.
    if (!q.isOpen() || q.currentRow() < 0)
        throw Error(QStringLiteral("Nie wybrano pozycji wyciągu."));
    return q.value("WYP_ID").toInt();
}

void TdmfWyciagi::decide(StatementDecision decision)
{
    // Replaces any earlier decision on the same line.
    m_decisions[decision.lineKey] = decision;
    refreshAndRelocate(*m_qryPozycje, "WYP_ID");
}

void TdmfWyciagi::acceptProposal()
{
    const int key = currentLine();
    const MatchProposal proposal = m_proposals.value(key);
    // Candidates alone are not enough: a choice among them goes through chooseInvoice().
    if (proposal.parts.isEmpty())
        throw Error(QStringLiteral("Dla tej pozycji nie ma propozycji: wybierz fakturę."));
    decide({.lineKey = key, .action = StatementDecision::Book, .parts = proposal.parts});
}

void TdmfWyciagi::chooseInvoice(const QString &invoiceNumber)
{
    const int key = currentLine();
    const qint64 amount = m_lines.value(key).line.amount;
    // The number as the matching reads it in a title: other separators or case.
    QList<OpenInvoice> named;
    for (const OpenInvoice &i : m_open) {
        // Each open invoice is tested alone against a line with the whole amount and the typed
        // number as its title. An invoice counts only when the reason starts with "numer faktury".
        const MatchProposal p = proposeMatch({.amount = amount, .title = invoiceNumber}, {i});
        if (p.reason.startsWith(QStringLiteral("numer faktury")))
            named << i;
    }
    // Both no match and more than one match are refused with the same message.
    if (named.size() != 1)
        throw Error(QStringLiteral("Nie ma nierozliczonej faktury nr „%1”.").arg(invoiceNumber));
    decide({.lineKey = key,
            .action = StatementDecision::Book,
            .parts = {{.invoiceKey = named[0].key, .amount = amount}}});
}

void TdmfWyciagi::skip()
{
    // A skip is stored as the absence of a decision, which is why decisionCount() leaves skips
    // out.
    m_decisions.remove(currentLine());
    refreshAndRelocate(*m_qryPozycje, "WYP_ID");
}

void TdmfWyciagi::markNotInvoices()
{
    decide({.lineKey = currentLine(), .action = StatementDecision::NotInvoices});
}

int TdmfWyciagi::decisionCount() const
{
    return int(m_decisions.size());
}

void TdmfWyciagi::bookDecisions()
{
    // The decisions are cleared only once settleStatementLines() returns; if it throws, they stay
    // as they were.
    settleStatementLines(m_db, m_decisions.values());
    m_decisions.clear();
    reload();
}

} // namespace garo
