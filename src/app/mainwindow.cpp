/*
 * Runs the MDI main window and its About box. buildMenus lays out the fixed top menus first, and
 * only then can addRegisterItem find a top menu by its caption and add each register item to it.
 * Each register keeps at most one subwindow, tracked in m_registers by the action that opens it.
 * Signals from the MDI area, the focus and the clipboard keep the window actions, the edit
 * actions, the numbered window list and the merged child menu in step with the active subwindow
 * and the focused edit box. Registers that own a window are wired to open it; the rest stay
 * disabled.
 */
#include "mainwindow.h"

#include "splash.h"

#include "data/connection.h"
#include "data/dataset.h"
#include "data/errors.h"
#include "data/messages.h"
#include "help/usermanual.h"
#include "modules/customers/dmfkontrahenci.h"
#include "ui/busyreading.h"
#include "ui/dialogbuttons.h"
#include "ui/registerview.h"
#include "windows/backup/backupwindows.h"
#include "windows/customers/customerwindows.h"
#include "windows/invoicing/ksefsending.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace garo {

TMain::TMain(const Config &config, const QSqlDatabase &db, const QList<MenuEntry> &entries,
             QWidget *parent)
    : QMainWindow(parent)
    , m_config(config)
    , m_db(db)
    , m_busyReading(std::make_unique<BusyReading>(this))
{
    setObjectName("Main");
    setWindowTitle(QStringLiteral("Motoral v1.0"));
    QFont f("Tahoma");
    f.setPixelSize(11);
    setFont(f);
    m_mdi = new QMdiArea(this);
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    // Must come before the entries are added: addRegisterItem looks up these top menus by their
    // text, and action("actDaneUzytkownika") below needs the item made here.
    buildMenus();
    // An entry whose menu cannot be found throws Error from addRegisterItem, and that error leaves
    // the constructor, so no window is made.
    for (const MenuEntry &entry : entries)
        addRegisterItem(entry);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &TMain::updateWindowActions);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &TMain::mergeChildMenu);
    connect(qApp, &QApplication::focusChanged, this, &TMain::updateEditActions);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TMain::updateEditActions);
    // Sets the starting state before any signal arrives: with no subwindow open, the window
    // actions are disabled, and the edit actions follow whatever widget has the focus.
    updateWindowActions();
    updateEditActions();
    // A bad k_ua_id is reported here, at start, and the program goes on.
    m_dmfKontrahenci = new TdmfKontrahenci(m_db, m_config, this);
    // Invoices that should have gone to KSeF and have not: said once the window is up.
    QTimer::singleShot(0, this, [this] {
        // The zero-delay timer runs this only once the event loop is turning, after the
        // constructor has returned and the window can be shown.
        guarded([this] {
            // An empty text means there is nothing to report, so no message box appears.
            if (const QString reminder = ksefBacklogReminder(m_db); !reminder.isEmpty())
                messages().inform(reminder);
        });
    });
    connect(action("actDaneUzytkownika"), &QAction::triggered, this,
            [this] { guarded([this] { editUserData(); }); });

    // The windows show what the database holds once the connection is back.
    whenReconnected(this, [this] { readWindowsAgain(); });

    // F1 in every window, too.
    m_manual = new UserManual(m_config.helpFilePath(), this);

    // The menu bar's preferred height is added on top of 648, so the space below the bar keeps
    // roughly that height.
    resize(944, 648 + menuBar()->sizeHint().height());
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TMain::~TMain()
{
    // The child windows are hidden while QWidget tears down; nothing of ours may hear it.
    disconnect(m_mdi, nullptr, this, nullptr);
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(QApplication::clipboard(), nullptr, this, nullptr);
}

void TMain::reconnectNow()
{
    // Only Error is caught here. On failure the user is told and the method returns before the
    // success message.
    try {
        reconnect();
    } catch (const Error &e) {
        messages().error(QStringLiteral("Nie udało się połączyć ponownie z serwerem bazy danych. "
                                        "Sprawdź, czy serwer działa, i spróbuj za chwilę.\n\n"
                                        "Szczegóły błędu: ")
                         + e.text());
        return;
    }
    messages().inform(QStringLiteral("Połączono ponownie z serwerem bazy danych."));
}

void TMain::readWindowsAgain()
{
    // Walks every subwindow and every Dataset below it, at any depth, so datasets nested inside
    // frames or tabs are found too.
    for (QMdiSubWindow *window : m_mdi->subWindowList()) {
        for (Dataset *dataset : window->findChildren<Dataset *>()) {
            // Details follow their masters; an edit stays to be saved again.
            if (!dataset->isOpen() || dataset->master() || dataset->isEditing())
                continue;
            guarded([dataset] { dataset->refresh(); });
        }
    }
}

QAction *TMain::action(const QString &name) const
{
    // The search is recursive and by object name, so it finds the actions made by addAction. It
    // returns nullptr for an unknown name, and updateEditActions uses its result without a check,
    // so the Edit names must exist.
    return findChild<QAction *>(name);
}

QAction *TMain::addAction(QMenu *menu, const MainAction &decl)
{
    // The action is owned by the main window, which lets action() find it and keeps it alive with
    // the window.
    auto *a = new QAction(decl.caption, this);
    a->setObjectName(decl.name);
    a->setProperty("category", decl.category);
    if (!decl.hint.isEmpty()) {
        // A hint such as "Exit|Quits the application" gives the tooltip "Exit" and the status tip
        // "Quits the application". A hint with no "|" puts the whole text into both.
        a->setToolTip(decl.hint.section('|', 0, 0));
        a->setStatusTip(decl.hint.section('|', -1));
    }
    menu->addAction(a);
    return a;
}

void TMain::buildMenus()
{
    // Top menus appear in the order they are added here. Their texts, without "&", are what the
    // first part of MenuEntry::menu must match.
    QMenuBar *bar = menuBar();

    QMenu *file = bar->addMenu(QStringLiteral("Plik"));
    QAction *backup = addAction(file,
                                {.name = "actKopia",
                                 .category = "File",
                                 .caption = "Kopia &zapasowa bazy danych…",
                                 .hint = "Kopia zapasowa|Robi i sprawdza kopię zapasową bazy "
                                         "danych"});
    connect(backup, &QAction::triggered, this, [this] {
        guarded([this] {
            // The dialog lives on the stack and runs modally, so it is gone once exec() returns.
            TKopiaZapasowa dialog(m_db, m_config.databaseSettings(), this);
            dialog.exec();
        });
    });
    QAction *restore = addAction(file,
                                 {.name = "actOdtworz",
                                  .category = "File",
                                  .caption = "&Odtwórz z kopii…",
                                  .hint = "Odtwórz z kopii|Odtwarza bazę danych z kopii "
                                          "zapasowej"});
    connect(restore, &QAction::triggered, this, [this] {
        guarded([this] {
            // Every window reads the database: they go before it is replaced.
            restoreFromBackup(this, m_db, m_config.databaseSettings(), [this] {
                // closeAllSubWindows lets each window refuse, so the callback answers false while
                // any window is still open.
                m_mdi->closeAllSubWindows();
                return m_mdi->subWindowList().isEmpty();
            });
        });
    });
    QAction *reconnectAction = addAction(file,
                                         {.name = "actPolaczPonownie",
                                          .category = "File",
                                          .caption = "&Połącz ponownie",
                                          .hint = "Połącz ponownie z serwerem bazy danych"});
    connect(reconnectAction, &QAction::triggered, this, &TMain::reconnectNow);
    file->addSeparator();
    QAction *exit = addAction(file,
                              {.name = "FileExit1",
                               .category = "File",
                               .caption = "Za&kończ",
                               .hint = "Exit|Quits the application"});
    // close() goes through closeEvent, so Exit asks the same question as the title bar's close
    // button.
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu *edit = bar->addMenu(QStringLiteral("Edycja"));
    // Each acts on the focused edit box through the box's own slot.
    struct EditItem
    {
        MainAction action;
        QKeySequence key;
        // The name of a slot with no arguments on the focused widget, looked up at run time by
        // QMetaObject::invokeMethod.
        const char *slot;
    };
    const EditItem editItems[] = {
        {.action = {.name = "EditCut1",
                    .category = "Edit",
                    .caption = "Wy&tnij",
                    .hint = "Cut|Cuts the selection and puts it on the Clipboard"},
         .key = QKeySequence("Ctrl+X"),
         .slot = "cut"},
        {.action = {.name = "EditCopy1",
                    .category = "Edit",
                    .caption = "&Kopiuj",
                    .hint = "Copy|Copies the selection and puts it on the Clipboard"},
         .key = QKeySequence("Ctrl+C"),
         .slot = "copy"},
        {.action = {.name = "EditPaste1",
                    .category = "Edit",
                    .caption = "Wkl&ej",
                    .hint = "Paste|Inserts Clipboard contents"},
         .key = QKeySequence("Ctrl+V"),
         .slot = "paste"},
        {.action = {.name = "EditSelectAll1",
                    .category = "Edit",
                    .caption = "Zazn&acz wszystko",
                    .hint = "Select All|Selects the entire document"},
         .key = QKeySequence("Ctrl+A"),
         .slot = "selectAll"},
    };
    for (const EditItem &item : editItems) {
        QAction *a = addAction(edit, item.action);
        a->setShortcut(item.key);
        // The edit boxes handle these keys themselves; the menu items act on the focused one.
        a->setShortcutContext(Qt::WidgetShortcut);
        // The slot name is captured by value. If the focused widget has no slot of that name,
        // invokeMethod returns false and nothing happens.
        connect(a, &QAction::triggered, this, [slot = item.slot] {
            if (QWidget *w = QApplication::focusWidget())
                QMetaObject::invokeMethod(w, slot);
        });
    }

    // The register items come from the menu table (addRegisterItem).
    bar->addMenu(QStringLiteral("Warsztat"));
    bar->addMenu(QStringLiteral("Rozliczenia"));
    bar->addMenu(QStringLiteral("Kartoteki"));
    bar->addMenu(QStringLiteral("Raporty"));
    // Only the item is made here; the constructor connects it once the customers module exists.
    QMenu *settings = bar->addMenu(QStringLiteral("Ustawienia"));
    addAction(settings,
              {.name = "actDaneUzytkownika",
               .category = "Ustawienia",
               .caption = "&Dane użytkownika",
               .hint = "Dane użytkownika aplikacji"});

    // Kept so that register items can never be put into it, and so fillWindowMenu can add the
    // window list below the fixed actions.
    m_windowMenu = bar->addMenu(QStringLiteral("Okno"));
    const auto windowAction = [this](const QString &name, const QString &caption,
                                     const QString &hint) {
        // Each action collected here is switched on or off as a group by updateWindowActions.
        m_windowActions << addAction(
            m_windowMenu, {.name = name, .category = "Window", .caption = caption, .hint = hint});
    };
    windowAction("WindowMinimizeAll1", "&Minimalizuj wszystkie", "Minimize All");
    windowAction("WindowClose1", "&Zamknij", "Close");
    m_windowMenu->addSeparator();
    windowAction("WindowCascade1", "Ułóż &kaskadowo", "Cascade");
    windowAction("WindowTileHorizontal1", "Ułóż obok siebie p&ionowo", "Tile Horizontal");
    windowAction("WindowTileVertical1", "Ułóż obok siebie p&oziomo", "Tile Vertical");
    connect(action("WindowMinimizeAll1"), &QAction::triggered, this, [this] {
        for (QMdiSubWindow *w : m_mdi->subWindowList())
            w->showMinimized();
    });
    // Acts on the active subwindow only, so it does nothing when none is active.
    connect(action("WindowClose1"), &QAction::triggered, m_mdi, &QMdiArea::closeActiveSubWindow);
    connect(action("WindowCascade1"), &QAction::triggered, m_mdi, &QMdiArea::cascadeSubWindows);
    // One above another, and side by side.
    connect(action("WindowTileHorizontal1"), &QAction::triggered, this, [this] {
        const QList<QMdiSubWindow *> list = m_mdi->subWindowList();
        if (list.isEmpty())
            return;
        // Example: a viewport 650 pixels high with 3 windows gives h = 216, placing them at y = 0,
        // 216 and 432. Integer division leaves the last 2 pixels unused.
        const int h = m_mdi->viewport()->height() / list.size();
        for (int i = 0; i < list.size(); ++i) {
            // A maximised window ignores setGeometry until it is back in normal state, so
            // showNormal comes first.
            list[i]->showNormal();
            list[i]->setGeometry(0, i * h, m_mdi->viewport()->width(), h);
        }
    });
    connect(action("WindowTileVertical1"), &QAction::triggered, this, [this] {
        const QList<QMdiSubWindow *> list = m_mdi->subWindowList();
        if (list.isEmpty())
            return;
        // Same split as the horizontal tiling, but across the width: 900 pixels and 4 windows give
        // columns 225 wide at x = 0, 225, 450 and 675.
        const int w = m_mdi->viewport()->width() / list.size();
        for (int i = 0; i < list.size(); ++i) {
            list[i]->showNormal();
            list[i]->setGeometry(i * w, 0, w, m_mdi->viewport()->height());
        }
    });
    // The numbered list is rebuilt each time the menu opens, so it never shows a closed window.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &TMain::fillWindowMenu);

    QMenu *help = bar->addMenu(QStringLiteral("Pomoc"));
    QAction *manual = addAction(
        help, {.name = "actUserManual", .category = "Pomoc", .caption = "&Podręcznik użytkownika"});
    connect(manual, &QAction::triggered, this, &TMain::showUserManual);
    QAction *about
        = addAction(help, {.name = "actAboutBox", .category = "Pomoc", .caption = "&O programie"});
    connect(about, &QAction::triggered, this, &TMain::showAboutBox);
}

void TMain::addRegisterItem(const MenuEntry &entry)
{
    // "Warsztat/Zlecenia" gives top "Warsztat" and sub "Zlecenia". section(1) takes everything
    // after the first "/", so "A/B/C" gives sub "B/C", and an entry without "/" gives an empty
    // sub.
    const QString top = entry.menu.section('/', 0, 0);
    const QString sub = entry.menu.section('/', 1);
    QMenu *menu = nullptr;
    // Matches by exact text. If two top menus share a caption, the last one wins.
    for (QAction *a : menuBar()->actions()) {
        if (a->menu() && a->text() == top)
            menu = a->menu();
    }
    if (menu && !sub.isEmpty()) {
        QMenu *parent = menu;
        menu = nullptr;
        for (QAction *a : parent->actions()) {
            if (a->menu() && a->text() == sub)
                menu = a->menu();
        }
        // A submenu is made on the first entry that names it; later entries with the same sub text
        // reuse it.
        if (!menu)
            menu = parent->addMenu(sub);
    }
    // Thrown when the top menu does not exist, or when an item would go straight into Okno, whose
    // list below the separator is rebuilt by fillWindowMenu.
    if (!menu || menu == m_windowMenu)
        throw Error(QStringLiteral("Menu główne nie ma menu %1 (%2).").arg(entry.menu, entry.name));
    if (entry.separatorBefore)
        menu->addSeparator();
    QAction *item = addAction(
        menu, {.name = entry.name, .category = top, .caption = entry.caption, .hint = entry.hint});
    // Registers whose windows are not part of the program yet stay disabled.
    item->setEnabled(bool(entry.create));
    // Entries without a factory are not stored and not connected, so openRegister never sees them.
    if (!entry.create)
        return;
    // Keyed by the action itself. The window pointer starts empty, so the first choice makes the
    // window.
    m_registers.insert(item, {entry, {}});
    connect(item, &QAction::triggered, this,
            [this, item] { guarded([&] { openRegister(item); }); });
}

void TMain::openRegister(QAction *action)
{
    // Every connected action was inserted by addRegisterItem, so operator[] finds an existing
    // entry here.
    Register &reg = m_registers[action];
    // A closed window may still wait for its deletion; it no longer counts.
    // Activating a window while another one fills the frame maximises it as well: the normal
    // state is set after the activation.
    if (reg.window && m_mdi->subWindowList().contains(reg.window)) {
        m_mdi->setActiveSubWindow(reg.window);
        reg.window->showNormal();
        reg.window->widget()->setFocus();
        return;
    }
    // The factory receives the connection and configuration the main window was built with.
    QWidget *widget = reg.entry.create({m_db, m_config});
    // Both the widget and its frame delete themselves on close. The QPointer in reg.window then
    // turns null, and the next choice builds a new window.
    widget->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *sub = m_mdi->addSubWindow(widget);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    reg.window = sub;
    if (reg.entry.maximised) {
        sub->showMaximized();
    } else {
        sub->show();
        sub->showNormal();
    }
}

void TMain::mergeChildMenu()
{
    // The active register's own menu stands between "Ustawienia" and "Okno".
    if (m_mergedMenu) {
        // Removing the action from the bar does not delete it: the menu belongs to the register
        // view. If the view is deleted first, the QPointer has already turned null.
        menuBar()->removeAction(m_mergedMenu);
        m_mergedMenu = nullptr;
    }
    // The current one, also while a dialog has the focus.
    QMdiSubWindow *sub = m_mdi->currentSubWindow();
    // Only a RegisterView can contribute a menu, and one with an empty title contributes none.
    auto *view = sub ? qobject_cast<RegisterView *>(sub->widget()) : nullptr;
    if (view && !view->windowMenu()->title().isEmpty()) {
        m_mergedMenu = view->windowMenu()->menuAction();
        // Inserted before Okno's own action, so the child menu sits just left of it.
        menuBar()->insertAction(m_windowMenu->menuAction(), m_mergedMenu);
    }
}

void TMain::updateWindowActions()
{
    // QMdiArea also sends subWindowActivated with no window once the last active one is gone, so
    // closing the final window disables these actions.
    const bool any = !m_mdi->subWindowList().isEmpty();
    for (QAction *a : m_windowActions)
        a->setEnabled(any);
}

void TMain::updateEditActions()
{
    QWidget *w = QApplication::focusWidget();
    bool selection = false;
    bool editable = false;
    bool hasText = false;
    // Each of the three edit box kinds is read the same way. For any other focused widget all
    // three flags stay false, which disables Cut, Copy, Paste and Select All.
    if (auto *line = qobject_cast<QLineEdit *>(w)) {
        selection = line->hasSelectedText();
        editable = !line->isReadOnly();
        hasText = !line->text().isEmpty();
        // UniqueConnection stops repeated focus changes from stacking up duplicate connections.
        // The connections stay after the focus leaves, which is harmless because each call reads
        // the focus afresh.
        connect(line, &QLineEdit::selectionChanged, this, &TMain::updateEditActions,
                Qt::UniqueConnection);
        connect(line, &QLineEdit::textChanged, this, &TMain::updateEditActions,
                Qt::UniqueConnection);
    } else if (auto *text = qobject_cast<QTextEdit *>(w)) {
        selection = text->textCursor().hasSelection();
        editable = !text->isReadOnly();
        hasText = !text->document()->isEmpty();
        connect(text, &QTextEdit::selectionChanged, this, &TMain::updateEditActions,
                Qt::UniqueConnection);
        connect(text, &QTextEdit::textChanged, this, &TMain::updateEditActions,
                Qt::UniqueConnection);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) {
        selection = plain->textCursor().hasSelection();
        editable = !plain->isReadOnly();
        hasText = !plain->document()->isEmpty();
        connect(plain, &QPlainTextEdit::selectionChanged, this, &TMain::updateEditActions,
                Qt::UniqueConnection);
        connect(plain, &QPlainTextEdit::textChanged, this, &TMain::updateEditActions,
                Qt::UniqueConnection);
    }
    // Example: a read-only line with a selection enables Copy, but not Cut or Paste.
    action("EditCut1")->setEnabled(selection && editable);
    action("EditCopy1")->setEnabled(selection);
    action("EditPaste1")->setEnabled(editable && !QApplication::clipboard()->text().isEmpty());
    action("EditSelectAll1")->setEnabled(hasText);
}

void TMain::fillWindowMenu()
{
    // Deleting the old separator and items also removes them from the menu, leaving only the fixed
    // actions before the list is rebuilt.
    qDeleteAll(m_windowListActions);
    m_windowListActions.clear();
    const QList<QMdiSubWindow *> list = m_mdi->subWindowList();
    if (list.isEmpty())
        return;
    m_windowListActions << m_windowMenu->addSeparator();
    for (int i = 0; i < list.size(); ++i) {
        QMdiSubWindow *sub = list[i];
        QAction *a
            = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(sub->windowTitle()));
        a->setCheckable(true);
        a->setChecked(sub == m_mdi->activeSubWindow());
        // The raw pointer is fine here: the list is rebuilt each time the menu opens.
        connect(a, &QAction::triggered, this, [this, sub] { m_mdi->setActiveSubWindow(sub); });
        m_windowListActions << a;
    }
}

void TMain::showUserManual()
{
    m_manual->open();
}

void TMain::showAboutBox()
{
    TAboutBox box(this);
    box.exec();
}

void TMain::editUserData()
{
    // The main window's own customers module, made in the constructor, so this dataset is not
    // shared with any register window.
    Dataset &customers = *m_dmfKontrahenci->qryKontrah();
    try {
        // Read inside the try, so a failing read of the key is handled like a failing dataset
        // call.
        const int key = m_config.userRecordKey();
        // Every customer, the workshop's own record included.
        customers.setParam("k_ua_id", -1);
        openIfClosed(customers);
        // If a record with the key exists it is edited; otherwise a new one is appended with the
        // key and the flag values below.
        if (customers.locate("K_ID", key)) {
            customers.edit();
        } else {
            customers.append();
            customers.setValue("K_ID", key);
            customers.setValue("K_F_PRZEDSIEBIORCA", 1);
            customers.setValue("K_F_KLIENT", 0);
            customers.setValue("K_F_DOSTAWCA", 0);
            customers.setValue("K_F_PRODUCENT", 0);
        }
    } catch (...) {
        // Any edit or append begun above is dropped, and no dialog opens.
        cancelIfEditing(customers);
        reportException(std::current_exception());
        return;
    }
    TKontrahent dialog(m_dmfKontrahenci, this);
    dialog.lockRolesAndDiscount();
    dialog.addExemptionBasis();
    // "apliakcji" is the dialog's own caption: kept on purpose, not a typing error.
    dialog.setWindowTitle(QStringLiteral("Dane użytkownika apliakcji"));
    dialog.exec();
}

void TMain::closeEvent(QCloseEvent *event)
{
    // Answering no keeps the program running, with every window left as it was.
    if (!messages().ask(QStringLiteral("Zakończyć program?"))) {
        event->ignore();
        return;
    }
    // The register windows go first; the connection is closed after them by its owner.
    m_mdi->closeAllSubWindows();
    event->accept();
}

TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent)
{
    setObjectName("AboutBox");
    setWindowTitle(QStringLiteral("O programie"));
    // Fixed size, so the margins below decide how much room the picture has.
    setFixedSize(258, 195);
    QFont f("MS Sans Serif");
    f.setPixelSize(11);
    setFont(f);
    // Margins small enough for the 226-pixel picture to stand inside the panel of a dialog
    // 258 pixels wide.
    auto *layout = new QVBoxLayout(this);
    // 258 − 2·8 − 2·6 = 230 pixels across the panel. That leaves the 226-pixel picture room inside
    // the panel's frame.
    layout->setContentsMargins(8, 8, 8, 8);
    auto *panel = new QFrame(this);
    panel->setObjectName("pnlAbout");
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    auto *inner = new QVBoxLayout(panel);
    inner->setContentsMargins(6, 6, 6, 6);
    auto *picture = new QLabel(panel);
    picture->setObjectName("imgAbout");
    picture->setPixmap(aboutPicture());
    picture->setFixedSize(226, 58);
    // The label has the same 226 × 58 size as aboutPicture(), so scaling leaves the picture as
    // drawn.
    picture->setScaledContents(true);
    inner->addWidget(picture, 0, Qt::AlignHCenter);
    auto *text = new QLabel(
        QStringLiteral("Program wspomagający prowadzenie warsztatu samochodowego."), panel);
    text->setWordWrap(true);
    inner->addWidget(text);
    layout->addWidget(panel);
    auto *buttons = new QDialogButtonBox(this);
    buttons->setCenterButtons(true);
    addDialogButton(buttons, {.caption = QStringLiteral("OK"), .isDefault = true});
    // The OK button's accepted signal closes the box through accept().
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

} // namespace garo
