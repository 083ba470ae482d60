#pragma once

#include "ui/PosItemVm.h"

#include <QStyledItemDelegate>
#include <functional>

class CatalogModel;

// A catalogue item in the grid, painted: the picture (or the item symbol), the
// name on up to two lines, the code, the price, the balance, and the cart badge
// over the top corner on the reading start side. The whole tile is one tap target.
class ItemTile : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Action = std::function<void(const PosItemVmPtr &)>;

    // Between two tiles of the grid.
    static constexpr int gap = 8;

    ItemTile(const CatalogModel *model, Action onTap, Action onNeedImage, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The grid's cell, which every tile fills.
    void setCell(QSize cell) { cell_ = cell; }
    // The tile inside its grid cell.
    static QRect tileRect(const QRect &cell);

private:
    void paintPicture(QPainter &painter, const QRectF &area, const PosItemVm &vm) const;

    const CatalogModel *model_;
    Action onTap_;
    Action onNeedImage_;
    QSize cell_;
};
