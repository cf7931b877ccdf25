#include "busyreading.h"

#include <QApplication>
#include <QLocale>
#include <QMainWindow>
#include <QScopedValueRollback>
#include <QStatusBar>

namespace garo {

BusyReading::BusyReading(QMainWindow *window)
    : m_window(window)
    , m_replaced(install(this))
{
}

BusyReading::~BusyReading()
{
    finished();
    install(m_replaced);
}

void BusyReading::reading(qsizetype rows, qint64 elapsedMs)
{
    // A read that a paint below started (none should) is not painted again.
    if (elapsedMs < kShowAfterMs || m_painting)
        return;
    if (!m_busy) {
        m_busy = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (m_window && !m_window->statusBar()->isVisible()) {
            m_window->statusBar()->show();
            m_barShown = true;
        }
    } else if (elapsedMs - m_painted < kPaintEveryMs) {
        return;
    }
    m_painted = elapsedMs;
    if (m_window) {
        m_window->statusBar()->showMessage(
            QStringLiteral("Wczytywanie danych… (wczytano wierszy: %1)")
                .arg(QLocale(QLocale::Polish, QLocale::Poland).toString(qlonglong(rows))));
    }
    // Painted at once, without running the event loop: no event of another window (a timer,
    // a deferred deletion) may run in the middle of a read.
    QScopedValueRollback painting(m_painting, true);
    if (m_window)
        m_window->repaint();
}

void BusyReading::finished()
{
    if (!m_busy)
        return;
    m_busy = false;
    m_painted = 0;
    QApplication::restoreOverrideCursor();
    if (m_window) {
        m_window->statusBar()->clearMessage();
        if (m_barShown)
            m_window->statusBar()->hide();
    }
    m_barShown = false;
}

} // namespace garo
