/*
 * Keeps a control's scale and derives its size hint from it, rounded up; an unchanged scale asks
 * for no new layout or paint.
 */
#include "ui/Fittable.h"

#include <QWidget>

#include <cmath>

void Fittable::setFitScale(qreal scale)
{
    if (qFuzzyCompare(scale, scale_))
        return;
    scale_ = scale;
    self_->updateGeometry();
    self_->update();
}

QSize Fittable::scaledHint() const
{
    const QSizeF size = unscaledSize() * scale_;
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}
