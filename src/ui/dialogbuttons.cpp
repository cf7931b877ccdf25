/*
 * Creates the button in the box with the declared role, then gives it its name, its default flag
 * and a tooltip when a hint is declared.
 */
#include "dialogbuttons.h"

#include <QPushButton>

namespace garo {

QPushButton *addDialogButton(QDialogButtonBox *box, const DialogButton &button)
{
    QPushButton *b = box->addButton(button.caption, button.role);
    b->setObjectName(button.objectName);
    b->setDefault(button.isDefault);
    if (!button.hint.isEmpty())
        b->setToolTip(button.hint);
    return b;
}

} // namespace garo
