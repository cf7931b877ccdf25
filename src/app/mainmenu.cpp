#include "mainmenu.h"

#include "catalogue/cataloguewindows.h"
#include "customers/customerwindows.h"
#include "dictionaries/dictionarywindows.h"
#include "invoicing/invoicewindows.h"

namespace garo {

QList<MenuEntry> mainMenuEntries()
{
    const QList<MenuEntry> workshop = {
        {.menu = "Warsztat",
         .name = "actZW",
         .caption = "&Zlecenia warsztatowe",
         .hint = "Zlecenia warsztatowe"},
        invoiceMenuEntry(),
        {.menu = "Warsztat",
         .name = "actPlanUs",
         .caption = "&Planowane usługi",
         .separatorBefore = true},
    };
    return workshop + customerMenuEntries() + catalogueMenuEntries() + dictionaryMenuEntries();
}

} // namespace garo
