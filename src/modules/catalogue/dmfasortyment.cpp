#include "dmfasortyment.h"

#include "data/connection.h"
#include "data/errorrules.h"

namespace garo {

TdmfAsortyment::TdmfAsortyment(const QSqlDatabase &db, const Config &config, QObject *parent)
    : QObject(parent)
    , m_config(config)
{
    setObjectName("dmfAsortyment");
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
    q.addField("A_ID").setLabel("Nr sys.").setRequired(true);
    q.addField("A_NAZWA").setLabel("Nazwa").setRequired(true);
    q.addField("A_KOD").setLabel("Kod").setRequired(true);
    q.addField("A_EAN13").setLabel("EAN 13");
    q.addField("A_F_USLUGA").setLabel("Usługa").setRequired(true);
    q.addField("A_JM_ID").setLabel("Jednostka miary").setRequired(true);
    q.addField("A_CENA").setLabel("Cena").setRequired(true).setDisplayFormat("0.0000");
    q.addField("A_K_PRODUCENT_ID").setLabel("Producent");
    q.addField("A_K_DOSTAWCA_ID").setLabel("Dostawca");
    q.addField("A_OPIS").setLabel("Opis");
    q.addField("A_SVAT_ID").setLabel("Stawka VAT").setRequired(true);
    // The joined columns are only shown; a save reads them again.
    q.addField("JM_SKROT").setLabel("Skrót jednostki miary").setReadOnly(true);
    q.addField("JM_NAZWA").setLabel("Nazwa jednostki miary").setReadOnly(true);
    q.addField("K_NAZWA_PROD").setLabel("Producent").setReadOnly(true);
    q.addField("K_NAZWA_DOST").setLabel("Dostawca").setReadOnly(true);
    q.addField("SVAT_ID").setLabel("Stawka VAT").setReadOnly(true);
    q.addField("SVAT_KOD").setLabel("Kod stawki VAT").setReadOnly(true);
    q.addField("SVAT_WARTOSC").setReadOnly(true);
    // The columns of asortyment (the joined ones never); an edit writes only those it
    // changed, found by A_ID.
    q.setUpdateTable("asortyment", "A_ID");
    q.setAfterInsert([this](Dataset &ds) {
        ds.setValue("A_ID", nextKey("g_asortyment", ds.database()));
        // Read from garo.ini now, so an edited file counts without a restart; a bad value
        // stops the insert here with its conversion error.
        ds.setValue("A_JM_ID", m_config.defaultUnitKey());
        ds.setValue("A_SVAT_ID", m_config.defaultVatRateKey());
        ds.setValue("A_CENA", 0.0);
    });
    q.setPostErrorHandler(postErrorRule("Pozycja asortymentowa"));
    q.setDeleteErrorHandler(deleteErrorRule("pozycji asortymentowej"));
}

void TdmfAsortyment::showKind(AsortKind kind)
{
    Dataset &q = *m_qryAsortyment;
    q.setParam("p_usluga", int(kind));
    if (q.isOpen())
        q.refresh();
    else
        q.open();
}

AsortKind TdmfAsortyment::kind() const
{
    return m_qryAsortyment->param("p_usluga").toInt() == 1 ? AsortKind::Service
                                                           : AsortKind::MaterialOrPart;
}

} // namespace garo
