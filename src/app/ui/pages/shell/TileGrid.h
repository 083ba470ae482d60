#pragma once

#include <QList>
#include <QWidget>

// The tiles of the home page in rows filled in reading order: the column
// count follows the width given to the home's scroll area (this grid's width
// and the area's side padding), every column of equal width, the last row
// possibly short. Each tile keeps 5 of space on every side.
class TileGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 5;

    explicit TileGrid(QWidget *parent = nullptr);

    // The grid takes the tiles over; the ones it held go.
    void setTiles(const QList<QWidget *> &tiles);
    const QList<QWidget *> &tiles() const { return tiles_; }
    int columns() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int columnsFor(int width) const;
    int rowHeight() const;
    void place();

    QList<QWidget *> tiles_;
};
