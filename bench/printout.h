#pragma once

#include <QList>
#include <QSqlDatabase>

// The printed work order of a long order: what the user waits for between "Drukuj zlecenie"
// and the preview, against the same rows fetched raw.
namespace garo::bench {

struct PrintoutTimes
{
    QList<double> raw; // ms: the four print statements fetched with QSqlQuery
    QList<double> printout; // ms: the print queries read and the order laid out into pages
    QList<double> layout; // ms: the laying out alone
    double painted = 0; // ms: painting the pages once, as the preview does before showing
    int pages = 0;
};

// Adds one work order of `positions` positions (half services, half parts) to the filled
// database and times its printout `runs` times, after one round to warm up.
PrintoutTimes timePrintout(QSqlDatabase db, int positions, int runs);

} // namespace garo::bench
