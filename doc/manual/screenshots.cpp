// garo_screenshots: pictures of the program's windows for the user manual, taken on the demo
// database through the main menu as a user opens them, on any Qt platform (offscreen too).
//   garo_screenshots FOLDER OUTPUT
// FOLDER holds garo.ini and the database it names; the pictures go to OUTPUT as PNG files.
// A window that the program does not have (yet) is reported on stderr and in OUTPUT/missing.txt
// (picture, menu action, window action, window; tab-separated, one a line), and stands in the
// manual as a plain frame saying so.
#include "app/application.h"
#include "app/mainwindow.h"
#include "data/connection.h"
#include "data/messages.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

using namespace garo;

namespace {

struct Shot
{
    QString file; // the picture: "kontrahenci.png"
    QString open = {}; // the main menu's action that opens the register window
    QString modal = {}; // then the action (object name or caption) that opens a modal window
    QString window = {}; // what the manual calls the window, for the report
};

// In menu order, so the pictures follow the manual.
const QList<Shot> kShots = {
    // The main window as it looks in use, with the work-order list open.
    {.file = "glowne.png", .open = "actZW", .window = "okno główne"},
    {.file = "dane-uzytkownika.png", .modal = "actDaneUzytkownika", .window = "Dane użytkownika"},
    {.file = "o-programie.png", .modal = "actAboutBox", .window = "O programie"},
    {.file = "zlecenia.png", .open = "actZW", .window = "Zlecenia warsztatowe"},
    {.file = "zlecenie.png", .open = "actZW", .modal = "Popraw", .window = "Zlecenie warsztatowe"},
    {.file = "zlecenia-filtr.png",
     .open = "actZW",
     .modal = "Edytuj filtr",
     .window = "filtr zleceń"},
    {.file = "faktury.png", .open = "actFaktury", .window = "Faktury zleceń warsztatowych"},
    {.file = "faktura.png", .open = "actFaktury", .modal = "actViewInvoice", .window = "Faktura"},
    {.file = "faktury-filtr.png",
     .open = "actFaktury",
     .modal = "Edytuj filtr",
     .window = "filtr faktur"},
    {.file = "planowane.png", .open = "actPlanUs", .window = "Planowane usługi"},
    {.file = "planowane-filtr.png",
     .open = "actPlanUs",
     .modal = "Edytuj filtr",
     .window = "filtr planowanych usług"},
    {.file = "planowana.png", .open = "actPlanUs", .modal = "Popraw", .window = "Planowana usługa"},
    {.file = "pojazdy.png", .open = "actPojazdy", .window = "Pojazdy"},
    {.file = "pojazd.png", .open = "actPojazdy", .modal = "Popraw", .window = "Pojazd"},
    {.file = "historia.png",
     .open = "actPojazdy",
     .modal = "actViewCar",
     .window = "historia pojazdu"},
    {.file = "szukaj.png", .open = "actPojazdy", .modal = "actSearch", .window = "Szukaj"},
    {.file = "kontrahenci.png", .open = "actKontrahenci", .window = "Kontrahenci"},
    {.file = "kontrahent.png", .open = "actKontrahenci", .modal = "Popraw", .window = "Kontrahent"},
    {.file = "matcze.png", .open = "actMaterialyICzesci", .window = "Materiały i części"},
    {.file = "matcze-pozycja.png",
     .open = "actMaterialyICzesci",
     .modal = "Popraw",
     .window = "pozycja materiałów i części"},
    {.file = "czynnosci.png", .open = "actCzynnosciObslugowe", .window = "Czynności obsługowe"},
    {.file = "mechanicy.png", .open = "actMechanicy", .window = "Mechanicy"},
    {.file = "mechanik.png", .open = "actMechanicy", .modal = "Popraw", .window = "Mechanik"},
    {.file = "jednostki.png", .open = "actJednMiary", .window = "Jednostki miary"},
    {.file = "stawki-vat.png", .open = "actStawkiVAT", .window = "Stawki VAT"},
    {.file = "marki.png", .open = "actMarki", .window = "Marki pojazdów"},
    {.file = "punkty.png", .open = "actPktUs", .window = "Punkty obsługowe"},
    {.file = "ostatni-numer.png", .open = "actOstNrFakt", .window = "Ostatni numer faktury"},
};

QString plain(QString text)
{
    return text.remove('&').remove(QStringLiteral("…")).trimmed();
}

// An action of `widget` by object name or by caption (without its "&").
QAction *findAction(QWidget *widget, const QString &name)
{
    if (!widget)
        return nullptr;
    for (QAction *a : widget->findChildren<QAction *>()) {
        if (a->objectName() == name || plain(a->text()) == name)
            return a;
    }
    return nullptr;
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The stand-in of a window the program does not have yet.
QImage missingPicture(const QString &window)
{
    QImage image(480, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::gray);
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    p.drawText(image.rect(), Qt::AlignCenter,
               QStringLiteral("Okno „%1” nie jest jeszcze częścią programu.").arg(window));
    return image;
}

class Camera
{
public:
    Camera(TMain *main, QDir output)
        : m_main(main)
        , m_output(std::move(output))
    {
    }

    // Takes the picture; false when the window could not be opened.
    bool take(const Shot &shot)
    {
        m_main->mdiArea()->closeAllSubWindows();
        settle();
        if (!shot.open.isEmpty()) {
            QAction *open = m_main->action(shot.open);
            if (!open || !open->isEnabled())
                return false;
            open->trigger();
            settle();
        }
        QMdiSubWindow *sub = m_main->mdiArea()->currentSubWindow();
        // A maximised register with the main menu above it; a smaller window alone.
        if (shot.modal.isEmpty())
            return save(sub && !sub->isMaximized() ? sub->grab() : m_main->grab(), shot.file);
        QAction *modal = findAction(sub ? sub->widget() : nullptr, shot.modal);
        if (!modal)
            modal = findAction(m_main, shot.modal);
        if (!modal || !modal->isEnabled())
            return false;
        bool saved = false;
        // The modal window is taken from inside its own event loop, then closed.
        QTimer watch;
        watch.setInterval(50);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget *window = QApplication::activeModalWidget();
            if (!window)
                return;
            watch.stop();
            settle();
            saved = save(window->grab(), shot.file);
            window->close();
        });
        watch.start();
        modal->trigger();
        // A window opened without a loop of its own (open(), not exec()) is still waited for.
        QElapsedTimer waited;
        waited.start();
        while (watch.isActive() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        settle();
        return saved;
    }

    // Wide windows are made smaller, so that a page shows them whole beside the contents.
    bool save(const QPixmap &picture, const QString &file)
    {
        const int width = 720;
        const QPixmap fitted = picture.width() <= width
            ? picture
            : picture.scaledToWidth(width, Qt::SmoothTransformation);
        return fitted.save(m_output.filePath(file), "PNG");
    }

private:
    TMain *m_main;
    QDir m_output;
};

} // namespace

QtMessageHandler standardHandler = nullptr;

// The offscreen platform says for every dialog that it cannot size windows to their hints.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (!text.contains(QStringLiteral("propagateSizeHints")))
        standardHandler(type, context, text);
}

int main(int argc, char *argv[])
{
    standardHandler = qInstallMessageHandler(quietHandler);
    GaroApplication::blockEndSignals();
    GaroApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: garo_screenshots FOLDER OUTPUT\n", stderr);
        return 2;
    }
    GaroApplication::usePolish();
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    QApplication::setFont(font);
    const Config config(QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + '/');
    QDir output(QString::fromLocal8Bit(argv[2]));
    output.mkpath(QStringLiteral("."));
    QSqlDatabase db;
    try {
        db = configureConnection(config.databaseSettings());
        openConnection(db);
    } catch (const Error &e) {
        std::fprintf(stderr, "garo_screenshots: %s\n", qPrintable(e.text()));
        return 1;
    }
    int result = 0;
    QStringList missing;
    {
        TMain main(config, db);
        main.show();
        settle();
        Camera camera(&main, output);
        for (const Shot &shot : kShots) {
            if (camera.take(shot))
                continue;
            const QString line = QStringLiteral("%1: okno „%2” (%3 %4) nie dało się otworzyć")
                                     .arg(shot.file, shot.window, shot.open, shot.modal);
            std::fprintf(stderr, "garo_screenshots: %s\n", qPrintable(line));
            missing << QStringList {shot.file, shot.open, shot.modal, shot.window}.join('\t');
            if (!missingPicture(shot.window).save(output.filePath(shot.file), "PNG"))
                result = 1;
        }
        main.mdiArea()->closeAllSubWindows();
        settle();
    }
    QFile list(output.filePath(QStringLiteral("missing.txt")));
    list.remove();
    if (!missing.isEmpty() && list.open(QIODevice::WriteOnly | QIODevice::Text))
        QTextStream(&list) << missing.join('\n') << '\n';
    db.close();
    return result;
}
