#include "dmfkontrahenci.h"

#include "data/connection.h"
#include "data/errorrules.h"
#include "data/messages.h"
#include "data/rules.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace garo {

namespace {

// "IS DISTINCT FROM" keeps every customer when the parameter is NULL (a k_ua_id that could
// not be read): nobody is then known to be the workshop.
const char *const kKontrahSql = "SELECT * FROM kontrahenci WHERE k_id IS DISTINCT FROM :k_ua_id";

const char *const kVehicleJoin = "SELECT p.*, m.m_nazwa FROM pojazdy p "
                                 "JOIN marki m ON m.m_id = p.p_m_id";

// The owner's columns are read for the display name; the list sorts on the client.
const char *const kVehiclesSql
    = "SELECT p.*, m.m_nazwa, k.k_nazwa, k.k_imie, k.k_nazwisko FROM pojazdy p "
      "JOIN marki m ON p.p_m_id = m.m_id JOIN kontrahenci k ON p.p_k_id = k.k_id";

const char *const kPrintVehicleSql
    = "SELECT p.*, m.*, k.* FROM pojazdy p "
      "JOIN marki m ON p.p_m_id = m.m_id JOIN kontrahenci k ON p.p_k_id = k.k_id "
      "WHERE p.p_id = :p_id";

// Service positions only: parts and materials are not a vehicle's history.
const char *const kHistorySql
    = "SELECT zwp.zwp_a_kod, zwp.zwp_a_nazwa, zwp.zwp_opis, zw.zw_term_realiz, zw.zw_nr, "
      "zw.zw_p_id, mch.mch_imie, mch.mch_nazwisko "
      "FROM zw_pozycje zwp JOIN zlecenia_warsztatowe zw ON zwp.zwp_zw_id = zw.zw_id "
      "LEFT JOIN mechanicy mch ON mch.mch_id = zw.zw_mch_id "
      "WHERE zwp.zwp_f_usluga = 1 AND zw.zw_p_id = :p_id";

void declareCustomerFields(Dataset &q, bool labelled)
{
    struct Column
    {
        const char *name;
        const char *label;
        bool required;
    };
    static const Column columns[] = {
        {"K_ID", "Nr sys.", true},
        {"K_FIRMA", "Firma", true},
        {"K_NAZWA", "Skrót", true},
        {"K_IMIE", "Imię", false},
        {"K_NAZWISKO", "Nazwisko", true},
        {"K_NIP", "NIP", false},
        {"K_NIP_UE", "NIP UE", false},
        {"K_PESEL", "PESEL", false},
        {"K_TEL", "Telefon", false},
        {"K_TEL_KOM", "Telefon kom.", false},
        {"K_EMAIL", "E-mail", false},
        {"K_WWW", "Strona WWW", false},
        {"K_MIEJSCOWOSC", "Miejscowość", false},
        {"K_ULICA", "Ulica", false},
        {"K_NR_DOMU", "Nr domu", false},
        {"K_NR_LOKALU", "Nr lokalu", false},
        {"K_KOD_POCZTOWY", "Kod pocztowy", false},
        {"K_POCZTA", "Poczta", false},
        {"K_F_KLIENT", "Klient", true},
        {"K_F_DOSTAWCA", "Dostawca", true},
        {"K_RABAT_PROCENT", "Rabat", false},
        {"K_BANK", "Bank", false},
        {"K_BANK_RACHUNEK", "Rachunek bankowy", false},
        {"K_FAX", "Faks", false},
        {"K_F_PRZEDSIEBIORCA", "Przedsiębiorca", true},
        {"K_F_PRODUCENT", "Producent", true},
        {"K_KRAJ", "Kraj", false},
    };
    for (const Column &c : columns) {
        Field &f = q.addField(QString::fromLatin1(c.name));
        if (labelled)
            f.setLabel(QString::fromUtf8(c.label)).setRequired(c.required);
    }
    q.field("K_RABAT_PROCENT").setDisplayFormat("0.00");
}

void declareVehicleFields(Dataset &q, const QString &truckLabel)
{
    q.addField("P_ID").setLabel("Nr sys.").setRequired(true);
    q.addField("P_NR_REJ").setLabel("Nr rejestracyjny").setRequired(true);
    q.addField("P_K_ID").setLabel("Klient").setRequired(true);
    q.addField("P_M_ID").setLabel("Marka").setRequired(true);
    q.addField("P_MODEL").setLabel("Model");
    q.addField("P_SILNIK").setLabel("Silnik");
    q.addField("P_ROK_PROD").setLabel("Rok produkcji");
    q.addField("P_NR_NADWOZIA").setLabel("Nr nadwozia");
    q.addField("P_NR_SILNIKA").setLabel("Nr silnika");
    q.addField("P_F_CIEZAROWY").setLabel(truckLabel).setRequired(true);
    q.addField("M_NAZWA").setLabel("Marka").setReadOnly(true);
    q.addCalculatedField("clc_f_ciezarowy", FieldType::Text, 1).setLabel("Samochód ciężarowy");
    // Both vehicle lists write the columns of pojazdy (the joined ones never), an edit only
    // those it changed, found by P_ID.
    q.setUpdateTable("pojazdy", "P_ID");
    q.setAfterInsert([](Dataset &ds) {
        ds.setValue("P_ID", nextKey("g_pojazdy", ds.database()));
        ds.setValue("P_F_CIEZAROWY", 0);
    });
    q.setPostErrorHandler(postErrorRule("Pojazd"));
    q.setDeleteErrorHandler(deleteErrorRule("pojazdu"));
}

// Tax numbers as the program keeps them, whatever way they were typed: a Polish NIP as its ten
// digits ("727-123-45-64", "PL 7271234564"), an EU VAT number without blanks or dashes in
// capitals, the country as its code in capitals. A country code that is not two letters is
// refused with a message.
bool normalizeTaxNumbers(Dataset &ds)
{
    const auto update = [&ds](const char *field, const QString &value) {
        const QString name = QString::fromLatin1(field);
        if (ds.text(name) != value)
            ds.setValue(name, value.isEmpty() ? QVariant() : QVariant(value));
    };
    const QString typedCountry = ds.text("K_KRAJ").trimmed().toUpper();
    static const QRegularExpression countryForm(QStringLiteral("^[A-Z]{2}$"));
    if (!typedCountry.isEmpty() && !countryForm.match(typedCountry).hasMatch()) {
        messages().error(QStringLiteral("Kraj „%1” nie jest kodem kraju. Podaj dwuliterowy kod"
                                        " ISO, np. PL, DE, CZ.")
                             .arg(ds.text("K_KRAJ").trimmed()));
        return false;
    }
    update("K_KRAJ", typedCountry);
    if (countryCode(typedCountry) == kHomeCountry)
        update("K_NIP", normalizedNip(ds.text("K_NIP")));
    else
        update("K_NIP", ds.text("K_NIP").trimmed());
    update("K_NIP_UE", normalizedVatNumber(ds.text("K_NIP_UE")));
    return true;
}

// A Polish NIP whose check digit is wrong is most often mistyped: the user is asked. Asked only
// when the NIP is new to the row.
bool confirmWrongNip(Dataset &ds)
{
    const QString nip = ds.text("K_NIP");
    if (nip.isEmpty() || countryCode(ds.text("K_KRAJ")) != kHomeCountry || isValidNip(nip)
        || (ds.state() == Dataset::State::Edit && ds.oldValue("K_NIP").toString() == nip))
        return true;
    if (hasNipForm(nip))
        return messages().ask(
            QStringLiteral("NIP %1 ma błędną cyfrę kontrolną. Zapisać mimo to?").arg(nip));
    return messages().ask(
        QStringLiteral("NIP %1 nie jest numerem NIP (dziesięć cyfr). Zapisać mimo to?").arg(nip));
}

// Branches of one company share its NIP, so a NIP that another customer has is no error; but
// it is more often a typing mistake or a customer entered twice, so the user is asked, with
// the other customers named. Asked only when the NIP is new to the row.
bool confirmSharedNip(Dataset &ds)
{
    const QString nip = ds.text("K_NIP").trimmed();
    if (nip.isEmpty()
        || (ds.state() == Dataset::State::Edit && ds.oldValue("K_NIP").toString().trimmed() == nip))
        return true;
    QSqlQuery q(ds.database());
    q.setForwardOnly(true);
    if (!q.prepare("SELECT k_id, k_nazwa, k_imie, k_nazwisko FROM kontrahenci"
                   " WHERE TRIM(k_nip) = ? AND k_id IS DISTINCT FROM ? ORDER BY k_id"))
        throwDbError(q);
    q.addBindValue(nip);
    q.addBindValue(ds.value("K_ID"));
    if (!execChecked(q))
        throwDbError(q);
    QStringList others;
    while (q.next()) {
        others << QStringLiteral("„%1” (Nr sys. %2)")
                      .arg(customerDisplayName(q.value(1).toString(), q.value(2).toString(),
                                               q.value(3).toString()),
                           q.value(0).toString());
    }
    if (others.isEmpty())
        return true;
    const QString who = others.size() == 1
        ? QStringLiteral("ma już kontrahent ") + others.first()
        : QStringLiteral("mają już kontrahenci: ") + others.join(QStringLiteral(", "));
    return messages().ask(QStringLiteral("Ten sam NIP (%1) %2.\nZapisać mimo to?").arg(nip, who));
}

void setCustomerName(CalcRow &row)
{
    row.setValue(
        "clc_klient",
        customerDisplayName(row.text("K_NAZWA"), row.text("K_IMIE"), row.text("K_NAZWISKO")));
}

void declareHistory(Dataset &q)
{
    for (const char *name : {"ZWP_A_KOD", "ZWP_A_NAZWA", "ZWP_OPIS", "ZW_TERM_REALIZ", "ZW_NR",
                             "ZW_P_ID", "MCH_IMIE", "MCH_NAZWISKO"})
        q.addField(QString::fromLatin1(name));
    q.addCalculatedField("clc_mechanik", FieldType::Text, 32);
    q.setCalcHandler([](CalcRow &row) {
        row.setValue("clc_mechanik",
                     surnameAndInitial(row.text("MCH_IMIE"), row.text("MCH_NAZWISKO")));
    });
}

} // namespace

TdmfKontrahenci::TdmfKontrahenci(const QSqlDatabase &db, const Config &config, QObject *parent)
    : QObject(parent)
{
    setObjectName("dmfKontrahenci");
    auto make = [&](const char *name, const QString &sql) {
        auto *q = new Dataset(db, sql, this);
        q->setObjectName(QString::fromLatin1(name));
        return q;
    };

    m_qryKontrah = make("qryKontrah", kKontrahSql);
    Dataset &k = *m_qryKontrah;
    declareCustomerFields(k, true);
    k.addCalculatedField("clc_f_klient", FieldType::Text, 1).setLabel("Klient");
    k.addCalculatedField("clc_f_dostawca", FieldType::Text, 1).setLabel("Dostawca");
    k.addCalculatedField("clc_f_przedsiebiorca", FieldType::Text, 1).setLabel("Przedsiębiorca");
    k.addCalculatedField("clc_f_producent", FieldType::Text, 1).setLabel("Producent");
    k.setUpdateTable("kontrahenci", "K_ID");
    k.setAfterInsert([](Dataset &ds) {
        ds.setValue("K_ID", nextKey("g_kontrahenci", ds.database()));
        ds.setValue("K_F_PRZEDSIEBIORCA", 0);
        ds.setValue("K_F_KLIENT", 1);
        ds.setValue("K_F_DOSTAWCA", 0);
        ds.setValue("K_F_PRODUCENT", 0);
        ds.setValue("K_RABAT_PROCENT", 0);
        ds.setValue("K_KRAJ", kHomeCountry);
    });
    k.setCalcHandler([](CalcRow &row) {
        row.setValue("clc_f_klient", plusMinusText(row.value("K_F_KLIENT").toInt()));
        row.setValue("clc_f_dostawca", plusMinusText(row.value("K_F_DOSTAWCA").toInt()));
        row.setValue("clc_f_przedsiebiorca",
                     plusMinusText(row.value("K_F_PRZEDSIEBIORCA").toInt()));
        row.setValue("clc_f_producent", plusMinusText(row.value("K_F_PRODUCENT").toInt()));
    });
    k.field("K_RABAT_PROCENT").setValueCheck(checkDiscountPercent);
    k.setBeforePost([](Dataset &ds) {
        return normalizeTaxNumbers(ds) && confirmWrongNip(ds) && confirmSharedNip(ds);
    });
    k.setPostErrorHandler(postErrorRule("Kontrahent"));
    k.setDeleteErrorHandler(deleteErrorRule("kontrahenta"));

    m_qryPojazdyKontrah
        = make("qryPojazdyKontrah", QString::fromLatin1(kVehicleJoin) + " WHERE p.p_k_id = :k_id");
    declareVehicleFields(*m_qryPojazdyKontrah, "Ciężarowy");
    m_qryPojazdyKontrah->setCalcHandler([](CalcRow &row) {
        row.setValue("clc_f_ciezarowy", plusMinusText(row.value("P_F_CIEZAROWY").toInt()));
    });
    // A vehicle added here takes the current customer's key before its defaults.
    m_qryPojazdyKontrah->setMaster(m_qryKontrah, "K_ID", "P_K_ID");

    m_qryMarki = make("qryMarki", "SELECT * FROM marki");
    m_qryMarki->addField("M_ID");
    m_qryMarki->addField("M_NAZWA");
    m_qryMarki->setSort("M_NAZWA");
    m_qryMarki->setDeleteErrorHandler(deleteErrorRule("marki pojazdu"));

    m_qryPojazdy = make("qryPojazdy", kVehiclesSql);
    Dataset &p = *m_qryPojazdy;
    declareVehicleFields(p, "Samochód ciężarowy");
    p.addField("K_NAZWA").setLabel("Klient").setReadOnly(true);
    p.addField("K_IMIE").setLabel("Imię").setReadOnly(true);
    p.addField("K_NAZWISKO").setLabel("Nazwisko").setReadOnly(true);
    p.addCalculatedField("clc_klient", FieldType::Text, 40).setLabel("Klient");
    p.setCalcHandler([](CalcRow &row) {
        row.setValue("clc_f_ciezarowy", plusMinusText(row.value("P_F_CIEZAROWY").toInt()));
        setCustomerName(row);
    });

    m_qryKontrahPojazdow
        = make("qryKontrahPojazdow", "SELECT * FROM kontrahenci WHERE k_id = :p_k_id");
    declareCustomerFields(*m_qryKontrahPojazdow, false);
    m_qryKontrahPojazdow->addCalculatedField("clc_klient", FieldType::Text, 40);
    m_qryKontrahPojazdow->setCalcHandler(setCustomerName);
    m_qryKontrahPojazdow->setMaster(m_qryPojazdy, "P_K_ID", "K_ID");

    m_qryCzynObs = make("qryCzynObs", kHistorySql);
    declareHistory(*m_qryCzynObs);
    m_qryCzynObs->setMaster(m_qryPojazdy, "P_ID", "ZW_P_ID");

    m_qryPrtPojazd = make("qryPrtPojazd", kPrintVehicleSql);
    m_qryPrtPojazd->addCalculatedField("clc_klient", FieldType::Text, 40);
    m_qryPrtPojazd->addCalculatedField("clc_ciezarowy", FieldType::Text, 3);
    m_qryPrtPojazd->setCalcHandler([](CalcRow &row) {
        setCustomerName(row);
        row.setValue("clc_ciezarowy", yesNoText(row.value("P_F_CIEZAROWY").toInt()));
    });

    m_qryPrtCzynObs = make("qryPrtCzynObs", kHistorySql);
    declareHistory(*m_qryPrtCzynObs);
    m_qryPrtCzynObs->setSort("ZW_TERM_REALIZ");
    m_qryPrtCzynObs->setMaster(m_qryPrtPojazd, "P_ID", "ZW_P_ID");

    try {
        k.setParam("k_ua_id", config.userRecordKey());
    } catch (...) {
        reportException(std::current_exception());
    }
}

} // namespace garo
