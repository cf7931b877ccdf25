// garo_bench: how the dataset layer copes with a large work-order list. Makes a fresh embedded
// database with many work orders, then times opening, sorting, filtering and locating the list
// and weighs its memory, each against the same rows fetched raw with QSqlQuery. Then, on the
// demo workshop, times creating the invoice of an order of 200 positions and a change of that
// order's discount, against the same inserts and updates run raw. Last, the printed work order
// of a 500-position order against its rows fetched raw (printout.cpp).
//
// Then the list windows on offscreen Qt: the work-order list opened from the main menu, a title
// click and the filter switch, and the invoice and customer lists opened (windows.cpp).
//
//   garo_bench [--rows N] [--runs N] [--windows] [--keep FILE]
//
// --keep FILE keeps the filled database in FILE and, when FILE is there already, works on a
// copy of it instead of filling a new one: runs of the same size compare on the same rows.
//
// Prints one line per figure: "<figure>: <value> <unit> (raw <value> <unit>, ratio <value>)".

#include "data/dataset.h"
#include "data/errors.h"
#include "figures.h"
#include "modules/invoicing/invoicecreation.h"
#include "modules/workorders/dmfzw.h"
#include "printout.h"
#include "rows.h"
#include "testdb.h"
#include "windows.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

using namespace garo;
using garo::bench::median;
using garo::bench::millisecondsOf;
using garo::bench::number;

namespace {

// The work-order list: every order with its vehicle, brand, customer, mechanic and invoice,
// none left out for a missing one; the statement of the work-order module's list.
QString listSql(const QSqlDatabase &db)
{
    return TdmfZW(db).qryZW()->sql();
}

// Orders from 2024-01-01 to 2026-12-31; the filter takes the first half of 2026.
const QString kFilter = QStringLiteral("ZW_DATA >= '2026-01-01' AND ZW_DATA <= '2026-06-30'");
const QString kFilterSql
    = QStringLiteral("SELECT COUNT(*) FROM zlecenia_warsztatowe"
                     " WHERE zw_data BETWEEN DATE '2026-01-01' AND DATE '2026-06-30'");

const QStringList kBrands {"Audi",          "BMW",        "Citroën",    "Dacia",  "Fiat",
                           "Ford",          "Honda",      "Hyundai",    "Kia",    "Mazda",
                           "Mercedes-Benz", "Mitsubishi", "Nissan",     "Opel",   "Peugeot",
                           "Renault",       "Seat",       "Škoda",      "Suzuki", "Toyota",
                           "Volkswagen",    "Volvo",      "Jeep",       "Lexus",  "Mini",
                           "Porsche",       "Subaru",     "Alfa Romeo", "Iveco",  "Chevrolet"};

const QList<std::pair<QString, QString>> kMechanics {
    {"Jan", "Kowalczyk"},       {"Piotr", "Wójcik"},      {"Marcin", "Krawczyk"},
    {"Łukasz", "Zając"},        {"Adam", "Król"},         {"Michał", "Wieczorek"},
    {"Krzysztof", "Jabłoński"}, {"Tomasz", "Wróbel"},     {"Andrzej", "Nowakowski"},
    {"Rafał", "Majewski"},      {"Dariusz", "Olszewski"}, {"Wojciech", "Stępień"}};

// Customers; every fourth has a tax number (unique, as the schema wants).
const char *const kCustomerDeclarations = R"(
    DECLARE imie VARCHAR(16);
    DECLARE nazwisko VARCHAR(24);)";
const char *const kCustomer = R"(
        imie = DECODE(MOD(i, 8), 0, 'Anna', 1, 'Tomasz', 2, 'Katarzyna', 3, 'Grzegorz',
                      4, 'Małgorzata', 5, 'Paweł', 6, 'Joanna', 'Piotr');
        nazwisko = DECODE(MOD(i / 8, 10), 0, 'Nowak', 1, 'Zieliński', 2, 'Wiśniewska',
                          3, 'Dąbrowski', 4, 'Lewandowska', 5, 'Szymański', 6, 'Woźniak',
                          7, 'Kamińska', 8, 'Kaczmarek', 'Mazur');
        INSERT INTO kontrahenci (K_ID, K_FIRMA, K_NAZWA, K_IMIE, K_NAZWISKO, K_NIP, K_TEL,
            K_MIEJSCOWOSC, K_ULICA, K_NR_DOMU, K_KOD_POCZTOWY, K_POCZTA, K_F_KLIENT,
            K_F_DOSTAWCA, K_RABAT_PROCENT, K_F_PRZEDSIEBIORCA, K_F_PRODUCENT)
        VALUES (:i, :imie || ' ' || :nazwisko, :nazwisko || ' ' || :imie, :imie, :nazwisko,
            IIF(MOD(:i, 4) = 0, '52' || LPAD(:i, 8, '0'), NULL), '600' || LPAD(:i, 6, '0'),
            DECODE(MOD(:i, 5), 0, 'Warszawa', 1, 'Łódź', 2, 'Kraków', 3, 'Piaseczno', 'Radom'),
            DECODE(MOD(:i, 4), 0, 'Polna', 1, 'Ogrodowa', 2, 'Świętokrzyska', 'Lipowa'),
            MOD(:i, 150) + 1, '0' || MOD(:i, 10) || '-' || LPAD(MOD(:i, 1000), 3, '0'),
            'Warszawa', 1, 0, MOD(:i, 4) * 5, IIF(MOD(:i, 4) = 0, 1, 0), 0);)";

// Vehicles, owned by the %1 customers in turn, of the %2 brands.
const char *const kVehicle = R"(
        INSERT INTO pojazdy (P_ID, P_NR_REJ, P_K_ID, P_M_ID, P_MODEL, P_SILNIK, P_ROK_PROD,
            P_NR_NADWOZIA, P_NR_SILNIKA, P_F_CIEZAROWY)
        VALUES (:i, 'WX ' || LPAD(:i, 6, '0'), MOD(:i - 1, %1) + 1, MOD(:i, %2) + 1,
            DECODE(MOD(:i, 6), 0, 'Golf', 1, 'Octavia', 2, 'Corolla', 3, 'Astra', 4, 'Focus',
                   'Clio'),
            DECODE(MOD(:i, 3), 0, '1.6 TDI', 1, '1.4 TSI', '2.0 HDi'), 2000 + MOD(:i, 25),
            'WVWZZZ1JZ' || LPAD(:i, 8, '0'), 'CAY' || LPAD(:i, 6, '0'),
            IIF(MOD(:i, 20) = 0, 1, 0));)";

// Work orders, %1 of them spread evenly over 2024-2026, numbered ZW/<year>/<n>; orders
// without vehicle (every 20th) and without mechanic (every 10th) included; two in five
// invoiced. %2 vehicles, %3 mechanics.
const char *const kOrderDeclarations = R"(
    DECLARE d DATE;
    DECLARE y INTEGER = 0;
    DECLARE n INTEGER = 0;
    DECLARE nr VARCHAR(16);
    DECLARE fv VARCHAR(16);
    DECLARE cost DOUBLE PRECISION;
    DECLARE invoiced SMALLINT;)";
const char *const kOrder = R"(
        d = DATE '2024-01-01' + (:i - 1) * 1096 / %1;
        IF (EXTRACT(YEAR FROM d) <> y) THEN BEGIN
            y = EXTRACT(YEAR FROM d);
            n = 0;
        END
        n = n + 1;
        nr = 'ZW/' || :y || '/' || :n;
        fv = 'FV/' || :y || '/' || :n;
        cost = 300 + MOD(:i, 40) * 50;
        invoiced = IIF(MOD(:i, 5) < 2, 1, 0);
        INSERT INTO zlecenia_warsztatowe VALUES (:i, :nr, :d, :d + 2,
            IIF(:d < DATE '2026-10-01', 1, 0), IIF(MOD(:i, 17) = 0, 1, 0),
            IIF(MOD(:i, 23) = 0, 1, 0), MOD(:i, 2), :invoiced,
            IIF(MOD(:i, 4) = 0, 'Przegląd okresowy', NULL),
            IIF(MOD(:i, 4) = 1, 'Stuki w zawieszeniu', NULL),
            IIF(MOD(:i, 4) = 0, '1', '0'), 0, :cost, :cost * 1.2,
            DECODE(MOD(:i, 5),
                0, 'Wymiana oleju silnikowego i filtrów: oleju, powietrza i kabinowego.',
                1, 'Wymiana tarcz i klocków hamulcowych osi przedniej, płyn hamulcowy.',
                2, 'Serwis klimatyzacji, odgrzybianie, wymiana filtra kabinowego.',
                3, 'Wymiana amortyzatorów osi tylnej, ustawienie geometrii kół.',
                'Diagnostyka komputerowa, wymiana świec zapłonowych i cewki.'),
            IIF(MOD(:i, 3) = 0, 'Klient prosi o telefon przed odbiorem.', NULL),
            IIF(MOD(:i, 10) = 0, NULL, MOD(:i, %3) + 1), 40000 + MOD(:i * 37, 250000),
            IIF(MOD(:i, 20) = 0, NULL, MOD(:i * 7, %2) + 1), :d + 14, :invoiced,
            IIF(:invoiced = 1, :d + 1, NULL), IIF(:invoiced = 1, :fv, NULL),
            IIF(:invoiced = 1, :d + 7, NULL), MOD(:i, 3) * 5, NULL,
            IIF(MOD(:i, 3) = 0, 'przelew', 'gotówka'));
        IF (invoiced = 1) THEN
            INSERT INTO faktury VALUES (:i, :i, :fv, :d + 1, 14, :d + 15, 'przelew',
                'jeden tysiąc dwieście złotych 00/100', 'Marek Wiśniewski', 'PKO BP',
                '12 1020 1026 0000 1502 0123 4567', 'Auto Serwis GARO Marek Wiśniewski',
                'ul. Polna 12', '05-500 Piaseczno', '5251234567', 'Nowak Anna',
                'ul. Ogrodowa 3', '00-950 Warszawa', '', MOD(:i, 3) * 5, :cost, :cost,
                :cost * 0.23, :cost * 1.23, NULL, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL,
                NULL);)";

// A block the server runs for i = 1 .. count: `declarations` of its own, then `body` for each i.
QString forEachNumber(int count, const char *declarations, const QString &body)
{
    return QStringLiteral("EXECUTE BLOCK AS\n    DECLARE i INTEGER = 1;%1\nBEGIN\n"
                          "    WHILE (i <= %2) DO BEGIN%3\n        i = i + 1;\n    END\nEND")
        .arg(QString::fromUtf8(declarations), QString::number(count), body);
}

[[noreturn]] void die(const QString &what)
{
    std::fprintf(stderr, "garo_bench: %s\n", qPrintable(what));
    std::exit(1);
}

void exec(QSqlQuery &query, const QString &sql)
{
    if (!query.exec(sql))
        die(query.lastError().text());
}

QSqlQuery prepared(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        die(query.lastError().text());
    return query;
}

// Fills the empty database with `orders` work orders and what they join to, in one
// transaction: the rows are made by the server in a few blocks rather than sent one by one.
void fill(QSqlDatabase db, int orders)
{
    const int customers = std::max(1, orders / 5);
    const int vehicles = std::max(1, orders * 3 / 10);
    if (!db.transaction())
        die(db.lastError().text());
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("INSERT INTO marki (M_ID, M_NAZWA) VALUES (?, ?)")))
        die(query.lastError().text());
    for (int i = 0; i < kBrands.size(); ++i) {
        query.addBindValue(i + 1);
        query.addBindValue(kBrands[i]);
        if (!query.exec())
            die(query.lastError().text());
    }
    if (!query.prepare(QStringLiteral("INSERT INTO mechanicy (MCH_ID, MCH_IMIE, MCH_NAZWISKO,"
                                      " MCH_F_AKTYWNY) VALUES (?, ?, ?, 1)")))
        die(query.lastError().text());
    for (int i = 0; i < kMechanics.size(); ++i) {
        query.addBindValue(i + 1);
        query.addBindValue(kMechanics[i].first);
        query.addBindValue(kMechanics[i].second);
        if (!query.exec())
            die(query.lastError().text());
    }
    exec(query, forEachNumber(customers, kCustomerDeclarations, QString::fromUtf8(kCustomer)));
    exec(query,
         forEachNumber(vehicles, "",
                       QString::fromUtf8(kVehicle).arg(customers).arg(kBrands.size())));
    exec(query,
         forEachNumber(orders, kOrderDeclarations,
                       QString::fromUtf8(kOrder).arg(orders).arg(vehicles).arg(kMechanics.size())));
    query.finish();
    if (!db.commit())
        die(db.lastError().text());
}

// Closes `db`, replaces the file `to` by a copy of `from` and opens `db` again: the copy is
// taken with no attachment of this process writing to either.
void copyDatabase(QSqlDatabase db, const QString &from, const QString &to)
{
    db.close();
    QFile::remove(to);
    if (!QFile::copy(from, to))
        die(QStringLiteral("%1 cannot be copied to %2").arg(from, to));
    QFile::setPermissions(
        to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    openConnection(db);
}

// The list fetched the plain way: forward only, every value read into a QVariant and kept.
QList<QVariantList> fetchRaw(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    exec(query, sql);
    return bench::takeRows(query);
}

std::unique_ptr<Dataset> openList(const QSqlDatabase &db, const QString &sql)
{
    auto dataset = std::make_unique<Dataset>(db, sql);
    dataset->open();
    return dataset;
}

void report(const char *figure, double value, double raw, const char *unit)
{
    std::printf("%s: %s %s (raw %s %s, ratio %s)\n", figure, qPrintable(number(value)), unit,
                qPrintable(number(raw)), unit, qPrintable(number(value / raw)));
    std::fflush(stdout);
}

// Resident memory of the process from /proc/self/status ("VmRSS", "VmHWM"), in bytes.
double statusBytes(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toDouble() * 1024;
    }
    return 0;
}

// Heap in use (small blocks and mapped large ones), over all malloc arenas.
double heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// Memory taken by what is built between start() and the readings: kept() is the heap growth
// still held, peak() the most the resident memory grew meanwhile (freed memory is handed back
// to the system first so that it counts again when touched).
class MemoryProbe
{
public:
    void start()
    {
        malloc_trim(0);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        m_peakReset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        clear.close();
        m_rss = statusBytes("VmRSS");
        m_heap = heapBytes();
    }
    double kept() const { return heapBytes() - m_heap; }
    // Without a resettable peak (old kernels) the growth still held is all there is to go by.
    double peak() const { return m_peakReset ? statusBytes("VmHWM") - m_rss : kept(); }

private:
    double m_rss = 0;
    double m_heap = 0;
    bool m_peakReset = false;
};

struct Times
{
    QList<double> raw, open, sort, toggle, filter, locate;
};

// One round of every timed operation on a freshly opened list.
void timeOneRound(const QSqlDatabase &db, const QString &sql, int orders, qlonglong filtered,
                  Times &times)
{
    // Like the dataset's, the raw rows are freed outside the time taken.
    QList<QVariantList> rawRows;
    times.raw << millisecondsOf([&] { rawRows = fetchRaw(db, sql); });
    if (rawRows.size() != orders)
        die(QStringLiteral("raw fetch read %1 rows").arg(rawRows.size()));
    rawRows.clear();
    std::unique_ptr<Dataset> list;
    times.open << millisecondsOf([&] { list = openList(db, sql); });
    if (list->rowCount() != orders)
        die(QStringLiteral("the dataset read %1 rows").arg(list->rowCount()));

    times.sort << millisecondsOf([&] { list->setSort(QStringLiteral("ZW_NR")); });
    times.toggle << millisecondsOf(
        [&] { list->setSort(QStringLiteral("ZW_NR"), Qt::DescendingOrder); });
    times.filter << millisecondsOf([&] { list->setFilter(kFilter); });
    if (list->rowCount() != filtered)
        die(QStringLiteral("the filter left %1 rows, not %2").arg(list->rowCount()).arg(filtered));

    // Back to every row in ascending order; then look for a number near its end, typed in
    // lower case and as the start of the number.
    list->setFilter({});
    list->setSort(QStringLiteral("ZW_NR"));
    const int target = list->rowCount() - 10;
    const QString phrase
        = list->value(target, list->fieldIndex(QStringLiteral("ZW_NR"))).toString().toLower();
    list->first();
    bool found = false;
    times.locate << millisecondsOf([&] {
        found = list->locate(QStringLiteral("ZW_NR"), phrase,
                             Dataset::CaseInsensitive | Dataset::PartialKey);
    });
    if (!found || list->currentRow() != target)
        die(QStringLiteral("locate of %1 ended at row %2").arg(phrase).arg(list->currentRow()));
}

// --- Invoicing ------------------------------------------------------------------------------

constexpr int kPositions = 200;

// An order of kPositions positions (services and parts in turn, at three rates) for the
// demo vehicle 3, with an invoice number; returns its key.
int makeLongOrder(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    exec(query,
         QStringLiteral(
             "INSERT INTO zlecenia_warsztatowe (zw_id, zw_nr, zw_data, zw_f_zakonczone,"
             " zw_f_czeka_na_cze, zw_f_gwarancyjne, zw_f_jazda_pr, zw_f_faktura,"
             " zw_forma_platn, zw_f_przeglad, zw_f_niezgl, zw_p_id, zw_pla_termin,"
             " zw_f_zaplacono, zw_fakt_data, zw_fakt_nr, zw_rabat_procent)"
             " VALUES (1000, 'ZW/BENCH/1', DATE '2026-12-01', 1, 0, 0, 0, 0, 'przelew', '0', 0,"
             " 3, DATE '2026-12-15', 0, DATE '2026-12-01', 'B/12/2026', 0)"));
    exec(query, forEachNumber(kPositions, "", QStringLiteral(R"(
        INSERT INTO zw_pozycje (zwp_id, zwp_f_usluga, zwp_zw_id, zwp_lp, zwp_a_id, zwp_a_kod,
            zwp_a_nazwa, zwp_ilosc, zwa_jm_skrot, zwp_cena, zwp_vat_procent, zwp_wartosc_netto,
            zwp_opis, zwp_wartosc_netto_r, zwp_svat_id)
        VALUES (1000 + :i, MOD(:i, 2), 1000, :i, IIF(MOD(:i, 2) = 1, 24, 1), 'KOD-' || :i,
            'Pozycja zlecenia nr ' || :i, 1 + MOD(:i, 4) * 0.25, 'szt.', 10 + :i * 1.37,
            DECODE(MOD(:i, 3), 0, 23, 1, 8, 5), (1 + MOD(:i, 4) * 0.25) * (10 + :i * 1.37),
            NULL, (1 + MOD(:i, 4) * 0.25) * (10 + :i * 1.37), DECODE(MOD(:i, 3), 0, 1, 1, 2, 3));
        )")));
    return 1000;
}

struct InvoicingTimes
{
    QList<double> invoice, invoiceRaw, recalc, recalcRaw;
};

// The inserts of an invoice as one transaction of prepared statements: the header, then one
// row per position, with values already at hand.
void insertInvoiceRaw(QSqlDatabase db, const QList<QVariantList> &positions)
{
    if (!db.transaction())
        die(db.lastError().text());
    QSqlQuery header = prepared(
        db,
        QStringLiteral(
            "INSERT INTO faktury (fv_id, fv_zw_id, fv_nr, fv_data, fv_term_platn_dn,"
            " fv_data_platn, fv_forma_platn, fv_brutto_slownie, fv_osb_wystawca, fv_bank,"
            " fv_bank_rachunek, fv_sp_nazwa, fv_sp_adres, fv_sp_kod_poczta, fv_sp_nip,"
            " fv_nab_nazwa, fv_nab_adres, fv_nab_kod_poczta, fv_nab_nip, fv_rabat_procent,"
            " fv_netto, fv_netto_r, fv_kwota_vat, fv_brutto) VALUES (GEN_ID(g_faktury, 1),"
            " 1000, 'B/12/2026', DATE '2026-12-01', 14, DATE '2026-12-15', 'przelew', ?,"
            " 'Marek Wiśniewski', 'PKO Bank Polski S.A.', '55 1020 1039 0000 2702 0123 4567',"
            " 'Auto Serwis GARO Marek Wiśniewski', 'ul. Puławska 38', '05-500 Piaseczno',"
            " '1230834519', 'Transport Drogowy Kaczmarek Sp. j.', 'ul. Pijarska 44',"
            " '05-530 Góra Kalwaria', '1230597189', 0, ?, ?, ?, ?) RETURNING fv_id"));
    header.addBindValue(QStringLiteral("sto złotych zero groszy"));
    for (int i = 0; i < 4; ++i)
        header.addBindValue(100.0);
    if (!header.exec() || !header.next())
        die(header.lastError().text());
    const int invoice = header.value(0).toInt();
    QSqlQuery position = prepared(
        db,
        QStringLiteral(
            "INSERT INTO fv_pozycje (fvp_id, fvp_fv_id, fvp_lp, fvp_kod_tow_us, fvp_naz_tow_us,"
            " fvp_cena, fvp_ilosc, fvp_jm, fvp_netto, fvp_netto_r, fvp_stawka_vat_str,"
            " fvp_stawka_vat_frac, fvp_kwota_vat, fvp_brutto) VALUES (GEN_ID(g_fv_pozycje, 1),"
            " ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariantList &p : positions) {
        position.bindValue(0, invoice);
        for (int c = 0; c < p.size(); ++c)
            position.bindValue(c + 1, p[c]);
        if (!position.exec())
            die(position.lastError().text());
    }
    header.finish();
    position.finish();
    if (!db.commit())
        die(db.lastError().text());
}

// The rows of `sql`, every column, read once.
QList<QVariantList> readAll(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    exec(q, sql);
    return bench::takeRows(q);
}

// The values of the invoice positions of the long order.
const QString kInvoicePositionsSql = QStringLiteral(
    "SELECT zwp_lp, zwp_a_kod, zwp_a_nazwa, zwp_cena, zwp_ilosc, zwa_jm_skrot,"
    " zwp_wartosc_netto, zwp_wartosc_netto_r, svat_kod, zwp_vat_procent / 100,"
    " zwp_wartosc_netto_r * zwp_vat_procent / 100,"
    " zwp_wartosc_netto_r * (1 + zwp_vat_procent / 100)"
    " FROM zw_pozycje JOIN stawki_vat ON svat_id = zwp_svat_id WHERE zwp_zw_id = 1000"
    " ORDER BY zwp_id");

// The positions of the long order, as their UPDATE takes them.
const QString kPositionRowsSql = QStringLiteral(
    "SELECT zwp_id, zwp_f_usluga, zwp_zw_id, zwp_lp, zwp_a_id, zwp_a_kod, zwp_a_nazwa,"
    " zwp_ilosc, zwa_jm_skrot, zwp_cena, zwp_vat_procent, zwp_opis, zwp_svat_id"
    " FROM zw_pozycje WHERE zwp_zw_id = 1000");

// The UPDATE the position datasets run for each saved position, prepared once and run for
// every position with the new discount, all in one transaction as the module runs them.
void updatePositionsRaw(QSqlDatabase db, const QList<QVariantList> &rows, double discount)
{
    if (!db.transaction())
        die(db.lastError().text());
    QSqlQuery update = prepared(
        db,
        QStringLiteral(
            "UPDATE zw_pozycje SET zwp_f_usluga = ?, zwp_zw_id = ?, zwp_lp = ?, zwp_a_id = ?,"
            " zwp_a_kod = ?, zwp_a_nazwa = ?, zwp_ilosc = ?, zwa_jm_skrot = ?, zwp_cena = ?,"
            " zwp_vat_procent = ?, zwp_wartosc_netto = ?, zwp_opis = NULL,"
            " zwp_wartosc_netto_r = ?, zwp_svat_id = ? WHERE zwp_id = ?"));
    for (const QVariantList &r : rows) {
        const double quantity = r[7].toDouble(), price = r[9].toDouble();
        const QVariantList values = {r[1],
                                     r[2],
                                     r[3],
                                     r[4],
                                     r[5],
                                     r[6],
                                     r[7],
                                     r[8],
                                     r[9],
                                     r[10],
                                     price * quantity,
                                     (1 - discount / 100) * (price * quantity),
                                     r[12],
                                     r[0]};
        for (int c = 0; c < values.size(); ++c)
            update.bindValue(c, values[c]);
        if (!update.exec())
            die(update.lastError().text());
    }
    update.finish();
    if (!db.commit())
        die(db.lastError().text());
}

void timeInvoicing(int runs)
{
    test::TestDatabase database(true, QStringLiteral("benchInvoicing"));
    const QSqlDatabase db = database.db();
    {
        QFile ini(database.folder() + QStringLiteral("/garo.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            die(QStringLiteral("garo.ini cannot be written"));
        ini.write("[parameters]\nk_ua_id=1\n");
    }
    const int order = makeLongOrder(db);
    const QList<QVariantList> positions = readAll(db, kInvoicePositionsSql);
    const QList<QVariantList> rows = readAll(db, kPositionRowsSql);
    TdmfZW dm(db, Config(database.folder()));
    for (Dataset *q : {dm.qryZW(), dm.qryPojazd(), dm.qryKontrah(), dm.qryZwPozUs(),
                       dm.qryZwPozCiM(), dm.qryZwSum(), dm.qryFV(), dm.qryFVP()})
        q->open();
    if (!dm.qryZW()->locate(QStringLiteral("ZW_ID"), order))
        die(QStringLiteral("the long order is not listed"));

    QSqlQuery query(db);
    const auto dropInvoice = [&] {
        exec(query, QStringLiteral("DELETE FROM faktury WHERE fv_zw_id = 1000"));
    };
    InvoicingTimes times;
    // The first round of each warms the caches and is not counted.
    for (int round = 0; round <= runs; ++round) {
        const double raw = millisecondsOf([&] { insertInvoiceRaw(db, positions); });
        dropInvoice();
        bool existed = true;
        const double made = millisecondsOf([&] { existed = CreateInvoice(dm, order); });
        if (existed || dm.qryFVP()->rowCount() != kPositions)
            die(QStringLiteral("the invoice was not made"));
        dropInvoice();

        const double discount = round % 2 ? 5 : 10;
        const double rawUpdates = millisecondsOf([&] { updatePositionsRaw(db, rows, discount); });
        Dataset &zw = *dm.qryZW();
        zw.edit();
        const double recalc = millisecondsOf(
            [&] { zw.setValue(QStringLiteral("ZW_RABAT_PROCENT"), discount + 1); });
        zw.cancel();
        if (round == 0)
            continue;
        times.invoiceRaw << raw;
        times.invoice << made;
        times.recalcRaw << rawUpdates;
        times.recalc << recalc;
    }
    report("invoice", median(times.invoice), median(times.invoiceRaw), "ms");
    report("recalc", median(times.recalc), median(times.recalcRaw), "ms");
}

} // namespace

int main(int argc, char *argv[])
{
    // Fonts for laying out the printed work order, and the list windows; no screen needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times and weighs the dataset layer on a large work-order list."));
    parser.addHelpOption();
    const QCommandLineOption rowsOption(QStringLiteral("rows"),
                                        QStringLiteral("Work orders to make (100000)."),
                                        QStringLiteral("n"), QStringLiteral("100000"));
    const QCommandLineOption runsOption(QStringLiteral("runs"),
                                        QStringLiteral("Rounds of timing (5)."),
                                        QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption windowsOption(QStringLiteral("windows"),
                                           QStringLiteral("Only the list windows' figures."));
    const QCommandLineOption keepOption(
        QStringLiteral("keep"),
        QStringLiteral("Keeps the filled database in <file>; reuses it when it is there."),
        QStringLiteral("file"));
    parser.addOptions({rowsOption, runsOption, windowsOption, keepOption});
    parser.process(app);
    const int orders = parser.value(rowsOption).toInt();
    const int runs = parser.value(runsOption).toInt();
    if (orders < 20 || runs < 1)
        die(QStringLiteral("--rows must be at least 20 and --runs at least 1"));

    if (qEnvironmentVariableIsEmpty("GARO_DB_DIR"))
        qputenv("GARO_DB_DIR", GARO_SOURCE_DB_DIR);

    try {
        test::TestDatabase database(false);
        const QSqlDatabase db = database.db();
        const QString kept = parser.value(keepOption);
        if (!kept.isEmpty() && QFile::exists(kept)) {
            copyDatabase(db, kept, database.path());
            const QString count = QStringLiteral("SELECT COUNT(*) FROM zlecenia_warsztatowe");
            const int made = database.scalar(count).toInt();
            if (made != orders)
                die(QStringLiteral("%1 holds %2 work orders, not --rows %3")
                        .arg(kept)
                        .arg(made)
                        .arg(orders));
            std::fprintf(stderr, "garo_bench: %d work orders of %s; %d rounds\n", orders,
                         qPrintable(kept), runs);
        } else {
            const double fillMs = millisecondsOf([&] { fill(db, orders); });
            if (!kept.isEmpty())
                copyDatabase(db, database.path(), kept);
            std::fprintf(stderr, "garo_bench: %d work orders made in %.1f s; %d rounds\n", orders,
                         fillMs / 1000, runs);
        }
        const qlonglong filtered = database.scalar(kFilterSql).toLongLong();
        const QString sql = listSql(db);
        if (parser.isSet(windowsOption)) {
            bench::timeWindows(db, database.folder(), runs);
            return 0;
        }

        // One untimed round first, so the engine's cache and the column metadata are warm.
        Times warmUp;
        timeOneRound(db, sql, orders, filtered, warmUp);
        Times times;
        for (int i = 0; i < runs; ++i)
            timeOneRound(db, sql, orders, filtered, times);

        MemoryProbe probe;
        probe.start();
        QList<QVariantList> rawRows = fetchRaw(db, sql);
        const double rawBytes = probe.kept();
        rawRows.clear();
        rawRows.squeeze();

        probe.start();
        const std::unique_ptr<Dataset> list = openList(db, sql);
        const double listPeak = probe.peak();
        std::fprintf(stderr, "garo_bench: memory held after open %.0f B/row, peak %.0f B/row\n",
                     probe.kept() / orders, listPeak / orders);

        const double raw = median(times.raw);
        report("open", median(times.open), raw, "ms");
        report("sort", median(times.sort), raw, "ms");
        report("toggle", median(times.toggle), raw, "ms");
        report("filter", median(times.filter), raw, "ms");
        report("locate", median(times.locate), raw, "ms");
        report("memory", listPeak / orders, rawBytes / orders, "B/row");

        bench::timeWindows(db, database.folder(), runs);

        timeInvoicing(runs);
        const bench::PrintoutTimes printout = bench::timePrintout(db, 500, runs);
        std::fprintf(stderr,
                     "garo_bench: 500-position order: %d pages, laid out in %.1f ms, "
                     "painted in %.1f ms\n",
                     printout.pages, median(printout.layout), printout.painted);
        report("printout", median(printout.printout), median(printout.raw), "ms");
    } catch (const Error &error) {
        die(error.text());
    }
    return 0;
}
