#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>

// The gradients and the glass line of the header band.
class F {
public:
    // From deep at the top start corner to deeper at the bottom end corner.
    static QLinearGradient band(const QRectF &rect, Qt::LayoutDirection direction);
    // The border of the glass controls that stand on the band.
    static QColor glassLine();
    // The large band of the login page, top left to bottom right.
    static QLinearGradient hero(const QRectF &rect);
};
