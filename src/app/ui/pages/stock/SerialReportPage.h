#pragma once

#include "ui/GridList.h"
#include "ui/RorodPage.h"
#include "ui/pages/stock/SerialReportState.h"

#include <memory>

class BlueButton;
class BoxRorod;
class FilterCard;
class CountChip;
class DateBox;
class GridFrame;
class IcText;
class PickBox;
class QStackedWidget;

// The movements of serial-numbered items between two dates: which document
// moved which serial, from which store to which, in or out. Runs once on
// entry, then again on "show" or a submitted serial. Opened by the home page
// with no arguments.
class SerialReportPage : public RorodPage {
    Q_OBJECT
public:
    explicit SerialReportPage(QWidget *parent = nullptr);

    const SerialReportState &state() const { return *state_; }

private:
    FilterCard *buildFilters();
    QWidget *buildGrid();
    QWidget *buildFoot();
    void refresh();
    QList<GridCell> _cells(int row) const;
    QCoro::Task<> _load();

    std::shared_ptr<SerialReportState> state_;
    CountChip *chip_ = nullptr;
    DateBox *from_ = nullptr;
    DateBox *to_ = nullptr;
    BoxRorod *search_ = nullptr;
    PickBox *type_ = nullptr;
    BlueButton *run_ = nullptr;
    GridFrame *grid_ = nullptr;
    QStackedWidget *views_ = nullptr;
    GridList *list_ = nullptr;
    IcText *footCount_ = nullptr;
    IcText *footTotals_ = nullptr;
};
