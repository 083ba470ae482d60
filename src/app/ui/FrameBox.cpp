/*
 * Draws a one-pixel frame over a full or faint ground through a static function, which the
 * widget's own paint event shares with callers that have no FrameBox.
 */
#include "ui/FrameBox.h"

#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/QelTheme.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

void FrameBox::paintFrame(QPainter &p, const QRectF &rect, bool filled)
{
    p.setRenderHint(QPainter::Antialiasing);
    // Moving in by half a pixel keeps the 1-wide pen inside: a box 100 wide is stroked from 0 to
    // 100, with no edge cut off.
    const QPainterPath shape = CardShape{10}.path(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    p.fillPath(shape, filled ? C::coat() : C::lineSoft());
    p.setPen(QPen(C::line(), 1));
    p.drawPath(shape);
}

FrameBox::FrameBox(qreal height, bool filled, QWidget *parent)
    : QWidget(parent), content_(new QHBoxLayout(this)), filled_(filled)
{
    content_->setContentsMargins(12, 0, 12, 0);
    content_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // A fractional height is rounded up, so 43.2 becomes 44.
    setFixedHeight(int(std::ceil(height)));
    QelTheme::follow(this, [this] { update(); });
}

void FrameBox::setFilled(bool filled)
{
    filled_ = filled;
    update();
}

void FrameBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintFrame(p, rect(), filled_);
}
