#pragma once

#include <QColor>
#include <QFont>
#include <optional>

// A text style made by T: the family, a weight, a colour and a size in
// logical pixels; the line height stays unset unless a caller adds one.
struct TextStyle {
    QFont font;
    QColor color;
    qreal size = 14;
    std::optional<qreal> height;

    TextStyle withHeight(qreal lineHeight) const
    {
        TextStyle copy = *this;
        copy.height = lineHeight;
        return copy;
    }
};
