#pragma once

#include "ui/RorodPage.h"
#include "ui/pages/stock/TransferListState.h"

#include <QCoro/QCoroTask>
#include <memory>

class BlueButton;
class Busy;
class IcText;
class PageHeader;
class TransferListView;

// The transfers of the signed-in user, incoming and outgoing, one tab at a
// time; a row opens the transfer, the new button starts one from a book, and
// the list loads again whenever a transfer screen closes.
class TransferListPage : public RorodPage {
    Q_OBJECT
public:
    explicit TransferListPage(QWidget *parent = nullptr);

    const TransferListState &state() const { return *state_; }
    TransferListView *list() const { return list_; }

private:
    QWidget *buildFilters();
    QWidget *buildBody();
    BlueButton *_tabButton(const QString &label, int index);
    void showRows();
    void refresh();

    QCoro::Task<> _appear();
    QCoro::Task<> _load();
    void _tab(int index);
    QCoro::Task<> _new();
    QCoro::Task<> _open(QWidget *screen);

    std::shared_ptr<TransferListState> state_;
    PageHeader *header_ = nullptr;
    QList<BlueButton *> tabs_;
    QWidget *noteBox_ = nullptr;
    IcText *note_ = nullptr;
    TransferListView *list_ = nullptr;
    Busy *busy_ = nullptr;
};
