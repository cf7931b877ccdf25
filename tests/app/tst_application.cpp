/*
 * Tests of the application object, run under the GaroApplication made in main (end signals
 * blocked, Polish texts installed) rather than a plain QApplication. ScriptedMessages records each
 * message box a test causes and gives the answers, so no box waits for a user. The checks cover an
 * exception escaping a slot reaching one error box while the program goes on, the Polish button
 * texts and decimal comma, the Edit actions following the focused line edit, a failed connection
 * ending run() before any main window shows, and SIGTERM ending a run without the end question,
 * even from inside a modal dialog.
 */
#include "app/application.h"
#include "app/mainwindow.h"
#include "data/connection.h"
#include "data/errors.h"
#include "data/messages.h"
#include "scriptedmessages.h"
#include "testdb.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>

using namespace garo;

// Event filter that counts the Close events reaching the object it is installed on; returning
// false lets each event go on to its target.
class CloseCounter : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The comparison adds 1 for a Close event and 0 for any other.
        count += event->type() == QEvent::Close;
        return false;
    }
};

// Runs under the program's own application object, as garo does.
class TestApplication : public QObject
{
    Q_OBJECT
private slots:
    void escapedErrorsReachTheGeneralErrorBox();
    void polishButtons();
    void editActionsFollowTheFocusedBox();
    void failedConnectionEndsTheRun();
    void signalEndsTheRunWithoutTheQuestion();

private:
    static TMain *shownMainWindow();
    static void writeIni(const QTemporaryDir &dir, const QByteArray &text);
};

// QVERIFY inside this void helper returns from the helper only, so a calling test goes on after a
// failed write and fails later on the missing settings.
void TestApplication::writeIni(const QTemporaryDir &dir, const QByteArray &text)
{
    QFile ini(dir.filePath("garo.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(text);
}

// The first visible TMain among the top-level widgets, or null; the timers below poll it to learn
// when run() has shown its main window.
TMain *TestApplication::shownMainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *main = qobject_cast<TMain *>(w); main && main->isVisible())
            return main;
    }
    return nullptr;
}

void TestApplication::escapedErrorsReachTheGeneralErrorBox()
{
    ScriptedMessages messages;
    QPushButton button;
    int after = 0;
    connect(&button, &QPushButton::clicked, [] { throw Error("Nie można odczytać danych"); });
    connect(&button, &QPushButton::clicked, [&after] { ++after; });
    button.show();
    // The first slot throws out of the click; the test expects it caught and shown once, with the
    // program title as caption.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown()[0].caption, "Program Obsługi Warsztatu Samochodowego");
    QCOMPARE(messages.shown()[0].text, "Nie można odczytać danych");
    // The program goes on: the button works again.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(messages.shown().size(), 2);
}

void TestApplication::polishButtons()
{
    // These only hold if usePolish in main installed the Polish translations and locale before the
    // test object was made.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Tak");
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&No"), "&Nie");
    QCOMPARE(QLocale().decimalPoint(), ",");
}

void TestApplication::editActionsFollowTheFocusedBox()
{
    ScriptedMessages messages;
    QTemporaryDir dir;
    // A null QSqlDatabase is enough here: only the Edit menu's actions are looked at.
    TMain main(Config(dir.path()), QSqlDatabase());
    auto *edit = new QLineEdit("Kowalski", &main);
    edit->show();
    main.show();
    QApplication::setActiveWindow(&main);
    QVERIFY(QTest::qWaitForWindowActive(&main));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // Emptied so that Paste starts disabled; the Copy below fills it and enables Paste.
    QApplication::clipboard()->clear();
    QVERIFY(!main.action("EditCut1")->isEnabled());
    QVERIFY(!main.action("EditPaste1")->isEnabled());
    QVERIFY(main.action("EditSelectAll1")->isEnabled());
    main.action("EditSelectAll1")->trigger();
    QVERIFY(main.action("EditCut1")->isEnabled());
    main.action("EditCopy1")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), "Kowalski");
    QVERIFY(main.action("EditPaste1")->isEnabled());
    // Read-only with a selection: Cut goes off while Copy stays on.
    edit->setReadOnly(true);
    edit->deselect();
    edit->selectAll();
    QVERIFY(!main.action("EditCut1")->isEnabled());
    QVERIFY(main.action("EditCopy1")->isEnabled());
    // The text itself counts too: emptied, then typed into.
    edit->setReadOnly(false);
    edit->clear();
    QVERIFY(!main.action("EditSelectAll1")->isEnabled());
    QTest::keyClicks(edit, "Nowak");
    QVERIFY(main.action("EditSelectAll1")->isEnabled());
}

void TestApplication::failedConnectionEndsTheRun()
{
    ScriptedMessages messages;
    QTemporaryDir dir;
    // "abc" is not a whole number, so the connection fails before the main window is made.
    writeIni(dir, "[database]\nhost=localhost\nport=abc\ndatabase=garo.fdb\n");
    bool mainWindowShown = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout,
            [&mainWindowShown] { mainWindowShown = mainWindowShown || shownMainWindow(); });
    watch.start(20);
    // Ends a run that went on after all.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    QCOMPARE(static_cast<GaroApplication *>(qApp)->run(Config(dir.path())), 0);
    QVERIFY(!mainWindowShown);
    QCOMPARE(messages.texts(), QStringList {"'abc' nie jest poprawną liczbą całkowitą"});
    // The named connection is removed again after the failure.
    QVERIFY(!QSqlDatabase::contains(kConnectionName));
}

// A signal cannot answer "Zakończyć program?": the run ends without it, as a normal end
// would, also from inside a modal dialog.
void TestApplication::signalEndsTheRunWithoutTheQuestion()
{
    ScriptedMessages messages;
    // Any question, the end question included, is answered No, so the run can only end here if the
    // signal skips the question.
    messages.setDefaultAnswer(false);
    QTemporaryDir dir;
    test::createDatabase(dir.filePath("garo.fdb"));
    writeIni(dir,
             "[database]\nembedded=YES\ndatabase=" + dir.filePath("garo.fdb").toUtf8()
                 + "\n[parameters]\nk_ua_id=1\n");

    QPointer<TMain> main;
    QPointer<QMdiSubWindow> child;
    CloseCounter closes;
    int dialogResult = -1;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        // Runs its body once: after the main window is found, main is set and later ticks return
        // at once.
        if (main || !(main = shownMainWindow()))
            return;
        main->action("actJednMiary")->trigger();
        child = main->mdiArea()->activeSubWindow();
        if (child)
            child->installEventFilter(&closes);
        // Queued so the timer's slot returns first; the dialog's exec() then runs its own event
        // loop when the signal arrives 200 ms later.
        QTimer::singleShot(0, main, [&] {
            QDialog dialog(main);
            // Sent to this test process itself, which is the one running the application object.
            QTimer::singleShot(200, [] { ::kill(::getpid(), SIGTERM); });
            dialogResult = dialog.exec();
        });
    });
    watch.start(20);
    QTimer::singleShot(30000, [] { QCoreApplication::exit(1); });
    QCOMPARE(static_cast<GaroApplication *>(qApp)->run(Config(dir.path())), 0);
    watch.stop();
    QVERIFY(static_cast<GaroApplication *>(qApp)->endRequested());
    // The modal dialog was rejected, not left running, when the run ended.
    QCOMPARE(dialogResult, int(QDialog::Rejected));
    QVERIFY(child.isNull() && main.isNull());
    // Closed before the main window went, as closing the main window does.
    QCOMPARE(closes.count, 1);
    QVERIFY(!messages.texts().contains("Zakończyć program?"));
    QVERIFY(!QSqlDatabase::contains(kConnectionName));
}

int main(int argc, char *argv[])
{
    // Blocked before the application object is made, so the signals never take their default
    // action, which would end the process at once.
    GaroApplication::blockEndSignals();
    GaroApplication app(argc, argv);
    GaroApplication::usePolish();
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
