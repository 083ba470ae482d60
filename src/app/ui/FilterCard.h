#pragma once

#include "ui/RorodCard.h"

// The rounded card above a grid that holds its filters (dates, pickers, a
// search field, the Show button); no outline, the card shadow on light palettes.
class FilterCard : public RorodCard {
    Q_OBJECT
public:
    explicit FilterCard(qreal spacing = 12, QWidget *parent = nullptr);
};
