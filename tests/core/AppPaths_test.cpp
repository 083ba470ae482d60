/*
 * Checks where the data folder is placed, who may read it and that its path is worked out once and
 * then remembered. The location depends on the environment, so the tests change variables and
 * reset AppPaths to have it worked out again.
 */
#include "core/AppPaths.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using test_support::runTask;
using test_support::TempDataDir;

namespace {

// True when the owner can read and neither group nor others can read or write. Execute bits are
// not looked at: 0700 and 0600 pass, 0750 does not.
bool ownerOnly(const QString &path)
{
    const auto p = QFileInfo(path).permissions();
    return (p & QFileDevice::ReadOwner) && !(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther
                                                  | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

}

TEST(AppPaths, DataFolderUnderLocalAppDataIsCreatedOwnerOnlyAndRemembered)
{
    TempDataDir dir;
    const QString path = runTask(AppPaths::data());
    EXPECT_EQ(path, dir.root() + "/Orvane Soft/Didov");
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(ownerOnly(path));
    EXPECT_TRUE(ownerOnly(dir.root() + "/Orvane Soft"));
    // With the folder gone, a second call that went to the disk would create it again and be
    // noticed.
    QDir(path).removeRecursively();
    EXPECT_EQ(runTask(AppPaths::data()), path);
    EXPECT_FALSE(QFileInfo(path).exists()) << "the second call touched the disk";
    EXPECT_EQ(AppPaths::mauiWindowsRoot(), dir.root() + "/OrvaneDistributors.App/OrvaneDistributors.App");
}

TEST(AppPaths, WithoutLocalAppDataUsesThePerUserDataFolderAndHasNoEarlierApp)
{
    TempDataDir dir;
    QTemporaryDir home;
    const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    for (const QByteArray &value : {QByteArray(), QByteArray("relative/folder")}) {
        // A null QByteArray stands for an unset variable, so the first round removes it and the
        // second sets a relative path. Both must lead to the per-user folder.
        if (value.isNull())
            qunsetenv("LOCALAPPDATA");
        else
            qputenv("LOCALAPPDATA", value);
        // Without this the second round would get the path remembered from the first.
        AppPaths::resetForTest();
        const QString path = AppPaths::dataSync();
        EXPECT_EQ(path, home.path() + "/Orvane Soft/Didov");
        EXPECT_FALSE(path.startsWith(QDir::tempPath() + "/Orvane"));
        EXPECT_TRUE(ownerOnly(path));
        EXPECT_EQ(AppPaths::mauiWindowsRoot(), "");
    }
    qputenv("XDG_DATA_HOME", oldXdg);
}
