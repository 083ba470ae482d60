#pragma once

#include "data/Ticks.h"

#include <QDateTime>

#include <variant>

// A time as stored on the device, kept as its ticks until it is looked at: turning
// ticks into local time costs a time-zone lookup, too slow for every line of a
// long list when most of them are never shown. A time set in the program is kept as given.
class StoredTime {
public:
    StoredTime() = default;
    StoredTime(const QDateTime &time) : value_(time) {}

    static StoredTime fromTicks(qint64 ticks);

    QDateTime local() const;

private:
    std::variant<qint64, QDateTime> value_ = qint64(0);
};
