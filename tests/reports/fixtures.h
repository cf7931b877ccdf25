#pragma once

#include "testdb.h"

// Work orders and invoices of the printout tests, added to the demo data with keys of their
// own (9000 and up). The demo vehicle 1, WPI 4K721, belongs to Anna Nowak; mechanic 1 is
// Robert Kamiński; catalogue item 24 is a service, 1 a part; VAT rate 1 is "23%".
namespace garo::test {

// An order of 2024-03-01 on vehicle 1 with mechanic 1, finished, inspection "Przegląd
// okresowy 60 000 km", estimate 1500, 10 % discount, unpaid, cash; `changes` (an SQL SET list)
// alters it.
inline void insertOrder(TestDatabase &db, int id, const QString &number,
                        const QString &changes = {})
{
    db.exec(QString("INSERT INTO zlecenia_warsztatowe (zw_id, zw_nr, zw_data, zw_term_realiz, "
                    "zw_f_zakonczone, zw_f_czeka_na_cze, zw_f_gwarancyjne, zw_f_jazda_pr, "
                    "zw_f_faktura, zw_przeglad, zw_awaria, zw_f_przeglad, "
                    "zw_f_niezgl, zw_koszt_szac, zw_koszt_max, zw_opis_czyn, zw_uwagi, "
                    "zw_mch_id, zw_stan_licznika, zw_p_id, zw_pla_termin, zw_f_zaplacono, "
                    "zw_fakt_data, zw_fakt_nr, zw_data_zaplaty, zw_rabat_procent) VALUES "
                    "(%1, '%2', DATE '2024-03-01', DATE '2024-03-05', 1, 0, 0, 1, 0, "
                    "'Przegląd okresowy 60 000 km', NULL, '1', 0, 1500, 1800, "
                    "'Wymiana oleju i filtrów, sprawdzenie hamulców i zawieszenia.', "
                    "'Klient prosi o telefon przed odbiorem.', 1, 123456, 1, DATE '2024-03-15', "
                    "0, DATE '2024-03-05', NULL, DATE '2024-03-01', 10)")
                .arg(id)
                .arg(number));
    if (!changes.isEmpty())
        db.exec(
            QString("UPDATE zlecenia_warsztatowe SET %1 WHERE zw_id = %2").arg(changes).arg(id));
}

// A position of order `order`: a service (item 24) or a part (item 1), its discounted net
// value `netR`.
inline void insertPosition(TestDatabase &db, int id, int order, int lp, bool service,
                           const QString &code, const QString &name, double quantity, double price,
                           double vatPercent, double netR, const QString &description = {})
{
    db.exec(QString("INSERT INTO zw_pozycje VALUES (%1, %2, %3, %4, %5, '%6', '%7', %8, 'szt.', "
                    "%9, %10, %11, %12, %13, 1)")
                .arg(id)
                .arg(service ? 1 : 0)
                .arg(order)
                .arg(lp)
                .arg(service ? 24 : 1)
                .arg(code, name)
                .arg(quantity, 0, 'g', 17)
                .arg(price, 0, 'g', 17)
                .arg(vatPercent, 0, 'g', 17)
                .arg(quantity * price, 0, 'g', 17)
                .arg(description.isEmpty() ? QString("NULL") : "'" + description + "'")
                .arg(netR, 0, 'g', 17));
}

} // namespace garo::test
