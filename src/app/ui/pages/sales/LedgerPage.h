#pragma once

#include "ui/GridList.h"
#include "ui/RorodPage.h"
#include "ui/pages/sales/LedgerState.h"

#include <memory>

class BlueButton;
class DateBox;
class FilterCard;
class GridFrame;
class IcText;
class LineButton;
class QStackedWidget;
class Tick;

// One account's statement between two dates as the server works it out, with
// its sub-accounts and totals; prints it or one of its invoices through the
// preview and sends its summary through the server's messenger link. Needs
// the server. Opened from the home page without an account (0), and from the
// customers with the tapped one.
class LedgerPage : public RorodPage {
    Q_OBJECT
public:
    explicit LedgerPage(LedgerState::Args args = {}, QWidget *parent = nullptr);

    const LedgerState &state() const { return *state_; }

private:
    FilterCard *buildFilters();
    QWidget *buildGrid();
    void refresh();
    // Marks the work running or ended, and shows it.
    void _showBusy(bool busy);
    void showRows();
    QList<GridCell> _cells(int index) const;
    QColor groundOf(int index) const;
    void tapped(int index);
    QCoro::Task<> _pickAccount();
    QCoro::Task<> _run();
    QCoro::Task<> _print();
    QCoro::Task<> _printRow(LedgerRow row);
    QCoro::Task<> _waSend();

    std::shared_ptr<LedgerState> state_;
    QList<bool> stripes_;
    LineButton *account_ = nullptr;
    DateBox *from_ = nullptr;
    DateBox *to_ = nullptr;
    Tick *prev_ = nullptr;
    BlueButton *run_ = nullptr;
    GridFrame *grid_ = nullptr;
    QStackedWidget *views_ = nullptr;
    GridList *list_ = nullptr;
    IcText *empty_ = nullptr;
    IcText *debits_ = nullptr;
    IcText *credits_ = nullptr;
    IcText *balance_ = nullptr;
};
