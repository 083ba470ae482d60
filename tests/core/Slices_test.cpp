#include "core/Slices.h"
#include "support/RunTask.h"

#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using test_support::runTask;

namespace {

// The turns of the event loop, counted by a zero timer, and the turn each slice began in.
struct Seen {
    int turns = 0;
    QList<int> sliceTurns;
};

QCoro::Task<> longWork(std::shared_ptr<Seen> seen, int slices)
{
    Slices budget(1);
    for (int slice = 0; slice < slices; ++slice) {
        seen->sliceTurns.append(seen->turns);
        while (!budget.spent()) {
        }
        co_await Slices::yield();
    }
}

}

TEST(Slices, LongWorksWaitingAtOnceRunOneSliceATurnOfTheEventLoop)
{
    auto seen = std::make_shared<Seen>();
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [seen] { ++seen->turns; });
    turns.start();

    QCoro::Task<> first = longWork(seen, 6);
    QCoro::Task<> second = longWork(seen, 6);
    QCoro::Task<> third = longWork(seen, 6);
    runTask(std::move(first));
    runTask(std::move(second));
    runTask(std::move(third));

    ASSERT_EQ(seen->sliceTurns.size(), 18);
    // The three works started before any turn; the first spent that pass.
    for (qsizetype i = 4; i < seen->sliceTurns.size(); ++i)
        EXPECT_GT(seen->sliceTurns[i], seen->sliceTurns[i - 1]) << "slices " << i - 1 << " and " << i << " shared a turn";
}

TEST(Slices, ASliceIsTimedFromItsTurnNotFromTheEndOfTheLastOne)
{
    Slices budget(20);
    while (!budget.spent()) {
    }
    runTask(Slices::yield());
    // Other work ran in the pass before this one's turn came.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30) {
    }
    EXPECT_FALSE(budget.spent()) << "the wait for the turn spent none of the next slice's 20 ms";
}

// A work whose wait ended outside the turns (an answer come) starts on whatever pass it lands in.
TEST(Slices, WorksInOnePassOfTheEventLoopShareItsBudget)
{
    Slices first(5);
    while (!first.spent()) {
    }
    Slices second(5);
    EXPECT_TRUE(second.spent()) << "the first work spent this pass's 5 ms";
    runTask(Slices::yield());
    EXPECT_FALSE(second.spent()) << "the next pass gives the budget again";
}
