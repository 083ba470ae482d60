#pragma once

#include "ui/PosItemVm.h"

#include <QStyledItemDelegate>
#include <functional>

class CatalogModel;

// A catalogue item in the list, painted, without a picture: the badge, the code
// and the name on the first line; the unit, the price, the balance and the add
// button on the second. Only the add button takes taps.
class ItemRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Action = std::function<void(const PosItemVmPtr &)>;

    static constexpr int height = 88;
    static constexpr int addSide = 34;

    ItemRow(const CatalogModel *model, Action onTap, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    static QRect addRect(const QRect &row, Qt::LayoutDirection direction);

private:
    const CatalogModel *model_;
    Action onTap_;
};
