/*
 * Checks ClockTimer on a fake clock, where time moves only by advance(), and once on the real
 * clock. The fake clock makes exact tick counts possible; the real one just has to deliver ticks
 * through the event loop.
 */
#include "core/ClockTimer.h"

#include "support/FakeClock.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(ClockTimer, TicksComeDueOnTheFakeClockOnePeriodApartAndCatchUpInOrder)
{
    test_support::FakeClock clock;
    ClockTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &ClockTimer::tick, [&] { ++ticks; });
    timer.start(100);
    clock.advance(99ms);
    EXPECT_EQ(ticks, 0);
    clock.advance(1ms);
    EXPECT_EQ(ticks, 1);
    // The clock goes from 100 to 350, past two due times in one step, and each gives its own tick.
    clock.advance(250ms);
    EXPECT_EQ(ticks, 3) << "the ticks at 200 and 300 both came due";
    timer.start(100);
    // Restarted at 350, the timer is next due at 450. The clock stands at 410, so the old rhythm's
    // tick at 400 must not come.
    clock.advance(60ms);
    EXPECT_EQ(ticks, 3) << "a restart counts from now";
    timer.stop();
    clock.advance(1s);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.isActive());
}

TEST(ClockTimer, AListenerMayStopOrDeleteTheTimerWhileItIsTold)
{
    test_support::FakeClock clock;
    ClockTimer stopped;
    int ticks = 0;
    QObject::connect(&stopped, &ClockTimer::tick, [&] {
        ++ticks;
        stopped.stop();
    });
    stopped.start(10);
    auto *deleted = new ClockTimer;
    // Deletes the sender inside its own signal, so the timer must not touch its members once the
    // listener returns.
    QObject::connect(deleted, &ClockTimer::tick, [&] { delete deleted; });
    deleted->start(10);
    clock.advance(100ms);
    EXPECT_EQ(ticks, 1) << "no ticks after the stop, though nine more came due";
}

TEST(ClockTimer, OnTheRealClockAQtTimerWakesIt)
{
    ClockTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &ClockTimer::tick, [&] { ++ticks; });
    timer.start(20);
    // Two ticks show that the timer wakes again after the first; waiting for a condition tolerates
    // a slow machine.
    EXPECT_TRUE(test_support::waitUntil([&] { return ticks >= 2; }, 5s));
}
