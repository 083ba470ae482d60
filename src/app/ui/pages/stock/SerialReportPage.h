#pragma once

#include "ui/GridList.h"
#include "ui/ListPage.h"
#include "ui/pages/stock/SerialReportState.h"

#include <memory>

class BlueButton;
class BoxRorod;
class DateBox;
class PickBox;

// The movements of serial-numbered items between two dates: which document
// moved which serial, from which store to which, in or out. Runs once on
// entry, then again on "show" or a submitted serial. Opened by the home page
// with no arguments.
class SerialReportPage : public ListPage {
    Q_OBJECT
public:
    explicit SerialReportPage(QWidget *parent = nullptr);

    const SerialReportState &state() const { return *state_; }

private:
    FilterCard *buildFilters() override;
    QWidget *buildGrid() override;
    void refresh() override;
    QList<GridCell> _cells(int row) const;
    QCoro::Task<> _load();

    std::shared_ptr<SerialReportState> state_;
    DateBox *from_ = nullptr;
    DateBox *to_ = nullptr;
    BoxRorod *search_ = nullptr;
    PickBox *type_ = nullptr;
    BlueButton *run_ = nullptr;
};
