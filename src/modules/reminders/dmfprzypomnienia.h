#pragma once

#include "data/dataset.h"
#include "reminderrules.h"

#include <QDate>
#include <QHash>
#include <QObject>

namespace garo {

// Keys of the settings table and their defaults.
inline const QString kReminderKmPerDayKey = QStringLiteral("przypomnienia.km_dziennie");
inline const QString kReminderPauseKey = QStringLiteral("przypomnienia.dni_po_kontakcie");
inline const QString kReminderSpringKey = QStringLiteral("przypomnienia.opony_wiosna");
inline const QString kReminderAutumnKey = QStringLiteral("przypomnienia.opony_jesien");
inline const QString kConsentWordingKey = QStringLiteral("zgody.tresc");
inline const QString kReminderSubjectKey = QStringLiteral("przypomnienia.temat");
inline const QString kReminderBodyKey = QStringLiteral("przypomnienia.tresc");

// The workshop's reminder settings.
struct ReminderSettings
{
    double kmPerDay = 40; // a vehicle with fewer than two readings
    int pauseDays = 14; // a contacted row leaves the due list for so many days
    TyreSeasons seasons = {};
    QString consentWording = {}; // shown to a customer asked for consent
    QString subject = {}; // of a reminder e-mail (see fillTemplate())
    QString body = {};
};
ReminderSettings readReminderSettings(const QSqlDatabase &db);
void writeReminderSettings(const QSqlDatabase &db, const ReminderSettings &settings);

// The wording a consent is asked with when the workshop has set none.
QString defaultConsentWording();

// The built-in kinds' keys.
enum BuiltInReminder {
    kReminderInspection = 1,
    kReminderOcPolicy = 2,
    kReminderOilChange = 3,
    kReminderTyres = 4,
};

// What the due list shows of it.
struct DueFilter
{
    bool overdueOnly = false; // "zaległe"
    int withinDays = 30; // "w ciągu … dni" (overdue ones included)
    int kind = 0; // PR_ID, 0 every kind
};

struct ReminderKindInfo
{
    int id = 0;
    QString name = {};
    ReminderKind::Type type = ReminderKind::Interval;
};

// One consent as a customer gives or withdraws it.
struct ConsentEntry
{
    int customer = 0;
    QString channel = {}; // kChannelEmail ...
    bool given = false; // for kChannelLetter false is the objection
    QString who = {};
    QString how = {}; // "na piśmie", "w warsztacie", "e-mailem"
    QString wording = {};
    QDateTime when = {}; // now when invalid
};

// One contact made about a vehicle's reminder.
struct ContactEntry
{
    int vehicle = 0;
    int kind = 0; // 0: about the vehicle as a whole
    QDate date = {};
    QString channel = {}; // "telefon", "list", "e-mail", "SMS"
    QString who = {};
    QString note = {};
};

// The service reminders: the due list, the vehicles' reminder state, contacts and consents.
class TdmfPrzypomnienia : public QObject
{
    Q_OBJECT
public:
    explicit TdmfPrzypomnienia(const QSqlDatabase &db, QObject *parent = nullptr);

    // One row per vehicle and active kind that is not stopped, with the owner, the last
    // fulfilment, readings, the last contact and the latest consent per channel; calculated:
    // clc_termin (the due date), clc_km (the odometer reading due, 0 none), clc_zalegle,
    // clc_klient, clc_kontakt (telephone and e-mail), clc_zgody, clc_pokaz (1 when not
    // contacted within the pause), clc_list, clc_email, clc_sms, clc_telefon (1 where
    // consent allows).
    Dataset *qryPrzypomnienia() const { return m_qryPrzypomnienia; }

    // The day the due dates are counted from (today by default); the rows are read again.
    void setToday(const QDate &today);
    QDate today() const { return m_today; }
    // Shows the rows `filter` lets through (opening the list when closed).
    void applyFilter(const DueFilter &filter);
    static QString filterCondition(const DueFilter &filter, const QDate &today);

    ReminderSettings settings() const { return m_settings; }
    // Reads the settings again (after the settings window saved them).
    void reloadSettings();

    // The consents and their history of a customer, newest first.
    Dataset *qryZgody() const { return m_qryZgody; }
    void recordConsent(const ConsentEntry &entry);
    // The latest consent row per channel of a customer.
    QHash<QString, bool> latestConsents(int customer) const;

    void recordContact(const ContactEntry &entry);
    // "wykonano gdzie indziej": counted as a fulfilment with the date and odometer given.
    void markDoneElsewhere(int vehicle, int kind, const QDate &date, int km);
    // Stopped (sold, scrapped) or started again.
    void setStopped(int vehicle, int kind, bool stopped);
    // The typed date of an inspection or OC kind; an invalid date clears it.
    void setTypedDate(int vehicle, int kind, const QDate &date);
    // A season kind for a vehicle without a fulfilment.
    void setSwitchedOn(int vehicle, int kind, bool on);

    // The shown rows of the due list as CSV for a letter merge or an SMS gateway (UTF-8,
    // semicolons): the address only where letters may go, the mobile number only with SMS
    // consent, the e-mail only with e-mail consent; a row that allows none is left out.
    QByteArray csvOfShownRows() const;

    // The active reminder kinds, for the due list's choices.
    QList<ReminderKindInfo> kinds() const;

    // The reminder kinds for the settings window, edited in its grid: a new one counts every
    // PR_KM km and/or PR_MIESIACE months; POZYCJE lists the codes of its tied items. The four
    // built-in kinds are never deleted.
    Dataset *qryRodzaje() const { return m_qryRodzaje; }
    // Ties the kind to the catalogue items whose codes `codes` lists (separated by commas or
    // blanks); raises Error naming a code the catalogue does not have, tying nothing then.
    void setTiedCodes(int kind, const QString &codes);

    // The catalogue items tied to a kind.
    QList<int> tiedItems(int kind) const;
    void setTiedItems(int kind, const QList<int> &items);

private:
    void updateState(int vehicle, int kind, const QString &assignments, QVariantList values) const;
    void declareKinds(const QSqlDatabase &db);
    void calcRow(CalcRow &row) const;

    QSqlDatabase m_db;
    QDate m_today;
    ReminderSettings m_settings;
    Dataset *m_qryPrzypomnienia;
    Dataset *m_qryZgody;
    Dataset *m_qryRodzaje;
};

// The odometer reading of the vehicle's order before the one being saved (by order date,
// another order of that date with a lower key counting as before); none when it has none.
OdometerReading previousOrderReading(const QSqlDatabase &db, const QVariant &vehicle,
                                     const QDate &orderDate, const QVariant &orderKey);

} // namespace garo
