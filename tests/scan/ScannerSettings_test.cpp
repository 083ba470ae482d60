/*
 * Checks the scanner settings' defaults and that saved values, trimmed of surrounding white space,
 * are read back after the services are reset.
 */
#include "data/Settings.h"
#include "scan/ScannerSettings.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

using test_support::runTask;
using test_support::TempDataDir;

TEST(ScannerSettings, DefaultsThenTrimmedValuesThatSurviveARestart)
{
    TempDataDir dir;
    runTask(Settings::init());
    EXPECT_TRUE(ScannerSettings::broadcastEnabled());
    EXPECT_EQ(ScannerSettings::customAction(), "");
    EXPECT_EQ(ScannerSettings::customExtra(), "");

    ScannerSettings::setBroadcastEnabled(false);
    ScannerSettings::setCustomAction(QStringLiteral("  com.scanner.ACTION \n"));
    ScannerSettings::setCustomExtra(QStringLiteral("\tbarcode_string "));
    // Stands in for a restart: what is read after the second init() has to come from the saved
    // data.
    TempDataDir::resetServices();
    runTask(Settings::init());

    EXPECT_FALSE(ScannerSettings::broadcastEnabled());
    EXPECT_EQ(ScannerSettings::customAction(), "com.scanner.ACTION");
    EXPECT_EQ(ScannerSettings::customExtra(), "barcode_string");
    // The stored value itself is trimmed, not just what the getter returns.
    EXPECT_EQ(Settings::str(QStringLiteral("scan.customAction")), "com.scanner.ACTION");
}
