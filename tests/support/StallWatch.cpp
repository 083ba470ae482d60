/*
 * Keeps the longest gap between timer ticks, in nanoseconds: ticks at 1, 2 and 52 ms give 50.
 */
#include "support/StallWatch.h"

#include <algorithm>

namespace test_support {

StallWatch::StallWatch()
{
    timer_.setInterval(1);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
}

void StallWatch::start()
{
    clock_.start();
    last_ = 0;
    longest_ = 0;
    timer_.start();
}

double StallWatch::longestMs()
{
    // Counts the gap still open, so a stall that has held back the timer until now is included.
    tick();
    return double(longest_) / 1e6;
}

void StallWatch::stop() { timer_.stop(); }

void StallWatch::tick()
{
    const qint64 now = clock_.nsecsElapsed();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
}

}
