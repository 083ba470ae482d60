#pragma once

#include <QColor>

// The strong colours of the ten categories (0 to 9) that tiles, icons and
// status marks use; the dark palette shows them with inverted lightness.
class PicColors {
public:
    static constexpr int count = 10;
    // A category outside 0 to 9 counts as 0.
    static QColor of(int category);
    // The category's colour as designed, before any recolouring.
    static QColor base(int category);
};
