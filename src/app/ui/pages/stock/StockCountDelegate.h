#pragma once

#include "data/CountLine.h"
#include "ui/LinePainter.h"

#include <QStyledItemDelegate>

class StockCountModel;

// Paints one counted line: the item with its number and code, its balance, the
// quantity field's box and the delete button. The quantity's editor is a number
// box laid exactly over the painted one; the page commits what it holds, so the
// view's own end-of-edit hints are not used.
class StockCountDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Cell { Item, Balance, Qty, Delete };

    // The column widths of the count's head and rows.
    static const QList<double> widths;

    explicit StockCountDelegate(const StockCountModel *model, QObject *parent = nullptr);

    const LinePainter &painter() const { return painter_; }
    // The cells of the row as they are painted now.
    QList<LineCell> cellsOf(int row) const;

    // Above 0 the success colour, below 0 the danger colour, else muted.
    static QColor balColor(double x);
    static QString balanceText(const CountLine &line);
    // The line's number and code, blank ones left out.
    static QString subText(const QString &num, const QString &code);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const StockCountModel *model_;
    LinePainter painter_;
};
