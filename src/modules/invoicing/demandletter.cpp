/*
 * Builds a demand letter for one customer on a given day. The seller's letterhead comes from the
 * kontrahenci row of `sellerKey`. The letter lists every invoice of the customer that is not
 * itself a correction and is past its payment date, provided settle() rates it overdue. If the
 * seller row is missing, its fields stay empty.
 */
#include "demandletter.h"

#include "data/connection.h"
#include "data/errors.h"
#include "data/rules.h"
#include "modules/workorders/paymentrules.h"

#include <QSqlQuery>

namespace garo {

DemandLetter readDemandLetter(const QSqlDatabase &db, int customerKey, int sellerKey,
                              const QDate &today)
{
    DemandLetter letter {.date = today};
    QSqlQuery seller = execQuery(db,
                                 QStringLiteral("SELECT k_firma, k_ulica, k_nr_domu, k_nr_lokalu,"
                                                " k_miejscowosc, k_kod_pocztowy, k_poczta, k_nip,"
                                                " k_bank, k_bank_rachunek FROM kontrahenci"
                                                " WHERE k_id = ?"),
                                 {sellerKey});
    if (seller.next()) {
        const auto text = [&seller](int i) {
            return seller.value(i).toString().trimmed();
        };
        letter.sellerName = text(0);
        letter.sellerAddress = addressLine(text(1), text(2), text(3), text(4));
        letter.sellerPostcodeLine = postcodeLine(text(5), text(6));
        letter.sellerNip = text(7);
        letter.sellerBank = text(8);
        letter.sellerAccount = text(9);
        letter.sellerTown = text(4);
    }
    // fv_kor_fv_id IS NULL leaves out correction rows. Their effect is expected in the due and
    // paid columns that invoiceDueColumn() and invoicePaidColumn() supply.
    QSqlQuery q = execQuery(
        db,
        QStringLiteral("SELECT fv_nr, fv_data, fv_data_platn, %1, %2, fv_nab_nazwa,"
                       " fv_nab_adres, fv_nab_kod_poczta FROM faktury"
                       " WHERE fv_k_id = ? AND fv_kor_fv_id IS NULL AND fv_data_platn < ?"
                       " ORDER BY fv_data_platn, fv_id")
            .arg(invoiceDueColumn(), invoicePaidColumn()),
        {customerKey, today});
    while (q.next()) {
        // Amounts are turned into grosze before settling, so `left` and the letter's total are
        // whole grosze.
        const Settlement s = settle(grosze(q.value(3).toDouble()), grosze(q.value(4).toDouble()),
                                    q.value(2).toDate(), today);
        if (s.state != SettlementState::Overdue)
            continue;
        letter.items << DemandItem {.number = q.value(0).toString(),
                                    .date = q.value(1).toDate(),
                                    .dueDate = q.value(2).toDate(),
                                    .daysLate = s.daysLate,
                                    .due = s.due,
                                    .left = s.left};
        letter.total += s.left;
        // The buyer is overwritten on every kept row. Because of the ORDER BY, the last overdue
        // invoice by payment date names the buyer.
        letter.buyerName = q.value(5).toString();
        letter.buyerAddress = q.value(6).toString();
        letter.buyerPostcodeLine = q.value(7).toString();
    }
    // Refused when no row was overdue, including a customer with no invoices at all.
    if (letter.isEmpty())
        throw Error(QStringLiteral("Klient nie ma faktur niezapłaconych po terminie."));
    return letter;
}

} // namespace garo
