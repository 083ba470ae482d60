#pragma once

#include "net/CatItem.h"
#include "net/PosItem.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The item balances without their widgets: the category and store filters,
// the branch and default store they start from, and the items read.
struct ItemBalanceState {
    QList<CatItem> cats;
    // 0 first: all stores.
    QList<qint64> storeIds{0};
    QStringList storeNames;
    QList<PosItem> items;
    // 0: all categories; n: cats[n - 1].
    int catIndex = 0;
    int storeIndex = 0;
    qint64 branch = 0;
    qint64 bookWid = 0;
    bool filtersReady = false;
    bool busy = false;
    bool offerServer = false;
    std::optional<QString> emptyText;
    // Loads overlap when the filters change fast; only the newest one applies.
    qint64 generation = 0;

    // The branch, the categories and the stores; only a lost session is raised,
    // any other failure ends the step and leaves the lists it reached.
    QCoro::Task<> _loadFilters();
    // Raises what the catalogue raises, except a catalogue never cached offline,
    // which empties the list and says so. Leaves everything as it was when a
    // newer load has started meanwhile.
    QCoro::Task<> _load(QString text, bool serverSearch);

    qint64 selectedCategory() const;
    qint64 selectedStore() const;
    double totalBalance() const;
    QStringList categoryOptions() const;

    // The name in the interface language, else the other one.
    static QString nameOf(const PosItem &item);
    // The number and the code, the blank ones left out.
    static QString detailOf(const PosItem &item);

private:
    QCoro::Task<> _readBook();
    QCoro::Task<> _readLists();
};
