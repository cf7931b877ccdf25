// garo: the workshop program. Splash, connection, main window, message loop.
#include "application.h"
#include "dmfdb.h"
#include "mainwindow.h"
#include "splash.h"

#include "ui/boxmessages.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QThread>

using namespace garo;

int main(int argc, char *argv[])
{
    GaroApplication app(argc, argv);
    BoxMessages boxes;
    Messages::install(&boxes);
    GaroApplication::usePolish();
    QGuiApplication::setApplicationName(QStringLiteral("garo"));
    // The windows and dialogs are laid out for Tahoma at 11 pixels, as the main window is.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    QApplication::setFont(font);

    QApplication::setWindowIcon(QIcon(aboutPicture().copy(6, 4, 90, 50)));
    auto *splash = new TSplashScreen;
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();

    const Config config;
    // Declared before the main window, so it is destroyed after it: the connection closes last.
    TdmfDB dmfDB;
    const TdmfDB::Result result = dmfDB.create(config);
    if (result == TdmfDB::Result::ConfigMissing || result == TdmfDB::Result::ConnectFailed) {
        delete splash;
        return 0;
    }

    int code = 0;
    {
        TMain mainWindow(config, dmfDB.cnGaro());
        // The splash stays on screen for a second after the main window has been made.
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < 1000) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            QThread::msleep(20);
        }
        delete splash;
        mainWindow.show();
        code = app.exec();
    }
    return code;
}
