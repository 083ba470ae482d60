/*
 * Multiplies the logical size and the font's point size together, leaving the line height, itself
 * a multiple of the size.
 */
#include "ui_kit/TextScale.h"

TextStyle TextScale::by(const TextStyle &style, qreal factor)
{
    TextStyle scaled = style;
    scaled.size *= factor;
    scaled.font.setPointSizeF(style.font.pointSizeF() * factor);
    return scaled;
}
