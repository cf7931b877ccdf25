#pragma once

#include "vatregister.h"

#include <QByteArray>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The sales side of the monthly JPK_V7M(3) file: the header, the taxpayer, one SprzedazWiersz
// per document of the sales register and its control sums; the purchases empty and no
// declaration (the accountant adds both). Validated against the schema shipped with the program
// before it is written.
namespace garo {

inline const QString kJpkNamespace = QStringLiteral("http://crd.gov.pl/wzor/2025/12/19/14090/");
inline const QString kJpkTypesNamespace
    = QStringLiteral("http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/09/13/eD/DefinicjeTypy/");

// The keys of the JPK data in the settings table.
inline const QString kJpkPersonSetting = QStringLiteral("jpk.osoba_fizyczna"); // "1" or "0"
inline const QString kJpkFirstNameSetting = QStringLiteral("jpk.imie");
inline const QString kJpkSurnameSetting = QStringLiteral("jpk.nazwisko");
inline const QString kJpkBirthDateSetting = QStringLiteral("jpk.data_urodzenia"); // ISO date
inline const QString kJpkFullNameSetting = QStringLiteral("jpk.pelna_nazwa");
inline const QString kJpkEmailSetting = QStringLiteral("jpk.email");
inline const QString kJpkTaxOfficeSetting = QStringLiteral("jpk.kod_urzedu");
inline const QString kJpkReverseChargeSetting = QStringLiteral("jpk.pole_oo");

// The fields a seller's domestic reverse charge ("oo") may be given to; the schema has none of
// its own (K_31/K_32 are the buyer's), so the accountant chooses. Empty: not chosen.
inline const QStringList kJpkReverseChargeFields
    = {QStringLiteral("K_10"), QStringLiteral("K_11"), QStringLiteral("K_13")};

// The taxpayer (Podmiot1) and the choices of the file, as kept in the settings table.
struct JpkSettings
{
    bool person = true; // OsobaFizyczna; otherwise OsobaNiefizyczna
    QString nip = {}; // the workshop's own, from its customer record
    QString firstName = {};
    QString surname = {};
    QDate birthDate = {};
    QString fullName = {}; // of a firm
    QString email = {};
    QString taxOfficeCode = {}; // KodUrzedu: four digits of the schema's list
    QString reverseChargeField = {}; // one of kJpkReverseChargeFields, or empty
};

// The settings as kept; the NIP, and the names not kept yet, from the workshop's customer
// record `workshopKey` (k_ua_id of garo.ini).
JpkSettings readJpkSettings(const QSqlDatabase &db, int workshopKey);
// Keeps the settings (not the NIP: it is the workshop's own).
void writeJpkSettings(const QSqlDatabase &db, const JpkSettings &settings);
// What is missing or wrong in the settings, in Polish; empty when a file can be made.
QStringList jpkSettingsProblems(const JpkSettings &settings);

// The tax offices of the schema's list: "1471" → "Urząd Skarbowy Warszawa-Mokotów", in the
// list's order.
QList<std::pair<QString, QString>> jpkTaxOffices();

// True for a KSeF number as the schema's pattern has it ("NIP-YYYYMMDD-" 12 hexadecimal
// digits, optionally split by "-", "-" and two hexadecimal digits).
bool isKsefNumber(const QString &text);

// Keeps the KSeF marks of invoice `invoiceKey`: issued during an announced failure of KSeF
// (OFF), and the KSeF number typed for an invoice uploaded to KSeF by hand (empty: none).
// Raises Error when the number does not have the form of a KSeF number.
void setInvoiceKsefMarks(const QSqlDatabase &db, int invoiceKey, bool failure,
                         const QString &typedNumber);

// The marks setInvoiceKsefMarks() keeps.
struct InvoiceKsefMarks
{
    bool failure = false;
    QString typedNumber = {};
};
InvoiceKsefMarks readInvoiceKsefMarks(const QSqlDatabase &db, int invoiceKey);

// The K_ fields of one row in the order of the schema: "K_19" → net. Raises Error naming the
// document when it cannot be placed (an "oo" sale while no field is chosen for it).
QList<std::pair<QString, Decimal>> jpkRowFields(const RegisterRow &row,
                                                const QString &reverseChargeField);
// The tax a row adds to PodatekNalezny (K_16 + K_18 + K_20 for these rows).
Decimal jpkRowTax(const RegisterRow &row);

// The whole document for `reg`: CelZlozenia `purpose` (1 first, 2 a correction), made at
// `created`. Raises Error naming the first document that cannot be exported (no KSeF number
// while it should have one, a firm without a tax number, an "oo" sale not placed), and with
// jpkSettingsProblems().
QByteArray jpkSalesDocument(const SalesRegister &reg, const JpkSettings &settings, int purpose,
                            const QDateTime &created);

// What the JPK_V7M(3) schema (shipped with the program, never fetched) finds wrong with
// `xml`; empty when it is valid.
QStringList jpkSchemaErrors(const QByteArray &xml);

// CelZlozenia of the next export of the month: 2 once it was exported before.
int jpkPurpose(const QSqlDatabase &db, const QDate &month);
// The times the month was exported, the latest first.
QList<QDateTime> jpkExports(const QSqlDatabase &db, const QDate &month);

struct JpkExportResult
{
    int purpose = 1;
    int rows = 0;
    Decimal tax = {}; // PodatekNalezny
};
// Writes the month's file to `path`: reads the register, makes the document, validates it and
// only then writes it (through a temporary file: nothing is left under `path` on failure),
// and records the export. Raises Error with a Polish text when refused or not written.
JpkExportResult exportJpkSales(const QSqlDatabase &db, const JpkSettings &settings,
                               const QDate &month, const QString &path,
                               const QDateTime &created = {});

} // namespace garo
