#pragma once

#include "ui/CellGrid.h"

// The tiles of the home page in rows filled in reading order: the column
// count follows the width given to the home's scroll area (this grid's width
// and the area's side padding), every column of equal width, the last row
// possibly short. Each tile keeps 5 of space on every side.
class TileGrid : public CellGrid {
    Q_OBJECT
public:
    static constexpr int spacing = 5;

    explicit TileGrid(QWidget *parent = nullptr);

    // The grid takes the tiles over; the ones it held go.
    void setTiles(const QList<QWidget *> &tiles) { setCells(tiles); }
    const QList<QWidget *> &tiles() const { return cells(); }
    int columns() const;

    int heightForWidth(int width) const override;

private:
    int columnsFor(int width) const;
    int rowHeight() const;
    void place() override;
};
