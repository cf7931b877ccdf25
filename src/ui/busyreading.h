#pragma once

#include "data/readprogress.h"

#include <QPointer>

class QMainWindow;

namespace garo {

// While a read takes longer than about 0.3 s: a busy cursor, the number of rows read so far in
// the main window's status bar (shown for the read only), and the main window with its list
// windows painted again now and then. Installed for as long as it lives.
class BusyReading : public ReadProgress
{
public:
    explicit BusyReading(QMainWindow *window);
    ~BusyReading() override;
    BusyReading(const BusyReading &) = delete;
    BusyReading &operator=(const BusyReading &) = delete;

    void reading(qsizetype rows, qint64 elapsedMs) override;
    void finished() override;

    // How long a read goes on before it is shown, and how often it is painted then.
    static constexpr qint64 kShowAfterMs = 300;
    static constexpr qint64 kPaintEveryMs = 100;

private:
    QPointer<QMainWindow> m_window;
    ReadProgress *m_replaced;
    bool m_busy = false;
    bool m_barShown = false; // the status bar was shown for the read
    bool m_painting = false;
    qint64 m_painted = 0;
};

} // namespace garo
