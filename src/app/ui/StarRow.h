#pragma once

#include "ui/PlacingRow.h"

#include <QList>

// One row of a grid: cells side by side with a small gap, centred vertically.
// A positive width is a weight (its share of the free width, as a whole
// hundredth); zero or a negative width is a fixed size without its sign, and
// 0 hides the cell. A grid uses one widths list for its head and every row.
class StarRow : public PlacingRow {
    Q_OBJECT
public:
    static constexpr int gap = 6;

    StarRow(const QList<double> &widths, const QList<QWidget *> &cells, QWidget *parent = nullptr);

    // The width of each cell when the row is `total` wide.
    static QList<int> split(const QList<double> &widths, int total);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void place() override;

private:
    int cellHeight(QWidget *cell, int width) const;

    QList<double> widths_;
    QList<QWidget *> cells_;
};
