#pragma once

#include <QDialogButtonBox>
#include <QString>

class QPushButton;

namespace garo {

// One button of a dialog's button row.
struct DialogButton
{
    QString caption = {};
    QString objectName = {};
    // Where the platform puts it (accept before reject on the program's own platform); the
    // box's accepted() and rejected() follow the roles.
    QDialogButtonBox::ButtonRole role = QDialogButtonBox::AcceptRole;
    bool isDefault = false; // Enter presses it
    QString hint = {};
};

// Adds `button` to `box` and returns it.
QPushButton *addDialogButton(QDialogButtonBox *box, const DialogButton &button);

} // namespace garo
