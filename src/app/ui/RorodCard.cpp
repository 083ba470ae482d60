/*
 * Translates a Shape into the base card's look and keeps the shadow in step with the palette,
 * setting it at construction and again whenever the theme changes.
 */
#include "ui/RorodCard.h"

#include "ui_kit/QelPalette.h"
#include "ui_kit/QelTheme.h"

#include <cmath>

namespace {

CoatCard::Look lookOf(const RorodCard::Shape &shape)
{
    // Margins are whole pixels, so the spacing is rounded, halves upward: 14.5 gives 15.
    const int pad = int(std::lround(shape.spacing));
    return CoatCard::Look{.padding = QMargins(pad, pad, pad, pad), .border = shape.border,
                          .borderWidth = shape.borderWidth, .radius = shape.radius};
}

bool lightPalette() { return !QelTheme::current().dark; }

}

RorodCard::RorodCard(QWidget *parent) : RorodCard(Shape{}, parent) {}

RorodCard::RorodCard(const Shape &shape, QWidget *parent) : CoatCard(lookOf(shape), parent)
{
    setShadow(lightPalette());
    QelTheme::follow(this, [this] { setShadow(lightPalette()); });
}
