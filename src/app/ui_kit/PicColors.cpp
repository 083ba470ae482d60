/*
 * Looks a category up in a fixed table, where -1 or 10 falls back to entry 0, and of() then passes
 * the colour through C::mean.
 */
#include "ui_kit/PicColors.h"

#include "ui_kit/C.h"

#include <array>

QColor PicColors::base(int category)
{
    static constexpr std::array<QRgb, count> colours{
        0xFF0E7C70, 0xFF1F6FB2, 0xFF4B57B8, 0xFF7B4BB0, 0xFFB8437E,
        0xFFC2372F, 0xFFC3641A, 0xFFA8670F, 0xFF1E8F62, 0xFF4B5E59,
    };
    const bool known = category >= 0 && category < count;
    return QColor::fromRgba(colours[known ? category : 0]);
}

QColor PicColors::of(int category) { return C::mean(base(category)); }
