#pragma once

#include <QPixmap>
#include <QWidget>

namespace garo {

// Borderless window shown while the connection and the main window are made.
class TSplashScreen : public QWidget
{
    Q_OBJECT
public:
    explicit TSplashScreen(QWidget *parent = nullptr);
};

// The pictures of the splash (369 x 271) and of the about box (226 x 58), drawn here rather
// than shipped as files.
QPixmap splashPicture();
QPixmap aboutPicture();

} // namespace garo
