#pragma once

#include "ui_kit/CoatCard.h"

struct HomeTile;

// One tile of the home grid: the category icon beside the title and the
// subtitle, on a shadowed card that opens the tile's screen. A tile whose
// screen does not exist yet is shown faded and takes no taps.
class HomeTileCard : public CoatCard {
    Q_OBJECT
public:
    static constexpr int rowHeight = 54;

    explicit HomeTileCard(const HomeTile &tile, QWidget *parent = nullptr);
};
