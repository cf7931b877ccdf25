#pragma once

#include "data/decimal.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <array>

// The sales VAT register (ewidencja sprzedaży VAT) of a month: every invoice and correction
// whose VAT falls in that month, with its net and VAT per rate. The printout, the CSV file and
// the JPK_V7M rows all read it, so they never differ.
namespace garo {

// The columns of the register, one per kind of sale.
enum class RegisterRate {
    Basic, // 23 % (22 % before 2011)
    Reduced, // 8 % (7 %)
    Reduced2, // 5 %
    Zero, // 0 % at home
    Exempt, // zw
    OutsideCountry, // np I: outside Poland
    EuService, // np II: a service to an EU business (art. 100 ust. 1 pkt 4)
    ReverseCharge, // oo: the buyer settles the VAT
};
inline constexpr int kRegisterRates = 8;
// "23%", "8%", "5%", "0%", "zw", "np I", "np II", "oo".
QString registerRateTitle(RegisterRate rate);
// True for the rates that carry VAT of their own (23, 8 and 5 %).
bool rateHasVat(RegisterRate rate);

using RateAmounts = std::array<Decimal, kRegisterRates>;

// How a document stands towards KSeF when the register is made.
enum class KsefMark {
    Number, // KSeF gave it a number (or the user typed one for an invoice uploaded by hand)
    Failure, // issued during an announced failure of KSeF (OFF)
    OutsideKsef, // issued before the workshop's KSeF start date (BFK)
    Missing, // none of the above: it still waits to be sent
};

// What the register needs to know of a document to place it in a month.
struct DocumentDates
{
    QDate issue = {}; // FV_DATA
    QDate sale = {}; // FV_DATA_SPRZEDAZY; null: the issue date
    bool correction = false;
    // Of a correction: its kind (FV_KOR_TYP: 1 at the corrected invoice's date, 2 at its own,
    // 3 at another date), the sale date of the invoice it corrects and its net difference.
    int correctionType = 2;
    QDate correctedSale = {};
    Decimal netDifference = {};
    Decimal vatDifference = {};
};
// The first day of the month whose register holds the document: an invoice that of its sale
// date; a correction that reduces the base (or the tax) that of its own issue; one that raises
// it and whose cause existed from the start (type 1) that of the corrected sale; any other
// that of its own issue.
QDate registerMonth(const DocumentDates &dates);

// One document of the register.
struct RegisterRow
{
    int key = 0; // FV_ID
    QString number = {}; // FV_NR
    QDate issueDate = {};
    QDate saleDate = {}; // the issue date when none was stored
    bool correction = false;
    QString correctedNumber = {}; // of a correction: the invoice it corrects
    QString buyerName = {};
    // The buyer's tax number without its country prefix, or "BRAK"; and the prefix for an EU
    // VAT number or a foreign tax number ("PL" for a Polish NIP; empty for "BRAK").
    QString buyerId = {};
    QString buyerCountry = {};
    KsefMark ksefMark = KsefMark::Missing;
    QString ksefNumber = {}; // with KsefMark::Number
    QString ksefStatus = {}; // with KsefMark::Missing: how far sending has gone ("do wysłania")
    bool gtu07 = false; // FV_F_GTU07
    RateAmounts net = {}; // per RegisterRate; differences for a correction
    RateAmounts vat = {};

    Decimal netTotal() const;
    Decimal vatTotal() const;
    // What the KSeF column of the register says: the number, or why there is none.
    QString ksefText() const;
};

struct SalesRegister
{
    int year = 0;
    int month = 0;
    QList<RegisterRow> rows = {}; // by sale date, then by number
    RateAmounts net = {}; // sums of the rows, per rate
    RateAmounts vat = {};
    Decimal netTotal() const;
    Decimal vatTotal() const;
};

// The settings the register reads (table ustawienia).
inline const QString kKsefStartSetting = QStringLiteral("jpk.ksef_od");

// Reads the register of `month` (any day of it). Raises Error naming a document whose rate
// the register cannot place, DbError when the database refuses.
SalesRegister readSalesRegister(const QSqlDatabase &db, const QDate &month);

// The sum of `amounts` over every rate.
Decimal sumOf(const RateAmounts &amounts);

// "JPK_V7M_2027-01_sprzedaz" + `extension` (".csv", ".pdf", ".xml").
QString registerFileName(const QDate &month, const QString &extension);

// The register as a Polish spreadsheet reads it: UTF-8 with a BOM, semicolons, decimal commas,
// a net and a VAT column per rate (net only for those without VAT), one line per document and
// a line of totals.
QByteArray salesRegisterCsv(const SalesRegister &reg);
// "1234,50", "-0,05": a decimal comma, two places, no thousands separator.
QString csvAmount(const Decimal &amount);

} // namespace garo
