#pragma once

#include "data/config.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class QWidget;

namespace garo {

// What the main window hands every register window it makes: the program's one connection
// and its configuration.
struct WindowContext
{
    QSqlDatabase db;
    Config config;
};

// One item of the main menu that opens a register window, an MDI child of which at most one
// is open at a time. Each feature exports the entries of its registers; the main window shows
// them in the order of its table.
struct MenuEntry
{
    QString menu; // "Kartoteki"; an item of a submenu: "Ustawienia/&Słowniki"
    QString name; // the action's object name: "actPojazdy"
    QString caption; // "&Pojazdy"
    QString hint = {};
    // Makes the window; empty while the register is not part of the program (the item then
    // stays disabled).
    std::function<QWidget *(const WindowContext &)> create = {};
    bool maximised = true; // the state the window first opens in
    bool separatorBefore = false; // a separator line above the item
};

} // namespace garo
