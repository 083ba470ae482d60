#pragma once

#include "ui_kit/CoatCard.h"

// The plain card of the screens, outlined, with the card shadow on light
// palettes only.
class RorodCard : public CoatCard {
    Q_OBJECT
public:
    struct Shape {
        qreal spacing = 14;
        ColorRole border{}; // none: C::line
        qreal borderWidth = 1;
        qreal radius = 16;
    };

    explicit RorodCard(QWidget *parent = nullptr);
    RorodCard(const Shape &shape, QWidget *parent = nullptr);
};
