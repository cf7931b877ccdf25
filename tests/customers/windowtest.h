#pragma once

#include "data/config.h"
#include "scriptedmessages.h"
#include "testdb.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

// Helpers of the window tests: a demo database with its garo.ini, and modal windows driven
// from inside their event loops.
namespace garo::test {

// What every window test starts from: the demo data, garo.ini beside it naming the
// workshop's own record, scripted message boxes, and the window under test.
struct WindowFixture
{
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<ScriptedMessages> messages;
    std::unique_ptr<QWidget> window;

    void start()
    {
        db = std::make_unique<TestDatabase>();
        messages = std::make_unique<ScriptedMessages>();
        QFile ini(db->folder() + "/garo.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[parameters]\nk_ua_id=1\n");
    }
    void stop()
    {
        window.reset();
        messages.reset();
        db.reset();
    }
    Config config() const { return Config(db->folder()); }
    template<typename Window> Window *show(Window *w)
    {
        window.reset(w);
        w->show();
        return w;
    }
};

// The texts of toolbar or menu items, "-" for a separator.
inline QStringList actionTexts(const QList<QAction *> &actions)
{
    QStringList out;
    for (QAction *a : actions)
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Runs `act` on the next modal window that opens over the current one. A window that `act`
// leaves open is rejected, so a failed check cannot leave the test waiting. The watch ends
// with the first window; delete the returned watcher to end it when none is expected.
inline QPointer<QTimer> onNextModal(std::function<void(QWidget *)> act)
{
    QWidget *before = QApplication::activeModalWidget();
    auto *timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, before, act] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == before)
            return;
        timer->stop();
        timer->deleteLater();
        QPointer<QWidget> window = modal;
        act(modal);
        if (auto *dialog = qobject_cast<QDialog *>(window.data()); dialog && dialog->isVisible())
            dialog->reject();
    });
    timer->start();
    return timer;
}

inline void click(QWidget *window, const QString &button)
{
    auto *b = window->findChild<QAbstractButton *>(button);
    QVERIFY2(b, qPrintable(button));
    b->click();
}

// Types `text` into an edit box as the user would, replacing what it shows.
inline void type(QWidget *window, const QString &edit, const QString &text)
{
    auto *e = window->findChild<QLineEdit *>(edit);
    QVERIFY2(e, qPrintable(edit));
    e->setFocus();
    e->selectAll();
    if (text.isEmpty())
        QTest::keyClick(e, Qt::Key_Delete);
    // One key at a time with its text: keyClicks() knows no Polish letters.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace garo::test
