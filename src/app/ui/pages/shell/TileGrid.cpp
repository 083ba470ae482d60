#include "ui/pages/shell/TileGrid.h"

#include "ui/pages/shell/MainPage.h"

#include <QEvent>
#include <QStyle>

#include <cmath>

TileGrid::TileGrid(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TileGrid::setTiles(const QList<QWidget *> &tiles)
{
    qDeleteAll(tiles_);
    tiles_ = tiles;
    for (QWidget *tile : tiles_) {
        tile->setParent(this);
        tile->show();
    }
    updateGeometry();
    place();
}

int TileGrid::columnsFor(int width) const { return MainState::columns(width + 2 * MainState::sidePadding); }

int TileGrid::columns() const { return columnsFor(width()); }

int TileGrid::rowHeight() const
{
    int tallest = 0;
    for (QWidget *tile : tiles_)
        tallest = std::max(tallest, tile->sizeHint().height());
    return tallest + 2 * spacing;
}

QSize TileGrid::sizeHint() const { return {width(), heightForWidth(width())}; }

int TileGrid::heightForWidth(int width) const
{
    const int n = columnsFor(width);
    const int rows = int((tiles_.size() + n - 1) / n);
    return rows * rowHeight();
}

void TileGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void TileGrid::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
    QWidget::changeEvent(event);
}

void TileGrid::place()
{
    const int n = columns();
    const qreal cell = qreal(width()) / n;
    const int height = rowHeight();
    for (qsizetype i = 0; i < tiles_.size(); ++i) {
        const qsizetype column = i % n, row = i / n;
        const int left = int(std::lround(column * cell));
        const int right = int(std::lround((column + 1) * cell));
        const QRect box(left, int(row) * height, right - left, height);
        const QRect visual = QStyle::visualRect(layoutDirection(), rect(), box);
        tiles_[i]->setGeometry(visual.adjusted(spacing, spacing, -spacing, -spacing));
    }
}
