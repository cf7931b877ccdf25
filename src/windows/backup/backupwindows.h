#pragma once

#include "data/config.h"

#include <QDate>
#include <QDialog>
#include <QSqlDatabase>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace garo {

// "Kopia zapasowa bazy danych": the folder (remembered in the database), the reminder's
// days, and the backup made and checked with its progress shown.
class TKopiaZapasowa : public QDialog
{
    Q_OBJECT
public:
    TKopiaZapasowa(const QSqlDatabase &db, const TRConProp &props, QWidget *parent = nullptr);

    // Makes the backup into the folder shown; true when it was made and checked. What went
    // wrong is told through the messages.
    bool makeBackup();

    QLineEdit *folderEdit() const { return m_folder; }
    QSpinBox *reminderBox() const { return m_days; }

private:
    void chooseFolder();
    void showLine(const QString &line);

    QSqlDatabase m_db;
    TRConProp m_props;
    QLineEdit *m_folder = nullptr;
    QSpinBox *m_days = nullptr;
    QLabel *m_state = nullptr;
    QProgressBar *m_progress = nullptr;
    QPlainTextEdit *m_log = nullptr;
    QPushButton *m_run = nullptr;
};

// "Plik → Odtwórz z kopii…": asks for the backup (a file of this machine in a dialog, a path
// on the server as text), tells what it holds and restores it after confirmation.
// `closeWindows` closes every window that reads the database first (false: one refused to
// close). `chooseFile` stands in for the file dialog when given (tests).
void restoreFromBackup(QWidget *parent, const QSqlDatabase &db, const TRConProp &props,
                       const std::function<bool()> &closeWindows,
                       const std::function<QString(const QString &folder)> &chooseFile = {});

// At start and at closing: when the last backup is older than the reminder's days, offers to
// make one now and opens the backup window for it.
void remindAboutBackup(QWidget *parent, const QSqlDatabase &db, const TRConProp &props,
                       const QDate &today);

} // namespace garo
