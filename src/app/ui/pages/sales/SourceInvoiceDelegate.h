#pragma once

#include <QRect>
#include <QStyledItemDelegate>

class QAbstractItemView;
class SourceInvoiceRow;

// Paints the card of one source invoice: its number and day, the customer, and
// the total at the end; read from the palette and the texts at each paint.
class SourceInvoiceDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Where each part of a card stands, in the view's coordinates.
    struct Layout {
        QRect card, title, customer, total;
        int height = 0;
    };

    explicit SourceInvoiceDelegate(QAbstractItemView *view);

    static Layout layout(const SourceInvoiceRow &row, const QRect &item, Qt::LayoutDirection direction);
    // The card's first line: "#", the number, " — " and the day.
    static QString titleOf(const SourceInvoiceRow &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QAbstractItemView *view_;
};
