#pragma once

#include "print/SrvMedia.h"

#include <QList>
#include <QSizeF>
#include <memory>

class QPainter;

// Draws the strokes of a signature as the pad shows them: white ground, the
// ink 3 px wide with round ends, a lone point as a dot. It reads the very list
// the pad adds to, so every paint shows the latest point.
class SignPainter {
public:
    static constexpr qreal inkWidth = 3;
    static constexpr qreal dotRadius = 1.5;

    explicit SignPainter(std::shared_ptr<const QList<SrvMedia::Stroke>> strokes);

    void paint(QPainter &painter, const QSizeF &size) const;

private:
    std::shared_ptr<const QList<SrvMedia::Stroke>> strokes_;
};
