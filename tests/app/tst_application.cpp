#include "app/application.h"
#include "app/mainwindow.h"
#include "data/errors.h"
#include "scriptedmessages.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace garo;

// Runs under the program's own application object, as garo does.
class TestApplication : public QObject
{
    Q_OBJECT
private slots:
    void escapedErrorsReachTheGeneralErrorBox();
    void polishButtons();
    void editActionsFollowTheFocusedBox();
};

void TestApplication::escapedErrorsReachTheGeneralErrorBox()
{
    ScriptedMessages messages;
    QPushButton button;
    int after = 0;
    connect(&button, &QPushButton::clicked, [] { throw Error("Nie można odczytać danych"); });
    connect(&button, &QPushButton::clicked, [&after] { ++after; });
    button.show();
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
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Tak");
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&No"), "&Nie");
    QCOMPARE(QLocale().decimalPoint(), ",");
}

void TestApplication::editActionsFollowTheFocusedBox()
{
    ScriptedMessages messages;
    QTemporaryDir dir;
    TMain main(Config(dir.path()), QSqlDatabase());
    auto *edit = new QLineEdit("Kowalski", &main);
    edit->show();
    main.show();
    QApplication::setActiveWindow(&main);
    QVERIFY(QTest::qWaitForWindowActive(&main));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QApplication::clipboard()->clear();
    QVERIFY(!main.action("EditCut1")->isEnabled());
    QVERIFY(!main.action("EditPaste1")->isEnabled());
    QVERIFY(main.action("EditSelectAll1")->isEnabled());
    main.action("EditSelectAll1")->trigger();
    QVERIFY(main.action("EditCut1")->isEnabled());
    main.action("EditCopy1")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), "Kowalski");
    QVERIFY(main.action("EditPaste1")->isEnabled());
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

int main(int argc, char *argv[])
{
    GaroApplication app(argc, argv);
    GaroApplication::usePolish();
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
