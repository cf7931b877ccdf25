#include "numbering.h"

#include "connection.h"
#include "errors.h"
#include "transaction.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <optional>

namespace garo {

namespace {

constexpr int kDuplicateKey = -803;
// Enough for a crowd of instances drawing from one series at the same moment; a conflict
// means another instance has just been served, so every round makes progress.
constexpr int kMaxAttempts = 100;

const QString kSeriesCondition = QStringLiteral(" WHERE agn_object = :agn_object"
                                                " AND agn_prefix = :agn_prefix"
                                                " AND agn_suffix = :agn_suffix");

// The driver binds a null QString as NULL, and NULL never equals the stored empty text.
QString notNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QSqlQuery prepareSeriesQuery(const QSqlDatabase &db, const QString &sql, const QString &object,
                             const QString &prefix, const QString &suffix)
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        throwDbError(query);
    query.bindValue(QStringLiteral(":agn_object"), notNull(object));
    query.bindValue(QStringLiteral(":agn_prefix"), notNull(prefix));
    query.bindValue(QStringLiteral(":agn_suffix"), notNull(suffix));
    return query;
}

// Every statement here writes, or waits for the series row with the advance.
void execute(QSqlQuery &query, const QSqlDatabase &db)
{
    withBoundedLockWait(db, [&] {
        if (!execChecked(query))
            throwDbError(query);
    });
}

QSqlQuery runSeriesQuery(const QSqlDatabase &db, const QString &sql, const QString &object,
                         const QString &prefix, const QString &suffix)
{
    QSqlQuery query = prepareSeriesQuery(db, sql, object, prefix, suffix);
    execute(query, db);
    return query;
}

const QString kAdvanceStatement
    = QStringLiteral("UPDATE auto_gen_nr SET agn_nr = agn_nr + 1") + kSeriesCondition;

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Advances the counter and reads the row in one statement, so no other instance can draw
// between the two; nothing when the series does not exist.
std::optional<TrAGN> advanceAndRead(const QString &object, const QString &prefix,
                                    const QString &suffix, const QSqlDatabase &db)
{
    QSqlQuery query
        = runSeriesQuery(db, kAdvanceStatement + QStringLiteral(" RETURNING agn_separator, agn_nr"),
                         object, prefix, suffix);
    // An update of no row still returns one row of NULLs.
    if (!query.next() || query.value(1).isNull())
        return std::nullopt;
    return TrAGN {object, prefix, suffix, query.value(0).toString(), query.value(1).toInt()};
}

// Runs `step` in a transaction of its own (Begin), committed at once and rolled back when the
// step fails, or inside the caller's (Join).
template<typename Step> auto inTransaction(QSqlDatabase &db, Transaction::Mode mode, Step step)
{
    Transaction transaction(db, mode);
    auto result = step();
    transaction.commit();
    return result;
}

} // namespace

bool seriesExists(const QString &object, const QString &prefix, const QString &suffix,
                  const QSqlDatabase &db)
{
    QSqlQuery query = runSeriesQuery(
        db, QStringLiteral("SELECT COUNT(*) counter FROM auto_gen_nr") + kSeriesCondition, object,
        prefix, suffix);
    if (!query.next())
        throwDbError(query);
    return query.value(0).toInt() > 0;
}

void createSeries(const QString &object, const QString &prefix, const QString &suffix, int counter,
                  const QString &separator, const QSqlDatabase &db)
{
    QSqlQuery query = prepareSeriesQuery(
        db,
        QStringLiteral("INSERT INTO auto_gen_nr"
                       " (agn_object, agn_prefix, agn_suffix, agn_separator, agn_nr)"
                       " VALUES (:agn_object, :agn_prefix, :agn_suffix, :agn_separator, :agn_nr)"),
        object, prefix, suffix);
    query.bindValue(QStringLiteral(":agn_separator"), notNull(separator));
    query.bindValue(QStringLiteral(":agn_nr"), counter);
    execute(query, db);
}

void advanceSeries(const QString &object, const QString &prefix, const QString &suffix,
                   const QSqlDatabase &db)
{
    runSeriesQuery(db, kAdvanceStatement, object, prefix, suffix);
}

TrAGN readSeries(const QString &object, const QString &prefix, const QString &suffix,
                 const QSqlDatabase &db)
{
    TrAGN series {object, prefix, suffix, QStringLiteral("/"), 0};
    QSqlQuery query = runSeriesQuery(
        db, QStringLiteral("SELECT agn_separator, agn_nr FROM auto_gen_nr") + kSeriesCondition,
        object, prefix, suffix);
    if (query.next()) {
        series.separator = query.value(0).toString();
        series.counter = query.value(1).toInt();
    }
    return series;
}

QString formatSeriesNumber(const TrAGN &series)
{
    const QString counter = QString::number(series.counter);
    QString number = isBlank(series.prefix) ? counter : series.prefix + series.separator + counter;
    if (!isBlank(series.suffix))
        number += series.separator + series.suffix;
    return number;
}

QString nextNumber(const QString &object, const QString &prefix, const QString &suffix,
                   const QString &separator, const QSqlDatabase &db, Transaction::Mode mode)
{
    QSqlDatabase connection = db;
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        try {
            const std::optional<TrAGN> series = inTransaction(connection, mode, [&] {
                return advanceAndRead(object, prefix, suffix, connection);
            });
            if (series)
                return formatSeriesNumber(*series);
            inTransaction(connection, mode, [&] {
                try {
                    createSeries(object, prefix, suffix, 0, separator, connection);
                } catch (const DbError &error) {
                    // Another instance has just created it: the next round draws from its row.
                    if (error.code() != kDuplicateKey)
                        throw;
                }
                return true;
            });
        } catch (const DbError &error) {
            // Inside the caller's transaction a retry would meet the same conflict again.
            if (mode == Transaction::Join || !isUpdateConflict(error) || attempt == kMaxAttempts)
                throw;
            // A random pause keeps two losers from meeting again at once.
            QThread::msleep(QRandomGenerator::global()->bounded(std::min(attempt, 20) + 1));
        }
    }
    throw Error(QStringLiteral("Nie udało się nadać kolejnego numeru dokumentu."));
}

static QDate checkedDocumentDate(const QDate &date)
{
    if (!date.isValid())
        throw Error(QStringLiteral("Nie można nadać numeru dokumentu bez daty."));
    return date;
}

TrAGN invoiceSeries(const QDate &date)
{
    const QDate d = checkedDocumentDate(date);
    return TrAGN {kInvoiceObject, QStringLiteral(""),
                  QString::number(d.month()) + '/' + QString::number(d.year()), QStringLiteral("/"),
                  0};
}

TrAGN workOrderSeries(const QDate &date)
{
    const QDate d = checkedDocumentDate(date);
    return TrAGN {kWorkOrderObject, QStringLiteral("ZW/") + QString::number(d.year()),
                  QStringLiteral(""), QStringLiteral("/"), 0};
}

TrAGN correctionSeries(const QDate &date)
{
    const QDate d = checkedDocumentDate(date);
    return TrAGN {kCorrectionObject, QStringLiteral("KOR"),
                  QString::number(d.month()) + '/' + QString::number(d.year()), QStringLiteral("/"),
                  0};
}

static QString nextNumberOf(const TrAGN &series, const QSqlDatabase &db, Transaction::Mode mode)
{
    return nextNumber(series.object, series.prefix, series.suffix, series.separator, db, mode);
}

QString invoiceNumber(const QDate &date, const QSqlDatabase &db, Transaction::Mode mode)
{
    return nextNumberOf(invoiceSeries(date), db, mode);
}

QString workOrderNumber(const QDate &date, const QSqlDatabase &db, Transaction::Mode mode)
{
    return nextNumberOf(workOrderSeries(date), db, mode);
}

QString correctionNumber(const QDate &date, const QSqlDatabase &db, Transaction::Mode mode)
{
    return nextNumberOf(correctionSeries(date), db, mode);
}

} // namespace garo
