#include "application.h"

#include "dmfdb.h"
#include "mainwindow.h"
#include "splash.h"

#include "data/messages.h"
#include "windows/backup/backupwindows.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QMdiArea>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace garo {

namespace {

sigset_t endSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

// A program started from here (the help viewer) must not inherit the blocked signals.
extern "C" void unblockEndSignalsInChild()
{
    const sigset_t set = endSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

} // namespace

GaroApplication::GaroApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

GaroApplication::~GaroApplication()
{
    if (m_signalFd >= 0)
        ::close(m_signalFd);
}

bool GaroApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportException(std::current_exception());
    }
    return false;
}

void GaroApplication::usePolish()
{
    // Tahoma from Debian's fonts-wine, where installed: the windows are laid out for it.
    for (const char *font :
         {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        if (QFile::exists(QString::fromLatin1(font)))
            QFontDatabase::addApplicationFont(QString::fromLatin1(font));
    }
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *name : {"qtbase_pl", "qt_pl"}) {
        auto *translator = new QTranslator(qApp);
        if (translator->load(QString::fromLatin1(name), dir))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

void GaroApplication::blockEndSignals()
{
    const sigset_t set = endSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    static const int registered = pthread_atfork(nullptr, nullptr, unblockEndSignalsInChild);
    Q_UNUSED(registered);
}

void GaroApplication::endOnSignals()
{
    if (m_signalFd >= 0)
        return;
    blockEndSignals();
    const sigset_t set = endSignals();
    m_signalFd = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (m_signalFd < 0) {
        // Better ended at once than never.
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return;
    }
    // An ignored signal would be dropped before it reached the descriptor (a program started
    // in the background of a script inherits an ignored SIGINT).
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    auto *notifier = new QSocketNotifier(m_signalFd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &GaroApplication::onEndSignal);
}

void GaroApplication::onEndSignal()
{
    signalfd_siginfo info;
    while (::read(m_signalFd, &info, sizeof info) == ssize_t(sizeof info)) { }
    m_endRequested = true;
    // Leaves the message loop and every modal loop inside it; one begun later returns at once
    // with no answer (a question reads as No).
    QCoreApplication::exit(0);
}

int GaroApplication::run(const Config &config)
{
    endOnSignals();
    auto splash = std::make_unique<TSplashScreen>();
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();

    // Made before the main window, so it is destroyed after it: the connection closes last.
    TdmfDB dmfDB;
    // The splash is drawn and a signal heard while a server is being reached.
    const TdmfDB::Result result = dmfDB.create(config, [this] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return !m_endRequested;
    });
    // Told to end while a server was being reached: the client may still wait for it on a
    // thread of its own, and its clean-up at exit would wait with it.
    if (result == TdmfDB::Result::NotConnected && m_endRequested) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    // Whatever stopped the connection, its one message has been shown.
    if (result != TdmfDB::Result::Connected || m_endRequested)
        return 0;

    TMain mainWindow(config, dmfDB.cnGaro());
    // The splash stays on screen for a second after the main window has been made.
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 1000 && !m_endRequested) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(20);
    }
    splash.reset();
    int code = 0;
    if (!m_endRequested) {
        mainWindow.show();
        const TRConProp props = config.databaseSettings();
        QTimer::singleShot(0, &mainWindow, [&] {
            remindAboutBackup(&mainWindow, dmfDB.cnGaro(), props, QDate::currentDate());
        });
        code = exec();
        // At closing as well: the day's work is what a backup would keep.
        if (!m_endRequested)
            remindAboutBackup(nullptr, dmfDB.cnGaro(), props, QDate::currentDate());
    }
    // Closing the main window closes the register windows first; a signal closes them here,
    // without the question.
    if (m_endRequested)
        mainWindow.mdiArea()->closeAllSubWindows();
    return code;
}

} // namespace garo
