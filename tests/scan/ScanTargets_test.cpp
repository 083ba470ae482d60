/*
 * Checks how scanned codes queue up and reach the pages attached to ScanTargets. The tests attach
 * pages, call deliver() and compare what the pages noted. GatedTarget holds a code until finish()
 * opens its gate, which lets a test look at what waits behind a busy page, while FailingTarget
 * throws. The list of targets is shared by the static calls, so the order of attaching decides who
 * gets a code, and a page leaves the list by detach() or by being destroyed.
 */
#include "scan/ScanTarget.h"
#include "scan/ScanTargets.h"
#include "support/CrashEntries.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"
#include "sync/Completion.h"
#include "RecordingTarget.h"

#include <QMap>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace std::chrono_literals;
using scan_test::RecordingTarget;
using test_support::FakeClock;
using test_support::runTask;
using test_support::TempDataDir;
using test_support::waitUntil;

namespace {

// A page whose handling of each code waits for the test to let it finish,
// as a page waits for the server.
class GatedTarget : public ScanTarget {
public:
    QStringList events;

    // Works before the code has started too: gate() makes the gate for whichever side asks first,
    // so a code still in the queue later finds its gate already open.
    void finish(const QString &code) { gate(code)->complete(true); }

    QCoro::Task<> onHardwareScan(QString code) override
    {
        events << QStringLiteral("start ") + code;
        const std::shared_ptr<Completion> open = gate(code);
        co_await Completion::wait(open);
        events << QStringLiteral("end ") + code;
    }

private:
    std::shared_ptr<Completion> gate(const QString &code)
    {
        // The lookup inserts a null pointer for a code not seen before, and the reference lets the
        // new gate be stored in the map, so finish() and the waiting page share one object.
        auto &g = gates_[code];
        if (!g)
            g = std::make_shared<Completion>();
        return g;
    }

    QMap<QString, std::shared_ptr<Completion>> gates_;
};

QCoro::Task<> lookedUp() { co_return; }

class FailingTarget : public ScanTarget {
public:
    QCoro::Task<> onHardwareScan(QString code) override
    {
        // The throw comes after an await, as in a page that looks the code up first, so the
        // failure arrives through the task.
        co_await lookedUp();
        throw std::runtime_error(("cannot handle " + code).toStdString());
    }
};

class ScanTargetsTest : public ::testing::Test {
protected:
    TempDataDir dir;
    FakeClock clock;
};

TEST_F(ScanTargetsTest, CodesGoOnlyToTheLastTargetOneAtATime)
{
    GatedTarget below, top;
    ScanTargets::attach(&below);
    ScanTargets::attach(&top);

    // The task starts running at the call, before anything awaits it, so the page already has A-1
    // at the check below while B-2 waits behind it.
    QCoro::Task<bool> first = ScanTargets::deliver(QStringLiteral("A-1"));
    QCoro::Task<bool> second = ScanTargets::deliver(QStringLiteral(" B-2 "));
    EXPECT_EQ(top.events, QStringList{"start A-1"});

    top.finish(QStringLiteral("A-1"));
    EXPECT_TRUE(runTask(std::move(first)));
    // The end of the first task does not promise that B-2 has started, so wait for the third
    // event.
    EXPECT_TRUE(waitUntil([&] { return top.events.size() == 3; }));
    EXPECT_EQ(top.events, (QStringList{"start A-1", "end A-1", "start B-2"}));
    EXPECT_FALSE(second.isReady());

    top.finish(QStringLiteral("B-2"));
    EXPECT_TRUE(runTask(std::move(second)));
    EXPECT_EQ(top.events, (QStringList{"start A-1", "end A-1", "start B-2", "end B-2"}));
    EXPECT_TRUE(below.events.isEmpty());
}

TEST_F(ScanTargetsTest, ACodeStaysWithThePageThatWasOnTopWhenItWasRead)
{
    GatedTarget count, transfer;
    ScanTargets::attach(&count);
    QCoro::Task<bool> forCount = ScanTargets::deliver(QStringLiteral("111"));
    QCoro::Task<bool> alsoForCount = ScanTargets::deliver(QStringLiteral("222"));
    ScanTargets::attach(&transfer);
    // The page is chosen when deliver() is called: 222 still goes to count, although count is
    // detached here before that code has started.
    ScanTargets::detach(&count);
    QCoro::Task<bool> forTransfer = ScanTargets::deliver(QStringLiteral("333"));

    count.finish(QStringLiteral("111"));
    count.finish(QStringLiteral("222"));
    EXPECT_TRUE(runTask(std::move(forCount)));
    EXPECT_TRUE(runTask(std::move(alsoForCount)));
    EXPECT_EQ(count.events, (QStringList{"start 111", "end 111", "start 222", "end 222"}));
    EXPECT_TRUE(waitUntil([&] { return !transfer.events.isEmpty(); }));
    EXPECT_EQ(transfer.events, QStringList{"start 333"});
    transfer.finish(QStringLiteral("333"));
    EXPECT_TRUE(runTask(std::move(forTransfer)));
}

TEST_F(ScanTargetsTest, RefusedCodesLeaveTheLastCodeAlone)
{
    RecordingTarget page;
    // Refused for want of a page, and not remembered, or the X1 just below would count as a
    // repeat.
    EXPECT_FALSE(runTask(ScanTargets::deliver(QStringLiteral("X1"))));

    ScanTargets::attach(&page);
    EXPECT_TRUE(runTask(ScanTargets::deliver(QStringLiteral("X1"))));
    clock.advance(100ms);
    EXPECT_FALSE(runTask(ScanTargets::deliver(QStringLiteral("   "))));
    clock.advance(200ms);
    // 300 ms after the accepted X1. The blank code at 100 ms did not replace it as the last code,
    // so this is a repeat.
    EXPECT_FALSE(runTask(ScanTargets::deliver(QStringLiteral("X1"))));
    ScanTargets::detach(&page);
    EXPECT_FALSE(runTask(ScanTargets::deliver(QStringLiteral("Y2"))));
    ScanTargets::attach(&page);
    clock.advance(199ms);
    // 499 ms after the accepted X1, still a repeat: the Y2 refused while no page was attached did
    // not take its place.
    EXPECT_FALSE(runTask(ScanTargets::deliver(QStringLiteral("X1"))));
    EXPECT_TRUE(runTask(ScanTargets::deliver(QStringLiteral("Y2"))));
    clock.advance(1ms);
    EXPECT_TRUE(runTask(ScanTargets::deliver(QStringLiteral("X1"))));
    EXPECT_EQ(page.codes, (QStringList{"X1", "Y2", "X1"}));
}

TEST_F(ScanTargetsTest, AttachingMovesToTheTopAndDetachingAStrangerChangesNothing)
{
    RecordingTarget a, b, stranger;
    ScanTargets::attach(&a);
    ScanTargets::attach(&b);
    ScanTargets::attach(&a);
    EXPECT_EQ(ScanTargets::current(), &a);
    ScanTargets::detach(&stranger);
    EXPECT_EQ(ScanTargets::current(), &a);
    ScanTargets::detach(&a);
    EXPECT_EQ(ScanTargets::current(), &b);
    ScanTargets::detach(&b);
    // Null here shows that attaching a twice moved it and left no second entry behind.
    EXPECT_EQ(ScanTargets::current(), nullptr);
    EXPECT_FALSE(ScanTargets::hasTarget());
}

TEST_F(ScanTargetsTest, APageGoneWithCodesQueuedIsSkipped)
{
    GatedTarget busy;
    auto closing = std::make_unique<RecordingTarget>();
    ScanTargets::attach(&busy);
    QCoro::Task<bool> first = ScanTargets::deliver(QStringLiteral("111"));
    ScanTargets::attach(closing.get());
    QCoro::Task<bool> queued = ScanTargets::deliver(QStringLiteral("222"));
    // Destroying the page takes it off the list without a detach() call, while 222 is still queued
    // for it.
    closing.reset();
    EXPECT_EQ(ScanTargets::current(), &busy);

    busy.finish(QStringLiteral("111"));
    EXPECT_TRUE(runTask(std::move(first)));
    // True means the code was accepted, not that a page handled it: 222 is skipped and does not
    // fall to busy instead.
    EXPECT_TRUE(runTask(std::move(queued)));
    EXPECT_EQ(busy.events, (QStringList{"start 111", "end 111"}));
}

TEST_F(ScanTargetsTest, AFailingPageIsLoggedAndTheNextCodesStillArrive)
{
    FailingTarget failing;
    RecordingTarget next;
    ScanTargets::attach(&failing);
    EXPECT_TRUE(runTask(ScanTargets::deliver(QStringLiteral("BAD"))));
    EXPECT_EQ(test_support::crashLabels(), QStringList{"scan"});

    ScanTargets::attach(&next);
    EXPECT_TRUE(runTask(ScanTargets::deliver(QStringLiteral("GOOD"))));
    EXPECT_EQ(next.codes, QStringList{"GOOD"});
}

}
