#pragma once

#include <QColor>

// The soft tint of a category: the pale box behind its icon.
class Cat {
public:
    // A category outside 0 to 9 counts as 0.
    static QColor soft(int category);
};
