/*
 * Builds the main menu's register entries in menu order by joining the lists each window module
 * supplies. The work order and invoice items come first, three settings items come just before the
 * VAT register entries, and those entries come last. TMain then places each entry by its menu
 * path.
 */
#include "mainmenu.h"

#include "windows/catalogue/cataloguewindows.h"
#include "windows/customers/customerwindows.h"
#include "windows/dictionaries/dictionarywindows.h"
#include "windows/invoicing/invoicewindows.h"
#include "windows/invoicing/ksefsending.h"
#include "windows/invoicing/receivableswindow.h"
#include "windows/mail/mailwindows.h"
#include "windows/planning/planningwindows.h"
#include "windows/reminders/reminderwindows.h"
#include "windows/vatregister/vatregisterwindows.h"
#include "windows/workorders/workorderwindow.h"

namespace garo {

QList<MenuEntry> mainMenuEntries()
{
    const QList<MenuEntry> workshop = {
        workOrderMenuEntry(),
        invoiceMenuEntry(),
    };
    return workshop + settlementMenuEntries() + planningMenuEntries() + reminderMenuEntries()
        + customerMenuEntries() + catalogueMenuEntries() + dictionaryMenuEntries()
        + QList<MenuEntry> {ksefSettingsMenuEntry(), mailSettingsMenuEntry(),
                            reminderSettingsMenuEntry()}
    + vatRegisterMenuEntries();
}

} // namespace garo
