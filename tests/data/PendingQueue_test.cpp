/*
 * Checks the LocalStore tables for queued operations and count lines by saving through its calls
 * and reading the rows back. Rows belong to a scope, and count lines also to a Wid, so several
 * tests add neighbouring rows that must stay out of the result. Bare SQL inserts into the same
 * database create rows with absent or unsuitable values. The fake clock stands still unless
 * advanced, which lets creation and update times be compared exactly.
 */
#include "data/LocalStore.h"
#include "data/SqliteError.h"
#include "data/Ticks.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

using test_support::FakeClock;
using test_support::runTask;
using test_support::TempDataDir;

namespace {

// Kind, Tp, Prop and total get distinct values that are not defaults, so a swapped or dropped
// column shows. Attempts and last error are left for the caller to set.
PendingOp sale(const QString &scope, const QString &descr)
{
    PendingOp op;
    op.scope = scope;
    op.kind = "invoice";
    op.tp = 7;
    op.prop = 3;
    op.payloadJson = R"({"GetNote":"x","MatsLS":[]})";
    op.descr = descr;
    op.total = 12.5;
    return op;
}

// Works on LocalStore's own connection, so the inserted rows are visible to its next read.
void exec(const QString &sql) { runTask(LocalStore::db())->conn().exec(sql); }

class PendingQueueTest : public ::testing::Test {
protected:
    TempDataDir dir;
    FakeClock clock;
};

}

TEST_F(PendingQueueTest, QueueKeepsOrderPerScopeAndEveryField)
{
    PendingOp first = sale("demo:ali", "one");
    // Set before queueing, because the insert must store the error and the attempt count as given
    // and not reset them.
    first.lastError = QString("refused");
    first.attempts = 2;
    const qint64 a = runTask(LocalStore::enqueue(first));
    clock.advance(std::chrono::minutes(1));
    // This row of another scope lands between the two, which is why the ids are only compared by
    // order and not expected to be adjacent.
    runTask(LocalStore::enqueue(sale("demo:sara", "other")));
    const qint64 b = runTask(LocalStore::enqueue(sale("demo:ali", "two")));
    EXPECT_LT(a, b);

    const QList<PendingOp> ops = runTask(LocalStore::pending("demo:ali"));
    ASSERT_EQ(ops.size(), 2);
    EXPECT_EQ(ops[0].id, a);
    EXPECT_EQ(ops[1].id, b);
    EXPECT_EQ(ops[0].descr, "one");
    EXPECT_EQ(ops[0].kind, "invoice");
    EXPECT_EQ(ops[0].tp, 7);
    EXPECT_EQ(ops[0].prop, 3);
    EXPECT_EQ(ops[0].payloadJson, first.payloadJson);
    EXPECT_EQ(ops[0].total, 12.5);
    // The clock moved one minute after the first row was queued, so its creation time lies 60
    // seconds before now.
    EXPECT_EQ(ops[0].createdAt.local(), clock.now().addSecs(-60));
    EXPECT_EQ(ops[0].attempts, 2);
    EXPECT_EQ(ops[0].lastError, QString("refused"));
    // An unset error must come back unset, not as empty text.
    EXPECT_FALSE(ops[1].lastError.has_value());
    EXPECT_EQ(runTask(LocalStore::pendingCount("demo:ali")), 2);
    EXPECT_EQ(runTask(LocalStore::pendingCount("demo:none")), 0);
}

TEST_F(PendingQueueTest, UpdateAndDeleteTouchOnlyTheirRow)
{
    const qint64 a = runTask(LocalStore::enqueue(sale("s", "one")));
    const qint64 b = runTask(LocalStore::enqueue(sale("s", "two")));
    // The operation is read back first because it then carries the row id that the update needs to
    // find its row.
    PendingOp op = runTask(LocalStore::pending("s"))[0];
    op.attempts = 1;
    op.lastError = QString("tax");
    op.payloadJson = "{}";
    runTask(LocalStore::updateOp(op));
    QList<PendingOp> ops = runTask(LocalStore::pending("s"));
    EXPECT_EQ(ops[0].payloadJson, "{}");
    EXPECT_EQ(ops[0].lastError, QString("tax"));
    // The helper's payload does not depend on its arguments, so a fresh operation supplies the
    // expected text for the untouched row.
    EXPECT_EQ(ops[1].payloadJson, sale("s", "").payloadJson);
    runTask(LocalStore::deleteOp(a));
    ops = runTask(LocalStore::pending("s"));
    ASSERT_EQ(ops.size(), 1);
    EXPECT_EQ(ops[0].id, b);
}

TEST_F(PendingQueueTest, RejectedTable)
{
    // An operation counts as rejected once it has an attempt or a non-empty error. Zero attempts
    // with empty text is not rejected, while zero attempts with "x" is.
    struct Case {
        qint64 attempts;
        std::optional<QString> lastError;
        bool rejected;
    } cases[] = {
        {0, std::nullopt, false}, {0, QString(""), false}, {1, QString(""), true},
        {1, std::nullopt, true},  {0, QString("x"), true},
    };
    for (const Case &c : cases) {
        PendingOp op;
        op.attempts = c.attempts;
        op.lastError = c.lastError;
        EXPECT_EQ(op.rejected(), c.rejected) << c.attempts << " " << c.lastError.value_or("<none>").toStdString();
    }
}

TEST_F(PendingQueueTest, RowsWithNothingReadWithDefaults)
{
    // Only the scope is given. The creation time then reads as the current time, unlike count
    // lines, whose missing times read as Ticks::zero().
    exec(R"(INSERT INTO "PendingOp" ("Scope") VALUES ('s'))");
    const PendingOp op = runTask(LocalStore::pending("s"))[0];
    EXPECT_EQ(op.createdAt.local(), clock.now());
    EXPECT_EQ(op.tp, 0);
    EXPECT_EQ(op.attempts, 0);
    EXPECT_EQ(op.total, 0);
    EXPECT_EQ(op.kind, "");
    EXPECT_FALSE(op.lastError.has_value());
    EXPECT_FALSE(op.rejected());
}

TEST_F(PendingQueueTest, TextInAWholeNumberColumnFailsTheWholeRead)
{
    runTask(LocalStore::enqueue(sale("s", "fine")));
    // SQLite accepts text in a whole-number column, so the bad value only surfaces on reading. The
    // good row queued before it is not returned either: the read throws instead of giving a
    // partial list.
    exec(R"(INSERT INTO "PendingOp" ("Scope","Tp") VALUES ('s','abc'))");
    EXPECT_THROW(runTask(LocalStore::pending("s")), SqliteError);
}

TEST_F(PendingQueueTest, ScopesMostOperationsFirst)
{
    for (int i = 0; i < 3; ++i)
        runTask(LocalStore::enqueue(sale("a", "x")));
    // Scope "b" is queued last but has five rows against three, so a result in insertion order
    // would fail.
    for (int i = 0; i < 5; ++i)
        runTask(LocalStore::enqueue(sale("b", "x")));
    // Leaves the scope out altogether; the row must still be counted, as a third group.
    exec(R"(INSERT INTO "PendingOp" ("Kind") VALUES ('invoice'))");
    const QList<ScopeCount> scopes = runTask(LocalStore::pendingScopes());
    ASSERT_EQ(scopes.size(), 3);
    EXPECT_EQ(scopes[0].scope, "b");
    EXPECT_EQ(scopes[0].cnt, 5);
    EXPECT_EQ(scopes[1].scope, "a");
    EXPECT_EQ(scopes[1].cnt, 3);
    EXPECT_EQ(scopes[2].scope, "") << "a row without a scope counts under the empty text";
}

TEST_F(PendingQueueTest, CountLineSavedThenUpdatedKeepsCreation)
{
    CountLine line;
    line.scope = "s";
    line.wid = 4;
    line.mid = 99;
    line.num = "A-1";
    line.code = "628100";
    line.name = "ماء";
    line.unitName = "كرتون";
    line.qty = 3.5;
    line.balance = 10;
    // An hour before now, so the balance time cannot be confused with the creation or update time.
    line.balanceAt = clock.now().addSecs(-3600);
    line.balanceLive = true;
    // No id was set, so this call inserts the line and returns it with its new id and both times
    // filled in.
    const CountLine saved = runTask(LocalStore::saveCountLine(line));
    EXPECT_GT(saved.id, 0);
    EXPECT_EQ(saved.createdAt.local(), clock.now());
    EXPECT_EQ(saved.updatedAt.local(), clock.now());

    clock.advance(std::chrono::minutes(5));
    // The copy keeps the id, which turns the second save into an update: the creation time stays
    // and the update time moves on five minutes.
    CountLine again = saved;
    again.qty = 4;
    const CountLine updated = runTask(LocalStore::saveCountLine(again));
    EXPECT_EQ(updated.id, saved.id);
    EXPECT_EQ(updated.createdAt.local(), saved.createdAt.local());
    EXPECT_EQ(updated.updatedAt.local(), clock.now());

    const QList<CountLine> lines = runTask(LocalStore::countLines("s", 4));
    // A single line proves that the second save did not insert another row.
    ASSERT_EQ(lines.size(), 1);
    const CountLine &read = lines[0];
    EXPECT_EQ(read.id, saved.id);
    EXPECT_EQ(read.mid, 99);
    EXPECT_EQ(read.name, "ماء");
    EXPECT_EQ(read.unitName, "كرتون");
    EXPECT_EQ(read.qty, 4);
    EXPECT_EQ(read.balance, 10);
    EXPECT_EQ(read.balanceAt.local(), line.balanceAt.local());
    EXPECT_TRUE(read.balanceLive);
    EXPECT_EQ(read.createdAt.local(), saved.createdAt.local());
    EXPECT_EQ(read.updatedAt.local(), clock.now());
}

TEST_F(PendingQueueTest, CountLineRowWithNothingReadsWithDefaults)
{
    // Text in Qty reads as 0 here, whereas text in the Tp column of an operation makes the read
    // fail.
    exec(R"(INSERT INTO "CountLine" ("Scope","Wid","Qty","BalanceLive") VALUES ('s',1,'many',0))");
    const CountLine line = runTask(LocalStore::countLines("s", 1))[0];
    EXPECT_EQ(line.balanceAt.local(), Ticks::zero());
    EXPECT_EQ(line.createdAt.local(), Ticks::zero());
    EXPECT_EQ(line.qty, 0);
    EXPECT_FALSE(line.balanceLive);
}

TEST_F(PendingQueueTest, ClearCountRemovesOneScopeAndWarehouseOnly)
{
    // Each call inserts a new row, even when scope and Wid repeat, and returns the id for a later
    // delete.
    auto save = [](const QString &scope, qint64 wid) {
        CountLine line;
        line.scope = scope;
        line.wid = wid;
        return runTask(LocalStore::saveCountLine(line)).id;
    };
    save("s", 1);
    save("s", 1);
    save("s", 2);
    save("t", 1);
    const qint64 last = save("s", 2);
    // Five rows exist at this point. Clearing "s" with 1 removes two of them and leaves two under
    // "s" with 2 and one under "t" with 1.
    runTask(LocalStore::clearCount("s", 1));
    EXPECT_TRUE(runTask(LocalStore::countLines("s", 1)).isEmpty());
    EXPECT_EQ(runTask(LocalStore::countLines("s", 2)).size(), 2);
    EXPECT_EQ(runTask(LocalStore::countLines("t", 1)).size(), 1);
    // Deleting goes by id, so the other line with the same scope and Wid remains.
    runTask(LocalStore::deleteCountLine(last));
    EXPECT_EQ(runTask(LocalStore::countLines("s", 2)).size(), 1);
}
