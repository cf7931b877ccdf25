#pragma once

#include "data/config.h"

#include <QApplication>

namespace garo {

// The application object: whatever a handler, an action or a slot lets escape is shown in the
// general error box with its own text, and the program goes on running.
class GaroApplication : public QApplication
{
public:
    GaroApplication(int &argc, char **argv);
    ~GaroApplication() override;
    bool notify(QObject *receiver, QEvent *event) override;

    // Polish texts for Qt's own dialogs and buttons ("Tak"/"Nie"), the Polish locale (comma
    // decimal separator) and the Tahoma font.
    static void usePolish();

    // The run of the program: splash, connection, main window, message loop, then the windows
    // and last the connection closed. Returns the exit code.
    int run(const Config &config);

    // SIGTERM and SIGINT (a logout, kill, Ctrl+C) end the run as closing the main window does,
    // but without the "Zakończyć program?" question, which nobody could answer: every event
    // loop is left, modal ones too, and run() closes what is open. No handler runs: the
    // signals stay blocked and are read from a signalfd by the event loop, since a handler
    // that interrupts the process leaves the embedded database engine unable to detach.
    // blockEndSignals() must come first in main(), before any thread is started, so that
    // every thread (Qt's, the database client's) inherits the block.
    static void blockEndSignals();
    void endOnSignals();
    bool endRequested() const { return m_endRequested; }

private:
    void onEndSignal();

    int m_signalFd = -1;
    bool m_endRequested = false;
};

} // namespace garo
