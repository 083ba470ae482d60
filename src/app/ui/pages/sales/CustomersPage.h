#pragma once

#include "ui/GridList.h"
#include "ui/RorodPage.h"
#include "ui/pages/sales/CustomersState.h"

#include <QCoro/QCoroTask>
#include <memory>

class BoxRorod;
class CountChip;
class GridFrame;
class IcText;
class NotedRows;

// The company's customers with their phones, tax numbers and balances
// (offline: adjusted by the queue and marked "≈ "), filtered on submit. A
// customer can be added, also offline; a tap on the phone copies it, a tap on
// the row opens the statement. Opened by the home page with no arguments.
class CustomersPage : public RorodPage {
    Q_OBJECT
public:
    explicit CustomersPage(QWidget *parent = nullptr);

    const CustomersState &state() const { return *state_; }

private:
    QWidget *buildBody();
    QWidget *buildSearch();
    QWidget *buildGrid();
    void refresh();
    void showRows();
    QList<GridCell> _row(int index) const;
    void tapped(int index, int cell);
    QCoro::Task<> _load();
    QCoro::Task<> _newCustomer();
    QCoro::Task<> openRow(PartyRow row);

    std::shared_ptr<CustomersState> state_;
    CountChip *count_ = nullptr;
    BoxRorod *search_ = nullptr;
    IcText *offline_ = nullptr;
    GridFrame *grid_ = nullptr;
    NotedRows *views_ = nullptr;
    GridList *list_ = nullptr;
};
