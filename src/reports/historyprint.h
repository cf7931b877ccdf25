#pragma once

#include "layout.h"

#include <QDateTime>

class QWidget;

namespace garo {

class Dataset;

// The printed service history "Informacje o Pojeździe": the current row of `vehicle` (the
// vehicle with clc_klient and clc_ciezarowy) and every row of `history` (its service
// positions with their order's ZW_TERM_REALIZ, ZW_NR and clc_mechanik), listed by completion
// date whatever order the dataset is in.
report::Document layOutVehicleHistory(const Dataset &vehicle, const Dataset &history,
                                      const QDateTime &printedAt);

// "Drukuj" of the vehicle history window: lays the two datasets out and shows the preview,
// modal over `parent`.
void previewVehicleHistory(QWidget *parent, const Dataset &vehicle, const Dataset &history);
// Writes the printed history to the PDF file `path`; raises Error when it cannot be written.
void writeVehicleHistoryPdf(const Dataset &vehicle, const Dataset &history, const QString &path);

} // namespace garo
