#pragma once

#include "data/config.h"
#include "modules/secrets/secretstore.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// Where garo sends invoices and how: the environment and the switch "send on issue" are the
// workshop's (the settings table, shared by every workstation); the KSeF token is kept per
// workstation (the desktop's secret store, or a file beside garo.ini that only its user can
// read), never in the database.
namespace garo {

enum class KsefEnvironment { Test, Demo, Production, Custom };

struct KsefEnvironmentInfo
{
    KsefEnvironment environment;
    QString key = {}; // as stored in the settings table
    QString name = {}; // as the settings window lists it
    QString apiBase = {}; // the API's base address, requests' paths follow it
    QString qrBase = {}; // the base of the verification links printed on invoices
};

// The Ministry's environments and, last, the address of a stand-in (tests only).
const QList<KsefEnvironmentInfo> &ksefEnvironments();
const KsefEnvironmentInfo &ksefEnvironment(KsefEnvironment environment);

struct KsefSettings
{
    KsefEnvironment environment = KsefEnvironment::Test;
    QString customAddress = {}; // the API base of KsefEnvironment::Custom
    bool sendOnIssue = false;

    QString apiBase() const;
    QString qrBase() const;
};

// Keys of the settings table.
inline const QString kKsefEnvironmentKey = QStringLiteral("ksef.srodowisko");
inline const QString kKsefCustomAddressKey = QStringLiteral("ksef.adres");
inline const QString kKsefSendOnIssueKey = QStringLiteral("ksef.wysylaj_od_razu");

// DbError when the database refuses.
KsefSettings readKsefSettings(const QSqlDatabase &db);
void writeKsefSettings(const QSqlDatabase &db, const KsefSettings &settings);

// The workstation's token file: beside garo.ini.
QString ksefTokenPath(const Config &config);
// The token kept for `path` (the desktop's secret store, or the file itself where there is
// none); empty when there is none.
QString readKsefToken(const QString &path);
// Keeps `token` for `path` as secretstore.h says; an empty token removes it. Raises Error when
// it cannot be kept.
void writeKsefToken(const QString &path, const QString &token);
WorkstationSecret ksefTokenSecret(const QString &path);
// The token as a window shows it: dots, after its first four characters when it is long.
QString maskedKsefToken(const QString &token);

// The NIP of the workshop's own record (garo.ini's k_ua_id), digits only: the context KSeF is
// asked for. Empty when the record has none.
QString workshopNip(const QSqlDatabase &db, const Config &config);

} // namespace garo
