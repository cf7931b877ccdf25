#pragma once

#include "layout.h"

#include <QDateTime>

class QWidget;

namespace garo {

class Dataset;

// The printed due list "Przypomnienia": the visible rows of the due list (qryPrzypomnienia of
// the reminders' module) in their order, each owner's telephone and e-mail shown only where
// their consent allows, the address only where letters may go; rows that allow no channel are
// left out, as they may be reached about nothing but their contract.
report::Document layOutReminderList(const Dataset &list, const QDateTime &printedAt);

// "Drukuj" of the due list: the preview, modal over `parent`.
void previewReminderList(QWidget *parent, const Dataset &list);

} // namespace garo
