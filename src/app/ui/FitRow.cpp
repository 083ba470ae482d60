/*
 * Adopts the given controls and places them itself, from the last back to the first. place()
 * compares the natural width of the controls not hidden with the row's width and derives one scale
 * for sizes and gaps alike. Fittable controls are measured unscaled, so a shrunken row does not
 * feed its scale into the next measure.
 */
#include "ui/FitRow.h"

#include "ui/Fittable.h"

#include <cmath>

FitRow::FitRow(const QList<QWidget *> &items, QWidget *parent) : PlacingRow(parent), items_(items)
{
    for (QWidget *item : items) {
        // Read before setParent(), which hides the widget itself; only a hide the caller asked for
        // is kept.
        const bool hiddenByCaller = item->testAttribute(Qt::WA_WState_ExplicitShowHide) && item->isHidden();
        item->setParent(this);
        item->setVisible(!hiddenByCaller);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSizeF FitRow::naturalSizeOf(QWidget *item) const
{
    if (const auto *fittable = dynamic_cast<const Fittable *>(item))
        return fittable->unscaledSize();
    return item->sizeHint();
}

QList<QWidget *> FitRow::shown() const
{
    QList<QWidget *> list;
    for (QWidget *item : items_)
        if (!item->isHidden())
            list.append(item);
    return list;
}

qreal FitRow::naturalWidth() const
{
    const QList<QWidget *> items = shown();
    qreal width = 0;
    for (QWidget *item : items)
        width += naturalSizeOf(item).width();
    // Three controls of 100 take 300 + 8 * 2 = 316; with none, max keeps the gap count from being
    // -1.
    return width + gap * std::max<qsizetype>(0, items.size() - 1);
}

QSize FitRow::sizeHint() const
{
    qreal height = 0;
    for (QWidget *item : shown())
        height = std::max(height, naturalSizeOf(item).height());
    return {int(std::ceil(naturalWidth())), int(std::ceil(height))};
}

// Width 0 lets a layout make the row narrower than its controls.
QSize FitRow::minimumSizeHint() const { return {0, sizeHint().height()}; }

void FitRow::place()
{
    const qreal natural = naturalWidth();
    // A natural width of 316 in a row of 158 gives 0.5.
    scale_ = natural > width() && natural > 0 ? width() / natural : 1;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QList<QWidget *> items = shown();
    // Aligned to the end: the row's last item touches the end edge.
    qreal at = rtl ? 0 : width();
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        QWidget *item = *it;
        const QSizeF size = naturalSizeOf(item) * scale_;
        if (auto *fittable = dynamic_cast<Fittable *>(item))
            fittable->setFitScale(scale_);
        const qreal h = std::min<qreal>(size.height(), height());
        // At that 0.5, left to right, x is 158 - 50 = 108, then 54, then 0; right to left the last
        // control starts at 0.
        const qreal x = rtl ? at : at - size.width();
        item->setGeometry(QRectF(x, (height() - h) / 2, size.width(), h).toAlignedRect());
        at += rtl ? size.width() + gap * scale_ : -(size.width() + gap * scale_);
    }
}
