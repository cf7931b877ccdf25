#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace garo {

// The pure rules of the service reminders: when a kind is due for a vehicle, how far a
// vehicle goes a day, which odometer readings to question, and which channels a customer's
// consents open.

// An odometer reading of a work order, or one the customer gave; km 0 is no reading.
struct OdometerReading
{
    QDate date = {};
    int km = 0;

    bool hasKm() const { return date.isValid() && km > 0; }
};

// Kilometres a day from the readings (in any order): from the earliest to the latest one by
// date, when there are at least two days apart and the odometer went up; otherwise
// `fallback` (the workshop's default).
double kmPerDay(const QList<OdometerReading> &readings, double fallback);

// A kind of reminder as the due rules see it.
struct ReminderKind
{
    enum Type { Interval = 0, TypedDate = 1, Seasons = 2 };
    Type type = Interval;
    int km = 0; // every km kilometres, 0 none
    int months = 0; // every so many months, 0 none
};

// The tyre seasons: the spring and autumn days of every year.
struct TyreSeasons
{
    int springMonth = 3, springDay = 15;
    int autumnMonth = 10, autumnDay = 15;
};

// Reads "MM-DD"; an unreadable text leaves `fallback` month and day.
TyreSeasons tyreSeasons(const QString &spring, const QString &autumn);

// The first season day after `day`.
QDate nextSeasonDay(const TyreSeasons &seasons, const QDate &day);

// What a vehicle has of one kind.
struct ReminderState
{
    OdometerReading done = {}; // the last fulfilment (a finished order, or done elsewhere)
    OdometerReading first = {}; // the vehicle's earliest reading
    OdometerReading latest = {}; // its latest reading
    QDate typedDate = {}; // the date typed for the vehicle (TypedDate kinds)
    QDate typedOn = {}; // the day it was typed
    bool switchedOn = false; // Seasons: switched on without a fulfilment
};

// When a kind falls due for a vehicle, and at what odometer reading when kilometres decide.
struct DueDate
{
    QDate date = {};
    int km = 0;
    bool byKm = false; // the kilometres come first

    bool isValid() const { return date.isValid(); }
};

// The due date, invalid when the kind is not due for the vehicle (no typed date, or one
// fulfilled since it was typed; no reading to count from; a tyre kind the vehicle never had).
// An interval counts from the last fulfilment, else from the vehicle's first reading; its
// kilometres become a date through `kmADay` from the latest reading. A season kind falls due
// on the first season day after its last fulfilment; switched on without one, on the next
// season day from `today`.
DueDate dueDate(const ReminderKind &kind, const ReminderState &state, double kmADay,
                const TyreSeasons &seasons, const QDate &today);

// The rows the due list shows: due by `horizon` (inclusive), and not contacted within the
// last `pauseDays` days.
bool isListed(const QDate &due, const QDate &horizon, const QDate &lastContact, int pauseDays,
              const QDate &today);

// The kilometres a day beyond which two readings are taken for a mistyped one.
inline constexpr int kMaxKmPerDay = 1500;

// Why a work order's odometer reading looks wrong next to the previous order of the vehicle
// (by order date), as a question to save it anyway; empty when it does not.
QString odometerQuestion(const OdometerReading &previous, const OdometerReading &current);

// The channels of commercial communication, as kept in zgody.ZG_KANAL.
inline const QString kChannelEmail = QStringLiteral("e-mail");
inline const QString kChannelSms = QStringLiteral("SMS");
inline const QString kChannelPhone = QStringLiteral("telefon");
inline const QString kChannelLetter = QStringLiteral("list");

// Whether a reminder may go by `channel`, given the latest consent row of the customer for it
// (none: never recorded). Electronic channels and the telephone need consent given; a letter
// may go unless the customer objected.
bool consentAllows(const QString &channel, std::optional<bool> latest);

// The texts a reminder is sent with, the workshop's own in the settings: {nr_rej},
// {pojazd}, {przypomnienie}, {termin}, {warsztat} and {telefon} stand for the values.
QString defaultReminderSubject();
QString defaultReminderBody();
// `text` with every {name} of `values` put in; unknown names stay as they are.
QString fillTemplate(QString text, const QHash<QString, QString> &values);

} // namespace garo
