#pragma once

#include "ui/menuentry.h"

namespace garo {

// The register items of the main menu, in menu order: the workshop's, the registers', the
// settings'. Items whose windows are not part of the program yet stand there disabled.
QList<MenuEntry> mainMenuEntries();

} // namespace garo
