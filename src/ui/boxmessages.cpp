#include "boxmessages.h"

#include <QApplication>
#include <QMessageBox>

namespace garo {

bool BoxMessages::show(Icon icon, const QString &caption, const QString &text, bool question)
{
    QMessageBox::Icon boxIcon = QMessageBox::Information;
    switch (icon) {
    case Icon::Question:
        boxIcon = QMessageBox::Question;
        break;
    case Icon::Warning:
        boxIcon = QMessageBox::Warning;
        break;
    case Icon::Error:
        boxIcon = QMessageBox::Critical;
        break;
    case Icon::Information:
        boxIcon = QMessageBox::Information;
        break;
    }
    QWidget *owner = QApplication::activeWindow();
    QMessageBox box(boxIcon, caption, text,
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
    // Without a window of ours to stand on (at start, over the splash) it must stay in sight.
    if (!owner)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Names, numbers and database texts are shown as they are: a customer called
    // "<b>x</b>" or "<img src=...>" must neither be drawn bold nor load a picture.
    box.setTextFormat(Qt::PlainText);
    if (question)
        box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == (question ? QMessageBox::Yes : QMessageBox::Ok);
}

} // namespace garo
