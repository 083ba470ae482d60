#pragma once

#include "ui/RorodPage.h"

class CountChip;
class FilterCard;
class GridFrame;
class GridList;
class IcText;
class NotedRows;

// The skeleton of the list screens: a header with a back button and the count
// chip, the filter card over the grid, the foot below with the count and a total.
class ListPage : public RorodPage {
    Q_OBJECT
protected:
    // The title's text key and the object names of the count chip and of the foot's texts.
    struct Keys {
        QString title;
        QString chip;
        QString footCount;
        QString footTotal;
    };

    explicit ListPage(QWidget *parent = nullptr);

    // Builds the header, the body and the foot, then shows the state; false
    // when the body could not be built.
    bool buildPage(const Keys &keys);
    virtual FilterCard *buildFilters() = 0;
    virtual QWidget *buildGrid() = 0;
    virtual void refresh() = 0;

    CountChip *chip_ = nullptr;
    GridFrame *grid_ = nullptr;
    NotedRows *views_ = nullptr;
    GridList *list_ = nullptr;
    IcText *footCount_ = nullptr;
    IcText *footTotal_ = nullptr;
};
