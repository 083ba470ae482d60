/*
 * Replaces the application's time sources so that tests decide when time passes. A living
 * FakeClock supplies both clocks; passTime moves that one, or, when there is none, pushes only the
 * monotonic clock ahead of real time.
 */
#include "support/FakeClock.h"

#include "core/Clock.h"
#include "core/ClockTimer.h"
#include "support/Widgets.h"

#include <QElapsedTimer>

namespace test_support {

namespace {

FakeClock *&running()
{
    static FakeClock *clock = nullptr;
    return clock;
}

qint64 &ahead()
{
    static qint64 ms = 0;
    return ms;
}

}

FakeClock::FakeClock(QDateTime start) : now_(std::move(start))
{
    Clock::setSourceForTest([this] { return now_; });
    Clock::setMonotonicSourceForTest([this] { return monotonic_; });
    running() = this;
}

FakeClock::~FakeClock()
{
    running() = nullptr;
    // The installed sources hold this object's address, so they must be dropped before it goes.
    Clock::resetForTest();
}

void FakeClock::advance(std::chrono::milliseconds by)
{
    now_ = now_.addMSecs(by.count());
    monotonic_ += by.count();
    ClockTimer::pollAll();
}

void FakeClock::set(const QDateTime &at) { now_ = at; }

void passTime(std::chrono::milliseconds by)
{
    if (FakeClock *clock = running()) {
        clock->advance(by);
        return;
    }
    // The real reading carries on from where it was; only the lead grows.
    static const qint64 origin = Clock::monotonicMs();
    // Started once, together with origin: an origin of 5000, 20 ms elapsed and a lead of 300 read
    // as 5320.
    static const QElapsedTimer real = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    ahead() += by.count();
    Clock::setMonotonicSourceForTest([] { return origin + real.elapsed() + ahead(); });
    ClockTimer::pollAll();
}

}
