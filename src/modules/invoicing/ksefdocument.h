#pragma once

#include "data/errors.h"
#include "ksefinvoice.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The structured invoice FA(3) (form code FA, variant 3, schema 1-0E) that KSeF takes, made
// from a stored invoice.
namespace garo {

inline const QString kKsefNamespace = QStringLiteral("http://crd.gov.pl/wzor/2025/06/25/13775/");
// What the document names as the program that made it.
inline const QString kKsefSystemInfo = QStringLiteral("garo");
// The legal basis written for exempt positions (P_19A) of an invoice that states none (made
// before the basis was kept) when the caller names none either.
inline const QString kKsefExemptionBasis = kDefaultExemptionBasis;

struct KsefOptions
{
    QDateTime created; // creation time; now when not valid
    QString systemInfo = kKsefSystemInfo; // SystemInfo; left out when empty
    // P_19A of an exempt position on an invoice that states no basis of its own.
    QString exemptionBasis = kKsefExemptionBasis;
};

// An invoice whose stored data cannot make a document KSeF would take. The text lists every
// fault, one a line, each saying what to fix and where.
class KsefRefusal : public Error
{
public:
    explicit KsefRefusal(const QStringList &problems)
        : Error(problems.join(QLatin1Char('\n')))
        , m_problems(problems)
    {
    }
    const QStringList &problems() const { return m_problems; }

private:
    QStringList m_problems;
};

// Every reason why `invoice` cannot be exported, in Polish; empty when it can: the seller's NIP
// (empty or failing its check), name and address, a Polish buyer NIP failing its check, a
// foreign buyer's country code or EU VAT number of a wrong form, the number and dates, no
// positions, a position without a name, a rate text without a counterpart in the schema or
// not agreeing with the stored fraction, a seller account of a wrong form (an account is not
// required), and position sums that differ from the header's.
QStringList ksefProblems(const KsefInvoice &invoice);

// The FA(3) document of `invoice` as UTF-8 XML. Raises KsefRefusal when ksefProblems() finds
// anything. Amounts are the stored ones: the net and VAT per rate are the sums of the stored
// positions, the total due is the stored gross.
QByteArray ksefDocument(const KsefInvoice &invoice, const KsefOptions &options = {});

} // namespace garo
