#include "mainmenu.h"

#include "catalogue/cataloguewindows.h"
#include "customers/customerwindows.h"
#include "dictionaries/dictionarywindows.h"
#include "invoicing/invoicewindows.h"
#include "planning/planningwindows.h"
#include "workorders/windows/workorderwindow.h"

namespace garo {

QList<MenuEntry> mainMenuEntries()
{
    const QList<MenuEntry> workshop = {
        workOrderMenuEntry(),
        invoiceMenuEntry(),
    };
    return workshop + planningMenuEntries() + customerMenuEntries() + catalogueMenuEntries()
        + dictionaryMenuEntries();
}

} // namespace garo
