#include "support/FakeClock.h"

#include "core/Clock.h"
#include "core/ClockTimer.h"

namespace test_support {

FakeClock::FakeClock(QDateTime start) : now_(std::move(start))
{
    Clock::setSourceForTest([this] { return now_; });
    Clock::setMonotonicSourceForTest([this] { return monotonic_; });
}

FakeClock::~FakeClock() { Clock::resetForTest(); }

void FakeClock::advance(std::chrono::milliseconds by)
{
    now_ = now_.addMSecs(by.count());
    monotonic_ += by.count();
    ClockTimer::pollAll();
}

void FakeClock::set(const QDateTime &at) { now_ = at; }

}
