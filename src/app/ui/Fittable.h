#pragma once

#include <QSizeF>

// A control that can be drawn scaled down as a whole, as the header does with
// actions that do not fit its width.
class Fittable {
public:
    virtual ~Fittable() = default;
    // 1 draws the control at its natural size; below 1 shrinks it uniformly.
    virtual void setFitScale(qreal scale) = 0;
    // The size at scale 1.
    virtual QSizeF unscaledSize() const = 0;
};
