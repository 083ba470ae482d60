#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// The grids of the Orvane squares: in reading order, 10 apart both ways, each
// cell a fixed number of times wider than high. The column count follows the
// width of the widget it measures (the window, the home's body) or stays fixed.
class SquareGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 10;

    // 4 from 900 wide, 3 from 600, else 2.
    static int columnsFor(int width);

    // measure null: always fixedColumns.
    SquareGrid(qreal aspect, QWidget *measure, int fixedColumns = 2, QWidget *parent = nullptr);

    // The grid takes the squares over; the ones it held go.
    void setSquares(const QList<QWidget *> &squares);
    const QList<QWidget *> &squares() const { return squares_; }
    int columns() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qreal cellHeight(int width) const;
    void place();

    qreal aspect_;
    QPointer<QWidget> measure_;
    int fixedColumns_;
    QList<QWidget *> squares_;
};
