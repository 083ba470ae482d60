#include "PushSupport.h"

#include "data/CountApply.h"
#include "data/DataFolderLock.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using test_support::runTask;
using test_support::waitUntil;

namespace {

// The apply runs in a child process that is killed at a step of it; this process is the next
// start. Whatever the moment, the count is never both open on the device and on the server,
// and after the user's word on a held count the server has it exactly once.
class CountApplyKillTest : public sync_test::PushFixture {
public:
    void SetUp() override
    {
        PushFixture::SetUp();
        signInAs("admin", "1234", true);
    }

    // The count of store 1 as the screen keeps it.
    void keepCount()
    {
        runTask(LocalStore::db())->conn().exec(R"(DELETE FROM "CountLine")");
        for (const auto &[mid, qty] : {std::pair<qint64, double>{1001, 3}, {1002, 1.5}}) {
            CountLine line;
            line.scope = AppSession::scope();
            line.wid = 1;
            line.mid = mid;
            line.qty = qty;
            runTask(LocalStore::saveCountLine(line));
        }
    }

    // No step: killed once the server has the count and holds its answer back.
    void applyKilled(const QString &note, std::optional<CountApply::Step> step)
    {
        // The child is the program on the folder now.
        LocalStore::close();
        DataFolderLock::releaseForTest();
        if (!step)
            server.script("Mobile/StockCountSave", fake::Answer::delayed(3000));
        QStringList arguments{server.baseUrl(), note};
        if (step)
            arguments << QString::number(int(*step));
        QProcess child;
        child.start(COUNT_CHILD, arguments);
        ASSERT_TRUE(child.waitForStarted());
        if (!step) {
            ASSERT_TRUE(waitUntil([&] { return stockCountsNoted(note).size() == 1; }, 30s))
                << child.readAllStandardError().toStdString();
            child.kill();
        }
        ASSERT_TRUE(child.waitForFinished(30000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();
        server.clearScripts();
    }

    QList<CountLine> openCount() { return runTask(LocalStore::countLines(AppSession::scope(), 1)); }
};

}

TEST_F(CountApplyKillTest, AKillAtEachStepOfACountsApplyLeavesItHeldNeverOpenAndOnceOnTheServer)
{
    using Step = CountApply::Step;
    const struct {
        const char *what;
        std::optional<Step> step;
    } cases[] = {
        {"marked, the request not yet sent", Step::Marked},
        {"the server holding its answer back", std::nullopt},
        {"answered, not yet cleared", Step::Answered},
        {"cleared", Step::Settled},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        keepCount();
        const QString note = QStringLiteral("count kill: ") + c.what;
        applyKilled(note, c.step);

        runTask(SyncService::trySync());
        EXPECT_TRUE(openCount().isEmpty()) << "the count is still open after it left";
        const int copies = int(stockCountsNoted(note).size());
        EXPECT_LE(copies, 1);
        const QList<PendingOp> held = queue();
        if (copies == 0) {
            ASSERT_EQ(held.size(), 1) << "the count is lost";
        }
        for (const PendingOp &op : held) {
            EXPECT_EQ(op.kind, "stockcount");
            EXPECT_TRUE(op.outcomeUnknown()) << "it may have reached the server: it waits for the user";
            // The user's word, after looking on the server.
            if (copies == 1)
                runTask(LocalStore::deleteOp(op.id));
            else
                runTask(SyncService::releaseHeld(op.id));
        }
        runTask(SyncService::trySync());
        EXPECT_EQ(stockCountsNoted(note).size(), 1);
        EXPECT_TRUE(queue().isEmpty());
        EXPECT_TRUE(openCount().isEmpty());
    }
}
