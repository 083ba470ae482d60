#pragma once

#include "data/RecentCustomer.h"
#include "ui/pages/orvane/OJob.h"
#include "ui/pages/sales/AccountPickerPage.h"

#include <QList>
#include <QMap>

// The customer hub of one job without its widgets: the recent customers with
// their balances brought up to date where the job's list knows them, and how
// many customers that list holds.
struct OrvaneCustomerPageState {
    static constexpr int shownRecent = 8;

    explicit OrvaneCustomerPageState(OJob job_) : job(job_) {}

    OJob job;
    QList<RecentCustomer> recent;
    // 0 until the balances came, and after they failed.
    int count = 0;

    // The recent customers, each whose account the map holds at the map's balance.
    static QList<RecentCustomer> withBalances(QList<RecentCustomer> recent, const QMap<qint64, double> &balances);
    // What the all-customers search lists for the job.
    static AccountPickerState::Args pickerArgs(OJob job);
    // The cash sale: only for sales, and only for users who may sell without a customer.
    bool cashShown() const;
    // The count under the all-customers square; none before the balances came.
    std::optional<QString> countText() const;
};
