/*
 * Makes text styles from a size in logical pixels, an optional weight and a colour. reg(), bold()
 * and semi() go through _s(), while symbol() skips it because it needs the icon font's family.
 */
#include "ui_kit/T.h"

#include "ui_kit/C.h"

namespace {

// Sizes are logical pixels; Qt sizes fonts in points at 96 logical dots per inch.
constexpr qreal pointsPerPixel = 72.0 / 96.0;

QFont fontOf(const QString &family, qreal size)
{
    QFont font(family);
    // 16 pixels become 12 points. Sizes such as 12.5 give fractions (9.375), hence the
    // floating-point setter.
    font.setPointSizeF(size * pointsPerPixel);
    return font;
}

}

TextStyle T::_s(std::optional<int> weight, const QColor &color, qreal size)
{
    QFont font = fontOf(family, size);
    // Without a weight the font keeps QFont's default.
    if (weight)
        font.setWeight(QFont::Weight(*weight));
    // The size is returned in pixels, although the font itself holds points.
    return {font, color, size, std::nullopt};
}

TextStyle T::reg(qreal size, std::optional<QColor> color) { return _s(std::nullopt, color.value_or(C::ink()), size); }

TextStyle T::bold(qreal size, std::optional<QColor> color) { return _s(700, color.value_or(C::ink()), size); }

TextStyle T::semi(const QColor &color, qreal size) { return _s(600, color, size); }

TextStyle T::muted() { return reg(12.5, C::muted()); }

TextStyle T::symbol(qreal size, const QColor &color) { return {fontOf(symbols, size), color, size, std::nullopt}; }
