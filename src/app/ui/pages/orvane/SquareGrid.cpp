/*
 * Lays widgets out in equal cells, with the column count taken from a measured widget's width or a
 * fixed number. heightForWidth() and place() both rely on columns() and cellHeight(), so the
 * height reported to the layout matches where the cells end. A resize of the measured widget
 * brings both up to date through the event filter.
 */
#include "ui/pages/orvane/SquareGrid.h"

#include <QEvent>
#include <QStyle>

#include <cmath>

int SquareGrid::columnsFor(int width)
{
    if (width >= 900)
        return 4;
    return width >= 600 ? 3 : 2;
}

SquareGrid::SquareGrid(qreal aspect, QWidget *measure, int fixedColumns, QWidget *parent)
    : CellGrid(parent), aspect_(aspect), measure_(measure), fixedColumns_(fixedColumns)
{
    if (measure)
        measure->installEventFilter(this);
}

int SquareGrid::columns() const { return measure_ ? columnsFor(measure_->width()) : fixedColumns_; }

qreal SquareGrid::cellHeight(int width) const
{
    const int n = columns();
    // The gaps come off before dividing: 620 wide in 3 columns with aspect 2 gives (620 - 20) / 3
    // = 200 wide and 100 high.
    return (qreal(width) - (n - 1) * spacing) / n / aspect_;
}

int SquareGrid::heightForWidth(int width) const
{
    const int n = columns();
    // Rounds up, so 7 squares in 3 columns take (7 + 3 - 1) / 3 = 3 rows.
    const int rows = int((squares().size() + n - 1) / n);
    if (rows == 0)
        return 0;
    return int(std::ceil(rows * cellHeight(width) + (rows - 1) * spacing));
}

bool SquareGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == measure_ && event->type() == QEvent::Resize) {
        updateGeometry();
        place();
    }
    return CellGrid::eventFilter(watched, event);
}

void SquareGrid::place()
{
    const int n = columns();
    const qreal cellWidth = (qreal(width()) - (n - 1) * spacing) / n;
    const qreal height = cellHeight(width());
    const QList<QWidget *> &squares = this->squares();
    for (qsizetype i = 0; i < squares.size(); ++i) {
        const qsizetype column = i % n, row = i / n;
        const qreal left = column * (cellWidth + spacing);
        const qreal top = row * (height + spacing);
        const QRect box(int(std::lround(left)), int(std::lround(top)), int(std::lround(cellWidth)),
                        int(std::lround(height)));
        squares[i]->setGeometry(QStyle::visualRect(layoutDirection(), rect(), box));
    }
}
