/*
 * Shares a row's width among its cells in whole pixels and places them from the reading start.
 * Measuring and placing both go through split, so the height reported for a width belongs to the
 * same cell widths that place later sets. The widths and cells are parallel lists, matched by
 * index throughout.
 */
#include "ui/StarRow.h"

#include <algorithm>
#include <cmath>
#include <numeric>

StarRow::StarRow(const QList<double> &widths, const QList<QWidget *> &cells, QWidget *parent)
    : PlacingRow(parent), widths_(widths), cells_(cells)
{
    Q_ASSERT(widths.size() == cells.size());
    // The row becomes the parent and so deletes the cells with itself.
    for (QWidget *cell : cells)
        cell->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QList<int> StarRow::split(const QList<double> &widths, int total)
{
    QList<int> out(widths.size(), 0);
    qint64 weights = 0;
    int fixed = 0;
    for (qsizetype i = 0; i < widths.size(); ++i) {
        // Weights are summed in hundredths, so 1.25 adds 125. A width of -40 is settled here as 40
        // pixels and comes off the free width.
        if (widths[i] > 0)
            weights += std::lround(widths[i] * 100);
        else
            fixed += out[i] = int(std::lround(-widths[i]));
    }
    const int gaps = gap * int(std::max<qsizetype>(0, widths.size() - 1));
    // When the fixed cells and gaps already exceed the total, weighted cells get 0 and fixed ones
    // keep their size.
    const int free = std::max(0, total - fixed - gaps);
    // Shares are rounded on their running sum, so together they fill the free width exactly.
    qint64 before = 0;
    for (qsizetype i = 0; i < widths.size(); ++i) {
        // A positive width below half a hundredth rounds to no weight; if no other weight exists,
        // this test prevents a division by zero.
        if (widths[i] <= 0 || weights == 0)
            continue;
        const qint64 after = before + std::lround(widths[i] * 100);
        // Three equal weights over 100 pixels have running ends 33, 67 and 100, giving 33, 34 and
        // 33.
        out[i] = int(std::lround(double(free) * after / weights) - std::lround(double(free) * before / weights));
        before = after;
    }
    return out;
}

int StarRow::cellHeight(QWidget *cell, int width) const
{
    // A hidden cell must not add to the row's height.
    if (width <= 0)
        return 0;
    // A cell of a fixed height (a field) keeps it even when its hint is smaller.
    const int hint = cell->hasHeightForWidth() ? cell->heightForWidth(width) : cell->sizeHint().height();
    return std::max(hint, cell->minimumHeight());
}

int StarRow::heightForWidth(int width) const
{
    const QList<int> sizes = split(widths_, width);
    int height = 0;
    for (qsizetype i = 0; i < cells_.size(); ++i)
        height = std::max(height, cellHeight(cells_[i], sizes[i]));
    return height;
}

QSize StarRow::sizeHint() const
{
    int width = gap * int(std::max<qsizetype>(0, cells_.size() - 1));
    // Weighted cells count with their own hint here, but the height is then measured on the split
    // by weight, where a cell may get less than it hinted.
    for (qsizetype i = 0; i < cells_.size(); ++i)
        width += widths_[i] > 0 ? cells_[i]->sizeHint().width() : int(std::lround(-widths_[i]));
    return {width, heightForWidth(width)};
}

QSize StarRow::minimumSizeHint() const { return {0, 0}; }

void StarRow::place()
{
    const QList<int> sizes = split(widths_, width());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int at = 0;
    for (qsizetype i = 0; i < cells_.size(); ++i) {
        QWidget *cell = cells_[i];
        const int w = sizes[i];
        // This overrides a visibility set elsewhere: a cell with a width is shown again at each
        // placing.
        cell->setVisible(w > 0);
        const int h = std::min(height(), cellHeight(cell, w));
        // In a row 200 wide running right to left, a first cell of 74 lands at x 126.
        const int x = rtl ? width() - at - w : at;
        cell->setGeometry(x, (height() - h) / 2, w, h);
        // A hidden cell still takes its gap, as split counts it too.
        at += w + gap;
    }
}
