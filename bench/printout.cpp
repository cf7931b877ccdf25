/*
 * Builds one long work order in the database and times its printout against fetching the same
 * print rows raw. timePrintout first adds the order in a single transaction, then runs runs + 1
 * rounds. Each round fetches the rows of every print statement plainly, then opens
 * WorkOrderPrintData and lays the order out, timing both. The first round's figures are dropped.
 * Only the last round also paints the laid-out document to a PDF. Failures throw Error instead of
 * ending the process.
 */
#include "printout.h"
#include "rows.h"

#include "data/errors.h"
#include "reports/paint.h"
#include "reports/printqueries.h"
#include "reports/workorderprint.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace garo::bench {

namespace {

// Far above the keys of the generated orders.
constexpr int kOrder = 1000000;

void run(QSqlQuery &query)
{
    if (!query.exec())
        throw Error(query.lastError().text());
}

void exec(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw Error(query.lastError().text());
}

// The order on vehicle 1 with mechanic 1, and its positions: names of several lengths, so
// that some rows take two or three lines, as on a real order.
void addOrder(const QSqlDatabase &db, int positions)
{
    exec(db, "INSERT INTO jednostki_miary VALUES (1000, 'szt.', 'sztuka')");
    exec(db, "INSERT INTO stawki_vat VALUES (1000, '23%', 0.23)");
    exec(db,
         "INSERT INTO asortyment (a_id, a_nazwa, a_kod, a_f_usluga, a_jm_id, a_cena, "
         "a_svat_id) VALUES (1000, 'Usługa', 'US-1000', 1, 1000, 100, 1000)");
    exec(db,
         "INSERT INTO asortyment (a_id, a_nazwa, a_kod, a_f_usluga, a_jm_id, a_cena, "
         "a_svat_id) VALUES (1001, 'Część', 'CZ-1001', 0, 1000, 10, 1000)");
    exec(db,
         QString("INSERT INTO zlecenia_warsztatowe VALUES (%1, 'ZW/2027/1', "
                 "DATE '2027-01-04', DATE '2027-01-08', 0, 0, 0, 1, 0, NULL, "
                 "'Stuki w zawieszeniu', '0', 0, 30000, 35000, 'Remont kapitalny silnika i "
                 "zawieszenia, wymiana osprzętu.', NULL, 1, 250000, 1, DATE '2027-01-18', "
                 "0, DATE '2027-01-08', NULL, NULL, 5, NULL, 'przelew')")
             .arg(kOrder));
    QSqlQuery insert(db);
    // Nine leading values, then price, net, note and discounted net are bound in column order,
    // around the fixed unit, the 23 percent rate and VAT rate 1000, so the addBindValue calls
    // below must keep this order.
    if (!insert.prepare("INSERT INTO zw_pozycje VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'szt.', ?, 23, "
                        "?, ?, ?, 1000)"))
        throw Error(insert.lastError().text());
    const QStringList names {
        "Wymiana oleju silnikowego",
        "Filtr powietrza Bosch F 026 400 005",
        "Wymiana tarcz i klocków hamulcowych osi przedniej z oczyszczeniem zacisków",
        "Zestaw rozrządu z pompą wody Gates KP15598XS, rolki, napinacz i śruby mocujące",
    };
    // The first positions / 2 rows are services and the rest are parts. For example, i = 40 gives
    // price 10 + 40 % 37 = 13 and quantity 1 + 40 % 3 = 2, so the net is 26 and the discounted net
    // is 0.95 × 26 = 24.7.
    for (int i = 1; i <= positions; ++i) {
        const bool service = i <= positions / 2;
        const double price = 10 + i % 37;
        insert.addBindValue(kOrder * 10 + i);
        insert.addBindValue(service ? 1 : 0);
        insert.addBindValue(kOrder);
        insert.addBindValue(i);
        insert.addBindValue(service ? 1000 : 1001);
        insert.addBindValue(QString("%1-%2").arg(service ? "US" : "CZ").arg(i));
        // i % 4 picks one of the four names, so long and short rows alternate through the order.
        insert.addBindValue(names[i % names.size()]);
        insert.addBindValue(1 + i % 3);
        insert.addBindValue(price);
        insert.addBindValue(price * (1 + i % 3));
        // Every fifth position carries a note; the rest get an empty string.
        insert.addBindValue(i % 5 ? QVariant(QString()) : QVariant("Na gwarancji"));
        insert.addBindValue(0.95 * price * (1 + i % 3));
        run(insert);
    }
}

// The rows of the four print statements, every value read and kept.
qsizetype fetchRaw(const QSqlDatabase &db)
{
    QList<QVariantList> rows;
    // Each print statement is prepared and bound to :zw_id, so every one of them must take that
    // parameter.
    for (const QString &sql : WorkOrderPrintData::statements()) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw Error(query.lastError().text());
        query.bindValue(":zw_id", kOrder);
        run(query);
        rows.append(takeRows(query));
    }
    // This is the total row count across all statements, which timePrintout checks against
    // positions + 2.
    return rows.size();
}

double elapsed(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

PrintoutTimes timePrintout(QSqlDatabase db, int positions, int runs)
{
    if (!db.transaction())
        throw Error(db.lastError().text());
    addOrder(db, positions);
    if (!db.commit())
        throw Error(db.lastError().text());

    PrintoutTimes times;
    // The loop makes runs + 1 rounds because round 0 only warms up and is never recorded.
    for (int round = 0; round <= runs; ++round) {
        QElapsedTimer timer;
        timer.start();
        const qsizetype rows = fetchRaw(db);
        const double raw = elapsed(timer);
        if (rows != positions + 2)
            throw Error(QString("the raw fetch read %1 rows").arg(rows));

        // The printout time starts before the data is opened, so it covers both the queries and
        // the layout; the layout time is measured inside it.
        timer.start();
        WorkOrderPrintData data(db);
        data.open(kOrder);
        QElapsedTimer layout;
        layout.start();
        const report::Document document = layOutWorkOrder(data, QDateTime::currentDateTime());
        const double laidOut = elapsed(layout);
        const double printout = elapsed(timer);
        // The first round warms the engine's cache and the fonts.
        if (round > 0) {
            times.raw << raw;
            times.printout << printout;
            times.layout << laidOut;
        }
        times.pages = int(document.pages.size());
        // The PDF is written only once, on the final round, into a temporary directory that is
        // removed afterwards.
        if (round == runs) {
            QTemporaryDir dir;
            timer.start();
            report::writePdf(document, dir.filePath("zlecenie.pdf"));
            times.painted = elapsed(timer);
        }
    }
    return times;
}

} // namespace garo::bench
