#pragma once

#include "core/L.h"
#include "net/Api.h"
#include "net/LoginResponse.h"
#include "support/FakeServerTest.h"
#include "ui/pages/service/ServiceTestKit.h"

namespace service_test {

// The fake company over loopback, signed in online as its administrator the
// way the login page does it, texts in English; no screen.
class ServiceSession : public test_support::FakeServerTest {
protected:
    void SetUp() override
    {
        FakeServerTest::SetUp();
        test_support::runTask(L::setLang(QStringLiteral("en")));
        const auto reply = test_support::runTask(
            Api::login(QStringLiteral("demo"), QStringLiteral("admin"), QStringLiteral("1234"), QString()));
        ASSERT_TRUE(reply && reply->ok());
        AppSession::signIn(*reply, QStringLiteral("demo"), QStringLiteral("admin"), false);
    }
};

}
