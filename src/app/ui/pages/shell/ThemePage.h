#pragma once

#include "ui/RorodPage.h"

#include <QPointer>

class QelPalette;
#include "ui_kit/QelThemeGrid.h"
class QScrollArea;

// The choice of palette ("theme.title"): the palette grid at full width, and a
// header button that lets the grid pick one at random. A pick is current at
// once and kept for the user and the device; the page stays until back.
class ThemePage : public RorodPage {
    Q_OBJECT
public:
    explicit ThemePage(QWidget *parent = nullptr);

    QelThemeGrid *grid() const { return grid_; }

private:
    QWidget *buildBody();
    void makeHeader();
    void makeGrid();
    void shuffled(const QelPalette &palette);

    QScrollArea *scroll_ = nullptr;
    QPointer<QelThemeGrid> grid_;
};
