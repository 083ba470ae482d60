/*
 * Builds the band's brushes from the palette colours at the time of the call. Nothing is cached
 * here, so a gradient or colour that a caller keeps does not follow a later palette change.
 */
#include "ui_kit/F.h"

#include "ui_kit/C.h"
#include "ui_kit/QelPalette.h"
#include "ui_kit/QelTheme.h"

QLinearGradient F::band(const QRectF &rect, Qt::LayoutDirection direction)
{
    const bool rtl = direction == Qt::RightToLeft;
    // The corners become the gradient's end points, so it fits only this rectangle. Right-to-left
    // swaps left and right but still runs downwards.
    QLinearGradient gradient(rtl ? rect.topRight() : rect.topLeft(), rtl ? rect.bottomLeft() : rect.bottomRight());
    gradient.setColorAt(0, C::deep());
    gradient.setColorAt(1, C::deeper());
    return gradient;
}

QColor F::glassLine()
{
    QColor line = C::onDeep();
    line.setAlphaF(QelTheme::current().lightBand() ? 0.22f : 0.32f);
    return line;
}

QLinearGradient F::hero(const QRectF &rect)
{
    const QColor deeper = C::deeper();
    const QColor darkest = C::mix(deeper, QColor(Qt::black), 0.25);
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, darkest);
    gradient.setColorAt(0.55, deeper);
    // The design's last stop lies at 1.1, beyond the end: the end shows the colour reached by then.
    gradient.setColorAt(1, C::mix(deeper, C::deep(), 0.45 / 0.55));
    return gradient;
}
