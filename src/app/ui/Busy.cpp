/*
 * Paints a three-quarter arc whose angle comes from an endlessly repeating 0 to 360 animation.
 * Showing the widget starts the animation and hiding it stops it, so a hidden circle asks for no
 * repaints. Each new value only schedules a paint, and the paint reads the angle back from the
 * animation.
 */
#include "ui/Busy.h"

#include "ui_kit/C.h"
#include "ui_kit/QelTheme.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

Busy::Busy(qreal size, QWidget *parent) : QWidget(parent), size_(size), turn_(new QVariantAnimation(this))
{
    // Rounded up so a fractional size still fits: 28.5 gives a square of 29.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    turn_->setStartValue(0.0);
    turn_->setEndValue(360.0);
    turn_->setDuration(1100);
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    QelTheme::follow(this, [this] { update(); });
}

bool Busy::isSpinning() const { return turn_->state() == QAbstractAnimation::Running; }

void Busy::showEvent(QShowEvent *event)
{
    turn_->start();
    QWidget::showEvent(event);
}

void Busy::hideEvent(QHideEvent *event)
{
    turn_->stop();
    QWidget::hideEvent(event);
}

void Busy::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen straddles its path, so the ring is drawn in by half the stroke: size 28 gives a stroke
    // of 2.8 and an inset of 1.4.
    const qreal stroke = std::max<qreal>(2, size_ / 10);
    const QRectF ring = QRectF(0, 0, size_, size_).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QPen pen(C::accent(), stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const qreal angle = turn_->currentValue().toReal();
    // drawArc counts sixteenths of a degree counter-clockwise, so the negated angle turns the arc
    // clockwise.
    p.drawArc(ring, int(-angle * 16), 270 * 16);
}
