#pragma once

#include "ui/RorodPage.h"
#include "ui/pages/shell/DashboardState.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class BlueButton;
class Busy;
class DateBox;
class QGridLayout;
class QScrollArea;

// The totals of a period as coloured cards: the documents of each kind with
// their count and amount, then net sales, cash, cards and credit. The period
// runs from the first of the month to now until the user picks other days
// and presses "Show". Opened by the home tile without arguments.
class DashboardPage : public RorodPage {
    Q_OBJECT
public:
    explicit DashboardPage(QWidget *parent = nullptr);

    const DashboardState &state() const { return state_; }

private:
    QWidget *buildFilters();
    QWidget *buildList();
    void redraw();
    void showCards();
    void load();

    static QCoro::Task<> _refresh(QPointer<DashboardPage> self);

    DashboardState state_;
    DateBox *from_ = nullptr;
    DateBox *to_ = nullptr;
    BlueButton *show_ = nullptr;
    QScrollArea *list_ = nullptr;
    Busy *busy_ = nullptr;
    QGridLayout *cards_ = nullptr;
};
