/*
 * Builds the main window on an ini written for each test, whose [parameters] section holds the
 * k_ua_id line naming the workshop's own customer row, and drives the window's menu actions. The
 * own-data action opens the customer dialog with its flags and discount read-only. The tests check
 * that it creates the row only when the key has none, then edits that same row. They also check
 * that a non-numeric key is reported once at start and again on the action, with no dialog opened.
 */
#include "app/mainwindow.h"
#include "ui/binder.h"
#include "ui/registerview.h"
#include "windows/customers/customerwindows.h"
#include "windowtest.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

using namespace garo;
using test::click;
using test::onNextModal;
using test::type;

// The main window's part: the workshop's own data and the two registers in the menu.
class TestUserData : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void registersInMenu_data();
    void registersInMenu();
    void userDataCreatedOnceThenEdited_data();
    void userDataCreatedOnceThenEdited();
    void badUserKey();

private:
    // The ini is written before the main window is built, so the window reads the key as it
    // starts.
    void makeMain(const QByteArray &userKeyLine);
    int customers() const { return m_f.db->scalar("SELECT COUNT(*) FROM kontrahenci").toInt(); }

    test::WindowFixture m_f;
    TMain *m_main = nullptr;
};

void TestUserData::init()
{
    m_f.start();
}

void TestUserData::cleanup()
{
    m_f.stop();
}

void TestUserData::makeMain(const QByteArray &userKeyLine)
{
    m_f.writeIni("[parameters]\n" + userKeyLine + "\n");
    m_main = m_f.show(new TMain(m_f.config(), m_f.db->db()));
}

void TestUserData::registersInMenu_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("menu");
    QTest::newRow("vehicles") << "actPojazdy"
                              << "Pojazdy"
                              << "&Pojazdy";
    QTest::newRow("customers") << "actKontrahenci"
                               << "Kontrahenci"
                               << "&Kontrahenci";
}

void TestUserData::registersInMenu()
{
    QFETCH(QString, action);
    QFETCH(QString, caption);
    QFETCH(QString, menu);
    makeMain("k_ua_id=1");
    m_main->action(action)->trigger();
    QMdiSubWindow *sub = m_main->mdiArea()->currentSubWindow();
    QVERIFY(sub);
    QCOMPARE(sub->windowTitle(), caption);
    QVERIFY(sub->isMaximized());
    QStringList titles;
    for (QAction *a : m_main->menuBar()->actions())
        titles << a->text();
    // Each register's menu must sit directly after the settings menu in the menu bar.
    QCOMPARE(titles.indexOf(menu), titles.indexOf("Ustawienia") + 1);
}

void TestUserData::userDataCreatedOnceThenEdited_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("company"); // shown when the dialog opens first
    QTest::newRow("own record exists") << 1 << "Auto Serwis GARO Marek Wiśniewski";
    // Key 50 has no row, so the dialog first opens with an empty company name and the first save
    // adds the row.
    QTest::newRow("own record missing") << 50 << "";
}

void TestUserData::userDataCreatedOnceThenEdited()
{
    QFETCH(int, key);
    QFETCH(QString, company);
    makeMain("k_ua_id=" + QByteArray::number(key));
    QVERIFY(m_f.messages->shown().isEmpty());
    const int before = customers();
    // Two rounds: the second must edit the row the first created or edited, so the count grows by
    // one only for the missing key.
    for (const QString &typed : {QString("Warsztat Nowy"), QString("Warsztat Nowszy")}) {
        onNextModal([&](QWidget *d) {
            auto *dialog = qobject_cast<TKontrahent *>(d);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), "Dane użytkownika apliakcji");
            for (const char *name :
                 {"chkFirma", "chkKlient", "chkDostawca", "chkProducent", "edtRabatProcent"})
                QVERIFY2(dialog->binder()->isReadOnly(dialog->control(name)), name);
            auto *business = dialog->findChild<QCheckBox *>("chkFirma");
            QVERIFY(business->isChecked());
            // A real click on the read-only business box leaves it ticked.
            QTest::mouseClick(business, Qt::LeftButton);
            QVERIFY(business->isChecked());
            QCOMPARE(dialog->findChild<QLineEdit *>("edtFirma")->text(), company);
            type(d, "edtFirma", typed);
            type(d, "edtNazwa", "Nowy");
            type(d, "edtNazwisko", "Nowak");
            click(d, "btnSaveAndClose");
            QVERIFY(!d->isVisible());
        });
        m_main->action("actDaneUzytkownika")->trigger();
        company = typed;
        QCOMPARE(customers(), before + (key == 50 ? 1 : 0));
        QCOMPARE(m_f.db->scalar(QString("SELECT k_firma FROM kontrahenci WHERE k_id = %1").arg(key))
                     .toString(),
                 typed);
    }
    // After both saves the concatenated flags read business on and the other three off.
    QCOMPARE(m_f.db
                 ->scalar(QString("SELECT k_f_przedsiebiorca || k_f_klient || k_f_dostawca || "
                                  "k_f_producent FROM kontrahenci WHERE k_id = %1")
                              .arg(key))
                 .toString(),
             "1000");
    QVERIFY(m_f.messages->shown().isEmpty());
}

void TestUserData::badUserKey()
{
    // Told at start, and the program goes on.
    makeMain("k_ua_id=pierwszy");
    QCOMPARE(m_f.messages->shown().size(), 1);
    QCOMPARE(m_f.messages->shown()[0].caption, kAppTitle);
    QVERIFY(m_main->isVisible());
    // The user data tell it again and open nothing.
    bool opened = false;
    // No dialog should open, so the queued timer is deleted right after the trigger and cannot act
    // on a later modal; the QPointer is null if the handler already ran.
    QPointer<QTimer> watch = onNextModal([&](QWidget *) { opened = true; });
    m_main->action("actDaneUzytkownika")->trigger();
    delete watch;
    QVERIFY(!opened);
    QCOMPARE(m_f.messages->shown().size(), 2);
    // The second report repeats the text given at start.
    QCOMPARE(m_f.messages->shown()[1].text, m_f.messages->shown()[0].text);
    m_f.messages->clear();
}

QTEST_MAIN(TestUserData)
#include "tst_userdata.moc"
