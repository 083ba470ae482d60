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

    static constexpr int width = 152;
    static constexpr int height = 204;
    static constexpr int gap = 8;
    static constexpr int pictureHeight = 84;

    ItemTile(const CatalogModel *model, Action onTap, Action onNeedImage, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The tile inside its grid cell.
    static QRect tileRect(const QRect &cell);

private:
    void paintPicture(QPainter &painter, const QRectF &area, const PosItemVm &vm) const;

    const CatalogModel *model_;
    Action onTap_;
    Action onNeedImage_;
};
