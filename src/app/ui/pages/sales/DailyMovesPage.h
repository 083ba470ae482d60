#pragma once

#include "ui/GridList.h"
#include "ui/RorodPage.h"
#include "ui/pages/sales/DailyMovesState.h"

#include <memory>

class BlueButton;
class CountChip;
class DateBox;
class FilterCard;
class GridFrame;
class IcText;
class NotedRows;

// The documents of a period (today at first) grouped by type, with each
// document's net, each type's total and the whole list's count and total.
// Offline it lists what still waits in the queue. Opened by the home page
// with no arguments.
class DailyMovesPage : public RorodPage {
    Q_OBJECT
public:
    explicit DailyMovesPage(QWidget *parent = nullptr);

    const DailyMovesState &state() const { return *state_; }

private:
    FilterCard *buildFilters();
    QWidget *buildGrid();
    void refresh();
    QList<GridCell> _cells(int index) const;
    QColor groundOf(int index) const;
    QCoro::Task<> _load();

    std::shared_ptr<DailyMovesState> state_;
    QList<DailyMovesState::Line> lines_;
    CountChip *count_ = nullptr;
    DateBox *from_ = nullptr;
    DateBox *to_ = nullptr;
    BlueButton *run_ = nullptr;
    GridFrame *grid_ = nullptr;
    NotedRows *views_ = nullptr;
    GridList *list_ = nullptr;
    IcText *footCount_ = nullptr;
    IcText *footTotal_ = nullptr;
};
