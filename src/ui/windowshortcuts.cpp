/*
 * Decides whether a key press belongs to a window action by walking from the widget up to its
 * window and matching the key exactly against every shortcut of each enabled action found on the
 * way.
 */
#include "windowshortcuts.h"

#include <QAction>
#include <QKeyEvent>
#include <QWidget>

namespace garo {

bool takenByWindowAction(const QWidget *widget, const QKeyEvent *event)
{
    if (!widget || !event || event->key() == Qt::Key_unknown)
        return false;
    // keyCombination carries the modifiers, so Ctrl+S becomes a one-key sequence.
    const QKeySequence pressed(event->keyCombination());
    for (const QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        for (const QAction *action : w->actions()) {
            // A widget-context shortcut works only on its own widget, so such actions on parents
            // are skipped.
            if (!action->isEnabled()
                || (action->shortcutContext() == Qt::WidgetShortcut && w != widget))
                continue;
            for (const QKeySequence &shortcut : action->shortcuts()) {
                if (shortcut.matches(pressed) == QKeySequence::ExactMatch)
                    return true;
            }
        }
    }
    return false;
}

} // namespace garo
