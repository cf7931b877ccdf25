#pragma once

#include "layout.h"

#include <QDateTime>
#include <QSqlDatabase>

class QWidget;

namespace garo {

class WorkOrderPrintData;

// The printed work order "ZLECENIE WARSZTATOWE" of the order `data` holds open.
report::Document layOutWorkOrder(const WorkOrderPrintData &data, const QDateTime &printedAt);

// "Drukuj zlecenie": reads the order `zwId` as saved now, lays it out and shows it in the print
// preview, modal over `parent`. The page is headed with the workshop's own record
// `workshopKey` (k_ua_id; none when no customer has it). The caller saves pending edits first.
// A database error, or a key no order has, raises Error.
void previewWorkOrder(QWidget *parent, const QSqlDatabase &db, int zwId, int workshopKey = 0);
// Writes the printed order `zwId` to the PDF file `path`; raises Error as above, or when the
// file cannot be written.
void writeWorkOrderPdf(const QSqlDatabase &db, int zwId, const QString &path, int workshopKey = 0);

} // namespace garo
