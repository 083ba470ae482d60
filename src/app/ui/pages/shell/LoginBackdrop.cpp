/*
 * Paints the login page's background in layers: the page colour, a gradient band at the top, then
 * translucent circles clipped to that band. Circle centres scale with the band while radii stay
 * fixed, and a theme change only asks for a repaint because the colours are read while painting.
 */
#include "ui/pages/shell/LoginBackdrop.h"

#include "ui_kit/C.h"
#include "ui_kit/F.h"
#include "ui_kit/QelTheme.h"

#include <QPainter>

namespace {

// Centre (as parts of the band's width and height), radius and opacity of each circle.
struct Circle {
    qreal x, y, radius, opacity;
};

constexpr Circle circles[] = {{0.92, 0.05, 150, 0.07}, {0.08, 0.85, 110, 0.06}, {0.62, 0.95, 60, 0.09}};

}

LoginBackdrop::LoginBackdrop(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("login.bg"));
    QelTheme::follow(this, [this] { update(); });
}

void LoginBackdrop::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), C::bg());
    const QRectF band(0, 0, width(), bandHeight);
    p.fillRect(band, F::hero(band));
    // The circles reach past the band: at a width of 400 the first has its centre at (368, 15) and
    // a radius of 150, so without the clip it would spill below 300 only for lower ones such as
    // the third.
    p.setClipRect(band);
    p.setPen(Qt::NoPen);
    for (const Circle &circle : circles) {
        QColor fill = C::white();
        fill.setAlphaF(float(circle.opacity));
        p.setBrush(fill);
        p.drawEllipse(QPointF(band.width() * circle.x, band.height() * circle.y), circle.radius, circle.radius);
    }
}
