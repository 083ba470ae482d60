#pragma once

#include "ui/pages/stock/TransferListCard.h"

#include <QRect>
#include <QStyledItemDelegate>

class QAbstractItemView;

// Paints the card of one transfer: its number and state chip, the day and the
// stores, the users, the amounts; read from the palette and the texts at each paint.
class TransferListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Where each part of a card stands, in the view's coordinates.
    struct Layout {
        QRect card, title, chip, stores, users, amounts;
        int height = 0;
    };

    explicit TransferListDelegate(QAbstractItemView *view);

    static Layout layout(const TransferListCard &card, const QRect &item, Qt::LayoutDirection direction);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QAbstractItemView *view_;
};
