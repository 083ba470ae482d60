/*
 * Chooses the window platform and prepares the process before the application object exists, then
 * runs the tests, adding an environment when X is wanted but absent.
 */
#include "XWindows.h"

#include "runner/WinPrintHost.h"

#include <QApplication>
#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    x_windows::choosePlatform();
    WinPrintHost::PrepareProcess();
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    if (x_windows::wanted() && !x_windows::onX())
        ::testing::AddGlobalTestEnvironment(new x_windows::Missing);
    return RUN_ALL_TESTS();
}
