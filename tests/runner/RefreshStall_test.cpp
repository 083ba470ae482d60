#include "RefreshWhileTyping.h"

#include "fake_server/DemoCompany.h"
#include "fake_server/Server.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// A margin for a loaded machine over the frame the window should keep: on two cores shared with
// the test's own server the longest stall is about 40 to 65 ms. The stall benchmark holds the
// finer figure.
constexpr double ceilingMs = 100;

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
