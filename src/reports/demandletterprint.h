#pragma once

#include "layout.h"

#include <QDateTime>
#include <QSqlDatabase>

class QWidget;

namespace garo {

struct DemandLetter;

// The printed "Wezwanie do zapłaty" of `letter`, on the workshop's letterhead.
report::Document layOutDemandLetter(const DemandLetter &letter, const QDateTime &printedAt);

// The demand letter of customer `customerKey` on the letterhead of `sellerKey` (k_ua_id),
// dated today, in the print preview over `parent` (printed and saved as PDF from there).
// Raises Error when the customer has no overdue invoice.
void previewDemandLetter(QWidget *parent, const QSqlDatabase &db, int customerKey, int sellerKey);
// The same written to the PDF file `path`.
void writeDemandLetterPdf(const QSqlDatabase &db, int customerKey, int sellerKey,
                          const QDate &today, const QString &path);

} // namespace garo
