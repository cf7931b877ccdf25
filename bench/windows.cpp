/*
 * Times list windows by driving the real main window through its menu actions, a header click and
 * filter toggles, each measured against a raw SQL fetch of the same rows. timeWindows writes
 * garo.ini, makes and shows TMain, runs one warm-up round whose times are dropped, then `runs`
 * rounds into one WindowTimes, and prints each figure beside its raw counterpart. Every round
 * checks that each list shows as many rows as its raw fetch returned and throws Error otherwise,
 * so a list that read the wrong rows cannot pass as fast.
 */
#include "windows.h"

#include "figures.h"
#include "rows.h"
#include "scriptedmessages.h"

#include "app/mainwindow.h"
#include "data/dataset.h"
#include "data/errors.h"
#include "modules/workorders/dmfzw.h"
#include "ui/registerview.h"
#include "windows/search/listfilter.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace garo::bench {

namespace {

void report(const char *figure, const QList<double> &values, const QList<double> &raw)
{
    // Printed as figure, raw and their quotient: 30 ms against 15 ms raw prints ratio 2.
    const double v = median(values), r = median(raw);
    std::printf("%s: %s ms (raw %s ms, ratio %s)\n", figure, qPrintable(number(v)),
                qPrintable(number(r)), qPrintable(number(v / r)));
    // Flushed at once, so each line is out even if a later step throws.
    std::fflush(stdout);
}

// What reaches the screen after an action: the posted events and the paint of the window.
void settle()
{
    // A second pass handles what the first one posted, such as a paint scheduled by a layout.
    QApplication::processEvents();
    QApplication::processEvents();
}

// The rows of `sql` fetched raw; the parameters are bound by name. Returns their number.
qsizetype fetchRaw(const QSqlDatabase &db, const QString &sql,
                   const QList<std::pair<QString, QVariant>> &params = {})
{
    QSqlQuery query(db);
    // Forward-only: the rows are read in one pass and need not be kept for scrolling back.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw Error(query.lastError().text());
    for (const auto &[name, value] : params)
        query.bindValue(name, value);
    if (!query.exec())
        throw Error(query.lastError().text());
    // Every row is read, so the time covers fetching as well as executing; only the count is
    // returned.
    return takeRows(query).size();
}

// The raw fetch of `sql` restricted to the days within 14 days of today of `dateColumn`, the
// rows the default filter of a list shows.
qsizetype fetchRecent(const QSqlDatabase &db, const QString &sql, const char *dateColumn)
{
    const QDate today = QDate::currentDate();
    // The WHERE is appended to the list's own SQL, so that SQL must end without a WHERE or ORDER
    // BY; the range spans 29 days, both ends included.
    return fetchRaw(db, sql + QStringLiteral(" WHERE %1 BETWEEN :d0 AND :d1").arg(dateColumn),
                    {{":d0", today.addDays(-14)}, {":d1", today.addDays(14)}});
}

// Both members are non-null once openFromMenu returns.
struct Opened
{
    QMdiSubWindow *sub = nullptr;
    RegisterView *view = nullptr;
};

// The main menu's action `name` up to the list shown and painted.
Opened openFromMenu(TMain &main, const char *name)
{
    QAction *action = main.action(QString::fromLatin1(name));
    if (!action)
        throw Error(QStringLiteral("no menu action %1").arg(name));
    // The trigger and the settle are both inside the caller's timing, so the figure includes
    // showing and painting.
    action->trigger();
    settle();
    Opened opened;
    opened.sub = main.mdiArea()->activeSubWindow();
    opened.view = opened.sub ? qobject_cast<RegisterView *>(opened.sub->widget()) : nullptr;
    // A RegisterView with an open dataset is what proves the action opened a list.
    if (!opened.view || !opened.view->dataset()->isOpen())
        throw Error(QStringLiteral("%1 opened no list").arg(name));
    return opened;
}

void closeWindow(Opened &opened)
{
    opened.sub->close();
    // Deferred deletions are sent now, so the closed window is gone before the next figure is
    // timed.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
}

void clickTitle(RegisterView &view, int section)
{
    QHeaderView *header = view.grid()->horizontalHeader();
    // The click lands in the middle of the section in viewport coordinates, which hits that title
    // even when the header is scrolled.
    const QPoint centre(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    settle();
}

void toggleFilter(RegisterView &view)
{
    // Each trigger switches the filter the other way; callers count the switches.
    view.action(QStringLiteral("actFiltr"))->trigger();
    settle();
}

struct WindowTimes
{
    // Each window figure has the raw fetch it is compared with; zwAllRaw serves both the unfilter
    // and the filter figures.
    QList<double> zwOpen, zwOpenRaw, zwTitle, zwUnfilter, zwFilter, zwAllRaw;
    QList<double> fvOpen, fvOpenRaw, kOpen, kOpenRaw;
};

void oneRound(TMain &main, const QSqlDatabase &db, WindowTimes &t)
{
    // The lists' own SQL, so the raw fetch reads what the windows read.
    const QString ordersSql = TdmfZW(db).qryZW()->sql();
    const QString invoicesSql = TdmfZW(db).qryFV()->sql();
    qsizetype shown = 0, all = 0;
    // The raw counts taken here are the row counts the windows are then held to.
    t.zwOpenRaw << millisecondsOf([&] { shown = fetchRecent(db, ordersSql, "zw_data"); });
    t.zwAllRaw << millisecondsOf([&] { all = fetchRaw(db, ordersSql); });

    Opened zw;
    t.zwOpen << millisecondsOf([&] { zw = openFromMenu(main, "actZW"); });
    Dataset &orders = *zw.view->dataset();
    if (orders.rowCount() != shown)
        throw Error(QStringLiteral("the order list shows %1 rows, not %2")
                        .arg(orders.rowCount())
                        .arg(shown));
    // "Nr zlecenia" reverses the order; the list is read again.
    t.zwTitle << millisecondsOf([&] { clickTitle(*zw.view, 0); });
    // The click must leave descending order with the row count unchanged.
    if (orders.sortOrder() != Qt::DescendingOrder || orders.rowCount() != shown)
        throw Error(QStringLiteral("the title click did not reverse the list"));
    // Off: every order, read now if it was not yet; on and off again need no read.
    t.zwUnfilter << millisecondsOf([&] { toggleFilter(*zw.view); });
    if (orders.rowCount() != all)
        throw Error(QStringLiteral("the unfiltered list shows %1 rows").arg(orders.rowCount()));
    // On, then off: two values per round, both against the same unfiltered raw fetch.
    for (int i = 0; i < 2; ++i)
        t.zwFilter << millisecondsOf([&] { toggleFilter(*zw.view); });
    if (orders.rowCount() != all)
        throw Error(QStringLiteral("the filter did not switch back off"));
    closeWindow(zw);

    t.fvOpenRaw << millisecondsOf([&] { shown = fetchRecent(db, invoicesSql, "fv_data"); });
    Opened fv;
    t.fvOpen << millisecondsOf([&] { fv = openFromMenu(main, "actFaktury"); });
    if (fv.view->dataset()->rowCount() != shown)
        throw Error(QStringLiteral("the invoice list shows %1 rows, not %2")
                        .arg(fv.view->dataset()->rowCount())
                        .arg(shown));
    closeWindow(fv);

    t.kOpenRaw << millisecondsOf([&] {
        // The customer list is held to every customer except k_id 1 by the check below.
        shown = fetchRaw(db, QStringLiteral("SELECT * FROM kontrahenci WHERE k_id <> :k"),
                         {{":k", 1}});
    });
    Opened k;
    t.kOpen << millisecondsOf([&] { k = openFromMenu(main, "actKontrahenci"); });
    if (k.view->dataset()->rowCount() != shown)
        throw Error(QStringLiteral("the customer list shows %1 rows, not %2")
                        .arg(k.view->dataset()->rowCount())
                        .arg(shown));
    closeWindow(k);
}

} // namespace

void timeWindows(const QSqlDatabase &db, const QString &folder, int runs)
{
    {
        // Written before the main window is made, since it reads this file; an existing file is
        // overwritten.
        QFile ini(folder + QStringLiteral("/garo.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            throw Error(QStringLiteral("garo.ini cannot be written"));
        ini.write("[parameters]\nk_ua_id=1\n");
    }
    ScriptedMessages boxes;
    TMain main(Config(folder), db);
    main.resize(1024, 768);
    main.show();
    settle();
    WindowTimes warmUp, times;
    // The warm-up's times are discarded, so first-open costs stay out of the figures.
    oneRound(main, db, warmUp);
    for (int i = 0; i < runs; ++i)
        oneRound(main, db, times);
    // Any message box text recorded during the rounds fails the run, since a box means a step went
    // another way than the one timed.
    if (!boxes.texts().isEmpty())
        throw Error(QStringLiteral("message boxes: %1").arg(boxes.texts().join('|')));
    report("zw-list-open", times.zwOpen, times.zwOpenRaw);
    // Compared with the recent raw fetch, since the click reads the filtered list again.
    report("zw-list-title", times.zwTitle, times.zwOpenRaw);
    report("zw-list-unfilter", times.zwUnfilter, times.zwAllRaw);
    report("zw-list-filter", times.zwFilter, times.zwAllRaw);
    report("fv-list-open", times.fvOpen, times.fvOpenRaw);
    report("k-list-open", times.kOpen, times.kOpenRaw);
}

} // namespace garo::bench
