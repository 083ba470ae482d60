#include "RefreshWhileTyping.h"

#include "fake_server/DemoCompany.h"
#include "fake_server/Server.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Where the window plainly froze. On two cores shared with the test's own server the longest
// stall still reaches 0.1 to 0.7 s (down from 1 to 3.6 s while large answers were parsed on the
// UI thread); the stall benchmark holds the finer figure.
constexpr double ceilingMs = 2000;

TEST(RefreshStall, TypingInThePointOfSaleWhileAHundredThousandItemsAreRefreshedNeverFreezesTheWindow)
{
    fake::Server server({fake::DemoCompany::build(QStringLiteral("demo"), day_steps::company,
                                                  QStringLiteral("Al Waha Trading & Distribution"),
                                                  refresh_while_typing::items, 60)});
    server.start();
    DayFolder folder;
    ASSERT_TRUE(folder.pointAt(server.baseUrl()));
    auto program = folder.start(QStringLiteral(QEL_DAY_PROBE));
    const std::optional<double> longest = refresh_while_typing::longestStallMs(*program);
    ASSERT_TRUE(longest) << program->said() << program->texts().toStdString();
    std::printf("longest stall while the refresh ran: %.1f ms\n", *longest);
    EXPECT_LE(*longest, ceilingMs) << "the longest the window was held, in ms";
}

}
