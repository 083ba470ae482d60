#pragma once

#include <QtGlobal>
#include <gtest/gtest.h>

namespace test_support {

// scripts/test starts the services some tests need (a cupsd); under it a missing one is a
// failure, so a service that did not start turns the run red. Run by hand, such tests skip.
inline bool servicesRequired() { return qEnvironmentVariable("QEL_REQUIRE_TEST_SERVICES") == QLatin1String("1"); }

}

// In a test body: goes on when the service is there, else fails or skips as said above.
#define QEL_NEED_SERVICE(available, what)                                                                              \
    if (available) {                                                                                                   \
    } else if (test_support::servicesRequired())                                                                      \
        GTEST_FAIL() << what << " is missing, yet scripts/test starts it";                                             \
    else                                                                                                               \
        GTEST_SKIP() << what << " is missing: scripts/test starts it"
