/*
 * Builds the customer module's queries and ties them into master–detail chains: customers to their
 * vehicles, all vehicles to their owner and service history, and a separate print chain of one
 * vehicle and its history. Saving a customer runs a before-post chain. It first normalizes
 * country, NIP and EU VAT number, then asks about a NIP with a bad check digit or form, then about
 * a NIP another customer already has; a refusal at any step stops the save. Both vehicle lists
 * take their fields, defaults and error rules from one helper. The parameter that leaves out the
 * workshop's own record is set last, so a failure reading it leaves only the list unfiltered.
 */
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

// No WHERE clause here: the constructor appends the owner filter. The inner join leaves out any
// vehicle whose brand row is missing.
const char *const kVehicleJoin = "SELECT p.*, m.m_nazwa FROM pojazdy p "
                                 "JOIN marki m ON m.m_id = p.p_m_id";

// The owner's columns are read for the display name; the list sorts on the client.
const char *const kVehiclesSql
    = "SELECT p.*, m.m_nazwa, k.k_nazwa, k.k_imie, k.k_nazwisko FROM pojazdy p "
      "JOIN marki m ON p.p_m_id = m.m_id JOIN kontrahenci k ON p.p_k_id = k.k_id";

// Inner joins, so a vehicle without a matching brand or owner row gives an empty result.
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

// The customer register declares labels and required fields; the vehicles' owner only reads.
enum class Declare { Labelled, NamesOnly };

// Both customer queries take their columns from the one table below, so a column added there
// reaches both. NamesOnly keeps only the name and display format and drops labels and required
// flags, so the read-only owner query never demands values.
void declareCustomerFields(Dataset &q, Declare how)
{
    // Static, so it is built once and shared by every call.
    static const FieldDecl columns[] = {
        {.name = "K_ID", .label = "Nr sys.", .required = true},
        {.name = "K_FIRMA", .label = "Firma", .required = true},
        {.name = "K_NAZWA", .label = "Skrót", .required = true},
        {.name = "K_IMIE", .label = "Imię", .required = false},
        {.name = "K_NAZWISKO", .label = "Nazwisko", .required = true},
        {.name = "K_NIP", .label = "NIP", .required = false},
        {.name = "K_NIP_UE", .label = "NIP UE", .required = false},
        {.name = "K_PESEL", .label = "PESEL", .required = false},
        {.name = "K_TEL", .label = "Telefon", .required = false},
        {.name = "K_TEL_KOM", .label = "Telefon kom.", .required = false},
        {.name = "K_EMAIL", .label = "E-mail", .required = false},
        {.name = "K_WWW", .label = "Strona WWW", .required = false},
        {.name = "K_MIEJSCOWOSC", .label = "Miejscowość", .required = false},
        {.name = "K_ULICA", .label = "Ulica", .required = false},
        {.name = "K_NR_DOMU", .label = "Nr domu", .required = false},
        {.name = "K_NR_LOKALU", .label = "Nr lokalu", .required = false},
        {.name = "K_KOD_POCZTOWY", .label = "Kod pocztowy", .required = false},
        {.name = "K_POCZTA", .label = "Poczta", .required = false},
        {.name = "K_F_KLIENT", .label = "Klient", .required = true},
        {.name = "K_F_DOSTAWCA", .label = "Dostawca", .required = true},
        {.name = "K_RABAT_PROCENT", .label = "Rabat", .format = "0.00", .required = false},
        {.name = "K_BANK", .label = "Bank", .required = false},
        {.name = "K_BANK_RACHUNEK", .label = "Rachunek bankowy", .required = false},
        {.name = "K_FAX", .label = "Faks", .required = false},
        {.name = "K_F_PRZEDSIEBIORCA", .label = "Przedsiębiorca", .required = true},
        {.name = "K_F_PRODUCENT", .label = "Producent", .required = true},
        {.name = "K_KRAJ", .label = "Kraj", .required = false},
    };
    // Each column is declared on its own, so NamesOnly can pass a stripped copy in place of the
    // full declaration.
    for (const FieldDecl &c : columns)
        declareFields(
            q, {how == Declare::Labelled ? c : FieldDecl {.name = c.name, .format = c.format}});
}

// Declarations shared by the customer's vehicle list and the all-vehicles list; only the label of
// the truck flag differs between them. Each caller fills clc_f_ciezarowy in its own calc handler.
void declareVehicleFields(Dataset &q, const QString &truckLabel)
{
    declareFields(q,
                  {
                      {.name = "P_ID", .label = "Nr sys.", .required = true},
                      {.name = "P_NR_REJ", .label = "Nr rejestracyjny", .required = true},
                      {.name = "P_K_ID", .label = "Klient", .required = true},
                      {.name = "P_M_ID", .label = "Marka", .required = true},
                      {.name = "P_MODEL", .label = "Model"},
                      {.name = "P_SILNIK", .label = "Silnik"},
                      {.name = "P_ROK_PROD", .label = "Rok produkcji"},
                      {.name = "P_NR_NADWOZIA", .label = "Nr nadwozia"},
                      {.name = "P_NR_SILNIKA", .label = "Nr silnika"},
                      {.name = "P_F_CIEZAROWY", .label = truckLabel, .required = true},
                      {.name = "M_NAZWA", .label = "Marka", .readOnly = true},
                  });
    q.addCalculatedField("clc_f_ciezarowy", FieldType::Text, 1).setLabel("Samochód ciężarowy");
    // Both vehicle lists write the columns of pojazdy (the joined ones never), an edit only
    // those it changed, found by P_ID.
    q.setUpdateTable("pojazdy", "P_ID");
    // A new vehicle gets its key from generator g_pojazdy and is marked as not a truck.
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
    // Writes a field only when its text differs, and stores an empty result as NULL rather than as
    // an empty string.
    const auto update = [&ds](const char *field, const QString &value) {
        const QString name = QString::fromLatin1(field);
        if (ds.text(name) != value)
            ds.setValue(name, value.isEmpty() ? QVariant() : QVariant(value));
    };
    // Example: " de " becomes "DE"; an empty country passes and is stored as NULL.
    const QString typedCountry = ds.text("K_KRAJ").trimmed().toUpper();
    static const QRegularExpression countryForm(QStringLiteral("^[A-Z]{2}$"));
    // A typed "POL" or "P1" is refused here, before any field is written; the message quotes the
    // text as typed, only trimmed.
    if (!typedCountry.isEmpty() && !countryForm.match(typedCountry).hasMatch()) {
        messages().error(QStringLiteral("Kraj „%1” nie jest kodem kraju. Podaj dwuliterowy kod"
                                        " ISO, np. PL, DE, CZ.")
                             .arg(ds.text("K_KRAJ").trimmed()));
        return false;
    }
    update("K_KRAJ", typedCountry);
    // The NIP is reduced to its digits only when the country resolves to the home country; a
    // foreign NIP is only trimmed, so its own form is kept.
    if (countryCode(typedCountry) == kHomeCountry)
        update("K_NIP", normalizedNip(ds.text("K_NIP")));
    else
        update("K_NIP", ds.text("K_NIP").trimmed());
    // The EU VAT number is normalized whatever the country.
    update("K_NIP_UE", normalizedVatNumber(ds.text("K_NIP_UE")));
    return true;
}

// A Polish NIP whose check digit is wrong is most often mistyped: the user is asked. Asked only
// when the NIP is new to the row.
bool confirmWrongNip(Dataset &ds)
{
    // This runs after normalizeTaxNumbers in the before-post chain, so it sees the stored form of
    // NIP and country.
    const QString nip = ds.text("K_NIP");
    // No question is asked for an empty NIP, a foreign customer, a valid NIP, or an edited row
    // whose NIP equals its old value; a new row with a bad home NIP is always asked.
    if (nip.isEmpty() || countryCode(ds.text("K_KRAJ")) != kHomeCountry || isValidNip(nip)
        || (ds.state() == Dataset::State::Edit && ds.oldValue("K_NIP").toString() == nip))
        return true;
    // hasNipForm separates a number that has the NIP form but a wrong check digit from text that
    // is no NIP at all; either way the user's answer decides whether the save goes on.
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
    // Compared trimmed on both sides, so " 7271234564" and "7271234564" count as the same NIP.
    const QString nip = ds.text("K_NIP").trimmed();
    if (nip.isEmpty()
        || (ds.state() == Dataset::State::Edit && ds.oldValue("K_NIP").toString().trimmed() == nip))
        return true;
    // A separate forward-only query on the dataset's own connection, read once from start to end.
    QSqlQuery q(ds.database());
    q.setForwardOnly(true);
    // TRIM on the stored value also matches rows saved with blanks; IS DISTINCT FROM leaves out
    // the row being saved and, if its key were NULL, leaves nobody out. A failed prepare or exec
    // is thrown as a database error, which stops the save.
    if (!q.prepare("SELECT k_id, k_nazwa, k_imie, k_nazwisko FROM kontrahenci"
                   " WHERE TRIM(k_nip) = ? AND k_id IS DISTINCT FROM ? ORDER BY k_id"))
        throwDbError(q);
    q.addBindValue(nip);
    q.addBindValue(ds.value("K_ID"));
    if (!execChecked(q))
        throwDbError(q);
    QStringList others;
    // Each match is listed as „name” (Nr sys. key), in key order.
    while (q.next()) {
        others << QStringLiteral("„%1” (Nr sys. %2)")
                      .arg(customerDisplayName(q.value(1).toString(), q.value(2).toString(),
                                               q.value(3).toString()),
                           q.value(0).toString());
    }
    if (others.isEmpty())
        return true;
    // Singular wording for one other customer, plural with a comma-separated list for several.
    const QString who = others.size() == 1
        ? QStringLiteral("ma już kontrahent ") + others.first()
        : QStringLiteral("mają już kontrahenci: ") + others.join(QStringLiteral(", "));
    // Example: matches with keys 4 and 9 give "mają już kontrahenci: „A” (Nr sys. 4), „B” (Nr sys.
    // 9)" inside the question.
    return messages().ask(QStringLiteral("Ten sam NIP (%1) %2.\nZapisać mimo to?").arg(nip, who));
}

// History columns as kHistorySql selects them, unlabelled. The mechanic's name is shortened into
// clc_mechanik (32 characters); the LEFT JOIN leaves both name columns NULL for an order without a
// mechanic.
void declareHistory(Dataset &q)
{
    declareFields(q,
                  {
                      {.name = "ZWP_A_KOD"},
                      {.name = "ZWP_A_NAZWA"},
                      {.name = "ZWP_OPIS"},
                      {.name = "ZW_TERM_REALIZ"},
                      {.name = "ZW_NR"},
                      {.name = "ZW_P_ID"},
                      {.name = "MCH_IMIE"},
                      {.name = "MCH_NAZWISKO"},
                  });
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
    // Every query is made on the same connection, with this module as its parent and with the
    // given object name.
    auto make = [&](const char *name, const QString &sql) {
        auto *q = new Dataset(db, sql, this);
        q->setObjectName(QString::fromLatin1(name));
        return q;
    };

    m_qryKontrah = make("qryKontrah", kKontrahSql);
    Dataset &k = *m_qryKontrah;
    declareCustomerFields(k, Declare::Labelled);
    // Four one-character fields show the customer's flags as plus/minus text, filled by the calc
    // handler below.
    k.addCalculatedField("clc_f_klient", FieldType::Text, 1).setLabel("Klient");
    k.addCalculatedField("clc_f_dostawca", FieldType::Text, 1).setLabel("Dostawca");
    k.addCalculatedField("clc_f_przedsiebiorca", FieldType::Text, 1).setLabel("Przedsiębiorca");
    k.addCalculatedField("clc_f_producent", FieldType::Text, 1).setLabel("Producent");
    // Edits write only table kontrahenci, and find the row by K_ID.
    k.setUpdateTable("kontrahenci", "K_ID");
    // A new customer is a client but not a supplier, entrepreneur or producer, has no discount and
    // is in the home country; because of that country, confirmWrongNip checks its NIP on the first
    // save.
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
    // checkDiscountPercent judges each discount value as it is entered.
    k.field("K_RABAT_PROCENT").setValueCheck(checkDiscountPercent);
    k.setBeforePost([](Dataset &ds) {
        // The && chain short-circuits: a refused country code asks nothing, and declining the
        // check-digit question skips the shared-NIP query.
        return normalizeTaxNumbers(ds) && confirmWrongNip(ds) && confirmSharedNip(ds);
    });
    k.setPostErrorHandler(postErrorRule("Kontrahent"));
    k.setDeleteErrorHandler(deleteErrorRule("kontrahenta"));

    m_qryPojazdyKontrah
        = make("qryPojazdyKontrah", QString::fromLatin1(kVehicleJoin) + " WHERE p.p_k_id = :k_id");
    // The short truck label is used on the per-customer list.
    declareVehicleFields(*m_qryPojazdyKontrah, "Ciężarowy");
    m_qryPojazdyKontrah->setCalcHandler([](CalcRow &row) {
        row.setValue("clc_f_ciezarowy", plusMinusText(row.value("P_F_CIEZAROWY").toInt()));
    });
    // A vehicle added here takes the current customer's key before its defaults.
    m_qryPojazdyKontrah->setMaster(m_qryKontrah, "K_ID", "P_K_ID");

    // Brand pick list, sorted by name; no update table is set for it.
    m_qryMarki = make("qryMarki", "SELECT * FROM marki");
    declareFields(*m_qryMarki,
                  {
                      {.name = "M_ID"},
                      {.name = "M_NAZWA"},
                  });
    m_qryMarki->setSort("M_NAZWA");
    m_qryMarki->setDeleteErrorHandler(deleteErrorRule("marki pojazdu"));

    m_qryPojazdy = make("qryPojazdy", kVehiclesSql);
    Dataset &p = *m_qryPojazdy;
    declareVehicleFields(p, "Samochód ciężarowy");
    // The owner columns are declared read-only, so edits through this list never write them.
    declareFields(p,
                  {
                      {.name = "K_NAZWA", .label = "Klient", .readOnly = true},
                      {.name = "K_IMIE", .label = "Imię", .readOnly = true},
                      {.name = "K_NAZWISKO", .label = "Nazwisko", .readOnly = true},
                  });
    // clc_klient (40 characters) holds the owner's display name, built by setCustomerName.
    p.addCalculatedField("clc_klient", FieldType::Text, 40).setLabel("Klient");
    p.setCalcHandler([](CalcRow &row) {
        row.setValue("clc_f_ciezarowy", plusMinusText(row.value("P_F_CIEZAROWY").toInt()));
        setCustomerName(row);
    });

    // Reads the owner of qryPojazdy's current vehicle; setMaster below ties the vehicle's P_K_ID
    // to K_ID.
    m_qryKontrahPojazdow
        = make("qryKontrahPojazdow", "SELECT * FROM kontrahenci WHERE k_id = :p_k_id");
    // NamesOnly: the owner is only read here, so it gets no labels and no required checks.
    declareCustomerFields(*m_qryKontrahPojazdow, Declare::NamesOnly);
    m_qryKontrahPojazdow->addCalculatedField("clc_klient", FieldType::Text, 40);
    m_qryKontrahPojazdow->setCalcHandler(setCustomerName);
    m_qryKontrahPojazdow->setMaster(m_qryPojazdy, "P_K_ID", "K_ID");

    // Service history of qryPojazdy's current vehicle, unsorted; the print copy below sorts by
    // completion date.
    m_qryCzynObs = make("qryCzynObs", kHistorySql);
    declareHistory(*m_qryCzynObs);
    m_qryCzynObs->setMaster(m_qryPojazdy, "P_ID", "ZW_P_ID");

    // Print chain: the vehicle is chosen by parameter p_id rather than by a master, and its
    // history follows it through setMaster.
    m_qryPrtPojazd = make("qryPrtPojazd", kPrintVehicleSql);
    m_qryPrtPojazd->addCalculatedField("clc_klient", FieldType::Text, 40);
    m_qryPrtPojazd->addCalculatedField("clc_ciezarowy", FieldType::Text, 3);
    m_qryPrtPojazd->setCalcHandler([](CalcRow &row) {
        setCustomerName(row);
        // The print shows the truck flag as yes/no text (3 characters) instead of plus/minus.
        row.setValue("clc_ciezarowy", yesNoText(row.value("P_F_CIEZAROWY").toInt()));
    });

    m_qryPrtCzynObs = make("qryPrtCzynObs", kHistorySql);
    declareHistory(*m_qryPrtCzynObs);
    m_qryPrtCzynObs->setSort("ZW_TERM_REALIZ");
    m_qryPrtCzynObs->setMaster(m_qryPrtPojazd, "P_ID", "ZW_P_ID");

    // userRecordKey may throw; the exception goes to the general error box and the constructor
    // finishes without k_ua_id set, so the customer list keeps every customer.
    try {
        k.setParam("k_ua_id", config.userRecordKey());
    } catch (...) {
        reportException(std::current_exception());
    }
}

} // namespace garo
