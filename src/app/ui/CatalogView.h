#pragma once

#include "ui/PosItemVm.h"

#include <QListView>

class CatalogModel;
class ItemRow;
class ItemTile;

// The catalogue of the sales and stock screens: one model shown as a grid of tiles
// or as a list of rows, both painted, so a catalogue of any length costs no widget
// per item. Shown tiles ask for their pictures; rows never do.
class CatalogView : public QListView {
    Q_OBJECT
public:
    explicit CatalogView(const QString &id, QWidget *parent = nullptr);

    CatalogModel *catalog() const { return model_; }
    bool listMode() const { return listMode_; }
    void setListMode(bool list);

    // The grid's columns at that width: one per 125 pixels, at least 2.
    static int columnsFor(int width);
    // The grid's cell at that width: the width shared by the columns, 180 high.
    static QSize cellFor(int width);

    // The width the grid shares out: the view's, less the room its layout keeps for the scroll bar.
    int gridWidth() const;

    // Where the control of a test key stands in the viewport ("pos.tile.7": the tile,
    // "pos.add.7": a row's add button); empty when that item is not laid out.
    QRect rectOf(const QString &key) const;

signals:
    void tapped(PosItemVmPtr vm);

protected:
    bool viewportEvent(QEvent *event) override;

private:
    // Cells as wide as the viewport's width shares out, so a wider window gains larger tiles.
    void fitGrid();
    void needImage(const PosItemVmPtr &vm);

    CatalogModel *model_;
    ItemTile *tiles_;
    ItemRow *rows_;
    bool listMode_ = true;
};
