#pragma once

#include "data/RecentCustomer.h"
#include "ui_kit/CoatCard.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <functional>

// The Orvane home's card of the customers served last, newest first, each
// with the last job and when it was done. It takes no room while there are
// none, reloads whenever the Orvane store announces a change, and opens a
// customer's sheet on a tap; the text that sheet closes with goes to onToast.
// Its first load may end before the card is placed, so it is made inside its
// page: shown without a parent it would be a window of its own.
class RecentCard : public CoatCard {
    Q_OBJECT
public:
    static constexpr int shownRows = 5;

    RecentCard(std::function<void(QString)> onToast, QWidget *parent);

    // When the last job was done, as the row's pill says it: the time today,
    // "yesterday", or the day before that.
    static QString when(const QDateTime &at, const QDateTime &now);

private:
    void refresh();
    QWidget *row(const RecentCustomer &customer);
    QWidget *pill(const RecentCustomer &customer);

    QCoro::Task<> _load();
    QCoro::Task<> _open(Picked customer);

    std::function<void(QString)> onToast_;
    QList<RecentCustomer> recent_;
    int loadGen_ = 0;
    QWidget *rows_ = nullptr;
};
