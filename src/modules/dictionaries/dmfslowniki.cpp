/*
 * Builds the small lookup tables (units, VAT rates, vehicle brands, service points) through one
 * helper. The helper gives each table a required generated key, its update table and named error
 * rules. It also adds the invoice number series from auto_gen_nr. The VAT rate is checked as it is
 * typed. The invoice series has its own insert defaults, a calculated number text and its own
 * post-error handler, which always aborts.
 */
#include "dmfslowniki.h"

#include "data/connection.h"
#include "data/errorrules.h"
#include "data/messages.h"

#include <QLocale>

namespace garo {

TdmfSlowniki::TdmfSlowniki(const QSqlDatabase &db, QObject *parent)
    : QObject(parent)
{
    setObjectName("dmfSlowniki");
    // dictionary() declares only the key; the other fields are declared right after it.
    m_qryJM = dictionary(db,
                         {.name = "qryJM",
                          .sql = "SELECT *\nFROM jednostki_miary",
                          .table = "jednostki_miary",
                          .key = "JM_ID",
                          .generator = "g_jednostki_miary",
                          .postName = "Jednostka miary",
                          .deleteName = "jednostki miary"});
    declareFields(*m_qryJM,
                  {
                      {.name = "JM_SKROT", .label = "Skrót", .required = true},
                      {.name = "JM_NAZWA", .label = "Nazwa", .required = true},
                  });

    m_qryStVAT = dictionary(db,
                            {.name = "qryStVAT",
                             .sql = "SELECT *\nFROM stawki_vat",
                             .table = "stawki_vat",
                             .key = "SVAT_ID",
                             .generator = "g_stawki_vat",
                             .postName = "Stawka VAT",
                             .deleteName = "stawki VAT"});
    declareFields(
        *m_qryStVAT,
        {
            {.name = "SVAT_KOD", .label = "Kod", .required = true},
            {.name = "SVAT_WARTOSC", .label = "Wartość", .format = "0.00", .required = true},
        });
    // The rate is a fraction: 22 typed for 22 % would put 2200 % VAT on every position priced
    // with it. Such a value is refused as it is entered, and the row stays open to correct it.
    m_qryStVAT->setFieldChangeHandler("SVAT_WARTOSC", [](Dataset &ds, Field &) {
        if (ds.isNull("SVAT_WARTOSC"))
            return; // an empty rate is refused as a required field on saving
        // The accepted range is 0 up to but not including 1: 0.23 and 0 pass, while 22 and 1 are
        // refused.
        const double rate = ds.value("SVAT_WARTOSC").toDouble();
        if (rate >= 0.0 && rate < 1.0)
            return;
        // The old value is restored before the throw, so the refused rate does not stay in the
        // field.
        ds.setValue("SVAT_WARTOSC", ds.oldValue("SVAT_WARTOSC"));
        // The rate is shown in Polish number form with up to 15 significant digits, e.g. 1.5 as
        // "1,5".
        throw Error(QStringLiteral("Niepoprawna wartość stawki VAT: %1. Stawkę podaje się jako "
                                   "ułamek od 0 do mniej niż 1, np. 0,23 dla stawki 23%.")
                        .arg(QLocale(QLocale::Polish).toString(rate, 'g', 15)));
    });

    m_qryMP = dictionary(db,
                         {.name = "qryMP",
                          .sql = "SELECT *\nFROM marki",
                          .table = "marki",
                          .key = "M_ID",
                          .generator = "g_marki",
                          .postName = "Marka pojazdu",
                          .deleteName = "marki pojazdu"});
    declareFields(*m_qryMP, {{.name = "M_NAZWA", .label = "Nazwa", .required = true}});

    m_qryPktUs = dictionary(db,
                            {.name = "qryPktUs",
                             .sql = "SELECT\n   pus_id\n ,pus_nazwa\n"
                                    "FROM punkty_uslugowe",
                             .table = "punkty_uslugowe",
                             .key = "PUS_ID",
                             .generator = "g_punkty_uslugowe",
                             .postName = "Punkt usługowy",
                             .deleteName = "punktu usługowego"});
    declareFields(*m_qryPktUs, {{.name = "PUS_NAZWA", .label = "Nazwa", .required = true}});
    // Service points are listed by name; the other dictionaries set no sort.
    m_qryPktUs->setSort("PUS_NAZWA", Qt::AscendingOrder);

    // Series rows come newest first, by descending AGN_ID; :agn_object limits them to one object
    // kind.
    m_qryOstNrFakt = new Dataset(db,
                                 "SELECT\n agn_id\n, agn_prefix\n, agn_suffix\n, agn_separator\n"
                                 ", agn_nr\n, agn_object\nFROM auto_gen_nr\n"
                                 "WHERE agn_object = :agn_object\nORDER BY agn_id DESC",
                                 this);
    Dataset &agn = *m_qryOstNrFakt;
    agn.setObjectName("qryOstNrFakt");
    agn.setParam("agn_object", "FAKTURA"); // the invoice series
    declareFields(agn,
                  {
                      {.name = "AGN_ID", .label = "Nr sys.", .required = true},
                      {.name = "AGN_NR", .label = "Nr kolejny"},
                      {.name = "AGN_SUFFIX", .label = "Przyrostek"},
                      {.name = "AGN_PREFIX", .label = "Przedrostek"},
                      {.name = "AGN_SEPARATOR", .label = "Separator"},
                      {.name = "AGN_OBJECT", .label = "Obiekt"},
                  });
    agn.addCalculatedField("clc_fakt_nr", FieldType::Text, 40).setLabel("Nr faktury");
    agn.setUpdateTable("auto_gen_nr", "AGN_ID");
    // A new series row belongs to the invoices, with "/" as separator and with prefix and suffix
    // as empty strings rather than NULL.
    agn.setAfterInsert([](Dataset &ds) {
        ds.setValue("AGN_ID", nextKey("g_auto_gen_nr", ds.database()));
        ds.setValue("AGN_OBJECT", "FAKTURA");
        ds.setValue("AGN_SEPARATOR", "/");
        ds.setValue("AGN_SUFFIX", QString(""));
        ds.setValue("AGN_PREFIX", QString(""));
    });
    // The number text is AGN_NR, then the separator, then the suffix; the prefix is not part of
    // it. Example: 15, "/" and "A" give "15/A".
    agn.setCalcHandler([](CalcRow &row) {
        row.setValue("clc_fakt_nr",
                     row.text("AGN_NR") + row.text("AGN_SEPARATOR") + row.text("AGN_SUFFIX"));
    });
    agn.setPostErrorHandler(&TdmfSlowniki::ostNrFaktPostError);
}

// Every dictionary's key is required and is filled on insert from its generator; edits write only
// the dictionary's table, found by that key.
Dataset *TdmfSlowniki::dictionary(const QSqlDatabase &db, const DictionaryQuery &decl)
{
    auto *q = new Dataset(db, decl.sql, this);
    q->setObjectName(decl.name);
    declareFields(*q, {{.name = decl.key, .required = true}});
    q->setUpdateTable(decl.table, decl.key);
    // Key and generator are copied into the lambda, because decl is only borrowed for this call.
    q->setAfterInsert([key = decl.key, generator = decl.generator](Dataset &ds) {
        ds.setValue(key, nextKey(generator, ds.database()));
    });
    q->setPostErrorHandler(postErrorRule(decl.postName));
    q->setDeleteErrorHandler(deleteErrorRule(decl.deleteName));
    return q;
}

// Always returns Abort after showing a message with the caption for a database write error.
Dataset::ErrorAction TdmfSlowniki::ostNrFaktPostError(Dataset &ds, const Error &error)
{
    const auto *dbError = dynamic_cast<const DbError *>(&error);
    // Database error code -803 is reported as a suffix that already exists; any other error is
    // shown with its own text.
    if (dbError && dbError->code() == -803) {
        messages().errorWithCaption("Przyrostek " + ds.text("AGN_SUFFIX") + " już istnieje.",
                                    "Błąd zapisu do bazy danych");
    } else {
        // "\r" breaks the message into lines.
        messages().errorWithCaption(
            "Wystąpił błąd zapisu ostatniego numeru faktury do bazy danych.\r"
            "Szczegóły błędu: \r"
                + error.text(),
            "Błąd zapisu do bazy danych");
    }
    return Dataset::ErrorAction::Abort;
}

} // namespace garo
