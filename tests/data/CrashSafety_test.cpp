/*
 * Kills a child process in the middle of its writes and checks that each operation it reported as
 * committed is in the database afterwards. The child's output is collected until enough lines have
 * come, then the child is killed, the database is opened here and the two sets of ids are
 * compared. The rounds share one data folder, so later writers go on from a database that has
 * already been through a kill.
 */
#include "data/LocalDb.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

using test_support::runTask;
using test_support::TempDataDir;

namespace {

// The ids the writer printed: only whole lines, each written after its commit returned.
QSet<qint64> committedIds(const QByteArray &out)
{
    QSet<qint64> ids;
    // Cuts off an unfinished last line: "12\n13\n1" gives 12 and 13, not a false id 1. Without a
    // line break the index is -1, left(0) is empty and no id comes out.
    const qsizetype end = out.lastIndexOf('\n');
    for (const QByteArray &line : out.left(end + 1).split('\n')) {
        if (!line.isEmpty())
            ids.insert(line.toLongLong());
    }
    return ids;
}

QSet<qint64> storedIds(LocalDb &db)
{
    QSet<qint64> ids;
    SqlStmt stmt = db.conn().prepare(R"(SELECT "Id" FROM "PendingOp")");
    while (stmt.step())
        ids.insert(*stmt.wholeOrNone("Id"));
    return ids;
}

QString quickCheck(LocalDb &db)
{
    SqlStmt stmt = db.conn().prepare("PRAGMA quick_check");
    // No row gives an empty string, which the comparison with "ok" rejects.
    return stmt.step() ? stmt.text("quick_check") : QString();
}

}

// Each round kills the writer at a different moment of its loop.
TEST(CrashSafetyTest, KilledWriterLeavesEveryCommittedOperation)
{
    TempDataDir dir;
    qint64 lastSeen = 0;
    for (int round = 1; round <= 3; ++round) {
        QProcess writer;
        QByteArray out;
        QObject::connect(&writer, &QProcess::readyReadStandardOutput, [&] { out += writer.readAllStandardOutput(); });
        writer.start(CRASH_WRITER, {});
        ASSERT_TRUE(writer.waitForStarted());
        // Gives 47, 108 and 183 lines for the three rounds, so the kills do not fall at an even
        // distance.
        const qsizetype wanted = 40 * round + 7 * round * round;
        ASSERT_TRUE(test_support::waitUntil([&] { return out.count('\n') >= wanted; }));
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished());
        // Lines that arrived before the end may still be in the pipe buffer, unseen by the handler
        // above.
        out += writer.readAllStandardOutput();
        EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);

        const QSet<qint64> committed = committedIds(out);
        auto db = runTask(LocalDb::open());
        EXPECT_EQ(quickCheck(*db), "ok") << "round " << round;
        const QSet<qint64> stored = storedIds(*db);
        // The stored set may be larger: the writer can die after a commit but before it prints the
        // id.
        EXPECT_TRUE(stored.contains(committed)) << "round " << round << ": a committed operation is missing";
        // A higher top id in each round shows that this round's writer added rows of its own.
        EXPECT_GT(*std::max_element(stored.begin(), stored.end()), lastSeen);
        lastSeen = *std::max_element(stored.begin(), stored.end());
        db->close();
    }
}
