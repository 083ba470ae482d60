/*
 * Runs single steps of the start sequence without the window: the build number, the base of the
 * net log and the import from an earlier app. Each test first initialises Settings in a temporary
 * data folder, which the steps rely on. The import tests read the outcome from the sync log and
 * the crash log.
 */
#include "StartSteps.h"
#include "core/Crash.h"
#include "data/Settings.h"
#include "net/Api.h"
#include "net/NetLog.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"
#include "sync/SyncTrace.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(StartSteps, BuildNumberAndNetLogBase)
{
    test_support::TempDataDir dir;
    test_support::runTask(Settings::init());
    StartSteps::applyBuildNumber();
    EXPECT_FALSE(Api::buildNumber.isEmpty());
    EXPECT_EQ(NetLog::base(), "");
    StartSteps::installNetLogBase();
    EXPECT_EQ(NetLog::base(), "cloud");
    // The setting changes after the install and base() follows without a second install, so it is
    // worked out when asked.
    Settings::put("ConnMode", "local");
    EXPECT_EQ(NetLog::base(), "local");
    // The comparison is case-sensitive: "Local" is not "local" and falls back to "cloud".
    Settings::put("ConnMode", "Local");
    EXPECT_EQ(NetLog::base(), "cloud");
}

TEST(StartSteps, EarlierAppImportIsReportedOnceInTheSyncLog)
{
    test_support::TempDataDir dir;
    test_support::runTask(Settings::init());
    test_support::runTask(StartSteps::importEarlierApp());
    ASSERT_EQ(SyncTrace::lines().size(), 1);
    // Compares the end of the line only, which leaves out whatever the log puts in front. With no
    // earlier app there, the source is "none" and the counts are zero.
    EXPECT_TRUE(SyncTrace::lines()[0].endsWith(
        "  استيراد بيانات تطبيق MAUI: none · prefs 0 · cred none · {KvRow: 0, PendingOp: 0, CountLine: 0}"))
        << SyncTrace::lines()[0].toStdString();
    EXPECT_TRUE(Crash::tail(5).isEmpty());

    test_support::runTask(StartSteps::importEarlierApp());
    EXPECT_EQ(SyncTrace::lines().size(), 1) << "a finished import is logged again";
}

TEST(StartSteps, FailedEarlierAppImportGoesToBothLogs)
{
    test_support::TempDataDir dir;
    const QString settings = dir.root() + "/OrvaneDistributors.App/OrvaneDistributors.App/Settings";
    QDir().mkpath(settings);
    QFile prefs(settings + "/preferences.dat");
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    // Valid JSON, but an array where an object is required, so the file is found and parsed and
    // the import still fails.
    prefs.write("[]");
    prefs.close();
    test_support::runTask(Settings::init());

    test_support::runTask(StartSteps::importEarlierApp());
    ASSERT_EQ(SyncTrace::lines().size(), 1);
    EXPECT_TRUE(SyncTrace::lines()[0].contains("windows · prefs 0 · cred none · {} · خطأ: preferences.dat"))
        << SyncTrace::lines()[0].toStdString();
    const QString crash = Crash::tail(10).join('\n');
    EXPECT_TRUE(crash.contains("MauiImport: preferences.dat does not hold a JSON object")) << crash.toStdString();
    // A failed import does not leave the key behind.
    EXPECT_FALSE(Settings::contains("rorod.mauiImport"));
}
