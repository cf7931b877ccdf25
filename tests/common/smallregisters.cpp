/*
 * Fills a database made without demo data with fixed brands, customers and vehicles. It also opens
 * the brand register as a Dataset that writes back to marki by its key.
 */
#include "smallregisters.h"

namespace garo::test {

// Order matters: brands and customers are inserted before the vehicles that name them through
// p_m_id and p_k_id. The sequences restart at 10, so rows added by tests get keys past the fixed
// ones, 1 to 3.
static const char *const kStatements[] = {
    "INSERT INTO marki VALUES (1, 'Opel')",
    "INSERT INTO marki VALUES (2, 'Fiat')",
    "INSERT INTO marki VALUES (3, 'Łada')",
    "INSERT INTO kontrahenci (k_id, k_firma, k_nazwa, k_imie, k_nazwisko, k_nr_domu, k_f_klient,"
    " k_f_dostawca, k_f_przedsiebiorca, k_f_producent, k_rabat_procent)"
    " VALUES (1, 'Auto-Kowal sp.j.', 'Auto-Kowal', 'Jan', 'Kowalski', '12', 1, 0, 1, 0, 5)",
    "INSERT INTO kontrahenci (k_id, k_firma, k_nazwa, k_imie, k_nazwisko, k_f_klient,"
    " k_f_dostawca, k_f_przedsiebiorca, k_f_producent)"
    " VALUES (2, 'Anna Nowak', '', 'Anna', 'Nowak', 1, 0, 0, 0)",
    "INSERT INTO kontrahenci (k_id, k_firma, k_nazwa, k_nazwisko, k_f_klient, k_f_dostawca,"
    " k_f_przedsiebiorca, k_f_producent) VALUES (3, 'Żak', 'Żak', 'Żak', 0, 1, 1, 0)",
    "INSERT INTO pojazdy (p_id, p_nr_rej, p_k_id, p_m_id, p_f_ciezarowy)"
    " VALUES (1, 'WX 1', 1, 1, 0)",
    "INSERT INTO pojazdy (p_id, p_nr_rej, p_k_id, p_m_id, p_f_ciezarowy)"
    " VALUES (2, 'WX 2', 1, 2, 1)",
    "INSERT INTO pojazdy (p_id, p_nr_rej, p_k_id, p_m_id, p_f_ciezarowy)"
    " VALUES (3, 'KR 3', 2, 1, 0)",
    "ALTER SEQUENCE g_marki RESTART WITH 10",
    "ALTER SEQUENCE g_kontrahenci RESTART WITH 10",
    "ALTER SEQUENCE g_pojazdy RESTART WITH 10",
};

// Each statement goes through TestDatabase::exec, so any failing insert ends the program with its
// error.
void addSmallRegisters(const TestDatabase &db)
{
    for (const char *sql : kStatements)
        db.exec(QString::fromUtf8(sql));
}

std::unique_ptr<Dataset> openBrands(const QSqlDatabase &db)
{
    auto brands = std::make_unique<Dataset>(db, "SELECT * FROM marki ORDER BY m_id");
    brands->setUpdateTable("marki", "M_ID");
    brands->open();
    return brands;
}

} // namespace garo::test
