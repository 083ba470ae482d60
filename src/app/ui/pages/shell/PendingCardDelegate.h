#pragma once

#include "ui/pages/shell/PendingCard.h"

#include <QRect>
#include <QStyledItemDelegate>

class QAbstractItemView;

// Paints the card of one pending operation: its kind and total, description,
// time and attempts, the reason or state line, and its buttons (the tax fix,
// send again, delete), all read from the palette and the texts at each paint.
class PendingCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Button { None, TaxFix, SendAgain, Post, Delete };

    // Where each part of a card stands, in the view's coordinates.
    struct Layout {
        QRect card, name, total, description, time, note, taxFix, sendAgain, post, del;
        int height = 0;

        Button buttonAt(const QPoint &point) const;
    };

    explicit PendingCardDelegate(QAbstractItemView *view);

    static Layout layout(const PendingCard &card, const QRect &item, Qt::LayoutDirection direction);
    // The height of layout(card, an item `width` wide, direction), without placing anything.
    static int heightOf(const PendingCard &card, int width, Qt::LayoutDirection direction);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    PendingCard cardOf(const QModelIndex &index) const;

    QAbstractItemView *view_;
};
