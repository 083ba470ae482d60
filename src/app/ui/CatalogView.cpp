/*
 * Shows one catalogue model through two delegates, one for tiles and one for rows, and swaps them
 * when the mode changes. Both report taps through the same signal, but only the tile delegate is
 * given a way to ask for pictures. In grid mode each viewport resize works out the cell size
 * again, and the delegate and the view must agree on it.
 */
#include "ui/CatalogView.h"

#include "core/Crash.h"
#include "ui/CatalogModel.h"
#include "ui/CatalogUi.h"
#include "ui/ItemRow.h"
#include "ui/ItemTile.h"
#include "ui_kit/C.h"
#include "ui_kit/QelTheme.h"

#include <QEvent>
#include <QPalette>
#include <QScrollBar>
#include <QStyle>
#include <QPointer>
#include <QTimer>

#include <algorithm>

CatalogView::CatalogView(const QString &id, QWidget *parent) : QListView(parent), model_(new CatalogModel(this))
{
    setObjectName(id);
    const auto tap = [this](const PosItemVmPtr &vm) { emit tapped(vm); };
    tiles_ = new ItemTile(model_, tap, [this](const PosItemVmPtr &vm) { needImage(vm); }, this);
    rows_ = new ItemRow(model_, tap, this);
    setModel(model_);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setAutoFillBackground(true);
    // The palette holds a copy of the colour, so it has to be set again whenever the look changes.
    QelTheme::follow(this, [this] {
        QPalette look = palette();
        look.setColor(QPalette::Base, C::bg());
        setPalette(look);
        viewport()->update();
    });
    setListMode(true);
}

void CatalogView::setListMode(bool list)
{
    listMode_ = list;
    setItemDelegate(list ? static_cast<QAbstractItemDelegate *>(rows_) : tiles_);
    // Qt leaves properties that were once set explicitly alone when the view mode changes, so flow
    // and wrapping must be set on each switch.
    setViewMode(list ? QListView::ListMode : QListView::IconMode);
    setFlow(list ? QListView::TopToBottom : QListView::LeftToRight);
    setWrapping(!list);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setSpacing(0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (list)
        setGridSize(QSize());
    else
        fitGrid();
    doItemsLayout();
}

// 500 wide gives 4 columns; 200 wide would give 1 and is raised to 2.
int CatalogView::columnsFor(int width) { return std::max(2, width / 125); }

// Whole pixels only: 400 wide has 3 columns of 133, and the last pixel stays free.
QSize CatalogView::cellFor(int width) { return {std::max(0, width) / columnsFor(width), 180}; }

int CatalogView::gridWidth() const
{
    // The list lays tiles out in that room whether the bar shows or not, and wraps a tile
    // that would end on the room's last pixel.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    // With room for 400 and a bar of 14 this gives 385, so 3 columns of 128 take 384.
    return maximumViewportSize().width() - bar - 1;
}

void CatalogView::fitGrid()
{
    const QSize cell = cellFor(gridWidth());
    // Setting the grid size starts a new layout, so an unchanged cell stops here.
    if (cell == gridSize())
        return;
    tiles_->setCell(cell);
    setGridSize(cell);
}

bool CatalogView::viewportEvent(QEvent *event)
{
    // Fitted before the base class handles the resize, so its layout already uses the new cells.
    if (event->type() == QEvent::Resize && !listMode_)
        fitGrid();
    return QListView::viewportEvent(event);
}

// Painting only notes the need; the fetch starts after the paint, so a picture
// already cached cannot change the model while the view draws it.
void CatalogView::needImage(const PosItemVmPtr &vm)
{
    // The lambda holds its own copy of the pointer, and the view as context cancels the call if
    // the view goes first.
    QTimer::singleShot(0, this, [vm] { Crash::run(CatalogUi::ensureImage(vm, false), QStringLiteral("catalog")); });
}

QRect CatalogView::rectOf(const QString &key) const
{
    const bool add = key.startsWith(QLatin1String("pos.add."));
    if (!add && !key.startsWith(QLatin1String("pos.tile.")))
        return {};
    bool ok = false;
    const qint64 mid = key.mid(key.lastIndexOf(u'.') + 1).toLongLong(&ok);
    const QModelIndex at = ok ? model_->indexOfMid(mid) : QModelIndex();
    // Add buttons exist only in the list and tiles only in the grid, so a key for the other mode
    // gives an empty rectangle.
    if (!at.isValid() || add != listMode_)
        return {};
    const QRect cell = visualRect(at);
    return add ? ItemRow::addRect(cell, layoutDirection()) : ItemTile::tileRect(cell);
}
