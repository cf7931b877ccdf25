/*
 * Keeps the workshop's planned service bookings. qryPlanUs lists them with service point,
 * mechanic, vehicle, make and customer joined in, but its own INSERT, UPDATE and DELETE write
 * planowane_uslugi alone. qryPojazd is a detail of qryPlanUs following the current booking's
 * vehicle, and the vehicle-owner dataset is built on top of qryPojazd. clashOfCurrent looks for
 * another booking at the same point whose time overlaps the current row's, using bookingsOverlap
 * as the single rule. doubleBookingQuestion turns a clash it finds into a question for the user.
 */
#include "dmfplanus.h"

#include "data/config.h"
#include "data/connection.h"
#include "data/errorrules.h"
#include "data/format.h"
#include "data/rules.h"
#include "modules/customers/vehicleowner.h"

#include <QDateTime>
#include <QSqlQuery>

namespace garo {

namespace {

// Outer joins all through: a booking without mechanic, service point or vehicle is listed.
const char *const kBookingsSql
    = "SELECT pu_id, pu_data, pu_data_rejestr, pu_mch_id, pu_pus_id, pu_p_id, pu_notatka,"
      " pu_dane_klienta, pu_czas_trwania, pus_nazwa, mch_imie, mch_nazwisko, p_nr_rej,"
      " m_nazwa, k_nazwa, k_imie, k_nazwisko"
      " FROM planowane_uslugi"
      " LEFT OUTER JOIN punkty_uslugowe ON pu_pus_id = pus_id"
      " LEFT OUTER JOIN mechanicy ON pu_mch_id = mch_id"
      " LEFT OUTER JOIN pojazdy ON pu_p_id = p_id"
      " LEFT OUTER JOIN marki ON p_m_id = m_id"
      " LEFT OUTER JOIN kontrahenci ON p_k_id = k_id";

const char *const kInsertSql
    = "INSERT INTO planowane_uslugi (pu_id, pu_data, pu_data_rejestr, pu_mch_id, pu_pus_id,"
      " pu_p_id, pu_notatka, pu_dane_klienta, pu_czas_trwania)"
      " VALUES (:PU_ID, :PU_DATA, :PU_DATA_REJESTR, :PU_MCH_ID, :PU_PUS_ID, :PU_P_ID,"
      " :PU_NOTATKA, :PU_DANE_KLIENTA, :PU_CZAS_TRWANIA)";

// The key appears only in the WHERE clause; PU_ID is not among the columns changed.
const char *const kModifySql
    = "UPDATE planowane_uslugi SET pu_data = :PU_DATA, pu_data_rejestr = :PU_DATA_REJESTR,"
      " pu_mch_id = :PU_MCH_ID, pu_pus_id = :PU_PUS_ID, pu_p_id = :PU_P_ID,"
      " pu_notatka = :PU_NOTATKA, pu_dane_klienta = :PU_DANE_KLIENTA,"
      " pu_czas_trwania = :PU_CZAS_TRWANIA WHERE pu_id = :OLD_PU_ID";

const char *const kDeleteSql = "DELETE FROM planowane_uslugi WHERE pu_id = :OLD_PU_ID";

const char *const kVehicleSql
    = "SELECT p_id, p_k_id, p_nr_rej, p_nr_nadwozia, p_nr_silnika, m_nazwa, p_model"
      " FROM pojazdy INNER JOIN marki ON p_m_id = m_id WHERE p_id = :pu_p_id";

// Only whether point 1 exists is asked; the answer decides a new booking's default point.
const char *const kServicePointSql = "SELECT pus_id FROM punkty_uslugowe WHERE pus_id = 1";

// The other bookings of a point (1) than a booking (2) that may overlap its time, from its start
// (4) to its end (3); whether they do is decided in the program, by one rule for both ends.
const char *const kClashSql
    = "SELECT pu_id, pu_data, pu_czas_trwania, pus_nazwa, p_nr_rej, pu_dane_klienta, pu_notatka"
      " FROM planowane_uslugi"
      " LEFT OUTER JOIN punkty_uslugowe ON pu_pus_id = pus_id"
      " LEFT OUTER JOIN pojazdy ON pu_p_id = p_id"
      " WHERE pu_pus_id = ? AND pu_id <> ? AND pu_data <= ?"
      " AND pu_data + COALESCE(pu_czas_trwania, 0) / 24.0 >= ?"
      " ORDER BY pu_data, pu_id";

// Negative durations count as zero; 1.5 hours gives 5 400 000 ms.
QDateTime endOf(const QDateTime &start, double hours)
{
    return start.addMSecs(qint64(std::max(hours, 0.0) * 3600.0 * 1000.0));
}

} // namespace

bool bookingsOverlap(const QDateTime &aStart, double aHours, const QDateTime &bStart, double bHours)
{
    // Two bookings starting at the same moment always clash, even when both have no duration.
    if (aStart == bStart)
        return true;
    const QDateTime aEnd = endOf(aStart, aHours);
    const QDateTime bEnd = endOf(bStart, bHours);
    // A booking of no duration lies inside the other one, or at its start.
    if (aEnd == aStart)
        return bStart <= aStart && aStart < bEnd;
    // A zero-length booking at 12:30 lies inside one from 12:00 lasting 1 h, while one at 13:00,
    // the other's end, does not.
    if (bEnd == bStart)
        return aStart <= bStart && bStart < aEnd;
    // Bookings that only touch do not overlap: 10:00 for 2 h against 12:00 for 1 h passes 10:00 <
    // 13:00 but fails 12:00 < 12:00.
    return aStart < bEnd && bStart < aEnd;
}

QString doubleBookingQuestion(const BookingClash &clash)
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
    QString when = clash.start.toString(format);
    const QDateTime end = endOf(clash.start, clash.hours);
    // A booking of no duration shows only its start. An end on the same day adds just its time, as
    // in "10:00–12:00"; an end on a later day adds the full date and time.
    if (end != clash.start)
        when += QStringLiteral("–")
            + end.toString(end.date() == clash.start.date() ? QStringLiteral("HH:mm") : format);
    return QStringLiteral("Punkt %1 jest już zarezerwowany na %2 (%3). Zapisać mimo to?")
        .arg(clash.point.trimmed(), when, clash.what);
}

TdmfPlanUs::TdmfPlanUs(const QSqlDatabase &db, QObject *parent)
    : QObject(parent)
{
    setObjectName("dmfPlanUs");
    // Each dataset gets this module as its parent and is deleted with it.
    auto make = [&](const char *name, const char *sql) {
        auto *q = new Dataset(db, QString::fromLatin1(sql), this);
        q->setObjectName(QString::fromLatin1(name));
        return q;
    };

    m_qryPlanUs = make("qryPlanUs", kBookingsSql);
    Dataset &pu = *m_qryPlanUs;
    declareFields(pu,
                  {
                      {.name = "PU_ID", .label = "Nr sys.", .required = true},
                      {.name = "PU_DATA",
                       .label = "Data i czas usługi",
                       .format = "yyyy-mm-dd hh:nn",
                       .required = true},
                      {.name = "PU_DATA_REJESTR",
                       .label = "Data rejestracji",
                       .format = "yyyy-mm-dd hh:nn",
                       .required = true},
                      {.name = "PU_MCH_ID", .label = "Mechanik"},
                      {.name = "PU_PUS_ID", .label = "Punkt obsługowy"},
                      {.name = "PU_P_ID", .label = "Pojazd"},
                      {.name = "PU_NOTATKA", .label = "Opis usługi", .multiLine = true},
                      {.name = "PU_DANE_KLIENTA", .label = "Klient - notatka", .multiLine = true},
                      {.name = "PU_CZAS_TRWANIA", .label = "Czas trwania", .format = kAmountFormat},
                  });
    // The joined names are shown only; a save writes planowane_uslugi alone.
    declareFields(pu,
                  {
                      {.name = "PUS_NAZWA", .label = "Punkt obsługowy"},
                      {.name = "MCH_IMIE", .label = "Imię mechanika"},
                      {.name = "MCH_NAZWISKO", .label = "Nazwisko mechanika"},
                      {.name = "P_NR_REJ", .label = "Nr rejestracyjny"},
                      {.name = "K_NAZWA", .label = "Skrót"},
                      {.name = "K_IMIE", .label = "Imię"},
                      {.name = "K_NAZWISKO", .label = "Nazwisko"},
                      {.name = "M_NAZWA", .label = "Marka"},
                  });
    // Marks every field from PUS_NAZWA to the last declared as read-only. This relies on the
    // joined fields being declared after the table's own, and it runs before the calculated fields
    // are added.
    for (int i = pu.fieldIndex("PUS_NAZWA"); i < pu.fieldCount(); ++i)
        pu.field(i).setReadOnly(true);
    pu.addCalculatedField("clc_mechanik", FieldType::Text, 40).setLabel("Mechanik");
    pu.addCalculatedField("clc_klient", FieldType::Text, 40).setLabel("Klient");
    // clc_mechanik is built from the mechanic's first name and surname per row; the customer name
    // is left to setCustomerName.
    pu.setCalcHandler([](CalcRow &row) {
        row.setValue("clc_mechanik",
                     surnameAndInitial(row.text("MCH_IMIE"), row.text("MCH_NAZWISKO")));
        setCustomerName(row);
    });
    pu.setUpdateStatements(kInsertSql, kModifySql, kDeleteSql);
    // A new booking takes its key from the generator g_planowane_uslugi and the current time as
    // both service and registration time. It also gets a duration of 1, read as hours by
    // clashOfCurrent, and the default point.
    pu.setAfterInsert([this](Dataset &ds) {
        ds.setValue("PU_ID", nextKey("g_planowane_uslugi", ds.database()));
        const QDateTime now = QDateTime::currentDateTime();
        ds.setValue("PU_DATA", now);
        ds.setValue("PU_DATA_REJESTR", now);
        ds.setValue("PU_CZAS_TRWANIA", 1);
        ds.setValue("PU_PUS_ID", defaultServicePoint());
    });
    pu.setSort("PU_DATA");
    pu.setPostErrorHandler(postErrorRule("Planowana usługa"));
    pu.setDeleteErrorHandler(deleteErrorRule("planowanej usługi"));

    m_qryPojazd = make("qryPojazd", kVehicleSql);
    declareFields(*m_qryPojazd,
                  {
                      {.name = "P_ID", .label = "Nr sys."},
                      {.name = "P_K_ID", .label = "Klient"},
                      {.name = "P_NR_REJ", .label = "Nr rejestracyjny"},
                      {.name = "P_NR_NADWOZIA", .label = "Nr nadwozia"},
                      {.name = "P_NR_SILNIKA", .label = "Nr silnika"},
                      {.name = "M_NAZWA", .label = "Marka"},
                      {.name = "P_MODEL", .label = "Model"},
                  });
    // Makes qryPojazd a detail of qryPlanUs, linking PU_P_ID to P_ID.
    m_qryPojazd->setMaster(m_qryPlanUs, "PU_P_ID", "P_ID");

    m_qryKontrah = makeVehicleOwner(db, m_qryPojazd, this);
}

QVariant TdmfPlanUs::defaultServicePoint() const
{
    // A workshop that removed or renumbered its points still books: the point stays empty
    // (the column allows it) rather than the save being refused by the reference.
    QSqlQuery query(m_qryPlanUs->database());
    // A failed query raises an error instead of quietly leaving the point empty.
    if (!execChecked(query, QString::fromLatin1(kServicePointSql)))
        throwDbError(query);
    // Returns 1 when that point exists, otherwise a null value that leaves the new booking without
    // a point.
    return query.next() ? QVariant(1) : QVariant();
}

std::optional<BookingClash> TdmfPlanUs::clashOfCurrent() const
{
    const Dataset &pu = *m_qryPlanUs;
    const QVariant point = pu.value("PU_PUS_ID");
    const QDateTime start = pu.value("PU_DATA").toDateTime();
    // Without a point or a valid start there is nothing to clash with, so no query runs.
    if (point.isNull() || !start.isValid())
        return std::nullopt;
    const double hours = pu.value("PU_CZAS_TRWANIA").toDouble();
    QSqlQuery query(pu.database());
    query.setForwardOnly(true);
    if (!query.prepare(QString::fromLatin1(kClashSql)))
        throwDbError(query.lastError());
    query.addBindValue(point);
    // Excludes the booking itself; toInt gives 0 for a null key.
    query.addBindValue(pu.value("PU_ID").toInt());
    // The SQL only narrows the rows. For 10:00 lasting 2 h it fetches bookings starting by 12:00
    // and ending at or after 10:00, a day being 24 hours as in endOf. That includes ones that
    // merely touch, which bookingsOverlap then drops.
    query.addBindValue(endOf(start, hours));
    query.addBindValue(start);
    if (!query.exec())
        throwDbError(query.lastError());
    // Rows arrive sorted by start and key, so the earliest overlapping booking is the one
    // reported.
    while (query.next()) {
        const QDateTime otherStart = query.value(1).toDateTime();
        const double otherHours = query.value(2).toDouble();
        if (!bookingsOverlap(start, hours, otherStart, otherHours))
            continue;
        QString what = query.value(4).toString().trimmed();
        // The clash is named by the other booking's registration number, else its customer note,
        // else its service note, both shortened; failing all three, by its key.
        for (int column : {5, 6}) {
            if (what.isEmpty())
                what = abbreviated(query.value(column).toString().simplified());
        }
        if (what.isEmpty())
            what = QStringLiteral("Nr sys. %1").arg(query.value(0).toInt());
        // The point name is returned untrimmed; doubleBookingQuestion trims it.
        return BookingClash {.point = query.value(3).toString(),
                             .start = otherStart,
                             .hours = otherHours,
                             .what = what};
    }
    return std::nullopt;
}

} // namespace garo
