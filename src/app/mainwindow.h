#pragma once

#include "mainmenu.h"

#include "data/config.h"

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QSqlDatabase>

#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace garo {

class BusyReading;
class TdmfKontrahenci;
class UserManual;

// The MDI frame: the main menu, at most one child window per register, the close query. The
// register windows of `entries` are made on `db` and `config`.
class TMain : public QMainWindow
{
    Q_OBJECT
public:
    TMain(const Config &config, const QSqlDatabase &db,
          const QList<MenuEntry> &entries = mainMenuEntries(), QWidget *parent = nullptr);
    ~TMain() override;

    // An action of the main menu by its object name ("actZW", "FileExit1", ...).
    QAction *action(const QString &name) const;
    QMdiArea *mdiArea() const { return m_mdi; }
    QMenu *windowMenu() const { return m_windowMenu; }

    void showUserManual();
    UserManual *userManual() const { return m_manual; }
    void showAboutBox();
    // "&Dane użytkownika": the workshop's own customer record (k_ua_id), made when missing.
    void editUserData();
    // Plik › "Połącz ponownie": the connection opened again (once its server answers) and the
    // open windows read again; says how it went.
    void reconnectNow();
    // The main window's own customers module, which serves only the user data.
    TdmfKontrahenci *dmfKontrahenci() const { return m_dmfKontrahenci; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The rows of every open window read again (a window with an edit keeps it).
    void readWindowsAgain();
    // One of the main window's actions: its object name, the category it is listed under,
    // its caption and its hint (a short and a long one separated by "|").
    struct MainAction
    {
        QString name;
        QString category;
        QString caption;
        QString hint = {};
    };
    QAction *addAction(QMenu *menu, const MainAction &decl);
    void buildMenus();
    // Puts the entry's item into its menu; choosing it opens the window, one at a time, brought
    // back to the front in normal state when chosen again. An entry naming a menu that the
    // main menu does not have raises Error.
    void addRegisterItem(const MenuEntry &entry);
    void updateWindowActions();
    void updateEditActions();
    void fillWindowMenu();
    void mergeChildMenu();
    void openRegister(QAction *action);

    Config m_config;
    QSqlDatabase m_db;
    TdmfKontrahenci *m_dmfKontrahenci = nullptr;
    UserManual *m_manual = nullptr;
    QMdiArea *m_mdi = nullptr;
    QMenu *m_windowMenu = nullptr;
    QList<QAction *> m_windowActions;
    QPointer<QAction> m_mergedMenu;
    QList<QAction *> m_windowListActions;
    struct Register
    {
        MenuEntry entry;
        QPointer<QMdiSubWindow> window;
    };
    QHash<QAction *, Register> m_registers;
    // Long reads of every window show a busy cursor and their progress in the status bar.
    std::unique_ptr<BusyReading> m_busyReading;
};

// "O programie".
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);
};

} // namespace garo
