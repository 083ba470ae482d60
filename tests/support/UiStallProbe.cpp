/*
 * Times the gaps between timer ticks with a monotonic clock and keeps the longest.
 */
#include "support/UiStallProbe.h"

namespace test_support {

UiStallProbe::UiStallProbe()
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(tick);
    connect(&timer_, &QTimer::timeout, this, &UiStallProbe::note);
}

void UiStallProbe::start()
{
    longest_ = std::chrono::microseconds(0);
    clock_.start();
    last_ = clock_.nsecsElapsed();
    timer_.start();
}

void UiStallProbe::stop()
{
    note();
    timer_.stop();
}

void UiStallProbe::note()
{
    const qint64 now = clock_.nsecsElapsed();
    // Ticks 9 ms apart count as 8 ms; an early tick gives a negative gap, which never beats the
    // starting zero.
    const auto gap = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::nanoseconds(now - last_)) - tick;
    last_ = now;
    if (gap > longest_)
        longest_ = gap;
}

}
