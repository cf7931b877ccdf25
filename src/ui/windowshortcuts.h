#pragma once

class QKeyEvent;
class QWidget;

namespace garo {

// Whether the key of `event` is the shortcut of an enabled action of a window that holds
// `widget` (an action of the widget or of one of its parents up to its window). An edit box
// asked to override such a shortcut (QEvent::ShortcutOverride) lets the action have it: the
// window's actions work as the menu shows them also while the user types in a box or a cell.
bool takenByWindowAction(const QWidget *widget, const QKeyEvent *event);

} // namespace garo
