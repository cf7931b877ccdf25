// garo: the workshop program. Splash, connection, main window, message loop.
#include "application.h"
#include "splash.h"

#include "ui/boxmessages.h"

#include <QIcon>

using namespace garo;

int main(int argc, char *argv[])
{
    GaroApplication::blockEndSignals();
    GaroApplication app(argc, argv);
    app.endOnSignals();
    BoxMessages boxes;
    Messages::install(&boxes);
    GaroApplication::usePolish();
    QGuiApplication::setApplicationName(QStringLiteral("garo"));
    // The windows and dialogs are laid out for Tahoma at 11 pixels, as the main window is.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    QApplication::setFont(font);
    QApplication::setWindowIcon(QIcon(aboutPicture().copy(6, 4, 90, 50)));
    return app.run(Config());
}
