#include "application.h"

#include "data/messages.h"

#include <QFile>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace garo {

GaroApplication::GaroApplication(int &argc, char **argv) : QApplication(argc, argv) {}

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
    for (const char *font : {"/usr/share/wine/fonts/tahoma.ttf",
                             "/usr/share/wine/fonts/tahomabd.ttf"}) {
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

} // namespace garo
