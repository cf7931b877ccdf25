#pragma once

#include "data/config.h"
#include "data/dataset.h"
#include "data/rules.h"

#include <QDate>
#include <QObject>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

namespace garo {

// Work orders, their positions and totals, the vehicle, customer and mechanics they show, and
// the invoice of the current order. One instance per window that needs it (the work-order
// list, the invoice list); the windows opened from there work on the opener's instance.
//
// Links: qryZwPozUs, qryZwPozCiM and qryZwSum follow qryZW by ZW_ID; qryPojazd follows qryZW by
// ZW_P_ID and qryKontrah follows qryPojazd by P_K_ID; qryFVP follows qryFV by FV_ID. qryFV
// follows qryZW by ZW_ID only while qryZW is open: with qryZW closed (the invoice list) it
// lists every invoice.
class TdmfZW : public QObject
{
    Q_OBJECT
public:
    // `config` gives k_ua_id, the seller of the invoices, read at each use.
    explicit TdmfZW(const QSqlDatabase &db, const Config &config = Config(),
                    QObject *parent = nullptr);

    QSqlDatabase database() const { return m_db; }
    const Config &config() const { return m_config; }

    // Every work order with its vehicle, brand, customer, mechanic and invoice (outer joins),
    // sorted in memory, initially by ZW_ID.
    Dataset *qryZW() const { return m_qryZW; }
    // Service positions (ZWP_F_USLUGA = 1) and material and part positions (0) of the order.
    Dataset *qryZwPozUs() const { return m_qryZwPozUs; }
    Dataset *qryZwPozCiM() const { return m_qryZwPozCiM; }
    // The totals of the order's saved positions: no row when it has none. zw_sum_netto_r,
    // zw_sum_vat and zw_sum_brutto as summed by the database, unrounded; clc_sum_netto,
    // clc_sum_vat and clc_sum_brutto as the order's invoice will state them (orderTotals()).
    Dataset *qryZwSum() const { return m_qryZwSum; }
    Dataset *qryPojazd() const { return m_qryPojazd; }
    // The vehicle's owner: the customer of the order and the buyer of its invoice.
    Dataset *qryKontrah() const { return m_qryKontrah; }
    // Active mechanics by surname, for the choice of the order's mechanic.
    Dataset *qryMechanicy() const { return m_qryMechanicy; }
    // The payment forms an order offers (FORMA): paymentForms() in their order.
    Dataset *qryFormyPlatn() const { return m_qryFormyPlatn; }
    // The scratch query: its text is replaced for each use (see ScratchQuery).
    Dataset *qryCmn() const { return m_qryCmn; }
    // Invoice headers with the order's number ZW_NR, and the positions of the current one.
    Dataset *qryFV() const { return m_qryFV; }
    Dataset *qryFVP() const { return m_qryFVP; }
    // The payments of the current invoice (follows qryFV by FV_ID), by date. A new one starts
    // with what is left, today and the invoice's form; its save asks before an overpayment,
    // refuses what paymentProblem() refuses and makes the order's tick follow, in one
    // transaction.
    Dataset *qryWplaty() const { return m_qryWplaty; }

    // Sets ZW_FAKT_NR of the current order to the next invoice number of the month of
    // ZW_FAKT_DATA ("5/3/2024"). Puts the order into edit mode first when it is not, so the
    // number drawn is never lost to a refused assignment. Without an invoice date it raises
    // Error before any number is drawn.
    void GenerateInvoiceNumber();
    // Both net values of the current position (in insert or edit mode) from its quantity,
    // price and the current order's discount; empty values count as 0. Nothing is rounded.
    void RecalcServicePosition();
    void RecalcPartPosition();
    // Shows every position of the current order priced anew with the order's discount as it
    // stands, and the totals with them; nothing is written. The order's save writes the
    // positions' new values together with its discount, in one transaction, so that neither
    // is ever stored without the other. Does nothing while either position list is closed.
    void RecalcAllPositions();
    // Reads the totals of the saved positions again; while the order's discount is changed
    // and not yet saved, shows the positions and the totals priced with it.
    void RefreshTotals();
    // The ordinal of a new position: the number of saved positions of all orders, plus 1.
    int NextPositionLp();
    // The VAT percent a new position shows until an item is picked: that of the default rate
    // of garo.ini (stawka_vat); none when the key is missing, unreadable or names no rate.
    QVariant defaultVatPercent();

    // Copies the current catalogue item of `item` (a row of the catalogue query: A_ID, A_KOD,
    // A_NAZWA, JM_SKROT, A_CENA, SVAT_WARTOSC, SVAT_ID) into the current row of `position`,
    // one of the two position datasets in insert or edit mode, as a picker does: the price
    // recomputes the net values; the VAT percent is the rate fraction × 100 rounded to a whole
    // number, halves to the even neighbour. Quantity and description stay.
    void copyCatalogueItem(Dataset &position, const Dataset &item);

    // Where "today" comes from for new orders and the invoices' settlement (tests give fixed
    // days); the system date by default.
    void setClock(std::function<QDate()> today);
    QDate today() const { return m_today(); }

private:
    void recalcPosition(Dataset &position);
    static void priceRow(Dataset &position, double discount);
    // Whether the order being edited holds a discount other than the one it was read with.
    bool discountPending() const;
    double storedDiscount(const QVariant &order);
    // The totals of the positions as shown (a new one not yet saved left out).
    std::optional<AmountTotals> shownTotals() const;
    // Inside the transaction of a save: every position of `order` is written priced with the
    // order's stored discount, its row held meanwhile.
    void priceStoredPositions(const QVariant &order);
    void newPosition(Dataset &position, int service);
    void linkInvoicesToOrders(bool linked);

    QSqlDatabase m_db;
    Config m_config;
    std::function<QDate()> m_today;
    Dataset *m_qryZW;
    Dataset *m_qryZwPozUs;
    Dataset *m_qryZwPozCiM;
    Dataset *m_qryZwSum;
    Dataset *m_qryPojazd;
    Dataset *m_qryKontrah;
    Dataset *m_qryMechanicy;
    Dataset *m_qryCmn;
    Dataset *m_qryFormyPlatn;
    Dataset *m_qryFV;
    Dataset *m_qryFVP;
    Dataset *m_qryWplaty;
};

// The net after the discount, VAT and gross of the saved positions of order `zwId` exactly as
// its invoice will state them: positionAmounts() of each position, summed. nullopt when the
// order has no positions. Raises DbError when the database refuses.
std::optional<AmountTotals> orderTotals(const QSqlDatabase &db, int zwId);

// The settlement columns of a row of qryFV on `today`: clc_pozostalo (what is left, negative:
// to give back), clc_stan (settlementStateText()), clc_dni_po_terminie, and for the filters
// clc_nierozliczona (1 while anything is left either way) and clc_po_terminie (1 overdue). A
// correction's row has 0 in the two flags and nothing else: it is settled on its invoice.
void setSettlementColumns(CalcRow &row, const QDate &today);

// One ad-hoc statement on a data module's scratch query: replaces its text, sets the
// parameters and opens it; closes it again when destroyed, also after an error.
class ScratchQuery
{
public:
    ScratchQuery(Dataset &query, const QString &sql,
                 std::initializer_list<std::pair<const char *, QVariant>> params = {});
    ~ScratchQuery() { m_query.close(); }
    ScratchQuery(const ScratchQuery &) = delete;
    ScratchQuery &operator=(const ScratchQuery &) = delete;

    Dataset &operator*() const { return m_query; }
    Dataset *operator->() const { return &m_query; }

private:
    Dataset &m_query;
};

} // namespace garo
