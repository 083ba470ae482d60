#pragma once

#include "core/L.h"
#include "net/Api.h"
#include "session/AppSession.h"
#include "support/FakeServerTest.h"
#include "support/RunTask.h"

#include <QString>

namespace test_support {

// The fake company server over loopback, signed in there and on the device
// with the server's own sign-in answer, texts in the language given.
class StockSessionTest : public FakeServerTest {
protected:
    void SetUp() override
    {
        FakeServerTest::SetUp();
        runTask(L::setLang("en"));
        signInAs("admin", "1234");
    }

    void signInAs(const QString &user, const QString &password, const QString &secret = {})
    {
        const auto reply = runTask(Api::login(QStringLiteral("demo"), user, password, secret));
        ASSERT_TRUE(reply && reply->ok());
        AppSession::signIn(*reply, QStringLiteral("demo"), user, false);
    }
};

}
