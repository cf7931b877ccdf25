#pragma once

#include "ui/gridmodel.h"

namespace garo {

// A column of the work-order windows' grids: every title centred over its column.
inline GridColumn centredTitleColumn(const QString &title, const char *field, int width,
                                     Qt::Alignment alignment = kAlignLeft)
{
    return {.title = title,
            .field = QString::fromLatin1(field),
            .alignment = alignment,
            .titleAlignment = kAlignCentre,
            .width = width};
}

} // namespace garo
