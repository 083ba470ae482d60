#pragma once

#include "net/VisitRow.h"
#include "ui_kit/TextPainter.h"

#include <QRectF>
#include <QStyledItemDelegate>

// Paints one entry of the visit log as a card: the customer with the visit's
// type at the line's end, the time, the pending tag, the note and the
// location, which opens the map when tapped. No widget per row.
class VisitLogDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr qreal gap = 8;
    static constexpr qreal padding = 12;
    static constexpr qreal radius = 14;

    // Where each part of an entry stands inside its row; empty rects for the parts it lacks.
    struct Layout {
        QRectF card;
        QRectF name;
        QRectF type;
        QRectF when;
        QRectF tag;
        QRectF note;
        QRectF location;
        qreal height = 0;
    };

    explicit VisitLogDelegate(QObject *parent = nullptr);

    static Layout layoutOf(const VisitRow &row, const QRectF &rowRect, Qt::LayoutDirection direction);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

signals:
    void locationTapped(int row);

private:
    static TextPainter nameText(const VisitRow &row, Qt::LayoutDirection direction);
    static TextPainter typeText(const VisitRow &row, Qt::LayoutDirection direction);
    static TextPainter whenText(const VisitRow &row, Qt::LayoutDirection direction);
    static TextPainter tagText(Qt::LayoutDirection direction);
    static TextPainter noteText(const VisitRow &row, Qt::LayoutDirection direction);
    static TextPainter locationText(const VisitRow &row, Qt::LayoutDirection direction);
};
