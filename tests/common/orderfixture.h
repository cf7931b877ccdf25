#pragma once

// Work orders written straight into a test database (on the demo data, whose catalogue item 24
// is a service and item 1 a part), for the work-order and invoice tests.

#include "data/rules.h"
#include "testdb.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>
#include <initializer_list>

namespace garo::test {

struct PositionSpec
{
    double quantity = 1;
    double price = 0;
    double vatPercent = 22;
    bool service = true;
    // The stored net values; NaN: price × quantity and the order's discount applied, as the
    // program prices a position.
    double netto = NAN;
    double nettoR = NAN;
    QString rateCode = {}; // stawki_vat code; empty: "<percent>%"
    QString name = {}; // empty: "Pozycja <n>"
};

struct OrderSpec
{
    QDate date = QDate(2024, 3, 1);
    int vehicle = 0; // 0: none
    double discount = 0;
    bool transfer = false;
    QString form = {}; // ZW_FORMA_PLATN; empty: "przelew" for a transfer, else "gotówka"
    QDate invoiceDate = QDate(2024, 3, 1);
    QDate due = QDate(2024, 3, 8);
    QString invoiceNumber = {}; // empty: none reserved
    QDate saleDate = {}; // null: none given
    QList<PositionSpec> positions = {};
};

inline QVariant runReturning(const QSqlDatabase &db, const QString &sql,
                             std::initializer_list<QVariant> values)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    int i = 0;
    for (const QVariant &v : values)
        q.bindValue(i++, v);
    if (!q.exec())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.next() ? q.value(0) : QVariant();
}

// The key of the VAT rate with `code`, made with `fraction` when there is none.
inline int vatRate(const QSqlDatabase &db, const QString &code, double fraction)
{
    const QVariant id
        = runReturning(db, "SELECT svat_id FROM stawki_vat WHERE svat_kod = ?", {code});
    if (id.isValid())
        return id.toInt();
    return runReturning(db,
                        "INSERT INTO stawki_vat (svat_id, svat_kod, svat_wartosc)"
                        " VALUES (GEN_ID(g_stawki_vat, 1), ?, ?) RETURNING svat_id",
                        {code, fraction})
        .toInt();
}

inline int addPosition(const QSqlDatabase &db, int order, double discount, const PositionSpec &p,
                       int lp)
{
    const double netto = std::isnan(p.netto) ? lineValue(p.price, p.quantity) : p.netto;
    const double nettoR
        = std::isnan(p.nettoR) ? discountedLineValue(p.price, p.quantity, discount) : p.nettoR;
    const QString code = p.rateCode.isEmpty() ? QString::number(p.vatPercent) + '%' : p.rateCode;
    const int rate = vatRate(db, code, p.vatPercent / 100);
    return runReturning(db,
                        "INSERT INTO zw_pozycje (zwp_id, zwp_f_usluga, zwp_zw_id, zwp_lp,"
                        " zwp_a_id, zwp_a_kod, zwp_a_nazwa, zwp_ilosc, zwa_jm_skrot, zwp_cena,"
                        " zwp_vat_procent, zwp_wartosc_netto, zwp_opis, zwp_wartosc_netto_r,"
                        " zwp_svat_id) VALUES (GEN_ID(g_zw_pozycje, 1), ?, ?, ?, ?, ?, ?, ?,"
                        " 'szt.', ?, ?, ?, NULL, ?, ?) RETURNING zwp_id",
                        {p.service ? 1 : 0, order, lp, p.service ? 24 : 1, QString("K%1").arg(lp),
                         p.name.isEmpty() ? QString("Pozycja %1").arg(lp) : p.name, p.quantity,
                         p.price, p.vatPercent, netto, nettoR, rate})
        .toInt();
}

// Inserts the order with its positions (numbered 1, 2, ... in the order given); its number is
// "T/<key>". Returns ZW_ID.
inline int addOrder(const QSqlDatabase &db, const OrderSpec &o)
{
    const int id
        = runReturning(db, "SELECT GEN_ID(g_zlecenia_warsztatowe, 1) FROM RDB$DATABASE", {})
              .toInt();
    runReturning(
        db,
        "INSERT INTO zlecenia_warsztatowe (zw_id, zw_nr, zw_data, zw_term_realiz,"
        " zw_f_zakonczone, zw_f_czeka_na_cze, zw_f_gwarancyjne, zw_f_jazda_pr,"
        " zw_f_faktura, zw_forma_platn, zw_f_przeglad, zw_f_niezgl, zw_koszt_szac,"
        " zw_koszt_max, zw_p_id, zw_pla_termin, zw_f_zaplacono, zw_fakt_data,"
        " zw_fakt_nr, zw_data_zaplaty, zw_rabat_procent, zw_data_sprzedazy)"
        " VALUES (?, ?, ?, ?, 0, 0, 0, 0, 0, ?, '0', 0, 0, 0, ?, ?, 0, ?, ?, ?, ?, ?)",
        {id, QString("T/%1").arg(id), o.date, o.date,
         !o.form.isEmpty() ? o.form
             : o.transfer  ? QString("przelew")
                           : QString("gotówka"),
         o.vehicle ? QVariant(o.vehicle) : QVariant(QMetaType::fromType<int>()), o.due,
         o.invoiceDate,
         o.invoiceNumber.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                   : QVariant(o.invoiceNumber),
         o.date, o.discount,
         o.saleDate.isValid() ? QVariant(o.saleDate) : QVariant(QMetaType::fromType<QDate>())});
    int lp = 0;
    for (const PositionSpec &p : o.positions)
        addPosition(db, id, o.discount, p, ++lp);
    return id;
}

} // namespace garo::test
