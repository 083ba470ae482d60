#pragma once

#include "ui/CellGrid.h"

#include <QPointer>

// The grids of the Orvane squares: in reading order, 10 apart both ways, each
// cell a fixed number of times wider than high. The column count follows the
// width of the widget it measures (the window, the home's body) or stays fixed.
class SquareGrid : public CellGrid {
    Q_OBJECT
public:
    static constexpr int spacing = 10;

    // 4 from 900 wide, 3 from 600, else 2.
    static int columnsFor(int width);

    // measure null: always fixedColumns.
    SquareGrid(qreal aspect, QWidget *measure, int fixedColumns = 2, QWidget *parent = nullptr);

    // The grid takes the squares over; the ones it held go.
    void setSquares(const QList<QWidget *> &squares) { setCells(squares); }
    const QList<QWidget *> &squares() const { return cells(); }
    int columns() const;

    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qreal cellHeight(int width) const;
    void place() override;

    qreal aspect_;
    QPointer<QWidget> measure_;
    int fixedColumns_;
};
