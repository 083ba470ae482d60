/*
 * Picks each ink at call time: a palette colour on a light band, a fixed pale tint on a dark one.
 */
#include "ui_kit/HeadInk.h"

#include "ui_kit/C.h"
#include "ui_kit/QelPalette.h"
#include "ui_kit/QelTheme.h"

namespace {

bool lightBand() { return QelTheme::current().lightBand(); }

}

QColor HeadInk::green() { return lightBand() ? C::okText() : QColor::fromRgba(0xFF8FD8B5); }

QColor HeadInk::credit() { return lightBand() ? C::critText() : QColor::fromRgba(0xFFF1A3AA); }

QColor HeadInk::out() { return lightBand() ? C::critText() : QColor::fromRgba(0xFFF3B0B5); }
