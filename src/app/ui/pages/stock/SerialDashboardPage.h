#pragma once

#include "ui/GridList.h"
#include "ui/ListPage.h"
#include "ui/pages/stock/SerialDashState.h"

#include <memory>

class BoxRorod;
class PickBox;
class QTimer;

// The serial-numbered units the company holds, with a store filter, a state
// filter and a search that acts 300 ms after the last keystroke; a row opens
// its card. Opened by the home page with no arguments.
class SerialDashboardPage : public ListPage {
    Q_OBJECT
public:
    static constexpr int searchPauseMs = 300;

    explicit SerialDashboardPage(QWidget *parent = nullptr);

    const SerialDashState &state() const { return *state_; }

private:
    FilterCard *buildFilters() override;
    QWidget *buildGrid() override;
    void refresh() override;
    QList<GridCell> _cells(int row) const;

    QCoro::Task<> _start();
    QCoro::Task<> _load();
    void _apply();
    void _searchChanged();
    QCoro::Task<> _open(SerialDashRow row);

    std::shared_ptr<SerialDashState> state_;
    QTimer *searchTimer_;
    BoxRorod *search_ = nullptr;
    PickBox *statePick_ = nullptr;
    PickBox *storePick_ = nullptr;
};
