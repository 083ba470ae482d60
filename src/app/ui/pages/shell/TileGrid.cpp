/*
 * Lays the home tiles out in equal columns and reports the height they need. heightForWidth and
 * place share columnsFor and rowHeight, so the promised height matches the placed rows.
 */
#include "ui/pages/shell/TileGrid.h"

#include "ui/pages/shell/MainPage.h"

#include <QStyle>

#include <cmath>

TileGrid::TileGrid(QWidget *parent) : CellGrid(parent) {}

int TileGrid::columnsFor(int width) const { return MainState::columns(width + 2 * MainState::sidePadding); }

int TileGrid::columns() const { return columnsFor(width()); }

int TileGrid::rowHeight() const
{
    int tallest = 0;
    // The tallest tile sets the height of every row.
    for (QWidget *tile : tiles())
        tallest = std::max(tallest, tile->sizeHint().height());
    return tallest + 2 * spacing;
}

int TileGrid::heightForWidth(int width) const
{
    const int n = columnsFor(width);
    // Rounds up so a short last row counts: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = int((tiles().size() + n - 1) / n);
    return rows * rowHeight();
}

void TileGrid::place()
{
    const int n = columns();
    const qreal cell = qreal(width()) / n;
    const int height = rowHeight();
    const QList<QWidget *> &tiles = this->tiles();
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const qsizetype column = i % n, row = i / n;
        // Both edges are rounded from the exact cell width, so neighbours meet without gaps: width
        // 100 in 3 columns has edges 0, 33, 67, 100.
        const int left = int(std::lround(column * cell));
        const int right = int(std::lround((column + 1) * cell));
        const QRect box(left, int(row) * height, right - left, height);
        // Mirrors the box in right-to-left layouts, where column 0 sits at the right.
        const QRect visual = QStyle::visualRect(layoutDirection(), rect(), box);
        tiles[i]->setGeometry(visual.adjusted(spacing, spacing, -spacing, -spacing));
    }
}
