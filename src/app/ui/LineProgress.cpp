/*
 * Draws a rounded track with the finished share laid over it; setValue stores the share and asks
 * for the repaint that shows it.
 */
#include "ui/LineProgress.h"

#include "ui_kit/C.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

LineProgress::LineProgress(qreal height, QWidget *parent) : QWidget(parent)
{
    setFixedHeight(int(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LineProgress::setValue(qreal value)
{
    value_ = std::clamp<qreal>(value, 0, 1);
    update();
}

void LineProgress::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal radius = height() / 2.0;
    p.setBrush(C::lineSoft());
    p.drawRoundedRect(QRectF(rect()), radius, radius);
    // Mirrored for right-to-left: at 0.25 a 200 wide bar is filled from x 0 to 49, or from 150 to
    // 199 when mirrored.
    const QRect done = QStyle::visualRect(layoutDirection(), rect(), QRect(0, 0, int(width() * value_), height()));
    p.setBrush(C::accent());
    p.drawRoundedRect(QRectF(done), radius, radius);
}
