#pragma once

#include "data/rules.h"

#include <QString>

#include <optional>

// Pure rules of the structured invoice (FA(3) XML for KSeF): tax numbers, bank accounts, the
// VAT rates of the dictionary, the split-payment rule, number texts and file names.
namespace garo {

// The sums of an FA(3) invoice a rate contributes to.
enum class KsefRateBucket {
    Basic, // P_13_1 / P_14_1: 23 % (22 % before 2011)
    Reduced, // P_13_2 / P_14_2: 8 % (7 %)
    Reduced2, // P_13_3 / P_14_3: 5 %
    Zero, // P_13_6_1: 0 % at home
    Exempt, // P_13_7: zwolnione
    NotSubject, // P_13_8: niepodlegające opodatkowaniu, outside the country
    EuService, // P_13_9: a service to an EU business, taxed by the buyer (art. 100 ust. 1 pkt 4)
    ReverseCharge, // P_13_10: domestic reverse charge, taxed by the buyer
};

// A VAT rate as the schema writes it on a position (P_12) and the sum it goes to.
struct KsefRate
{
    QString code; // "23", "22", "8", "7", "5", "0 KR", "zw", "np I", "np II", "oo"
    KsefRateBucket bucket; // where its net (and VAT) is summed
    int percent = 0; // the rate itself; 0 for 0 %, exempt and not subject
};

// The rate that a free rate text of the "Stawki VAT" dictionary means: a whole percent 23, 22,
// 8, 7, 5 or 0 with or without a "%" sign and blanks ("23%", "8 %", "23,00 %"), or the words
// for exempt ("zw", "zwolniony") or not subject ("np", "nie podlega") in any letter case.
// or the domestic reverse charge ("oo", "odwrotne obciążenie"). `euBusinessService`: the
// position is a service sold to a business of another EU country, so "not subject" is the
// service of art. 100 ust. 1 pkt 4 ("np II"). nullopt for anything else, e.g. 4 % and 3 %
// (flat rates of taxis) or an unknown word.
std::optional<KsefRate> ksefRate(const QString &rateText, bool euBusinessService = false);
// The rates ksefRate() knows, as a refusal names them.
inline const QString kKsefRateNames = QStringLiteral("23, 22, 8, 7, 5 i 0 %, „zw”, „np” i „oo”");
// True for the rates whose VAT the buyer settles: the invoice says "odwrotne obciążenie".
bool isReverseCharge(const KsefRate &rate);

// The prefix of an EU VAT number (KodUE): the number's own two letters when it starts with a
// prefix the schema lists ("EL" for Greece, "XI" for Northern Ireland), else the prefix of the
// buyer's country ("GR" gives "EL"); empty when neither is an EU prefix.
QString euVatPrefix(const QString &vatNumber, const QString &country);
// The EU VAT number without its prefix (NrVatUE).
QString euVatNumberBody(const QString &vatNumber, const QString &country);

// The text with blanks and dashes taken out, and a leading "PL" (any case) too.
QString ksefDigitsOnly(const QString &text);

// True for a Polish bank account number (NRB): 26 digits, blanks, dashes and a "PL" prefix
// allowed, whose two check digits are right (the IBAN check of the account with "PL").
bool isValidAccountNumber(const QString &text);
// True when the text holds 26 digits, whatever their check digits.
bool hasAccountLength(const QString &text);

// Money in whole grosze (amounts stored rounded to two decimals).
qint64 toGrosze(double amount);
// "1234.50", "-0.05", "0.00": a dot and two decimals, as the schema writes money.
QString ksefAmount(qint64 grosze);
// A quantity with up to six decimals and no needless zeros: "2", "1.5", "0.125".
QString ksefQuantity(double quantity);
// A unit price with two to eight decimals: "24.39", "17.8862", "100.00".
QString ksefUnitPrice(double price);

// The default file name of an invoice's document: its number with "/" replaced by "_", every
// other character a file name cannot hold on Windows or Linux (and "_" and "%") written as "%"
// and its hexadecimal code, and ".xml" ("3/11/2026" gives "3_11_2026.xml", "3_11" gives
// "3%5F11.xml"): two numbers never share a name. An empty number gives "faktura.xml".
QString ksefFileName(const QString &invoiceNumber);

} // namespace garo
