/*
 * Holds the catalogue's dataset of items, showing one kind at a time, goods or services, as chosen
 * by the p_usluga parameter. The constructor sets the query, the fields with their labels and
 * rules, the table an edit writes to, the defaults of a new row and the texts used when a save or
 * delete fails. showKind sets the parameter and opens or refreshes the dataset; kind reads the
 * parameter back.
 */
#include "dmfasortyment.h"

#include "data/connection.h"
#include "data/errorrules.h"

namespace garo {

TdmfAsortyment::TdmfAsortyment(const QSqlDatabase &db, const Config &config, QObject *parent)
    : QObject(parent)
    , m_config(config)
{
    setObjectName("dmfAsortyment");
    // The inner joins on unit and VAT rate hide any item without a matching unit or rate. The left
    // joins let producer and supplier be empty, and two aliases of kontrahenci give the two names
    // as separate columns.
    m_qryAsortyment = new Dataset(db,
                                  "SELECT\n"
                                  "  a_id\n"
                                  ", a_nazwa\n"
                                  ", a_kod\n"
                                  ", a_ean13\n"
                                  ", a_f_usluga\n"
                                  ", a_jm_id\n"
                                  ", a_cena\n"
                                  ", a_k_producent_id\n"
                                  ", a_k_dostawca_id\n"
                                  ", a_opis\n"
                                  ", a_svat_id\n"
                                  ", a_f_gtu07\n"
                                  ", jm_skrot\n"
                                  ", jm_nazwa\n"
                                  ", p.k_nazwa k_nazwa_prod\n"
                                  ", d.k_nazwa k_nazwa_dost\n"
                                  ", svat_id\n"
                                  ", svat_kod\n"
                                  ", svat_wartosc\n"
                                  "FROM asortyment\n"
                                  "  INNER JOIN jednostki_miary ON a_jm_id = jm_id\n"
                                  "  INNER JOIN stawki_vat ON a_svat_id = svat_id\n"
                                  "  LEFT OUTER JOIN kontrahenci p ON p.k_id = a_k_producent_id\n"
                                  "  LEFT OUTER JOIN kontrahenci d ON d.k_id = a_k_dostawca_id\n"
                                  "WHERE a_f_usluga = :p_usluga",
                                  this);
    Dataset &q = *m_qryAsortyment;
    q.setObjectName("qryAsortyment");
    // These columns are the ones an edit may write back to asortyment; `required` marks those a
    // row must have.
    declareFields(q,
                  {
                      {.name = "A_ID", .label = "Nr sys.", .required = true},
                      {.name = "A_NAZWA", .label = "Nazwa", .required = true},
                      {.name = "A_KOD", .label = "Kod", .required = true},
                      {.name = "A_EAN13", .label = "EAN 13"},
                      {.name = "A_F_USLUGA", .label = "Usługa", .required = true},
                      {.name = "A_JM_ID", .label = "Jednostka miary", .required = true},
                      {.name = "A_CENA", .label = "Cena", .format = "0.0000", .required = true},
                      {.name = "A_K_PRODUCENT_ID", .label = "Producent"},
                      {.name = "A_K_DOSTAWCA_ID", .label = "Dostawca"},
                      {.name = "A_OPIS", .label = "Opis", .multiLine = true},
                      {.name = "A_SVAT_ID", .label = "Stawka VAT", .required = true},
                      {.name = "A_F_GTU07", .label = "GTU_07"},
                  });
    // The joined columns are only shown; a save reads them again.
    declareFields(q,
                  {
                      {.name = "JM_SKROT", .label = "Skrót jednostki miary", .readOnly = true},
                      {.name = "JM_NAZWA", .label = "Nazwa jednostki miary", .readOnly = true},
                      {.name = "K_NAZWA_PROD", .label = "Producent", .readOnly = true},
                      {.name = "K_NAZWA_DOST", .label = "Dostawca", .readOnly = true},
                      {.name = "SVAT_ID", .label = "Stawka VAT", .readOnly = true},
                      {.name = "SVAT_KOD", .label = "Kod stawki VAT", .readOnly = true},
                      {.name = "SVAT_WARTOSC", .readOnly = true},
                  });
    // The columns of asortyment (the joined ones never); an edit writes only those it
    // changed, found by A_ID.
    q.setUpdateTable("asortyment", "A_ID");
    q.setAfterInsert([this](Dataset &ds) {
        // Each new row takes its key from the g_asortyment generator on the dataset's own
        // database.
        ds.setValue("A_ID", nextKey("g_asortyment", ds.database()));
        // Read from garo.ini now, so an edited file counts without a restart; a bad value
        // stops the insert here with its conversion error.
        ds.setValue("A_JM_ID", m_config.defaultUnitKey());
        ds.setValue("A_SVAT_ID", m_config.defaultVatRateKey());
        // Price and GTU_07 start at 0, so the required price is never empty on a new row.
        ds.setValue("A_CENA", 0.0);
        ds.setValue("A_F_GTU07", 0);
    });
    // The texts name the item in the form each rule's message needs, for a failed save and for a
    // failed delete.
    q.setPostErrorHandler(postErrorRule("Pozycja asortymentowa"));
    q.setDeleteErrorHandler(deleteErrorRule("pozycji asortymentowej"));
}

void TdmfAsortyment::showKind(AsortKind kind)
{
    Dataset &q = *m_qryAsortyment;
    // Passes the kind's integer value as the parameter; kind() reads 1 back as a service.
    q.setParam("p_usluga", int(kind));
    // Refreshes an open dataset and opens a closed one, so either state shows the new kind.
    if (q.isOpen())
        q.refresh();
    else
        q.open();
}

AsortKind TdmfAsortyment::kind() const
{
    // Any value other than 1, including an unset parameter that converts to 0, reads as
    // MaterialOrPart.
    return m_qryAsortyment->param("p_usluga").toInt() == 1 ? AsortKind::Service
                                                           : AsortKind::MaterialOrPart;
}

} // namespace garo
