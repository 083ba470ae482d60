#pragma once

#include "ui/RorodPage.h"
#include "ui/pages/orvane/OrvaneCustomerPageState.h"

#include <QCoro/QCoroTask>
#include <optional>

class SquareGrid;
class TextBlock;

// The customer hub of a job of the Orvane mode: the search over all
// customers, the cash sale where allowed, and the recent customers with their
// balances. A choice opens the job's screen for that customer; the hub closes
// with the text that screen closes with after a save, and stays open otherwise.
class OrvaneCustomerPage : public RorodPage {
    Q_OBJECT
public:
    static constexpr qreal cellAspect = 1.45;

    explicit OrvaneCustomerPage(OJob job, QWidget *parent = nullptr);

    const OrvaneCustomerPageState &state() const { return state_; }
    SquareGrid *firstGrid() const { return first_; }
    SquareGrid *recentGrid() const { return recentGrid_; }

private:
    QWidget *buildList();
    QWidget *searchBar();
    void refresh();
    QList<QWidget *> firstSquares();
    QList<QWidget *> recentSquares();
    void go(std::optional<Picked> customer);

    QCoro::Task<> _load();
    QCoro::Task<> _go(std::optional<Picked> customer);
    QCoro::Task<> _all();

    OrvaneCustomerPageState state_;
    SquareGrid *first_ = nullptr;
    TextBlock *recentTitle_ = nullptr;
    SquareGrid *recentGrid_ = nullptr;
};
