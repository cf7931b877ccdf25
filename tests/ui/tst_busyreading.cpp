/*
 * Checks BusyReading against a real main window. Constructing it registers it as the installed
 * ReadProgress, and destroying it removes that registration. A report under kShowAfterMs
 * milliseconds changes nothing. One at the threshold sets the wait cursor and puts a row count in
 * the status bar until finished() is called.
 */
#include "ui/busyreading.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>
#include <QtTest>

using namespace garo;

// A long read shows itself in the main window; a short one shows nothing.
class TestBusyReading : public QObject
{
    Q_OBJECT
private slots:
    void showsLongReadsOnly();
};

void TestBusyReading::showsLongReadsOnly()
{
    QMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    {
        BusyReading busy(&window);
        QCOMPARE(ReadProgress::installed(), &busy);
        // One millisecond short of the threshold, even with rows already read, nothing may appear.
        busy.reading(256, BusyReading::kShowAfterMs - 1);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!window.statusBar()->isVisible());

        // The row count is grouped with a non-breaking space, so 12800 reads as 12 800 in the
        // message.
        busy.reading(12'800, BusyReading::kShowAfterMs);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QVERIFY(window.statusBar()->isVisible());
        QCOMPARE(window.statusBar()->currentMessage(),
                 QString("Wczytywanie danych… (wczytano wierszy: 12\u00a0800)"));
        busy.finished();
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!window.statusBar()->isVisible());
        QCOMPARE(window.statusBar()->currentMessage(), QString());

        // Ended by its owner while busy: nothing stays behind.
        busy.reading(512, 1000);
    }
    // Destroying it while still busy must restore the cursor as well as uninstall it.
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(ReadProgress::installed(), nullptr);
}

QTEST_MAIN(TestBusyReading)
#include "tst_busyreading.moc"
