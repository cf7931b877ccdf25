/*
 * Exercises the backup dialog TKopiaZapasowa and the functions restoreFromBackup and
 * remindAboutBackup against the fixture's database. Results are read from the recorded messages,
 * the settings, the .fbk files in a temporary folder and the name of customer 1. init and cleanup
 * start and stop the WindowFixture around each test, and each test clears the message record after
 * checking it.
 */
#include "data/connection.h"
#include "data/settings.h"
#include "modules/backup/backup.h"
#include "windows/backup/backupwindows.h"
#include "windowtest.h"

#include <QDir>
#include <QLineEdit>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace garo;

namespace {

// Name of customer 1, or an empty string when that row is missing; the restore tests use it to see
// whether data changed.
QString customerName(const QSqlDatabase &db)
{
    QSqlQuery query = execQuery(db, "SELECT k_nazwa FROM kontrahenci WHERE k_id = 1");
    return query.next() ? query.value(0).toString() : QString();
}

} // namespace

class TestBackupWindows : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_f.start(); }
    void cleanup() { m_f.stop(); }
    void backupThenRestoreFromTheMenuFunctions();
    void damagedFileToldAndNothingChanged();
    void reminderOffersBackup();

private:
    test::WindowFixture m_f;
};

void TestBackupWindows::backupThenRestoreFromTheMenuFunctions()
{
    const QSqlDatabase db = m_f.db->db();
    const TRConProp props = m_f.db->props();
    QTemporaryDir backups;
    auto *dialog = m_f.show(new TKopiaZapasowa(db, props));
    QCOMPARE(dialog->folderEdit()->text(), defaultBackupFolder(props));
    test::type(dialog, "edtFolder", backups.path());
    // The spin box writes the reminder days to the database at once, before any backup is made.
    dialog->reminderBox()->setValue(3);
    QCOMPARE(reminderDays(db), 3);
    QVERIFY(dialog->makeBackup());
    QCOMPARE(m_f.messages->shown().size(), 1);
    const QString done = m_f.messages->shown().at(0).text;
    QVERIFY2(done.startsWith("Kopię zapisano i sprawdzono:"), qPrintable(done));
    QVERIFY2(done.contains("Rozmiar: ") && done.contains("Czas: "), qPrintable(done));
    m_f.messages->clear();
    // A successful backup stores the typed folder in the settings.
    QCOMPARE(readSetting(db, kBackupFolderKey), backups.path());
    const QStringList made = QDir(backups.path()).entryList({"*.fbk"});
    QCOMPARE(made.size(), 1);

    const QString before = customerName(db);
    // Changed after the backup, so a working restore must undo it.
    execQuery(db, "UPDATE kontrahenci SET k_nazwa = 'Po kopii' WHERE k_id = 1");
    bool closed = false;
    // The first callback records that it ran and returns true; the second plays the file dialog
    // and returns the backup just made.
    restoreFromBackup(
        dialog, db, props, [&] { return closed = true; },
        [&](const QString &folder) {
            // The dialog opens on the chosen folder.
            [&] {
                // QCOMPARE returns from its enclosing function on failure, which needs a void
                // function; the immediately invoked lambda gives it one inside a chooser that must
                // return a path.
                QCOMPARE(folder, backups.path());
            }();
            return QDir(folder).filePath(made.at(0));
        });
    QVERIFY(closed);
    // Two messages: the question describing the backup's contents, then the restore notice.
    QCOMPARE(m_f.messages->shown().size(), 2);
    const QString question = m_f.messages->shown().at(0).text;
    QVERIFY2(question.contains("Data kopii: ") && question.contains("Klientów: ")
                 && question.contains("faktur: "),
             qPrintable(question));
    QVERIFY2(m_f.messages->shown().at(1).text.startsWith("Bazę danych odtworzono z kopii"),
             qPrintable(m_f.messages->shown().at(1).text));
    m_f.messages->clear();
    QCOMPARE(customerName(db), before);
    // The state before the restore was kept beside the first backup.
    QCOMPARE(QDir(backups.path()).entryList({"*.fbk"}).size(), 2);
}

void TestBackupWindows::damagedFileToldAndNothingChanged()
{
    const QSqlDatabase db = m_f.db->db();
    QTemporaryDir dir;
    QFile bad(dir.filePath("zla.fbk"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // 4096 bytes of x, which the restore must refuse as a backup.
    bad.write(QByteArray(4096, 'x'));
    bad.close();
    execQuery(db, "UPDATE kontrahenci SET k_nazwa = 'Zostaje' WHERE k_id = 1");
    bool closed = false;
    restoreFromBackup(
        nullptr, db, m_f.db->props(), [&] { return closed = true; },
        [&](const QString &) { return bad.fileName(); });
    // The damaged file is refused without calling the close callback.
    QVERIFY(!closed);
    QCOMPARE(m_f.messages->shown().size(), 1);
    QCOMPARE(m_f.messages->shown().at(0).icon, Messages::Icon::Error);
    QVERIFY(m_f.messages->shown().at(0).text.contains("nie jest kopią bazy danych programu"));
    m_f.messages->clear();
    QCOMPARE(customerName(db), "Zostaje");
}

void TestBackupWindows::reminderOffersBackup()
{
    const QSqlDatabase db = m_f.db->db();
    const TRConProp props = m_f.db->props();
    QTemporaryDir backups;
    writeSetting(db, kBackupFolderKey, backups.path());
    // With the last backup on 2026-12-01, nothing is asked six days later and the question comes
    // on the seventh day.
    writeSetting(db, kLastBackupKey, "2026-12-01T10:00:00");
    // Not yet due: nothing asked.
    remindAboutBackup(nullptr, db, props, QDate(2026, 12, 7));
    QVERIFY(m_f.messages->shown().isEmpty());
    // Due and declined: nothing made.
    m_f.messages->answer(false);
    remindAboutBackup(nullptr, db, props, QDate(2026, 12, 8));
    QCOMPARE(m_f.messages->texts(),
             QStringList {"Ostatnią kopię zapasową bazy danych zrobiono 01.12.2026 (7 dni "
                          "temu).\n\nZrobić kopię teraz?"});
    m_f.messages->clear();
    QVERIFY(QDir(backups.path()).entryList({"*.fbk"}).isEmpty());
    // Accepted: the backup is made at once and the reminder is quiet again.
    remindAboutBackup(nullptr, db, props, QDate(2026, 12, 8));
    // With no answer scripted this time, the question is accepted, as the backup made and its
    // success message after the question show.
    QCOMPARE(m_f.messages->shown().size(), 2);
    QVERIFY(m_f.messages->shown().at(1).text.startsWith("Kopię zapisano i sprawdzono"));
    m_f.messages->clear();
    QCOMPARE(QDir(backups.path()).entryList({"*.fbk"}).size(), 1);
    // The new backup moves the last-backup date, so no reminder is due today.
    QVERIFY(!backupDue(db, QDate::currentDate()));
}

QTEST_MAIN(TestBackupWindows)
#include "tst_backupwindows.moc"
