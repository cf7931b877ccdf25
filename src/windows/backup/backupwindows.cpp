/*
 * Provides the database backup dialog, the restore-from-backup flow and the backup reminder. All
 * three call the backup module on the GUI thread and keep the window painted through progress
 * callbacks that run only non-input events. TKopiaZapasowa lets the user set the folder and the
 * reminder interval, then runs makeBackup, which logs each progress line and ends with a warning,
 * information or error message. restoreFromBackup checks the workstations, lets the user choose
 * and inspect a backup, asks for confirmation and lets the caller close windows before it
 * restores. remindAboutBackup asks, when a backup is due, whether to make one, and opens the
 * dialog if the user agrees.
 */
#include "backupwindows.h"

#include "data/messages.h"
#include "data/settings.h"
#include "modules/backup/backup.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace garo {

namespace {

const QLocale kPolish(QLocale::Polish, QLocale::Poland);

// A negative size means unknown. Below 1 MiB the size is shown in KB, otherwise in MB, with one
// decimal and a Polish decimal comma: 1536 gives "1,5 KB", and 3145728 gives "3,0 MB".
QString sizeText(qint64 bytes)
{
    if (bytes < 0)
        return QStringLiteral("nieznany");
    if (bytes < 1024 * 1024)
        return kPolish.toString(double(bytes) / 1024, 'f', 1) + QStringLiteral(" KB");
    return kPolish.toString(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB");
}

// Only a database on a remote host gets a suffix naming that host; for a local one it is empty, so
// the messages read the same without it.
QString whereText(const TRConProp &props)
{
    return props.host.isEmpty() ? QString()
                                : QStringLiteral(" na serwerze bazy danych (%1)").arg(props.host);
}

// Keeps the window painted while the engine works on this thread; the user's input waits.
void keepPainting()
{
    // Paint and timer events run, but clicks and keys are held until the engine returns, so a
    // second run cannot start in the middle of one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

TKopiaZapasowa::TKopiaZapasowa(const QSqlDatabase &db, const TRConProp &props, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_props(props)
{
    setObjectName("KopiaZapasowa");
    setWindowTitle(QStringLiteral("Kopia zapasowa bazy danych"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *folderRow = new QHBoxLayout;
    m_folder = new QLineEdit(backupFolder(db, props), this);
    m_folder->setObjectName("edtFolder");
    m_folder->setMinimumWidth(380);
    folderRow->addWidget(m_folder);
    // A folder picker would browse this computer, so it is offered only when the backup files are
    // local; for a server the note below explains that the path is on the server.
    if (filesAreLocal(props)) {
        auto *choose = new QPushButton(QStringLiteral("Wybierz…"), this);
        choose->setObjectName("btnWybierz");
        connect(choose, &QPushButton::clicked, this, [this] { chooseFolder(); });
        folderRow->addWidget(choose);
    }
    form->addRow(QStringLiteral("Folder kopii:"), folderRow);
    if (!props.host.isEmpty()) {
        auto *note = new QLabel(QStringLiteral("Baza danych jest na serwerze %1: kopię zapisuje "
                                               "serwer, a folder to ścieżka na komputerze "
                                               "serwera.")
                                    .arg(props.host),
                                this);
        note->setObjectName("lblSerwer");
        note->setWordWrap(true);
        form->addRow(note);
    }
    auto *daysRow = new QHBoxLayout;
    m_days = new QSpinBox(this);
    m_days->setObjectName("spnDni");
    // Allows 0 to 365 days, where 0 turns the reminder off.
    m_days->setRange(0, 365);
    m_days->setValue(reminderDays(db));
    m_days->setToolTip(QStringLiteral("0 – bez przypomnień"));
    daysRow->addWidget(new QLabel(QStringLiteral("Przypominaj o kopii co"), this));
    daysRow->addWidget(m_days);
    daysRow->addWidget(new QLabel(QStringLiteral("dni (0 – nie przypominaj)"), this));
    daysRow->addStretch();
    form->addRow(daysRow);
    const QDateTime last = lastBackup(db);
    m_state = new QLabel(
        last.isValid()
            ? QStringLiteral("Ostatnia udana kopia: %1.").arg(last.toString("dd.MM.yyyy HH:mm"))
            : QStringLiteral("Nie zrobiono jeszcze żadnej kopii."),
        this);
    m_state->setObjectName("lblStan");
    m_state->setWordWrap(true);
    layout->addLayout(form);
    layout->addWidget(m_state);
    m_progress = new QProgressBar(this);
    // A 0..1 range at 0 shows an empty bar; makeBackup switches to 0..0, a busy indicator, while
    // it works, and ends at 1 only on success.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    layout->addWidget(m_progress);
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName("memPostep");
    m_log->setReadOnly(true);
    m_log->setMinimumHeight(160);
    layout->addWidget(m_log);
    auto *buttons = new QDialogButtonBox(this);
    m_run = buttons->addButton(QStringLiteral("&Wykonaj kopię"), QDialogButtonBox::ActionRole);
    m_run->setObjectName("btnWykonaj");
    QPushButton *close
        = buttons->addButton(QStringLiteral("&Zamknij"), QDialogButtonBox::RejectRole);
    close->setObjectName("btnZamknij");
    // The button discards makeBackup's result; the messages it shows already report the outcome.
    connect(m_run, &QPushButton::clicked, this, [this] { makeBackup(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The days count from the moment they are set, whether a backup follows or not.
    connect(m_days, &QSpinBox::valueChanged, this,
            [this](int days) { guarded([&] { setReminderDays(m_db, days); }); });
}

void TKopiaZapasowa::chooseFolder()
{
    const QString folder
        = QFileDialog::getExistingDirectory(this, QStringLiteral("Folder kopii"), m_folder->text());
    // A cancelled picker returns an empty string, which leaves the folder text unchanged.
    if (!folder.isEmpty())
        m_folder->setText(folder);
}

void TKopiaZapasowa::showLine(const QString &line)
{
    m_log->appendPlainText(line);
    // The latest step also goes to the state label, and keepPainting makes it appear while the
    // engine is still running.
    m_state->setText(QStringLiteral("Trwa kopia: %1").arg(line));
    keepPainting();
}

bool TKopiaZapasowa::makeBackup()
{
    const QString folder = m_folder->text().trimmed();
    m_run->setEnabled(false);
    m_progress->setRange(0, 0);
    m_log->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool made = false;
    bool checked = false;
    QString done;
    try {
        // The trimmed folder is stored before the backup starts, so the choice is kept even if the
        // backup then fails.
        writeSetting(m_db, kBackupFolderKey, folder);
        const BackupReport report
            = garo::makeBackup(m_db, m_props, folder, QDateTime::currentDateTime(),
                               [this](const QString &l) { showLine(l); });
        made = true;
        // An empty notChecked means the backup was verified; otherwise its text goes into the
        // message but not into the state label.
        checked = report.notChecked.isEmpty();
        done = QStringLiteral("%1%2:\n%3\n\nRozmiar: %4\nCzas: %5 s")
                   .arg(checked ? QStringLiteral("Kopię zapisano i sprawdzono")
                                : QStringLiteral("Kopię zapisano, ale jej "
                                                 "nie sprawdzono"),
                        whereText(m_props), report.path, sizeText(report.bytes),
                        kPolish.toString(double(report.milliseconds) / 1000, 'f', 1));
        m_state->setText(done);
        if (!checked)
            done += QStringLiteral("\n\n") + report.notChecked;
    } catch (const Error &error) {
        // An Error from the module means no backup was made; its text becomes the error message
        // and the function returns false.
        m_state->setText(QStringLiteral("Kopii nie zrobiono."));
        done = error.text();
    } catch (...) {
        // The cleanup below is skipped by this return, so the cursor, bar and button are restored
        // here first; any other exception goes to reportException.
        QApplication::restoreOverrideCursor();
        m_progress->setRange(0, 1);
        m_run->setEnabled(true);
        reportException(std::current_exception());
        return false;
    }
    QApplication::restoreOverrideCursor();
    m_progress->setRange(0, 1);
    m_progress->setValue(made ? 1 : 0);
    m_run->setEnabled(true);
    // There are three outcomes: made but not verified gives a warning, made and verified gives
    // information, and not made gives an error.
    if (made && !checked)
        messages().show(Messages::Icon::Warning, QStringLiteral("Ostrzeżenie"), done, false);
    else if (made)
        messages().inform(done);
    else
        messages().error(done);
    return made;
}

void restoreFromBackup(QWidget *parent, const QSqlDatabase &db, const TRConProp &props,
                       const std::function<bool()> &closeWindows,
                       const std::function<QString(const QString &)> &chooseFile)
{
    try {
        // This runs before any question, so a throw ends the restore with an error message before
        // a file is chosen.
        checkNoOtherWorkstation(db, props);
        const QString folder = backupFolder(db, props);
        QString file;
        // A chooseFile from the caller replaces both dialogs. Local files use an open dialog
        // filtered to .fbk; for a server, the path is typed in, starting from the folder plus '/'.
        if (chooseFile)
            file = chooseFile(folder);
        else if (filesAreLocal(props))
            file = QFileDialog::getOpenFileName(parent, QStringLiteral("Odtwórz z kopii"), folder,
                                                QStringLiteral("Kopie bazy danych (*.fbk)"));
        else
            file = QInputDialog::getText(
                parent, QStringLiteral("Odtwórz z kopii"),
                QStringLiteral("Ścieżka kopii na serwerze %1:").arg(props.host), QLineEdit::Normal,
                folder + '/');
        // Cancelling, or entering only blanks, ends the restore with no message.
        if (file.trimmed().isEmpty())
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        BackupContents contents;
        try {
            // The wait cursor is restored on both paths; a rethrow reaches the outer catch only if
            // it is an Error, and anything else leaves the function.
            contents = inspectBackup(props, file, [](const QString &) { keepPainting(); });
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        const QString taken = contents.taken.isValid() ? contents.taken.toString("dd.MM.yyyy HH:mm")
                                                       : QStringLiteral("nieznana");
        // The numbers are filled by separate arg calls, each replacing the lowest remaining marker
        // in turn: %3, %4 and %5, then %6 and %7 with the folder and host suffix.
        if (!messages().askWarning(
                QStringLiteral("Kopia „%1”\nData kopii: %2\nKlientów: %3, zleceń: %4, faktur: "
                               "%5.\n\nOdtworzyć bazę danych z tej kopii? Wszystko, co "
                               "zapisano po jej wykonaniu, zniknie z bazy; obecny stan bazy "
                               "zostanie najpierw zapisany w kopii w folderze „%6”%7.")
                    .arg(file, taken)
                    .arg(contents.customers)
                    .arg(contents.orders)
                    .arg(contents.invoices)
                    .arg(folder, whereText(props))))
            return;
        // A closeWindows that returns false ends the restore before the database is touched.
        if (closeWindows && !closeWindows())
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        BackupReport safety;
        try {
            // The folder is passed for the copy of the current state, and the returned report's
            // path names that copy in the final message.
            safety = restoreBackup(db, props, file, folder, QDateTime::currentDateTime(),
                                   [](const QString &) { keepPainting(); });
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        messages().inform(QStringLiteral("Bazę danych odtworzono z kopii z dnia %1.\n\nStan "
                                         "sprzed odtworzenia zapisano w kopii „%2”.")
                              .arg(taken, safety.path));
    } catch (const Error &error) {
        messages().error(error.text());
    }
}

void remindAboutBackup(QWidget *parent, const QSqlDatabase &db, const TRConProp &props,
                       const QDate &today)
{
    guarded([&] {
        if (!backupDue(db, today))
            return;
        const QDateTime last = lastBackup(db);
        const QString since = last.isValid()
            ? QStringLiteral("Ostatnią kopię zapasową bazy danych zrobiono %1 (%2 dni temu).")
                  .arg(last.toString("dd.MM.yyyy"))
                  .arg(last.date().daysTo(today))
            : QStringLiteral("Nie zrobiono jeszcze kopii zapasowej bazy danych.");
        if (!messages().ask(since + QStringLiteral("\n\nZrobić kopię teraz?")))
            return;
        // The dialog is shown and backs up at once to the stored folder; on success it closes, and
        // on failure exec keeps it open so the user can change the folder and try again.
        TKopiaZapasowa dialog(db, props, parent);
        dialog.show();
        if (dialog.makeBackup())
            dialog.accept();
        else
            dialog.exec();
    });
}

} // namespace garo
