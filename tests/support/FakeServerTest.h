#pragma once

#include "fake_server/Server.h"
#include "support/TempDataDir.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <gtest/gtest.h>
#include <vector>

namespace test_support {

// A test against the fake company server over loopback: a fresh data folder, the
// server API pointed at the server as a local server, and retry pauses recorded
// instead of waited for.
class FakeServerTest : public ::testing::Test {
public:
    // The pauses the server API took between retries, in order.
    static std::vector<std::chrono::milliseconds> &pauses();

protected:
    void SetUp() override;
    void TearDown() override;

    // Signs in to the demo company through the server API; fails the test when refused.
    void signIn(const QString &user = QStringLiteral("admin"), const QString &password = QStringLiteral("1234"));

    TempDataDir dir;
    fake::Server server;
};

}
