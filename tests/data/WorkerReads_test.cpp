// The long lists the screens open, read on a worker's connection: what they give is what the
// store's own connection reads, and what fails there is raised to the caller.
#include "core/Clock.h"
#include "data/AsideRead.h"
#include "data/CountStore.h"
#include "data/LocalStore.h"
#include "data/QueueSnapshot.h"
#include "data/SqliteError.h"
#include "support/FakeClock.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using test_support::FakeClock;
using test_support::runTask;
using test_support::TempDataDir;

namespace {

PendingOp queuedSale(const QString &scope, const QString &descr)
{
    PendingOp op;
    op.scope = scope;
    op.kind = "invoice";
    op.tp = 22;
    op.payloadJson = R"({"GetNote":"x"})";
    op.descr = descr;
    op.total = 12.5;
    return op;
}

qint64 storedLine(const QString &scope, qint64 wid, qint64 mid, double qty)
{
    CountLine line;
    line.scope = scope;
    line.wid = wid;
    line.mid = mid;
    line.name = QStringLiteral("item %1").arg(mid);
    line.qty = qty;
    return runTask(LocalStore::saveCountLine(line)).id;
}

QList<qint64> idsOfOps(const QList<PendingOp> &ops)
{
    QList<qint64> ids;
    for (const PendingOp &op : ops)
        ids << op.id;
    return ids;
}

class WorkerReadsTest : public ::testing::Test {
protected:
    TempDataDir dir;
    FakeClock clock;
};

}

TEST_F(WorkerReadsTest, TheQueueOfAScopeIsReadWithTheVouchersSavedAndNotPosted)
{
    PendingOp refused = queuedSale("demo:ali", "refused");
    refused.attempts = 2;
    refused.lastError = QString("tax");
    const qint64 a = runTask(LocalStore::enqueue(refused));
    runTask(LocalStore::enqueue(queuedSale("demo:sara", "another user's")));
    const qint64 b = runTask(LocalStore::enqueue(queuedSale("demo:ali", "saved, not posted")));
    const qint64 c = runTask(LocalStore::enqueue(queuedSale("demo:ali", "leaving")));
    runTask(LocalStore::markSending(b, 501));
    runTask(LocalStore::markSending(c));

    const QueueSnapshot read = runTask(QueueSnapshot::read("demo:ali"));
    const QList<PendingOp> stored = runTask(LocalStore::pending("demo:ali"));
    EXPECT_EQ(idsOfOps(read.operations), (QList<qint64>{a, b, c}));
    EXPECT_EQ(idsOfOps(read.operations), idsOfOps(stored));
    EXPECT_EQ(read.operations[0].descr, "refused");
    EXPECT_EQ(read.operations[0].attempts, 2);
    EXPECT_EQ(read.operations[0].lastError, QString("tax"));
    EXPECT_EQ(read.operations[0].createdAt.local(), stored[0].createdAt.local());
    EXPECT_EQ(read.savedUnposted, QSet<qint64>{b}) << "a mark without a saved id is no saved voucher";
    EXPECT_TRUE(runTask(QueueSnapshot::read("demo:none")).operations.isEmpty());
}

// Tests move the clock while the program runs: a worker must never ask it.
TEST_F(WorkerReadsTest, TheQueueIsReadOnAWorkerWithoutAskingTheClock)
{
    runTask(LocalStore::enqueue(queuedSale("s", "one")));
    runTask(LocalStore::enqueue(queuedSale("s", "two")));
    std::atomic<bool> askedElsewhere = false;
    const QDateTime at = clock.now();
    Clock::setSourceForTest([&askedElsewhere, at] {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            askedElsewhere = true;
        return at;
    });
    EXPECT_EQ(runTask(QueueSnapshot::read("s")).operations.size(), 2);
    EXPECT_FALSE(askedElsewhere);
}

TEST_F(WorkerReadsTest, TheLinesOfACountAreThoseOfItsScopeAndStoreOldestFirst)
{
    const qint64 first = storedLine("s", 1, 10, 2);
    storedLine("s", 2, 11, 1);
    storedLine("t", 1, 12, 1);
    const qint64 last = storedLine("s", 1, 13, 4.5);

    const QList<CountLine> lines = runTask(CountStore::lines("s", 1));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].id, first);
    EXPECT_EQ(lines[1].id, last);
    EXPECT_EQ(lines[1].name, "item 13");
    EXPECT_DOUBLE_EQ(lines[1].qty, 4.5);
    EXPECT_EQ(lines[1].createdAt.local(), clock.now());
    EXPECT_TRUE(runTask(CountStore::lines("s", 3)).isEmpty());
}

TEST_F(WorkerReadsTest, WhatFailsOnTheWorkerIsRaisedToTheCaller)
{
    const QString path = runTask(LocalStore::db())->path();
    const auto nothing = [](SqlConn &) {};
    EXPECT_THROW(runTask(aside_read::run(path + ".missing", nothing)), SqliteError) << "no such file";
    const auto refusing = [](SqlConn &conn) { conn.exec(R"(DELETE FROM "PendingOp")"); };
    EXPECT_THROW(runTask(aside_read::run(path, refusing)), SqliteError) << "the connection only reads";
    const auto throwing = [](SqlConn &) { throw std::runtime_error("read failed"); };
    EXPECT_THROW(runTask(aside_read::run(path, throwing)), std::runtime_error);

    runTask(LocalStore::enqueue(queuedSale("s", "kept")));
    LocalStore::close();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(8192, 'x'));
    file.close();
    const auto reading = [](SqlConn &conn) { conn.exec(R"(SELECT COUNT(*) FROM "PendingOp")"); };
    EXPECT_THROW(runTask(aside_read::run(path, reading)), SqliteError) << "a file that is no database";
}
