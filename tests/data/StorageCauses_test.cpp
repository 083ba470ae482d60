#include "core/L.h"
#include "data/DataFolderLock.h"
#include "data/DataRepair.h"
#include "data/LocalDb.h"
#include "data/LocalStore.h"
#include "data/Settings.h"
#include "data/SqliteError.h"
#include "data/StorageFault.h"
#include "support/RunTask.h"
#include "support/Services.h"
#include "support/SmallDisk.h"
#include "support/TempDataDir.h"
#include "ui/ErrorText.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using test_support::runTask;
using test_support::SmallDisk;
using test_support::TempDataDir;

namespace {

PendingOp sale(int n, int size = 40)
{
    PendingOp op;
    op.scope = "demo:ali";
    op.kind = "invoice";
    op.payloadJson = QString(R"({"n":%1,"pad":"%2"})").arg(n).arg(QString(size, 'p'));
    op.descr = QString("sale %1").arg(n);
    return op;
}

class StorageCausesTest : public ::testing::Test {
protected:
    void TearDown() override { LocalDb::setBusyTimeout(LocalDb::defaultBusyTimeout); }

    // Saves three sales, then makes the storage refuse as the case does.
    void saveThree()
    {
        runTask(Settings::init());
        for (int n = 1; n <= 3; ++n)
            runTask(LocalStore::enqueue(sale(n)));
    }

    // The next save fails for the cause named, the check says it is no damage, and nothing
    // saved before is lost.
    void expectRefused(StorageFault::Cause cause, const char *key)
    {
        std::exception_ptr failure;
        try {
            runTask(LocalStore::enqueue(sale(4, 200000)));
        } catch (...) {
            failure = std::current_exception();
        }
        ASSERT_TRUE(SqliteError::is(failure)) << "the save did not fail";
        EXPECT_EQ(StorageFault::causeOf(failure), cause);
        EXPECT_EQ(ErrorText::of(failure), L::t(key));
        // No damage, so no fresh start to offer: the check finds the file sound or names the cause.
        try {
            EXPECT_EQ(runTask(DataRepair::check()), std::pair(true, QString("ok")));
        } catch (const SqliteError &e) {
            EXPECT_EQ(StorageFault::causeOfCode(e.code()), cause);
        }
    }

    void expectTheThreeKept()
    {
        const QList<PendingOp> ops = runTask(LocalStore::pending("demo:ali"));
        ASSERT_EQ(ops.size(), 3);
        EXPECT_EQ(ops[2].descr, "sale 3");
    }

    TempDataDir dir;
};

}

TEST_F(StorageCausesTest, AFullDiskIsNamedAndTheSaveGoesThroughOnceThereIsRoom)
{
    SmallDisk disk(dir.root());
    QEL_NEED_SERVICE(disk.mounted(), "a tmpfs mount (as root)");
    saveThree();
    disk.fill();
    expectRefused(StorageFault::Cause::DiskFull, "rep.full");
    expectTheThreeKept();
    disk.unfill();
    EXPECT_EQ(runTask(LocalStore::enqueue(sale(4))), 4) << "tried again";
    EXPECT_EQ(runTask(DataRepair::check()), std::pair(true, QString("ok")));
}

TEST_F(StorageCausesTest, AFolderThatCannotBeWrittenIsNamed)
{
    SmallDisk disk(dir.root());
    QEL_NEED_SERVICE(disk.mounted(), "a tmpfs mount (as root)");
    saveThree();
    // Nothing may hold a file of it open for writing while it is made read-only.
    LocalStore::close();
    DataFolderLock::releaseForTest();
    ASSERT_TRUE(disk.readOnly(true));
    expectRefused(StorageFault::Cause::ReadOnly, "rep.readOnly");
    expectTheThreeKept();
    ASSERT_TRUE(disk.readOnly(false));
    EXPECT_EQ(runTask(LocalStore::enqueue(sale(4))), 4) << "tried again";
}

TEST_F(StorageCausesTest, AFileInUseByAnotherProgramIsNamed)
{
    saveThree();
    const QString path = LocalStore::filePath();
    LocalStore::close();
    QProcess holder;
    holder.start(DB_HOLDER, {path});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    ASSERT_EQ(holder.readLine().trimmed(), "held");
    // The holder keeps the file to the end: any wait for its lock ends busy, a short one as a long one.
    LocalDb::setBusyTimeout(200ms);
    expectRefused(StorageFault::Cause::InUse, "rep.inUse");
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(30000));
    expectTheThreeKept();
    EXPECT_EQ(runTask(LocalStore::enqueue(sale(4))), 4) << "tried again";
}
