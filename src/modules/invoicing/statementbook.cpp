/*
 * Stores bank statement data in the database: statement layouts kept as settings under one key
 * prefix, imported statement lines kept once each by fingerprint, and the payments booked from
 * them. A line enters as waiting (state 0) in storeStatementLines. waitingStatementLines and
 * openInvoices then supply the lines and invoices the user matches. settleStatementLines turns
 * those decisions into payments and moves each line to settled or not-invoices. Import and
 * settlement each commit only after every line has gone through, in one transaction.
 */
#include "statementbook.h"

#include "data/connection.h"
#include "data/settings.h"
#include "data/transaction.h"
#include "modules/workorders/payments.h"

#include <QDateTime>
#include <QSqlQuery>

namespace garo {

namespace {

// The column order storedLine reads by index; both queries that select it must keep this order.
const QString kStoredLineColumns = QStringLiteral(
    "wyp_id, wyp_rachunek, wyp_nr_wyciagu, wyp_pozycja, wyp_data, wyp_kwota, wyp_opis,"
    " wyp_tytul, wyp_nadawca, wyp_nadawca_rachunek, wyp_stan");

// The amount is turned into whole grosze by grosze(). fileLine is 0 because a stored line has no
// position in a file.
StoredStatementLine storedLine(const QSqlQuery &q)
{
    return StoredStatementLine {
        .key = q.value(0).toInt(),
        .line = StatementLine {.account = q.value(1).toString(),
                               .statementNumber = q.value(2).toString(),
                               .position = q.value(3).toInt(),
                               .date = q.value(4).toDate(),
                               .amount = grosze(q.value(5).toDouble()),
                               .details = q.value(6).toString(),
                               .title = q.value(7).toString(),
                               .payerName = q.value(8).toString(),
                               .payerAccount = q.value(9).toString(),
                               .fileLine = 0},
        .state = StatementLineState(q.value(10).toInt()),
    };
}

// An empty text becomes a null QVariant of type QString, so optional columns get NULL rather than
// an empty string.
QVariant orNull(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

} // namespace

QStringList statementProfileNames(const QSqlDatabase &db)
{
    QSqlQuery q = execQuery(db,
                            QStringLiteral("SELECT u_klucz FROM ustawienia WHERE u_klucz"
                                           " STARTING WITH ? ORDER BY u_klucz"),
                            {kStatementProfilePrefix});
    QStringList names;
    // The prefix is cut off each key, so only the profile's own name is returned.
    while (q.next())
        names << q.value(0).toString().mid(kStatementProfilePrefix.size());
    return names;
}

StatementProfile readStatementProfile(const QSqlDatabase &db, const QString &name)
{
    const QString text = readSetting(db, kStatementProfilePrefix + name);
    // A stored but empty text counts as no profile.
    if (text.isEmpty())
        throw Error(QStringLiteral("Nie ma profilu wyciągu „%1”.").arg(name));
    return StatementProfile::parse(name, text);
}

void writeStatementProfile(const QSqlDatabase &db, const StatementProfile &profile)
{
    writeSetting(db, kStatementProfilePrefix + profile.name, profile.text());
}

StatementImport storeStatementLines(const QSqlDatabase &db, const QList<StatementLine> &lines)
{
    Transaction transaction(db, Transaction::Begin);
    StatementImport result;
    const QDateTime now = QDateTime::currentDateTime();
    for (const StatementLine &line : lines) {
        // The lookup runs inside this transaction, so a line repeated within the same list is also
        // counted as known after its first insert.
        const QString fingerprint = line.fingerprint();
        if (execQuery(db, QStringLiteral("SELECT 1 FROM wyciagi_pozycje WHERE wyp_skrot = ?"),
                      {fingerprint})
                .next()) {
            ++result.known;
            continue;
        }
        // The key comes from generator g_wyciagi_pozycje and the state starts at 0 (Waiting).
        // Texts are cut to their column sizes, and empty optional texts are stored as NULL. The
        // amount goes back from grosze to złoty: 12345 gives 123.45.
        execQuery(db,
                  QStringLiteral("INSERT INTO wyciagi_pozycje (wyp_id, wyp_rachunek,"
                                 " wyp_nr_wyciagu, wyp_pozycja, wyp_data, wyp_kwota, wyp_opis,"
                                 " wyp_tytul, wyp_nadawca, wyp_nadawca_rachunek, wyp_skrot,"
                                 " wyp_stan, wyp_zaimportowano) VALUES (GEN_ID(g_wyciagi_pozycje,"
                                 " 1), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
                  {line.account, line.statementNumber, line.position, line.date,
                   double(line.amount) / 100.0, line.details.left(2000),
                   orNull(line.title.left(512)), orNull(line.payerName.left(256)),
                   orNull(line.payerAccount.left(34)), fingerprint, now});
        ++result.added;
    }
    transaction.commit();
    return result;
}

QList<StoredStatementLine> waitingStatementLines(const QSqlDatabase &db)
{
    QSqlQuery q = execQuery(db,
                            QStringLiteral("SELECT %1 FROM wyciagi_pozycje WHERE wyp_stan = 0"
                                           " ORDER BY wyp_data, wyp_nr_wyciagu, wyp_pozycja,"
                                           " wyp_id")
                                .arg(kStoredLineColumns));
    QList<StoredStatementLine> lines;
    while (q.next())
        lines << storedLine(q);
    return lines;
}

QList<OpenInvoice> openInvoices(const QSqlDatabase &db)
{
    // Only invoices that are not corrections and still have an amount due above the amount paid,
    // oldest first. The LEFT JOIN keeps invoices with no customer, giving customerKey 0 and an
    // empty account.
    QSqlQuery q = execQuery(
        db,
        QStringLiteral("SELECT fv_id, COALESCE(fv_k_id, 0), fv_nr, fv_data, %1 - %2,"
                       " k_bank_rachunek FROM faktury LEFT JOIN kontrahenci ON k_id = fv_k_id"
                       " WHERE fv_kor_fv_id IS NULL AND %1 - %2 > 0 ORDER BY fv_data, fv_id")
            .arg(invoiceDueColumn(), invoicePaidColumn()));
    QList<OpenInvoice> invoices;
    while (q.next()) {
        QString account;
        // Only digits are kept, so blanks and a "PL" prefix vanish: "PL61 1090" becomes "611090".
        for (const QChar c : q.value(5).toString()) {
            if (c.isDigit())
                account += c;
        }
        invoices << OpenInvoice {.key = q.value(0).toInt(),
                                 .customerKey = q.value(1).toInt(),
                                 .number = q.value(2).toString(),
                                 .date = q.value(3).toDate(),
                                 .left = grosze(q.value(4).toDouble()),
                                 .customerAccount = account};
    }
    return invoices;
}

void settleStatementLines(const QSqlDatabase &db, const QList<StatementDecision> &decisions)
{
    Transaction transaction(db, Transaction::Begin);
    for (const StatementDecision &d : decisions) {
        // A skipped line is neither read nor changed and stays waiting.
        if (d.action == StatementDecision::Skip)
            continue;
        // Held until the commit: a second workstation settling the same line waits, then
        // finds it settled.
        QSqlQuery q = execQuery(db,
                                QStringLiteral("SELECT %1 FROM wyciagi_pozycje WHERE wyp_id = ?"
                                               " WITH LOCK")
                                    .arg(kStoredLineColumns),
                                {d.lineKey});
        // A key with no row refuses the whole batch before the commit.
        if (!q.next())
            throw Error(QStringLiteral("Nie ma pozycji wyciągu nr %1.").arg(d.lineKey));
        const StoredStatementLine stored = storedLine(q);
        // The state is checked again under the lock, so a line settled meanwhile is never booked
        // twice.
        if (stored.state != StatementLineState::Waiting)
            throw Error(QStringLiteral("Pozycja %1 wyciągu %2 została już rozliczona.")
                            .arg(stored.line.position)
                            .arg(stored.line.statementNumber));
        if (d.action == StatementDecision::Book) {
            qint64 total = 0;
            for (const MatchPart &part : d.parts)
                total += part.amount;
            // The parts may add up to less than the line, never more, and at least one part is
            // required. For a 100.00 zł line, parts of 60.00 and 30.00 pass, while 60.00 and 50.00
            // are refused.
            if (total > stored.line.amount || d.parts.isEmpty())
                throw Error(QStringLiteral("Wpłaty z pozycji %1 wyciągu %2 (%3 zł) muszą mieścić"
                                           " się w jej kwocie (%4 zł).")
                                .arg(stored.line.position)
                                .arg(stored.line.statementNumber, moneyText(total),
                                     moneyText(stored.line.amount)));
            // A line without a statement number gets a note naming only its position.
            const QString note = stored.line.statementNumber.isEmpty()
                ? QStringLiteral("Wyciąg bankowy, poz. %1").arg(stored.line.position)
                : QStringLiteral("Wyciąg nr %1, poz. %2")
                      .arg(stored.line.statementNumber)
                      .arg(stored.line.position);
            for (const MatchPart &part : d.parts) {
                bookPayment(db,
                            InvoicePayment {.invoiceKey = part.invoiceKey,
                                            .date = stored.line.date,
                                            .amount = part.amount,
                                            .form = kPaymentTransfer,
                                            .note = note,
                                            .statementLine = d.lineKey});
            }
        }
        // The state is written after the payments: Book gives Settled, NotInvoices gives
        // NotInvoices.
        execQuery(db, QStringLiteral("UPDATE wyciagi_pozycje SET wyp_stan = ? WHERE wyp_id = ?"),
                  {int(d.action == StatementDecision::Book ? StatementLineState::Settled
                                                           : StatementLineState::NotInvoices),
                   d.lineKey});
    }
    transaction.commit();
}

} // namespace garo
