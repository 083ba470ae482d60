#pragma once

#include "ui/GridList.h"
#include "ui/RorodPage.h"
#include "ui/pages/stock/SerialDashState.h"

#include <memory>

class BoxRorod;
class FilterCard;
class CountChip;
class GridFrame;
class IcText;
class PickBox;
class QStackedWidget;
class QTimer;

// The serial-numbered units the company holds, with a store filter, a state
// filter and a search that acts 300 ms after the last keystroke; a row opens
// its card. Opened by the home page with no arguments.
class SerialDashboardPage : public RorodPage {
    Q_OBJECT
public:
    static constexpr int searchPauseMs = 300;

    explicit SerialDashboardPage(QWidget *parent = nullptr);

    const SerialDashState &state() const { return *state_; }

private:
    FilterCard *buildFilters();
    QWidget *buildGrid();
    QWidget *buildFoot();
    void refresh();
    QList<GridCell> _cells(int row) const;

    QCoro::Task<> _start();
    QCoro::Task<> _load();
    void _apply();
    void _searchChanged();
    QCoro::Task<> _open(SerialDashRow row);

    std::shared_ptr<SerialDashState> state_;
    QTimer *searchTimer_;
    CountChip *chip_ = nullptr;
    BoxRorod *search_ = nullptr;
    PickBox *statePick_ = nullptr;
    PickBox *storePick_ = nullptr;
    GridFrame *grid_ = nullptr;
    QStackedWidget *views_ = nullptr;
    GridList *list_ = nullptr;
    IcText *footCount_ = nullptr;
    IcText *footBlocked_ = nullptr;
};
