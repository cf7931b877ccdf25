#include "mainmenu.h"

#include "catalogue/cataloguewindows.h"
#include "customers/customerwindows.h"
#include "dictionaries/dictionarywindows.h"
#include "planning/planningwindows.h"

namespace garo {

QList<MenuEntry> mainMenuEntries()
{
    const QList<MenuEntry> workshop = {
        {.menu = "Warsztat",
         .name = "actZW",
         .caption = "&Zlecenia warsztatowe",
         .hint = "Zlecenia warsztatowe"},
        {.menu = "Warsztat",
         .name = "actFaktury",
         .caption = "&Faktury",
         .hint = "Faktury wystawione na podstawie zlecenia warsztatowego"},
    };
    return workshop + planningMenuEntries() + customerMenuEntries() + catalogueMenuEntries()
        + dictionaryMenuEntries();
}

} // namespace garo
