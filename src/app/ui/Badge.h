#pragma once

#include <QRectF>
#include <QString>

class QPainter;

// The cart quantity over a tile's corner or at the start of a row: the text in
// small bold white on the accent, in a pill with rounded ends.
class Badge {
public:
    static constexpr qreal height = 20;

    static QSizeF size(const QString &text);
    // Paints the pill with its top corner at `corner`: the top left in a
    // left-to-right layout, the top right in a right-to-left one.
    static QRectF paint(QPainter &painter, QPointF corner, Qt::LayoutDirection direction, const QString &text);
};
