#pragma once

#include <QApplication>

namespace garo {

// The application object: whatever a handler, an action or a slot lets escape is shown in the
// general error box with its own text, and the program goes on running.
class GaroApplication : public QApplication
{
public:
    GaroApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Polish texts for Qt's own dialogs and buttons ("Tak"/"Nie"), the Polish locale (comma
    // decimal separator) and the Tahoma font.
    static void usePolish();
};

} // namespace garo
