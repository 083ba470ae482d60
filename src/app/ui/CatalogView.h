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

    // Where the control of a test key stands in the viewport ("pos.tile.7": the tile,
    // "pos.add.7": a row's add button); empty when that item is not laid out.
    QRect rectOf(const QString &key) const;

signals:
    void tapped(PosItemVmPtr vm);

private:
    void needImage(const PosItemVmPtr &vm);

    CatalogModel *model_;
    ItemTile *tiles_;
    ItemRow *rows_;
    bool listMode_ = true;
};
