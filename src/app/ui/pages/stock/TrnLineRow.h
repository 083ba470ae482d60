#pragma once

#include "ui/pages/stock/TrnLine.h"

#include <QList>
#include <QWidget>

class IcText;
class NumBox;

// One line of a transfer on screen, on the row's alternating ground. Being
// composed: the item with its unit chip, the quantity and price fields, the
// line total and the remove button; received or viewed: the sent quantity
// and price and the delivered field.
class TrnLineRow : public QWidget {
    Q_OBJECT
public:
    // The cell widths of the lines' head and rows.
    static const QList<double> widths;

    struct Shape {
        int index = 0;
        bool composing = false;
        bool receiving = false;
        bool priceLocked = false;
        bool odd = false;
    };

    TrnLineRow(const TrnLine &line, const Shape &shape, QWidget *parent = nullptr);

    void setQtyText(const QString &text);
    void setDeliveredText(const QString &text);
    void setTotal(double total);
    // Draws the item's cell again (its unit came late), leaving the boxes of the row as they are.
    void showItem(const TrnLine &line);

    // The unit shows as a chip when the item has more than one and the line names its unit.
    static bool unitChip(const TrnLine &line);

signals:
    void qtyEdited(const QString &text);
    void priceEdited(const QString &text);
    void deliveredEdited(const QString &text);
    void unitClicked();
    void removeClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *itemCell(const TrnLine &line, const Shape &shape);
    QList<QWidget *> composeCells(const TrnLine &line, const Shape &shape);
    QList<QWidget *> receiveCells(const TrnLine &line, const Shape &shape);

    bool odd_;
    Shape shape_;
    QWidget *item_;
    NumBox *qty_ = nullptr;
    NumBox *delivered_ = nullptr;
    IcText *total_ = nullptr;
};
