#pragma once

#include "transaction.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// Human-readable document numbers drawn from the counters of auto_gen_nr. A series is found by
// its object, prefix and suffix; an unused prefix or suffix is the empty text, never NULL.
// Every operation runs its own temporary query on `db` with the values as parameters, and
// statement errors raise DbError.
namespace garo {

// One numbering series, a row of auto_gen_nr.
struct TrAGN
{
    QString object; // AGN_OBJECT, the kind of document
    QString prefix; // AGN_PREFIX
    QString suffix; // AGN_SUFFIX
    QString separator; // AGN_SEPARATOR, one character
    int counter = 0; // AGN_NR, the last number given
};

inline const QString kInvoiceObject = QStringLiteral("FAKTURA");
inline const QString kWorkOrderObject = QStringLiteral("ZLECENIE_WARSZTATOWE");
inline const QString kCorrectionObject = QStringLiteral("FAKTURA_KORYGUJACA");

bool seriesExists(const QString &object, const QString &prefix, const QString &suffix,
                  const QSqlDatabase &db);
// Inserts the series row; the database gives it its key. A series that exists already raises
// DbError with code -803.
void createSeries(const QString &object, const QString &prefix, const QString &suffix, int counter,
                  const QString &separator, const QSqlDatabase &db);
// Adds one to the counter; nothing happens when the series does not exist.
void advanceSeries(const QString &object, const QString &prefix, const QString &suffix,
                   const QSqlDatabase &db);
// The series with separator and counter from its row; separator "/" and counter 0 when there
// is no row.
TrAGN readSeries(const QString &object, const QString &prefix, const QString &suffix,
                 const QSqlDatabase &db);

// The number as printed: prefix, separator and counter, or the counter alone when the prefix
// is empty or blanks only; then separator and suffix unless the suffix is empty or blanks.
QString formatSeriesNumber(const TrAGN &series);

// Draws the next number of the series, creating the series (counter 0, `separator`) when it
// does not exist yet; the first number is therefore 1. A number drawn is used up, whatever the
// caller does with it.
// Safe for several program instances on one server: the counter is advanced and read in one
// statement, committed in a transaction of its own (Begin); a series created by two instances
// at once ends up as one row, and an update conflict with another instance is retried. With
// Join the number is drawn inside the caller's transaction (and given back if it is rolled
// back), and a conflict is not retried there but raised.
QString nextNumber(const QString &object, const QString &prefix, const QString &suffix,
                   const QString &separator, const QSqlDatabase &db,
                   Transaction::Mode mode = Transaction::Begin);

// The series a document of `date` belongs to, with separator "/" and counter 0:
// invoices "FAKTURA", suffix month/year ("3/2009"); work orders "ZLECENIE_WARSZTATOWE",
// prefix "ZW/" and the year. An invalid date raises Error: it has no series.
TrAGN invoiceSeries(const QDate &date);
TrAGN workOrderSeries(const QDate &date);
// Correction invoices: "FAKTURA_KORYGUJACA", prefix "KOR", suffix month/year, so that they
// read "KOR/1/12/2026" and start again each month as invoices do.
TrAGN correctionSeries(const QDate &date);

// The next invoice number of the date's month ("7/3/2009") and the next work-order number of
// the date's year ("ZW/2009/15").
QString invoiceNumber(const QDate &date, const QSqlDatabase &db,
                      Transaction::Mode mode = Transaction::Begin);
QString workOrderNumber(const QDate &date, const QSqlDatabase &db,
                        Transaction::Mode mode = Transaction::Begin);
QString correctionNumber(const QDate &date, const QSqlDatabase &db,
                         Transaction::Mode mode = Transaction::Begin);

} // namespace garo
