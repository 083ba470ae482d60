#pragma once

#include <QList>
#include <QWidget>

// The skeleton of the grids that place their cells themselves in reading
// order: they take the cells over, take their height from their width, and
// place the cells again when resized or turned to the other reading direction.
class CellGrid : public QWidget {
    Q_OBJECT
public:
    explicit CellGrid(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }

protected:
    // The grid takes the cells over; the ones it held go.
    void setCells(const QList<QWidget *> &cells);
    const QList<QWidget *> &cells() const { return cells_; }
    virtual void place() = 0;

    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QList<QWidget *> cells_;
};
