/*
 * Owns a set of child cells and calls the subclass's place whenever they are replaced, the grid is
 * resized or the reading direction turns.
 */
#include "ui/CellGrid.h"

#include <QEvent>

CellGrid::CellGrid(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CellGrid::setCells(const QList<QWidget *> &cells)
{
    // The held cells are deleted at once, so the new list must not contain any of them.
    qDeleteAll(cells_);
    cells_ = cells;
    for (QWidget *cell : cells_) {
        cell->setParent(this);
        // A child added to a parent that is already visible stays hidden until it is shown.
        cell->show();
    }
    updateGeometry();
    place();
}

QSize CellGrid::sizeHint() const { return {width(), heightForWidth(width())}; }

void CellGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void CellGrid::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
    QWidget::changeEvent(event);
}
