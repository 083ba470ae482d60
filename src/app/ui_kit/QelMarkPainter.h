#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPixmap>

class QPainter;

// Paints the product mark, a path in a design box 594 wide and 517 high
// filled with the even-odd rule, scaled to the height of the box it is given.
class QelMarkPainter {
public:
    static constexpr qreal designWidth = 594;
    static constexpr qreal designHeight = 517;

    QelMarkPainter(qreal opacity, const QColor &color);

    void paint(QPainter &painter, const QRectF &box) const;
    // A new painter repaints only when its opacity or colour differs.
    bool differsFrom(const QelMarkPainter &other) const;
    qreal opacity() const { return opacity_; }
    QColor color() const { return color_; }

    // The mark, parsed once per run from its outline texts.
    static const QPainterPath &path();
    // Each outline: "M" or "L" with x, then y, as separate tokens; "Z" closes.
    static QPainterPath parse(const QStringList &outlines);

private:
    qreal opacity_;
    QColor color_;
};
