/*
 * Builds the single query over the mechanics. It sets labelled fields, a calculated active flag
 * and a short name, inserts keyed from a generator, and the shared post and delete error rules.
 */
#include "dmfmechanicy.h"

#include "data/connection.h"
#include "data/errorrules.h"
#include "data/rules.h"

namespace garo {

TdmfMechanicy::TdmfMechanicy(const QSqlDatabase &db, QObject *parent)
    : QObject(parent)
{
    setObjectName("dmfMechanicy");
    // mch_naz_im, surname then first name, is built by the database and is not declared as a
    // field; only the four columns below get labels.
    m_qryMechanicy = new Dataset(db,
                                 "SELECT  \n"
                                 "  mch_id\n"
                                 ", mch_imie \n"
                                 ", mch_nazwisko\n"
                                 ", mch_f_aktywny\n"
                                 ", mch_nazwisko || ' ' || mch_imie mch_naz_im\n"
                                 "FROM mechanicy",
                                 this);
    Dataset &q = *m_qryMechanicy;
    q.setObjectName("qryMechanicy");
    declareFields(q,
                  {
                      {.name = "MCH_ID", .label = "Nr sys.", .required = true},
                      {.name = "MCH_IMIE", .label = "Imię", .required = true},
                      {.name = "MCH_NAZWISKO", .label = "Nazwisko", .required = true},
                      {.name = "MCH_F_AKTYWNY", .label = "Aktywny", .required = true},
                  });
    q.addCalculatedField("clc_f_aktywny", FieldType::Text, 1).setLabel("Aktywny");
    q.addCalculatedField("clc_mechanik", FieldType::Text, 40).setLabel("Mechanik");
    // An edit writes only the columns it changed, found by MCH_ID.
    q.setUpdateTable("mechanicy", "MCH_ID");
    // Captures this so the key comes through nextMechanicKey; a new mechanic starts as active.
    q.setAfterInsert([this](Dataset &ds) {
        ds.setValue("MCH_ID", nextMechanicKey());
        ds.setValue("MCH_F_AKTYWNY", 1);
    });
    q.setCalcHandler([](CalcRow &row) {
        row.setValue("clc_f_aktywny", plusMinusText(row.value("MCH_F_AKTYWNY").toInt()));
        row.setValue("clc_mechanik",
                     surnameAndInitial(row.text("MCH_IMIE"), row.text("MCH_NAZWISKO")));
    });
    q.setPostErrorHandler(postErrorRule("Mechanik"));
    q.setDeleteErrorHandler(deleteErrorRule("mechanika"));
}

// Draws the next value of generator g_mechanicy on the query's own connection.
int TdmfMechanicy::nextMechanicKey() const
{
    return nextKey("g_mechanicy", m_qryMechanicy->database());
}

} // namespace garo
