#pragma once

#include "ui/GridList.h"
#include "ui/RorodPage.h"
#include "ui/pages/sales/ItemBalanceState.h"

#include <memory>

class BlueButton;
class BoxRorod;
class CountChip;
class FilterCard;
class GridFrame;
class IcText;
class PickBox;
class QStackedWidget;

// The catalogue's items with their unit, price and stock balance in one store
// or all, by category and search text, with their count and total balance.
// Works offline from the cached catalogue. Opened by the home page with no arguments.
class ItemBalancePage : public RorodPage {
    Q_OBJECT
public:
    explicit ItemBalancePage(QWidget *parent = nullptr);

    const ItemBalanceState &state() const { return *state_; }

private:
    FilterCard *buildFilters();
    QWidget *buildGrid();
    void refresh();
    QList<GridCell> _row(int index) const;
    void reloadIfReady(bool serverSearch);
    QCoro::Task<> _open();
    QCoro::Task<> _load(bool serverSearch);

    std::shared_ptr<ItemBalanceState> state_;
    CountChip *count_ = nullptr;
    BoxRorod *search_ = nullptr;
    PickBox *cat_ = nullptr;
    PickBox *store_ = nullptr;
    GridFrame *grid_ = nullptr;
    QStackedWidget *views_ = nullptr;
    GridList *list_ = nullptr;
    IcText *empty_ = nullptr;
    IcText *footCount_ = nullptr;
    IcText *footTotal_ = nullptr;
};
