#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// "Wezwanie do zapłaty": what a demand letter to one customer says.
namespace garo {

struct DemandItem
{
    QString number = {};
    QDate date = {};
    QDate dueDate = {};
    int daysLate = 0;
    qint64 due = 0; // grosze: the gross with the corrections
    qint64 left = 0; // grosze
};

struct DemandLetter
{
    QDate date = {};
    // The workshop, from its own customer record (k_ua_id).
    QString sellerName = {};
    QString sellerAddress = {};
    QString sellerPostcodeLine = {};
    QString sellerNip = {};
    QString sellerBank = {};
    QString sellerAccount = {};
    QString sellerTown = {};
    // The customer, as their last overdue invoice names them.
    QString buyerName = {};
    QString buyerAddress = {};
    QString buyerPostcodeLine = {};
    QList<DemandItem> items = {}; // the customer's overdue invoices, by payment date
    qint64 total = 0; // grosze

    bool isEmpty() const { return items.isEmpty(); }
};

// The demand letter of `customerKey` on `today` on the letterhead of `sellerKey` (k_ua_id):
// every invoice of theirs with something left after its payment date. Raises Error when the
// customer has none; DbError when the database refuses.
DemandLetter readDemandLetter(const QSqlDatabase &db, int customerKey, int sellerKey,
                              const QDate &today);

} // namespace garo
