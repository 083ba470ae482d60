#include "data/DataFolderLock.h"
#include "data/DataRepair.h"
#include "data/LocalStore.h"
#include "data/Settings.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

using test_support::runTask;
using test_support::TempDataDir;

namespace {

// Another program on the same data folder; it says whether it got the folder.
std::unique_ptr<QProcess> startHolder()
{
    auto holder = std::make_unique<QProcess>();
    holder->start(FOLDER_HOLDER, {});
    EXPECT_TRUE(holder->waitForStarted());
    EXPECT_TRUE(holder->waitForReadyRead(30000));
    return holder;
}

QByteArray said(QProcess &process) { return process.readLine().trimmed(); }

}

// The first program on a folder holds it until it ends, however it ends; every other one is
// told the data is in use, and the store is never opened behind the holder's back.
TEST(DataFolderLockTest, OneProgramAtATimeHoldsTheDataFolder)
{
    TempDataDir dir;
    runTask(Settings::init());
    runTask(LocalStore::db());
    const auto second = startHolder();
    EXPECT_EQ(said(*second), "in use");
    second->closeWriteChannel();
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitCode(), 3);

    LocalStore::close();
    EXPECT_NO_THROW(runTask(LocalStore::db())) << "closing the store keeps the folder";
    LocalStore::close();
    DataFolderLock::releaseForTest();
    const auto first = startHolder();
    ASSERT_EQ(said(*first), "held");
    EXPECT_THROW(runTask(LocalStore::db()), DataInUse);
    EXPECT_THROW(runTask(DataRepair::startFresh()), DataInUse) << "a fresh start would replace the holder's file";
    EXPECT_FALSE(DataFolderLock::take());

    first->kill();
    ASSERT_TRUE(first->waitForFinished(30000));
    EXPECT_NO_THROW(runTask(LocalStore::db())) << "a holder that was killed holds nothing";
    EXPECT_TRUE(DataFolderLock::take());
}
