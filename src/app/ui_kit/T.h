#pragma once

#include "ui_kit/TextStyle.h"

#include <optional>

// The text styles of the kit, all in the family "Plex". A default colour is
// read from the current palette when the style is made.
class T {
public:
    static TextStyle reg(qreal size, std::optional<QColor> color = std::nullopt);
    static TextStyle bold(qreal size, std::optional<QColor> color = std::nullopt);
    static TextStyle semi(const QColor &color, qreal size);
    static TextStyle muted();
    // A glyph of the icon font "QelSymbols" at this size.
    static TextStyle symbol(qreal size, const QColor &color);

    static inline const QString family = QStringLiteral("Plex");
    static inline const QString symbols = QStringLiteral("QelSymbols");

private:
    static TextStyle _s(std::optional<int> weight, const QColor &color, qreal size);
};
