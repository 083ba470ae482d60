#include "fake_server/Server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>

// The fake company server stopped straight after its start ends, however soon: a stop that came
// before its listening loop began used to leave the loop running and the stop waiting for ever.
TEST(FakeServer, AServerStoppedStraightAfterItsStartEnds)
{
    auto stops = std::async(std::launch::async, [] {
        for (int i = 0; i < 300; ++i) {
            fake::Server server;
            server.start();
            server.stop();
        }
    });
    if (stops.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "a stop waited for ever on its listening thread";
        std::_Exit(1);
    }
}
