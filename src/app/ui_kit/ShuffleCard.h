#pragma once

#include "ui_kit/CoatCard.h"

// The last card of the palette grid ("theme-shuffle"): an outlined card with
// the shuffle symbol on an accent tile and its label; a tap picks a palette at random.
class ShuffleCard : public CoatCard {
    Q_OBJECT
public:
    explicit ShuffleCard(const QString &label, QWidget *parent = nullptr);
};
