#pragma once

#include "ui_kit/TextStyle.h"

// A style drawn smaller or larger than T made it, for a figure that must fit its box.
class TextScale {
public:
    static TextStyle by(const TextStyle &style, qreal factor);
};
