/*
 * Paints the bar's rounded ground itself and leaves the upward shadow to a graphics effect that is
 * given the same shape, so the two outlines must stay equal.
 */
#include "ui/FootBar.h"

#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/QelTheme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr qreal radius = 16;

QList<CardShadow> upwards() { return {{C::shadowFar(), QPointF(0, -3), 14, 0}}; }

}

FootBar::FootBar(int spacing, QWidget *parent)
    : QWidget(parent), content_(new QHBoxLayout(this)), effect_(new CardLook(this))
{
    content_->setContentsMargins(spacing + 4, spacing, spacing + 4, spacing);
    content_->setSpacing(spacing);
    effect_->setShape({radius, true, false});
    effect_->setShadows(upwards());
    setGraphicsEffect(effect_);
    // The shadow list holds a colour read when it was built, so a theme change needs a new list as
    // well as a repaint.
    QelTheme::follow(this, [this] {
        effect_->setShadows(upwards());
        update();
    });
}

void FootBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(CardShape{radius, true, false}.path(rect()), C::coat());
}
