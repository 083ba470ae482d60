/*
 * Turns ticks into local time at each local() call; the result is not cached.
 */
#include "data/StoredTime.h"

StoredTime StoredTime::fromTicks(qint64 ticks)
{
    StoredTime time;
    time.value_ = ticks;
    return time;
}

QDateTime StoredTime::local() const
{
    if (const auto *ticks = std::get_if<qint64>(&value_))
        return Ticks::toLocal(*ticks);
    return std::get<QDateTime>(value_);
}
