/*
 * Checks the order in which PrintQueue starts, answers and drops jobs, without any printer. Each
 * job's callbacks append to a Trail, and the tests compare that list after Add, Finished and
 * Clear.
 */
#include "runner/PrintQueue.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A queue whose jobs write what befalls them into one trail.
struct Trail {
    QStringList events;
    bool refuseStart = false;

    // The callbacks keep a pointer to this Trail, so it must outlive the queue; the tests declare
    // it first. refuseStart is read when the job starts, not when it is made.
    PrintQueue::Job job(const QString &name, QDeadlineTimer startBy = QDeadlineTimer(QDeadlineTimer::Forever))
    {
        return {[this, name] {
                    events << name + " started";
                    return !refuseStart;
                },
                [this, name](bool ok) { events << name + (ok ? " printed" : " failed"); },
                [this, name] { events << name + " expired"; }, startBy};
    }
};

}

TEST(PrintQueue, PrintsOneAtATimeAndAnswersAJobThatMissedItsStartAsExpired)
{
    Trail trail;
    PrintQueue queue;
    queue.Add(trail.job("dialog"));
    // Its deadline has passed already, yet it is answered only when its turn comes, after "dialog"
    // finishes.
    queue.Add(trail.job("late", QDeadlineTimer(0)));
    queue.Add(trail.job("waiting", QDeadlineTimer(std::chrono::hours(1))));
    EXPECT_EQ(trail.events, QStringList{"dialog started"});

    queue.Finished(true);
    EXPECT_EQ(trail.events, (QStringList{"dialog started", "dialog printed", "late expired", "waiting started"}));

    queue.Finished(false);
    EXPECT_EQ(trail.events.last(), "waiting failed");
    queue.Finished(true);  // nothing runs: nothing more happens
    EXPECT_EQ(trail.events.size(), 5);
}

TEST(PrintQueue, AnExpiredJobNeverStartsEvenWhenNothingElseRuns)
{
    Trail trail;
    PrintQueue queue;
    queue.Add(trail.job("late", QDeadlineTimer(0)));
    queue.Add(trail.job("next"));
    EXPECT_EQ(trail.events, (QStringList{"late expired", "next started"}));
}

TEST(PrintQueue, AJobThatCannotStartFailsAndTheNextOneStarts)
{
    Trail trail;
    trail.refuseStart = true;
    PrintQueue queue;
    queue.Add(trail.job("gone"));
    // Add has already tried to start "gone" by now, so the change affects only "next".
    trail.refuseStart = false;
    queue.Add(trail.job("next"));
    EXPECT_EQ(trail.events, (QStringList{"gone started", "gone failed", "next started"}));
}

TEST(PrintQueue, ClearDropsEveryJobUnanswered)
{
    Trail trail;
    PrintQueue queue;
    queue.Add(trail.job("running"));
    queue.Add(trail.job("waiting"));
    queue.Clear();
    // A late finish of the dropped job must neither answer it nor start "waiting".
    queue.Finished(true);
    EXPECT_EQ(trail.events, QStringList{"running started"});
}
