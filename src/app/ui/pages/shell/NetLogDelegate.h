#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

// Paints a row of the net log page, left to right whatever the language: a
// path block on a band in the card colour, the bold heading, or a request in
// the muted colour (the error colour when it failed).
class NetLogDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit NetLogDelegate(QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QAbstractItemView *view_;
};
