#include "StartSteps.h"
#include "data/Settings.h"
#include "net/Api.h"
#include "net/NetLog.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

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
    Settings::put("ConnMode", "local");
    EXPECT_EQ(NetLog::base(), "local");
    Settings::put("ConnMode", "Local");
    EXPECT_EQ(NetLog::base(), "cloud");
}
