#pragma once

#include "data/config.h"
#include "scriptedmessages.h"
#include "testdb.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

class QAction;

// What the window tests share: a fixture with a fresh database, garo.ini and scripted message
// boxes; modal windows driven from inside their event loops; the texts of toolbars and menus;
// and the layout check that every window's test runs as one row per window.
namespace garo::test {

// A fresh demo database, garo.ini beside it, scripted message boxes, and the window under test.
// Tests read and clear the boxes they expect: any box left over fails stop().
class WindowFixture
{
public:
    void start(const QByteArray &ini = kUserRecordIni);
    // Closes the window and everything else, then checks that no box was left unread.
    void stop();

    Config config() const { return Config(db->folder()); }
    // Replaces garo.ini beside the database.
    void writeIni(const QByteArray &text) const { writeGaroIni(db->folder(), text); }
    // Takes `window` over (closing the previous one), shows and activates it.
    template<typename Window> Window *show(Window *window)
    {
        this->window.reset(window);
        showActive(window);
        return window;
    }

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<ScriptedMessages> messages;
    std::unique_ptr<QWidget> window;

private:
    static void showActive(QWidget *window);
};

// The texts of toolbar or menu items, "-" for a separator; with `markDisabled` a disabled
// item's text has "!" before it.
QStringList actionTexts(const QList<QAction *> &actions, bool markDisabled = false);

// Runs `act` on the next modal window that opens over the current one. A window that `act`
// leaves open is rejected, so a failed check cannot leave the test waiting. The watch ends
// with the first window; delete the returned watcher to end it when none is expected.
QPointer<QTimer> onNextModal(std::function<void(QWidget *)> act);

// Clicks the button named `button` of `window`.
void click(QWidget *window, const QString &button);
// Types `text` into the edit box named `edit` as the user would, replacing what it shows.
void type(QWidget *window, const QString &edit, const QString &text);

// What a list window shows when it has opened on its first row.
struct WindowLayout
{
    QString caption;
    QString menuTitle; // the window's own menu; empty when it has none
    QStringList menu; // item texts: "-" a separator, "!" before a disabled item
    QStringList toolbar; // the same
    QStringList columns; // the grid's titles
};

// Checks `window`, a register window or a dialog with one list in it, against `layout`. Each
// window test has a layout test whose rows are its windows (QTest::addColumn<WindowLayout>).
void checkLayout(QWidget *window, const WindowLayout &layout);

} // namespace garo::test

Q_DECLARE_METATYPE(garo::test::WindowLayout)
