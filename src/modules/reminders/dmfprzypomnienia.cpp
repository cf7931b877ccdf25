/*
 * Builds the service reminders' data and writes the state behind it. One SQL query pairs every
 * vehicle with every active reminder kind and uses correlated subqueries to fetch the newest
 * fulfilment, the first and last odometer readings, the last contact and the newest consent per
 * channel. calcRow turns each row into a due date, an overdue flag, a listing flag, contact and
 * address texts and per-channel permissions. The list is filtered on those calculated fields and
 * read again when today or the settings change, and csvOfShownRows exports what the filter leaves.
 * Per-vehicle state goes through updateState, while consents and contacts are appended as new
 * rows.
 */
#include "dmfprzypomnienia.h"

#include "data/connection.h"
#include "data/errors.h"
#include "data/format.h"
#include "data/rules.h"
#include "data/settings.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>

namespace garo {

namespace {

// The latest finished order of the vehicle with an item tied to the kind: its `column`.
QString fulfilment(const char *column)
{
    // Picks the newest finished order (ZW_F_ZAKONCZONE = 1) that holds at least one item tied to
    // the kind, with ZW_ID breaking ties on a date. The subquery refers to the outer aliases p and
    // pr, so it only works inside dueListSql, and it yields null when there is no such order.
    return QStringLiteral("(SELECT FIRST 1 z.%1 FROM zlecenia_warsztatowe z"
                          " WHERE z.ZW_P_ID = p.P_ID AND z.ZW_F_ZAKONCZONE = 1 AND EXISTS ("
                          "SELECT 1 FROM zw_pozycje zp INNER JOIN przypomnienia_asortyment pa"
                          " ON pa.PRA_A_ID = zp.ZWP_A_ID"
                          " WHERE zp.ZWP_ZW_ID = z.ZW_ID AND pa.PRA_PR_ID = pr.PR_ID)"
                          " ORDER BY z.ZW_DATA DESC, z.ZW_ID DESC)")
        .arg(QLatin1StringView(column));
}

// The vehicle's first or last order with an odometer reading: its `column`.
QString reading(const char *column, bool last)
{
    // Only orders with a positive odometer count. ASC gives the vehicle's earliest such order and
    // DESC its latest, with ZW_ID breaking ties on a date, and it yields null when the vehicle has
    // none.
    return QStringLiteral("(SELECT FIRST 1 z.%1 FROM zlecenia_warsztatowe z"
                          " WHERE z.ZW_P_ID = p.P_ID AND z.ZW_STAN_LICZNIKA > 0"
                          " ORDER BY z.ZW_DATA %2, z.ZW_ID %2)")
        .arg(QLatin1StringView(column), last ? QStringLiteral("DESC") : QStringLiteral("ASC"));
}

// Yields ZG_F_ZGODA of the customer's newest row for the channel, or null when the customer never
// answered for it. The channel is pasted between quotes into the SQL, and here it is only given
// the kChannel constants.
QString consent(const QString &channel)
{
    return QStringLiteral("(SELECT FIRST 1 g.ZG_F_ZGODA FROM zgody g WHERE g.ZG_K_ID = k.K_ID"
                          " AND g.ZG_KANAL = '%1' ORDER BY g.ZG_DATA DESC, g.ZG_ID DESC)")
        .arg(channel);
}

// The CROSS JOIN gives one row per vehicle and kind, and the inner joins drop vehicles without an
// owner or brand. The left join keeps pairs that have no przypomnienia_pojazdy row yet, and
// COALESCE treats those as switched off and not stopped. The second .arg fills %10, the only
// placeholder left after the first call.
QString dueListSql()
{
    return QStringLiteral(
               "SELECT p.P_ID, p.P_NR_REJ, m.M_NAZWA, p.P_MODEL, pr.PR_ID, pr.PR_NAZWA,"
               " pr.PR_RODZAJ, pr.PR_KM, pr.PR_MIESIACE, prp.PRP_TERMIN, prp.PRP_TERMIN_WPISANO,"
               " prp.PRP_INDZIEJ_DATA, prp.PRP_INDZIEJ_LICZNIK,"
               " COALESCE(prp.PRP_F_WLACZONE, 0) AS PRP_F_WLACZONE,"
               " %1 AS WYK_DATA, %2 AS WYK_LICZNIK,"
               " %3 AS PIERWSZY_DATA, %4 AS PIERWSZY_LICZNIK,"
               " %5 AS OSTATNI_DATA, %6 AS OSTATNI_LICZNIK,"
               " (SELECT MAX(c.PRK_DATA) FROM przypomnienia_kontakty c"
               " WHERE c.PRK_P_ID = p.P_ID) AS KONTAKT_DATA,"
               " k.K_ID, k.K_NAZWA, k.K_IMIE, k.K_NAZWISKO, k.K_TEL, k.K_TEL_KOM, k.K_EMAIL,"
               " k.K_ULICA, k.K_NR_DOMU, k.K_NR_LOKALU, k.K_KOD_POCZTOWY, k.K_MIEJSCOWOSC,"
               " %7 AS ZGODA_EMAIL, %8 AS ZGODA_SMS, %9 AS ZGODA_TELEFON, %10 AS ZGODA_LIST"
               " FROM pojazdy p CROSS JOIN przypomnienia_rodzaje pr"
               " INNER JOIN kontrahenci k ON p.P_K_ID = k.K_ID"
               " INNER JOIN marki m ON p.P_M_ID = m.M_ID"
               " LEFT OUTER JOIN przypomnienia_pojazdy prp"
               " ON prp.PRP_P_ID = p.P_ID AND prp.PRP_PR_ID = pr.PR_ID"
               " WHERE pr.PR_F_AKTYWNY = 1 AND COALESCE(prp.PRP_F_WSTRZYMANE, 0) = 0")
        .arg(fulfilment("ZW_DATA"), fulfilment("ZW_STAN_LICZNIKA"), reading("ZW_DATA", false),
             reading("ZW_STAN_LICZNIKA", false), reading("ZW_DATA", true),
             reading("ZW_STAN_LICZNIKA", true), consent(kChannelEmail), consent(kChannelSms),
             consent(kChannelPhone))
        .arg(consent(kChannelLetter));
}

// Keeps a null column (no consent row ever) apart from a recorded 0, so consentAllows can tell a
// missing answer from a refusal.
std::optional<bool> flag(const CalcRow &row, const QString &field)
{
    if (row.isNull(field))
        return std::nullopt;
    return row.value(field).toInt() != 0;
}

} // namespace

QString defaultConsentWording()
{
    return QStringLiteral(
        "Wyrażam zgodę na otrzymywanie od warsztatu przypomnień o terminach przeglądów,"
        " badań technicznych, wymiany oleju i opon oraz końca polisy OC wybranym kanałem."
        " Zgodę mogę w każdej chwili wycofać.");
}

// Each number keeps the struct default when the stored text does not parse or is out of range. For
// example, "abc" or "0" for km per day leaves 40, and a negative pause leaves 14. The text
// settings fall back to their default wordings.
ReminderSettings readReminderSettings(const QSqlDatabase &db)
{
    ReminderSettings s;
    bool ok = false;
    const double km = readSetting(db, kReminderKmPerDayKey).toDouble(&ok);
    if (ok && km > 0)
        s.kmPerDay = km;
    const int pause = readSetting(db, kReminderPauseKey).toInt(&ok);
    if (ok && pause >= 0)
        s.pauseDays = pause;
    s.seasons
        = tyreSeasons(readSetting(db, kReminderSpringKey), readSetting(db, kReminderAutumnKey));
    s.consentWording = readSetting(db, kConsentWordingKey, defaultConsentWording());
    s.subject = readSetting(db, kReminderSubjectKey, defaultReminderSubject());
    s.body = readSetting(db, kReminderBodyKey, defaultReminderBody());
    return s;
}

// Writes the season days as zero-padded "MM-DD", for example month 3 and day 21 become "03-21".
// readReminderSettings hands these strings back to tyreSeasons.
void writeReminderSettings(const QSqlDatabase &db, const ReminderSettings &s)
{
    const auto day = [](int month, int d) {
        return QStringLiteral("%1-%2").arg(month, 2, 10, QChar('0')).arg(d, 2, 10, QChar('0'));
    };
    writeSetting(db, kReminderKmPerDayKey, QString::number(s.kmPerDay));
    writeSetting(db, kReminderPauseKey, QString::number(s.pauseDays));
    writeSetting(db, kReminderSpringKey, day(s.seasons.springMonth, s.seasons.springDay));
    writeSetting(db, kReminderAutumnKey, day(s.seasons.autumnMonth, s.seasons.autumnDay));
    writeSetting(db, kConsentWordingKey, s.consentWording);
    writeSetting(db, kReminderSubjectKey, s.subject);
    writeSetting(db, kReminderBodyKey, s.body);
}

// m_today is fixed here and m_settings is read once. Both feed calcRow until setToday or
// reloadSettings changes them, and the due list is not opened here.
TdmfPrzypomnienia::TdmfPrzypomnienia(const QSqlDatabase &db, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_today(QDate::currentDate())
    , m_settings(readReminderSettings(db))
{
    setObjectName("dmfPrzypomnienia");
    m_qryPrzypomnienia = new Dataset(db, dueListSql(), this);
    m_qryPrzypomnienia->setObjectName("qryPrzypomnienia");
    Dataset &q = *m_qryPrzypomnienia;
    declareFields(q,
                  {
                      {.name = "P_NR_REJ", .label = "Nr rej."},
                      {.name = "M_NAZWA", .label = "Marka"},
                      {.name = "P_MODEL", .label = "Model"},
                      {.name = "PR_NAZWA", .label = "Przypomnienie"},
                      {.name = "WYK_DATA", .label = "Ostatnio wykonano"},
                      {.name = "KONTAKT_DATA", .label = "Ostatni kontakt"},
                      {.name = "K_TEL", .label = "Telefon"},
                      {.name = "K_TEL_KOM", .label = "Tel. kom."},
                      {.name = "K_EMAIL", .label = "E-mail"},
                  });
    // The calculated fields must exist before the calc handler fills them and before the sort and
    // filter refer to them.
    q.addCalculatedField("clc_termin", FieldType::Date).setLabel("Termin");
    q.addCalculatedField("clc_km", FieldType::Integer).setLabel("Przy stanie licznika");
    q.addCalculatedField("clc_zalegle", FieldType::Integer).setLabel("Zaległe");
    q.addCalculatedField("clc_klient", FieldType::Text, 60).setLabel("Właściciel");
    q.addCalculatedField("clc_kontakt", FieldType::Text, 200).setLabel("Kontakt");
    q.addCalculatedField("clc_zgody", FieldType::Text, 60).setLabel("Zgody");
    q.addCalculatedField("clc_adres", FieldType::Text, 200).setLabel("Adres");
    q.addCalculatedField("clc_pokaz", FieldType::Integer);
    for (const char *channel : {"clc_email", "clc_sms", "clc_telefon", "clc_list"})
        q.addCalculatedField(QString::fromLatin1(channel), FieldType::Integer);
    q.setCalcHandler([this](CalcRow &row) { calcRow(row); });
    // Rows are ordered by the calculated due date, not by a database column.
    q.setSort("clc_termin");

    // The :K_ID parameter limits the rows to one customer, with the newest first, as
    // latestConsents reads them in reverse.
    m_qryZgody = new Dataset(db,
                             "SELECT ZG_ID, ZG_K_ID, ZG_KANAL, ZG_F_ZGODA, ZG_DATA, ZG_KTO,"
                             " ZG_SPOSOB, ZG_TRESC FROM zgody WHERE ZG_K_ID = :K_ID"
                             " ORDER BY ZG_DATA DESC, ZG_ID DESC",
                             this);
    m_qryZgody->setObjectName("qryZgody");
    declareKinds(db);
    declareFields(*m_qryZgody,
                  {
                      {.name = "ZG_KANAL", .label = "Kanał"},
                      {.name = "ZG_DATA", .label = "Data", .format = "yyyy-mm-dd hh:nn"},
                      {.name = "ZG_KTO", .label = "Przyjął"},
                      {.name = "ZG_SPOSOB", .label = "Sposób"},
                      {.name = "ZG_TRESC", .label = "Treść"},
                  });
    m_qryZgody->addCalculatedField("clc_zgoda", FieldType::Text, 20).setLabel("Zgoda");
    // For the letter channel a stored 1 means no objection and 0 an objection. For every other
    // channel 1 means consent given and 0 consent withdrawn.
    m_qryZgody->setCalcHandler([](CalcRow &row) {
        const bool given = row.value("ZG_F_ZGODA").toInt() != 0;
        const bool letter = row.text("ZG_KANAL") == kChannelLetter;
        row.setValue("clc_zgoda",
                     letter ? (given ? QStringLiteral("bez sprzeciwu") : QStringLiteral("sprzeciw"))
                            : (given ? QStringLiteral("udzielona") : QStringLiteral("wycofana")));
    });
}

void TdmfPrzypomnienia::declareKinds(const QSqlDatabase &db)
{
    // POZYCJE joins the codes of the tied catalogue items into one text with LIST. It is not a
    // column of przypomnienia_rodzaje, so it is read-only and changed through setTiedCodes.
    m_qryRodzaje = new Dataset(
        db,
        "SELECT r.PR_ID, r.PR_NAZWA, r.PR_RODZAJ, r.PR_KM, r.PR_MIESIACE, r.PR_F_AKTYWNY,"
        " (SELECT CAST(LIST(a.A_KOD, ', ') AS VARCHAR(2000)) FROM przypomnienia_asortyment pa"
        " INNER JOIN asortyment a ON a.A_ID = pa.PRA_A_ID WHERE pa.PRA_PR_ID = r.PR_ID)"
        " AS POZYCJE FROM przypomnienia_rodzaje r ORDER BY r.PR_ID",
        this);
    Dataset &k = *m_qryRodzaje;
    k.setObjectName("qryRodzaje");
    declareFields(k,
                  {
                      {.name = "PR_ID", .label = "Nr sys."},
                      {.name = "PR_NAZWA", .label = "Nazwa", .required = true},
                      {.name = "PR_RODZAJ", .label = "Rodzaj", .required = true},
                      {.name = "PR_KM", .label = "Co ile km"},
                      {.name = "PR_MIESIACE", .label = "Co ile miesięcy"},
                      {.name = "PR_F_AKTYWNY", .label = "Aktywne", .required = true},
                      {.name = "POZYCJE", .label = "Pozycje asortymentu", .readOnly = true},
                  });
    k.addCalculatedField("clc_rodzaj", FieldType::Text, 40).setLabel("Termin");
    k.setCalcHandler([](CalcRow &row) {
        // The list is indexed by PR_RODZAJ 0, 1 or 2. QStringList::value returns an empty text for
        // any other number, so an unknown type shows a blank label.
        static const QStringList types {QStringLiteral("co ile km / miesięcy"),
                                        QStringLiteral("data wpisana"),
                                        QStringLiteral("sezony opon")};
        row.setValue("clc_rodzaj", types.value(row.value("PR_RODZAJ").toInt()));
    });
    k.setUpdateTable("przypomnienia_rodzaje", "PR_ID");
    // A new kind takes its key from the generator g_przypomnienia_rodzaje right away. It starts as
    // an active interval kind, which already fills the required Rodzaj and Aktywne fields.
    k.setAfterInsert([](Dataset &ds) {
        QSqlQuery key = execQuery(ds.database(),
                                  QStringLiteral("SELECT GEN_ID(g_przypomnienia_rodzaje, 1)"
                                                 " FROM RDB$DATABASE"));
        key.next();
        ds.setValue("PR_ID", key.value(0));
        ds.setValue("PR_RODZAJ", int(ReminderKind::Interval));
        ds.setValue("PR_F_AKTYWNY", 1);
    });
    k.setBeforeDelete([](Dataset &ds) {
        // Any key up to kReminderTyres (4), zero and negatives included, throws Error naming the
        // kind. Kinds with keys above 4 can be deleted.
        if (ds.value("PR_ID").toInt() <= kReminderTyres)
            throw Error(QStringLiteral("Wbudowanego przypomnienia „%1” nie można usunąć; można"
                                       " je wyłączyć.")
                            .arg(ds.text("PR_NAZWA")));
    });
}

// Splits on runs of commas, semicolons or blanks, so "A1, B2;C3" gives three codes. Every code is
// looked up before setTiedItems replaces anything, so an unknown code throws with the old ties
// intact. An empty text removes all ties.
void TdmfPrzypomnienia::setTiedCodes(int kind, const QString &codes)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    QList<int> items;
    for (const QString &code : codes.split(separators, Qt::SkipEmptyParts)) {
        QSqlQuery query = execQuery(
            m_db, QStringLiteral("SELECT A_ID FROM asortyment WHERE A_KOD = ?"), {code});
        if (!query.next())
            throw Error(QStringLiteral("Nie ma pozycji asortymentu o kodzie „%1”.").arg(code));
        items << query.value(0).toInt();
    }
    setTiedItems(kind, items);
}

void TdmfPrzypomnienia::calcRow(CalcRow &row) const
{
    // Pairs a date column with its odometer column. A null date gives an invalid QDate and a null
    // count gives 0.
    const auto readingOf = [&row](const char *date, const char *km) {
        return OdometerReading {.date = row.value(QString::fromLatin1(date)).toDate(),
                                .km = row.value(QString::fromLatin1(km)).toInt()};
    };
    ReminderState state {
        .done = readingOf("WYK_DATA", "WYK_LICZNIK"),
        .first = readingOf("PIERWSZY_DATA", "PIERWSZY_LICZNIK"),
        .latest = readingOf("OSTATNI_DATA", "OSTATNI_LICZNIK"),
        .typedDate = row.value("PRP_TERMIN").toDate(),
        .typedOn = row.value("PRP_TERMIN_WPISANO").toDate(),
        .switchedOn = row.value("PRP_F_WLACZONE").toInt() != 0,
    };
    // Done elsewhere counts when it is the later fulfilment.
    const OdometerReading elsewhere = readingOf("PRP_INDZIEJ_DATA", "PRP_INDZIEJ_LICZNIK");
    // A fulfilment done elsewhere replaces the workshop's only when it is strictly later. For
    // example, workshop 2025-03-01 and elsewhere 2025-06-10 gives elsewhere, but the same day
    // keeps the workshop's.
    if (elsewhere.date.isValid()
        && (!state.done.date.isValid() || elsewhere.date > state.done.date))
        state.done = elsewhere;
    const ReminderKind kind {.type = ReminderKind::Type(row.value("PR_RODZAJ").toInt()),
                             .km = row.value("PR_KM").toInt(),
                             .months = row.value("PR_MIESIACE").toInt()};
    // The daily distance is worked out from the readings, and the settings' kmPerDay is the
    // fallback handed to kmPerDay.
    const double rate = kmPerDay({state.first, state.latest, state.done}, m_settings.kmPerDay);
    const DueDate due = dueDate(kind, state, rate, m_settings.seasons, m_today);
    row.setValue("clc_termin", due.isValid() ? QVariant(due.date) : QVariant());
    row.setValue("clc_km", due.km > 0 ? QVariant(due.km) : QVariant());
    // A row is overdue only when the due date is strictly before m_today, so a date due today is
    // not yet overdue.
    row.setValue("clc_zalegle", due.isValid() && due.date < m_today ? 1 : 0);
    // clc_pokaz is 1 when isListed lets the row through, given the newest contact date and the
    // pause days. filterCondition keeps only those rows.
    row.setValue("clc_pokaz",
                 isListed(due.date, due.date, row.value("KONTAKT_DATA").toDate(),
                          m_settings.pauseDays, m_today)
                     ? 1
                     : 0);
    setCustomerName(row);
    QStringList contact;
    // Blank numbers are skipped, so a customer with only a mobile and an e-mail gets "mobile,
    // e-mail" without empty gaps.
    for (const char *field : {"K_TEL", "K_TEL_KOM", "K_EMAIL"}) {
        const QString text = row.text(QString::fromLatin1(field)).trimmed();
        if (!text.isEmpty())
            contact << text;
    }
    row.setValue("clc_kontakt", contact.join(QStringLiteral(", ")));
    const QString town = row.text("K_MIEJSCOWOSC");
    QStringList address {
        addressLine(row.text("K_ULICA"), row.text("K_NR_DOMU"), row.text("K_NR_LOKALU"), town),
        postcodeLine(row.text("K_KOD_POCZTOWY"), town)};
    // Drops empty lines, since an empty text equals QString() here, so a missing street or
    // postcode leaves no stray ", ".
    address.removeAll(QString());
    row.setValue("clc_adres", address.join(QStringLiteral(", ")));
    QStringList allowed;
    // The channel member is a reference to the inline global constants, which outlive this loop.
    const struct
    {
        const char *field;
        const QString &channel;
        const char *consent;
    } channels[] = {{"clc_email", kChannelEmail, "ZGODA_EMAIL"},
                    {"clc_sms", kChannelSms, "ZGODA_SMS"},
                    {"clc_telefon", kChannelPhone, "ZGODA_TELEFON"},
                    {"clc_list", kChannelLetter, "ZGODA_LIST"}};
    for (const auto &c : channels) {
        // flag gives null when the customer never answered for the channel. consentAllows turns
        // that, or the newest flag, into the yes or no stored in clc_email and the other channel
        // fields.
        const bool ok = consentAllows(c.channel, flag(row, QString::fromLatin1(c.consent)));
        row.setValue(QString::fromLatin1(c.field), ok ? 1 : 0);
        if (ok)
            allowed << c.channel;
    }
    row.setValue("clc_zgody", allowed.join(QStringLiteral(", ")));
}

// A closed list is not read here. It picks up the new day when applyFilter opens it, because
// calcRow reads m_today.
void TdmfPrzypomnienia::setToday(const QDate &today)
{
    m_today = today;
    if (m_qryPrzypomnienia->isOpen())
        m_qryPrzypomnienia->refresh();
}

void TdmfPrzypomnienia::reloadSettings()
{
    m_settings = readReminderSettings(m_db);
    if (m_qryPrzypomnienia->isOpen())
        m_qryPrzypomnienia->refresh();
}

// Compares the calculated due date with a 'yyyy-MM-dd' text, and a negative withinDays counts as
// 0. For example, on 2026-05-10 with 30 days this gives "CLC_TERMIN <= '2026-06-09' AND CLC_POKAZ
// = 1", or "< '2026-05-10'" when only overdue rows are wanted. Kind 0 adds no PR_ID test.
QString TdmfPrzypomnienia::filterCondition(const DueFilter &filter, const QDate &today)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    QString condition = filter.overdueOnly
        ? QStringLiteral("CLC_TERMIN < '%1'").arg(today.toString(format))
        : QStringLiteral("CLC_TERMIN <= '%1'")
              .arg(today.addDays(std::max(0, filter.withinDays)).toString(format));
    condition += QStringLiteral(" AND CLC_POKAZ = 1");
    if (filter.kind > 0)
        condition += QStringLiteral(" AND PR_ID = %1").arg(filter.kind);
    return condition;
}

void TdmfPrzypomnienia::applyFilter(const DueFilter &filter)
{
    // The filter is set before opening, so the first read is already filtered.
    m_qryPrzypomnienia->setFilter(filterCondition(filter, m_today));
    if (!m_qryPrzypomnienia->isOpen())
        m_qryPrzypomnienia->open();
}

void TdmfPrzypomnienia::recordConsent(const ConsentEntry &e)
{
    // Always appends a row, so the history stays intact. An invalid time becomes the current
    // moment and an empty wording is stored as NULL.
    execQuery(m_db,
              QStringLiteral("INSERT INTO zgody (ZG_K_ID, ZG_KANAL, ZG_F_ZGODA, ZG_DATA, ZG_KTO,"
                             " ZG_SPOSOB, ZG_TRESC) VALUES (?, ?, ?, ?, ?, ?, ?)"),
              {e.customer, e.channel, e.given ? 1 : 0,
               e.when.isValid() ? e.when : QDateTime::currentDateTime(), e.who, e.how,
               e.wording.isEmpty() ? QVariant() : QVariant(e.wording)});
}

QHash<QString, bool> TdmfPrzypomnienia::latestConsents(int customer) const
{
    // Reads the rows oldest first, so each later row overwrites the channel's entry and the newest
    // remains. A channel the customer never answered is absent from the hash.
    QSqlQuery query = execQuery(m_db,
                                QStringLiteral("SELECT ZG_KANAL, ZG_F_ZGODA FROM zgody"
                                               " WHERE ZG_K_ID = ? ORDER BY ZG_DATA, ZG_ID"),
                                {customer});
    QHash<QString, bool> latest;
    while (query.next())
        latest.insert(query.value(0).toString(), query.value(1).toInt() != 0);
    return latest;
}

void TdmfPrzypomnienia::recordContact(const ContactEntry &e)
{
    // Kind 0 is stored as NULL and means the vehicle as a whole. An invalid date becomes the real
    // current date, not m_today. The maximum PRK_DATA per vehicle is what clc_pokaz pauses on.
    execQuery(m_db,
              QStringLiteral("INSERT INTO przypomnienia_kontakty (PRK_P_ID, PRK_PR_ID, PRK_DATA,"
                             " PRK_KANAL, PRK_KTO, PRK_UWAGI) VALUES (?, ?, ?, ?, ?, ?)"),
              {e.vehicle, e.kind > 0 ? QVariant(e.kind) : QVariant(),
               e.date.isValid() ? e.date : QDate::currentDate(), e.channel, e.who,
               e.note.isEmpty() ? QVariant() : QVariant(e.note)});
}

// The vehicle's row of the kind, made when it has none, with `assignments` ("PRP_X = ?") set
// to `values`.
void TdmfPrzypomnienia::updateState(int vehicle, int kind, const QString &assignments,
                                    QVariantList values) const
{
    // Makes sure the vehicle and kind have a row, inserting it when missing, so the following
    // UPDATE always finds one.
    execQuery(m_db,
              QStringLiteral("UPDATE OR INSERT INTO przypomnienia_pojazdy (PRP_P_ID, PRP_PR_ID)"
                             " VALUES (?, ?) MATCHING (PRP_P_ID, PRP_PR_ID)"),
              {vehicle, kind});
    // The assignment values fill the first placeholders and the two WHERE keys come last. values
    // is a copy, so the caller's list is untouched.
    values << vehicle << kind;
    execQuery(m_db,
              QStringLiteral("UPDATE przypomnienia_pojazdy SET %1"
                             " WHERE PRP_P_ID = ? AND PRP_PR_ID = ?")
                  .arg(assignments),
              values);
}

void TdmfPrzypomnienia::markDoneElsewhere(int vehicle, int kind, const QDate &date, int km)
{
    // A count of 0 or less is stored as NULL, meaning no odometer reading was given.
    updateState(vehicle, kind, QStringLiteral("PRP_INDZIEJ_DATA = ?, PRP_INDZIEJ_LICZNIK = ?"),
                {date, km > 0 ? QVariant(km) : QVariant()});
}

void TdmfPrzypomnienia::setStopped(int vehicle, int kind, bool stopped)
{
    updateState(vehicle, kind, QStringLiteral("PRP_F_WSTRZYMANE = ?"), {stopped ? 1 : 0});
}

void TdmfPrzypomnienia::setTypedDate(int vehicle, int kind, const QDate &date)
{
    // Stores the day the date was typed as m_today, not the real date. An invalid date clears both
    // columns.
    updateState(vehicle, kind, QStringLiteral("PRP_TERMIN = ?, PRP_TERMIN_WPISANO = ?"),
                {date.isValid() ? QVariant(date) : QVariant(),
                 date.isValid() ? QVariant(m_today) : QVariant()});
}

void TdmfPrzypomnienia::setSwitchedOn(int vehicle, int kind, bool on)
{
    updateState(vehicle, kind, QStringLiteral("PRP_F_WLACZONE = ?"), {on ? 1 : 0});
}

namespace {

QString csvField(const QString &text)
{
    // Quotes a field only when it holds a semicolon, a quote or a newline, and doubles any quote
    // inside. For example, a"b;c becomes "a""b;c".
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\""))
        + QLatin1Char('"');
}

} // namespace

// Goes through the dataset's current rows, that is, those the applied filter left. Each contact
// column is filled only when its channel is allowed. The date is written in ISO form, empty when
// there is none, and every line ends with CRLF.
QByteArray TdmfPrzypomnienia::csvOfShownRows() const
{
    const Dataset &q = *m_qryPrzypomnienia;
    const auto at = [&q](int row, const char *field) {
        return q.value(row, q.fieldIndex(QString::fromLatin1(field)));
    };
    QStringList lines {QStringLiteral("Nr rej.;Przypomnienie;Termin;Przy stanie licznika;"
                                      "Właściciel;Adres;Tel. kom.;E-mail")};
    for (int row = 0; row < q.rowCount(); ++row) {
        const bool letter = at(row, "clc_list").toInt() != 0;
        const bool sms = at(row, "clc_sms").toInt() != 0;
        const bool email = at(row, "clc_email").toInt() != 0;
        const QString mobile = sms ? at(row, "K_TEL_KOM").toString().trimmed() : QString();
        const QString mail = email ? at(row, "K_EMAIL").toString().trimmed() : QString();
        const QString address = letter ? at(row, "clc_adres").toString() : QString();
        if (mobile.isEmpty() && mail.isEmpty() && address.isEmpty())
            continue;
        const int km = at(row, "clc_km").toInt();
        lines << QStringList {csvField(at(row, "P_NR_REJ").toString()),
                              csvField(at(row, "PR_NAZWA").toString()),
                              at(row, "clc_termin").toDate().toString(Qt::ISODate),
                              km > 0 ? QString::number(km) : QString(),
                              csvField(at(row, "clc_klient").toString()),
                              csvField(address),
                              csvField(mobile),
                              csvField(mail)}
                     .join(QLatin1Char(';'));
    }
    // The byte-order mark lets a spreadsheet read the Polish letters as UTF-8.
    return QByteArray("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8()
        + QByteArray("\r\n");
}

QList<ReminderKindInfo> TdmfPrzypomnienia::kinds() const
{
    // Returns only active kinds, ordered by key, for the due list's kind choice.
    QSqlQuery query = execQuery(m_db,
                                QStringLiteral("SELECT PR_ID, PR_NAZWA, PR_RODZAJ FROM"
                                               " przypomnienia_rodzaje WHERE PR_F_AKTYWNY = 1"
                                               " ORDER BY PR_ID"));
    QList<ReminderKindInfo> kinds;
    while (query.next())
        kinds.append({.id = query.value(0).toInt(),
                      .name = query.value(1).toString(),
                      .type = ReminderKind::Type(query.value(2).toInt())});
    return kinds;
}

QList<int> TdmfPrzypomnienia::tiedItems(int kind) const
{
    QSqlQuery query = execQuery(m_db,
                                QStringLiteral("SELECT PRA_A_ID FROM przypomnienia_asortyment"
                                               " WHERE PRA_PR_ID = ? ORDER BY PRA_A_ID"),
                                {kind});
    QList<int> items;
    while (query.next())
        items << query.value(0).toInt();
    return items;
}

void TdmfPrzypomnienia::setTiedItems(int kind, const QList<int> &items)
{
    // Replaces the whole set of ties: all old ties are deleted first, then each item is inserted.
    // An empty list leaves the kind with no tied items.
    execQuery(m_db, QStringLiteral("DELETE FROM przypomnienia_asortyment WHERE PRA_PR_ID = ?"),
              {kind});
    for (int item : items)
        execQuery(m_db,
                  QStringLiteral("INSERT INTO przypomnienia_asortyment (PRA_PR_ID, PRA_A_ID)"
                                 " VALUES (?, ?)"),
                  {kind, item});
}

OdometerReading previousOrderReading(const QSqlDatabase &db, const QVariant &vehicle,
                                     const QDate &orderDate, const QVariant &orderKey)
{
    // A missing vehicle or an invalid order date gives an empty reading without querying.
    if (vehicle.isNull() || !orderDate.isValid())
        return {};
    // Only orders with a positive odometer count. A null orderKey (an order not yet saved) is
    // bound as INT_MAX, so every order of the same date counts as before it.
    QSqlQuery query = execQuery(
        db,
        QStringLiteral("SELECT FIRST 1 ZW_DATA, ZW_STAN_LICZNIKA FROM zlecenia_warsztatowe"
                       " WHERE ZW_P_ID = ? AND ZW_STAN_LICZNIKA > 0"
                       " AND (ZW_DATA < ? OR (ZW_DATA = ? AND ZW_ID < ?))"
                       " ORDER BY ZW_DATA DESC, ZW_ID DESC"),
        {vehicle, orderDate, orderDate, orderKey.isNull() ? QVariant(INT_MAX) : orderKey});
    if (!query.next())
        return {};
    return {.date = query.value(0).toDate(), .km = query.value(1).toInt()};
}

} // namespace garo
