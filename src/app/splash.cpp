/*
 * Paints the program's pictures at run time instead of loading images. drawCar and drawName draw
 * into any given rectangle. splashPicture and aboutPicture each put a car and the name onto their
 * own background, and TSplashScreen shows the larger one above a text band in a bordered frameless
 * window, centred on the primary screen.
 */
#include "splash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace garo {

// Every point is a fraction of r's width or height, so the same car fits any rectangle. The wheel
// centres sit on the body's bottom edge, at 0.75 of the height.
static void drawCar(QPainter &p, const QRectF &r)
{
    // A side view of a car: body, cabin, two wheels.
    const qreal w = r.width(), h = r.height();
    QPainterPath body;
    body.moveTo(r.left() + 0.02 * w, r.top() + 0.75 * h);
    body.lineTo(r.left() + 0.02 * w, r.top() + 0.50 * h);
    body.lineTo(r.left() + 0.22 * w, r.top() + 0.45 * h);
    body.lineTo(r.left() + 0.35 * w, r.top() + 0.20 * h);
    body.lineTo(r.left() + 0.70 * w, r.top() + 0.20 * h);
    body.lineTo(r.left() + 0.85 * w, r.top() + 0.45 * h);
    body.lineTo(r.left() + 0.98 * w, r.top() + 0.52 * h);
    body.lineTo(r.left() + 0.98 * w, r.top() + 0.75 * h);
    body.closeSubpath();
    p.setPen(QPen(QColor(20, 30, 80), 2));
    p.setBrush(QColor(200, 30, 40));
    p.drawPath(body);
    p.setBrush(QColor(190, 220, 245));
    QPainterPath glass;
    glass.moveTo(r.left() + 0.28 * w, r.top() + 0.45 * h);
    glass.lineTo(r.left() + 0.38 * w, r.top() + 0.26 * h);
    glass.lineTo(r.left() + 0.67 * w, r.top() + 0.26 * h);
    glass.lineTo(r.left() + 0.78 * w, r.top() + 0.45 * h);
    glass.closeSubpath();
    p.drawPath(glass);
    p.setBrush(QColor(40, 40, 40));
    // The diameter follows the height only. For a car 160 high, d = 0.22 · 160 · 1.4 ≈ 49.3,
    // giving tyres of radius ≈ 24.6 and hubs of radius d/5 ≈ 9.9.
    const qreal d = 0.22 * h * 1.4;
    for (qreal x : {0.22, 0.78})
        p.drawEllipse(QPointF(r.left() + x * w, r.top() + 0.75 * h), d / 2, d / 2);
    p.setBrush(QColor(180, 180, 180));
    for (qreal x : {0.22, 0.78})
        p.drawEllipse(QPointF(r.left() + x * w, r.top() + 0.75 * h), d / 5, d / 5);
}

static void drawName(QPainter &p, const QRect &r, int pixelSize)
{
    p.setPen(Qt::white);
    QFont f("Tahoma");
    f.setPixelSize(pixelSize);
    f.setBold(true);
    p.setFont(f);
    // Centred both ways in r, so the caller's rectangle alone decides where the name stands.
    p.drawText(r, Qt::AlignCenter, QStringLiteral("Motoral"));
}

QPixmap splashPicture()
{
    QPixmap pix(369, 271);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 271);
    sky.setColorAt(0, QColor(40, 70, 140));
    sky.setColorAt(1, QColor(170, 200, 235));
    p.fillRect(pix.rect(), sky);
    // A band 71 pixels high from y = 200 to the bottom. The wheel centres at 70 + 0.75 · 160 = 190
    // reach down to about 215, so the tyres stand on it.
    p.fillRect(QRect(0, 200, 369, 71), QColor(90, 90, 95));
    drawCar(p, QRectF(40, 70, 290, 160));
    drawName(p, QRect(0, 10, 369, 40), 22);
    return pix;
}

QPixmap aboutPicture()
{
    QPixmap pix(226, 58);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(pix.rect(), QColor(40, 70, 140));
    // main.cpp cuts this same rectangle out of the picture as the window icon, so the car alone
    // becomes the icon.
    drawCar(p, QRectF(6, 4, 90, 50));
    drawName(p, QRect(100, 0, 120, 58), 20);
    return pix;
}

TSplashScreen::TSplashScreen(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("SplashScreen");
    // The added 2 is the 1-pixel border on each side, matching the layout margins of 1.
    setFixedSize(367 + 2, 306 + 2);
    setStyleSheet("TSplashScreen { border: 1px solid black; background: white; }");
    // A plain QWidget subclass paints its style-sheet border and background only with this
    // attribute set.
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    auto *picture = new QLabel(this);
    picture->setObjectName("imgSplash");
    picture->setPixmap(splashPicture());
    // The picture's 265 pixels and the 41-pixel band together fill the 306-pixel inner height.
    picture->setFixedHeight(306 - 41);
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(picture);
    auto *panel = new QLabel(QStringLiteral("WARSZTAT SAMOCHODOWY"), this);
    panel->setFixedHeight(41);
    panel->setAlignment(Qt::AlignCenter);
    QFont font("Tahoma");
    font.setPixelSize(19);
    panel->setFont(font);
    panel->setStyleSheet("background: white; color: navy;");
    layout->addWidget(panel);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace garo
