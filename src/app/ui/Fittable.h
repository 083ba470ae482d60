#pragma once

#include <QSize>
#include <QSizeF>

class QWidget;

// A control that can be drawn scaled down as a whole, as the header does with
// actions that do not fit its width. The control paints at scale() and gives
// scaledHint() as its size hint.
class Fittable {
public:
    explicit Fittable(QWidget *self) : self_(self) {}
    virtual ~Fittable() = default;

    // 1 draws the control at its natural size; below 1 shrinks it uniformly.
    void setFitScale(qreal scale);
    qreal fitScale() const { return scale_; }
    // The size at scale 1.
    virtual QSizeF unscaledSize() const = 0;

protected:
    QSize scaledHint() const;

private:
    QWidget *self_;
    qreal scale_ = 1;
};
