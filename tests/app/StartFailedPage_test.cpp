/*
 * Checks that the start-failure page runs one retry at a time: the retry is held open on a Pinger
 * while the test tries to start another, then released to see both buttons return.
 */
#include "core/L.h"
#include "core/NextSignal.h"
#include "core/Pinger.h"
#include "support/RunTask.h"
#include "support/ScreenLook.h"
#include "support/TempDataDir.h"
#include "support/Widgets.h"
#include "ui/pages/shell/StartFailedPage.h"

#include <QAbstractButton>
#include <gtest/gtest.h>

namespace {

// Counts before it suspends, so calls tells how many retries began even while none has ended.
QCoro::Task<> waitFor(Pinger *done, int *calls)
{
    ++*calls;
    co_await NextSignal(done, &Pinger::pinged);
}

}

TEST(StartFailedPage, OneRetryRunsAtATimeWithBothButtonsDisabled)
{
    test_support::TempDataDir dir;
    test_support::useLook("en", "teal");
    // Declared before the page, as is calls: the retry callback refers to both and the page must
    // not outlive them.
    Pinger done;
    int calls = 0;
    StartFailedPage page(std::make_exception_ptr(std::runtime_error("no folder")), [&] { return waitFor(&done, &calls); });
    page.resize(800, 600);
    page.show();
    ASSERT_TRUE(test_support::click("start.retry"));
    EXPECT_TRUE(page.busy());
    EXPECT_FALSE(page.findChild<QAbstractButton *>("start.retry")->isEnabled());
    EXPECT_FALSE(page.findChild<QAbstractButton *>("start.repair")->isEnabled());
    // Calls click() on the button directly as well; Qt ignores it on a disabled button, so the
    // count stays at one.
    page.findChild<QAbstractButton *>("start.retry")->click();
    EXPECT_FALSE(test_support::click("start.retry"));
    EXPECT_EQ(calls, 1);
    done.ping();
    ASSERT_TRUE(test_support::waitUntil([&] { return !page.busy(); }));
    EXPECT_TRUE(page.findChild<QAbstractButton *>("start.retry")->isEnabled());
    EXPECT_TRUE(page.findChild<QAbstractButton *>("start.repair")->isEnabled());
}
