#pragma once

#include "data/messages.h"

namespace garo {

// The program's message boxes on screen, with Tak/Nie buttons; garo installs them at start.
class BoxMessages : public Messages
{
public:
    bool show(Icon icon, const QString &caption, const QString &text, bool question) override;
};

} // namespace garo
