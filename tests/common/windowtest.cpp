/*
 * Helpers for driving windows under test. The fixture builds the database, the scripted boxes and
 * garo.ini, and tears them down window first. Modal dialogs are caught by a zero-interval timer.
 * Controls are found by object name, and a list window is compared with an expected layout.
 */
#include "windowtest.h"

#include "ui/registerview.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>

namespace garo::test {

void WindowFixture::start(const QByteArray &ini)
{
    db = std::make_unique<TestDatabase>();
    messages = std::make_unique<ScriptedMessages>();
    writeIni(ini);
}

void WindowFixture::stop()
{
    // Texts are taken before the reset, since the scripted boxes are gone afterwards. The
    // comparison comes last so the teardown runs even when boxes were left.
    const QStringList left = messages ? messages->texts() : QStringList();
    // The window is closed first, while the message boxes and the database it may use still exist.
    window.reset();
    messages.reset();
    db.reset();
    QCOMPARE(left, QStringList());
}

void WindowFixture::showActive(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

QStringList actionTexts(const QList<QAction *> &actions, bool markDisabled)
{
    QStringList out;
    for (QAction *a : actions) {
        if (a->isSeparator())
            out << QStringLiteral("-");
        else
            out << (markDisabled && !a->isEnabled() ? "!" + a->text() : a->text());
    }
    return out;
}

QPointer<QTimer> onNextModal(std::function<void(QWidget *)> act)
{
    // The modal already open is remembered, so only a new one triggers the action.
    QWidget *before = QApplication::activeModalWidget();
    auto *timer = new QTimer;
    // With a zero interval the timer fires on each pass of whichever event loop runs, including
    // the modal dialog's own.
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, before, act] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == before)
            return;
        timer->stop();
        timer->deleteLater();
        // The guarded pointer becomes null if act deletes the window, so the check after it never
        // touches a dangling pointer.
        QPointer<QWidget> window = modal;
        act(modal);
        if (auto *dialog = qobject_cast<QDialog *>(window.data()); dialog && dialog->isVisible())
            dialog->reject();
    });
    timer->start();
    return timer;
}

void click(QWidget *window, const QString &button)
{
    auto *b = window->findChild<QAbstractButton *>(button);
    QVERIFY2(b, qPrintable(button));
    b->click();
}

void type(QWidget *window, const QString &edit, const QString &text)
{
    auto *e = window->findChild<QLineEdit *>(edit);
    QVERIFY2(e, qPrintable(edit));
    e->setFocus();
    e->selectAll();
    // For an empty text, Delete clears the selection, since the loop below sends no keys then.
    if (text.isEmpty())
        QTest::keyClick(e, Qt::Key_Delete);
    // One key at a time with its text: keyClicks() knows no Polish letters.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void checkLayout(QWidget *window, const WindowLayout &layout)
{
    auto *view = qobject_cast<RegisterView *>(window);
    if (!view)
        view = window->findChild<RegisterView *>();
    QVERIFY2(view, "no list in the window");
    QCOMPARE(window->windowTitle(), layout.caption);
    QCOMPARE(view->windowMenu()->title(), layout.menuTitle);
    QCOMPARE(actionTexts(view->windowMenu()->actions(), true), layout.menu);
    QCOMPARE(actionTexts(view->toolBar()->actions(), true), layout.toolbar);
    QStringList columns;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        columns << view->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(columns, layout.columns);
}

} // namespace garo::test
