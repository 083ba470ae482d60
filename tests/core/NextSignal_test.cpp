/*
 * Pins which emission may end a NextSignal wait when two waits follow each other, and how a wait
 * ends by its bound or with its sender gone. The coroutine twoWaits records its progress in a
 * shared Waits, while the test emits from a Bell, spins for a while and reads how far it got.
 */
#include "core/NextSignal.h"
#include "support/Pending.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using test_support::Pending;
using test_support::waitUntil;

namespace {

class Bell : public QObject {
    Q_OBJECT
signals:
    void rang(int times);
    void other();
};

struct Waits {
    int ended = 0;
    bool firstSignalled = false;
};

// Two waits one after the other; the second is for `second`.
template<typename Second>
QCoro::Task<> twoWaits(Bell *bell, std::shared_ptr<Waits> waits, std::optional<std::chrono::milliseconds> bound,
                       Second second)
{
    // True when the signal came, false when the bound ran out first.
    waits->firstSignalled = co_await NextSignal(bell, &Bell::rang, bound);
    ++waits->ended;
    co_await NextSignal(bell, second);
    ++waits->ended;
}

void spin(std::chrono::milliseconds span)
{
    // The condition never holds, so the wait lasts the whole span.
    waitUntil([] { return false; }, span);
}

}

TEST(NextSignal, AnEmissionQueuedBeforeAWaitBeganNeverEndsIt)
{
    Bell bell;
    auto waits = std::make_shared<Waits>();
    Pending<void> task(twoWaits(&bell, waits, std::nullopt, &Bell::rang));
    // Both rings are emitted before the event loop runs again, so the second is already on its way
    // when the first wait ends.
    emit bell.rang(1);
    emit bell.rang(2);
    spin(100ms);
    EXPECT_TRUE(waits->firstSignalled);
    EXPECT_EQ(waits->ended, 1) << "the second ring was rung before the second wait began";

    emit bell.rang(3);
    ASSERT_TRUE(task.wait());
    EXPECT_EQ(waits->ended, 2);
}

TEST(NextSignal, AWaitEndedByItsBoundIsNotReachedByTheEmissionQueuedBehindIt)
{
    Bell bell;
    QTimer ringer;
    ringer.setSingleShot(true);
    ringer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ringer, &QTimer::timeout, &bell, [&bell] { emit bell.rang(1); });
    ringer.start(10ms);
    // The ring is due at 10 ms and the bound, started 5 ms later, at about 15 ms, which fixes
    // their order.
    QThread::msleep(5);
    auto waits = std::make_shared<Waits>();
    Pending<void> task(twoWaits(&bell, waits, 10ms, &Bell::other));
    // Both timers fall due in one pass of the loop: the ring is queued, then the bound ends the wait.
    QThread::msleep(50);
    spin(100ms);
    EXPECT_FALSE(waits->firstSignalled);
    EXPECT_EQ(waits->ended, 1) << "the ring behind the bound reached the wait after it";

    emit bell.other();
    ASSERT_TRUE(task.wait());
    EXPECT_EQ(waits->ended, 2);
}

TEST(NextSignal, ASenderAlreadyGoneEndsTheWaitAtOnceUnsignalled)
{
    auto bell = std::make_unique<Bell>();
    // Turns null when the bell is destroyed, so the wait receives a null sender and not a dangling
    // pointer.
    QPointer<Bell> gone(bell.get());
    bell.reset();
    bool signalled = true;
    auto wait = [](Bell *sender, bool &out) -> QCoro::Task<> { out = co_await NextSignal(sender, &Bell::rang); };
    Pending<void> task(wait(gone.data(), signalled));
    EXPECT_TRUE(task.done());
    EXPECT_FALSE(signalled);
}

#include "NextSignal_test.moc"
