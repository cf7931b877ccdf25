#include "mainmenu.h"

#include "catalogue/cataloguewindows.h"
#include "customers/customerwindows.h"
#include "dictionaries/dictionarywindows.h"
#include "workorders/windows/workorderwindow.h"

namespace garo {

QList<MenuEntry> mainMenuEntries()
{
    const QList<MenuEntry> workshop = {
        workOrderMenuEntry(),
        {.menu = "Warsztat",
         .name = "actFaktury",
         .caption = "&Faktury",
         .hint = "Faktury wystawione na podstawie zlecenia warsztatowego"},
        {.menu = "Warsztat",
         .name = "actPlanUs",
         .caption = "&Planowane usługi",
         .separatorBefore = true},
    };
    return workshop + customerMenuEntries() + catalogueMenuEntries() + dictionaryMenuEntries();
}

} // namespace garo
