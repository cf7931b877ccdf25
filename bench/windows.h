#pragma once

#include <QSqlDatabase>
#include <QString>

// The list windows as the user meets them: the main window's menu action to a shown list, a
// column-title click and the filter switch, each against the raw fetch of the rows that path
// reads. Needs a QApplication (offscreen is enough).
namespace garo::bench {

// Times the work-order, invoice and customer lists of the filled database `db`, whose folder
// `folder` receives the garo.ini the main window reads, `runs` times after one round to warm
// up; prints one line per figure.
void timeWindows(const QSqlDatabase &db, const QString &folder, int runs);

} // namespace garo::bench
