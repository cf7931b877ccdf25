#pragma once

#include "data/errors.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Bank statements as banks export them (MT940 and CSV), read into their incoming payments, and
// the invoices each payment may settle. Plain code on bytes and lists: the database side is in
// statementbook.h.
namespace garo {

// The text of `bytes` in `encoding`: "UTF-8", "CP852" (IBM 852), "windows-1250" or
// "ISO-8859-2" (any case). Raises Error for another name.
QString decodeText(const QByteArray &bytes, const QString &encoding);

// One incoming payment of a statement.
struct StatementLine
{
    QString account = {}; // the workshop's own account, digits only
    QString statementNumber = {}; // MT940 :28C:; empty in a CSV file
    int position = 0; // its number among the entries of its statement, from 1
    QDate date = {}; // the value date
    qint64 amount = 0; // grosze, more than 0
    QString details = {}; // everything the bank says of it, as one text
    QString title = {}; // the payment title
    QString payerName = {};
    QString payerAccount = {}; // digits only; empty when not given
    int fileLine = 0; // where it starts in the file

    // What makes a line the same line again (own account, statement number, position, date,
    // amount and details): SHA-256 in Base64.
    QString fingerprint() const;
};

// A file that cannot be read as a statement: the message, in Polish, names the line.
class StatementError : public Error
{
public:
    StatementError(int line, const QString &what)
        : Error(QStringLiteral("Wiersz %1: %2").arg(line).arg(what))
        , m_line(line)
    {
    }
    int line() const { return m_line; }

private:
    int m_line;
};

// How one bank lays out a statement, kept as text in the settings table under
// kStatementProfilePrefix + name, one "key=value" a line:
//   rodzaj      mt940 or csv
//   kodowanie   decodeText()'s encoding
//   MT940: separator  the character before each numbered subfield of :86: ("<", "+", "~")
//          tytul, nadawca, rachunek  the subfield numbers of the title, the payer's name and
//                      the payer's account: "20-25", "27-29,32,33", "38"
//   CSV:   separator  the column separator (";", ",", "tab"); naglowek  rows to skip;
//          data  the date format ("dd.MM.yyyy", "yyyy-MM-dd"); przecinek  1 for a decimal
//          comma; rachunek_wlasny  the own account; kolumny  the column (from 1) of data,
//          kwota, tytul, nadawca, rachunek: "data=1,kwota=4,tytul=3,nadawca=2,rachunek=5"
struct StatementProfile
{
    QString name = {};
    QMap<QString, QString> values = {};

    bool isMt940() const { return values.value(QStringLiteral("rodzaj")) == "mt940"; }
    QString value(const QString &key) const { return values.value(key); }
    QString text() const;
    static StatementProfile parse(const QString &name, const QString &text);
};

inline const QString kStatementProfilePrefix = QStringLiteral("wyciag.profil.");
// The two MT940 layouts built in: "<" before each subfield in code page 852, and "+" between
// them in UTF-8.
inline const QString kMt940LtProfile = QStringLiteral("MT940 <");
inline const QString kMt940PlusProfile = QStringLiteral("MT940 +");

// The incoming payments (credits "C" and reversed debits "RD"; debits and reversed credits are
// left out) of the MT940 file `bytes`. Raises StatementError when it is not a statement, is cut
// off (no closing balance :62F:) or has a line that cannot be read.
QList<StatementLine> readMt940(const QByteArray &bytes, const StatementProfile &profile);
// The incoming payments (amounts above 0) of the CSV file `bytes` laid out as `profile` says.
// Raises StatementError for a row that cannot be read.
QList<StatementLine> readCsv(const QByteArray &bytes, const StatementProfile &profile);
// Either, by the profile's kind.
QList<StatementLine> readStatement(const QByteArray &bytes, const StatementProfile &profile);
// The rows of a CSV file as `profile` splits them (for the preview of the mapping dialog):
// at most `limit` rows.
QList<QStringList> csvRows(const QByteArray &bytes, const StatementProfile &profile, int limit);

// An invoice that something is left to pay on, as the matching sees it.
struct OpenInvoice
{
    int key = 0;
    int customerKey = 0;
    QString number = {};
    QDate date = {};
    qint64 left = 0; // grosze
    QString customerAccount = {}; // the buyer's stored account, digits only
};

struct MatchPart
{
    int invoiceKey = 0;
    qint64 amount = 0;
};

// What the matching proposes for one line: the parts it pays (empty: nothing proposed), why,
// and when several invoices fit equally, those candidates.
struct MatchProposal
{
    QList<MatchPart> parts = {};
    QString reason = {};
    QList<int> candidates = {};
    qint64 unsettled = 0; // what of the line no proposed part takes
};

// The proposal for `line` among `open`: invoice numbers in the title (as written, or with other
// separators or case; several numbers split the amount over them in the order of their dates,
// each up to what is left), else the amount equal to what is left, with the payer's account
// equal to the buyer's; one invoice only is proposed, several fitting equally are listed.
MatchProposal proposeMatch(const StatementLine &line, const QList<OpenInvoice> &open);

} // namespace garo
