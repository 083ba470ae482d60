#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

// The screens the home page opens, each made by one line of HomeScreens.cpp.
// A screen not built yet has no maker there: the tile, menu entry or button
// that would open it is drawn faded and does nothing.
struct HomeScreens {
    using Page = std::function<QWidget *()>;

    // The point of sale: document type, book (its Prop) and the page title.
    std::function<QWidget *(int tp, int prop, QString title)> pos;
    // The receipt (7) or payment (8) voucher, outside the Orvane mode, without a preset account.
    std::function<QWidget *(int tp)> takePay;
    Page transferList;
    // The account statement, asking for the account (account id 0).
    Page ledger;
    Page customers;
    Page itemBalance;
    Page stockCount;
    // The visit log, not quick, without a preset customer.
    Page visits;
    Page dashboard;
    Page serialDashboard;
    Page serialReport;
    Page dailyMoves;
    Page serviceVisits;

    Page modePage;
    Page themePage;
    Page settings;
    Page netLog;
    Page pendingOps;
    // Opens the data-repair dialog over the context and completes when it has closed.
    std::function<QCoro::Task<>(QPointer<QWidget> context)> dataRepair;

    // The table in use; tests replace makers to see what a tile hands over.
    static HomeScreens &current();
    static void resetForTest();
};
