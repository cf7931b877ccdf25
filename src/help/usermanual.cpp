/*
 * Opens the help window for the F1 key anywhere in the application and on explicit request. The
 * constructor installs an application-wide event filter. On F1, eventFilter takes the active modal
 * dialog or active window, derives topics with topicsOf, and passes them to open. open creates
 * THelp once, reparents it to the current owner, and shows the first topic the manual has, or the
 * contents. m_window is a QPointer, so it becomes null once the window is destroyed, and the next
 * open builds a new one.
 */
#include "usermanual.h"

#include "helpwindow.h"

#include "data/messages.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace garo {

UserManual::UserManual(QString path, QWidget *mainWindow)
    : QObject(mainWindow)
    , m_path(std::move(path))
    , m_mainWindow(mainWindow)
{
    qApp->installEventFilter(this);
}

UserManual::~UserManual()
{
    qApp->removeEventFilter(this);
    // m_window is null if the help window is already gone; deleting null does nothing.
    delete m_window;
}

THelp *UserManual::window() const
{
    return m_window;
}

void UserManual::open(const QStringList &topics)
{
    if (!QFileInfo::exists(m_path)) {
        messages().error(QStringLiteral("Nie znaleziono pliku pomocy. \rPlik pomocy: ") + m_path
                         + '.');
        return;
    }
    // A window that a modal dialog does not own could not be used until the dialog closes.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = m_mainWindow;
    // Passing Qt::Window keeps the reparented window top-level; without that flag, setParent would
    // embed it inside the owner.
    if (!m_window)
        m_window = new THelp(m_path, owner);
    else if (m_window->parentWidget() != owner)
        m_window->setParent(owner, Qt::Window);
    bool shown = false;
    // Topics are tried most specific first, and the first one the manual has wins.
    for (const QString &topic : topics) {
        if (m_window->showTopic(topic)) {
            shown = true;
            break;
        }
    }
    if (!shown)
        m_window->showContents();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

QStringList UserManual::topicsOf(QWidget *window)
{
    QStringList topics;
    const auto add = [&topics](const QObject *o) {
        QString name = QString::fromLatin1(o->metaObject()->className());
        // The class name includes its namespace, so "garo::TMarki" becomes "TMarki", the
        // identifier the manual uses.
        name = name.section(QStringLiteral("::"), -1);
        if (!topics.contains(name))
            topics << name;
    };
    // The active MDI child comes first because it is more specific than the frame holding it.
    if (auto *mdi = window ? window->findChild<QMdiArea *>() : nullptr) {
        if (QMdiSubWindow *sub = mdi->currentSubWindow(); sub && sub->widget())
            add(sub->widget());
    }
    for (QWidget *w = window; w; w = w->parentWidget()) {
        // A dialog's parent may be a widget inside a window: only the windows count.
        if (w->isWindow() || qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            add(w);
    }
    return topics;
}

bool UserManual::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Only F1 with no modifiers is handled; returning false lets every other key pass on
    // unchanged.
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    QWidget *window = QApplication::activeModalWidget();
    if (!window)
        window = QApplication::activeWindow();
    // F1 in the manual itself, or in a window of no one's (a tooltip): nothing to show.
    if (!window || window == m_window)
        return false;
    guarded([&] { open(topicsOf(window)); });
    // Returning true consumes the F1 press so no widget sees it.
    return true;
}

} // namespace garo
