#pragma once

#include "core/IntNotifier.h"
#include "data/DayTally.h"
#include "data/RecentCustomer.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class JsonObject;

// The Orvane home's figures: today's tallies and the latest customers of the
// signed-in user, kept per scope in the local cache and never sent anywhere.
class OrvaneStore {
public:
    static constexpr int recentLimit = 6;

    // Bumped after every write; the Orvane cards reload on it.
    static IntNotifier *changed();
    // The store's time source: the application's clock, in local time.
    static QDateTime now();

    static QCoro::Task<DayTally> today();
    static QCoro::Task<QList<RecentCustomer>> recent();
    // Moves the customer to the front of the recent list; a cash sale (no
    // account) is not listed.
    static QCoro::Task<> touch(Picked customer, QString job);
    static QCoro::Task<> addSale(double amount);
    static QCoro::Task<> addTake(double amount);
    static QCoro::Task<> addVisit();

    // "vis." name "." scope
    static QString _key(const QString &name);
    // Year (not padded), two-digit month and day, joined by "-".
    static QString _day(const QDate &date);

    static void resetForTest();

private:
    static QCoro::Task<> _bump(std::function<void(JsonObject &)> change);
};
