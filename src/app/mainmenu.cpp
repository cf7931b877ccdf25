#include "mainmenu.h"

#include "catalogue/cataloguewindows.h"
#include "customers/customerwindows.h"
#include "dictionaries/dictionarywindows.h"
#include "invoicing/invoicewindows.h"
#include "planning/planningwindows.h"

namespace garo {

QList<MenuEntry> mainMenuEntries()
{
    const QList<MenuEntry> workshop = {
        {.menu = "Warsztat",
         .name = "actZW",
         .caption = "&Zlecenia warsztatowe",
         .hint = "Zlecenia warsztatowe"},
        invoiceMenuEntry(),
    };
    return workshop + planningMenuEntries() + customerMenuEntries() + catalogueMenuEntries()
        + dictionaryMenuEntries();
}

} // namespace garo
