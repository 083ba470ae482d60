/*
 * Runs each test against a local fake server, with the API's retry pauses noted down by
 * recordPause, which returns at once.
 */
#include "support/FakeServerTest.h"

#include "data/Settings.h"
#include "net/Api.h"
#include "net/LoginResponse.h"
#include "support/RunTask.h"

namespace test_support {

namespace {

QCoro::Task<> recordPause(std::chrono::milliseconds ms)
{
    FakeServerTest::pauses().push_back(ms);
    co_return;
}

}

std::vector<std::chrono::milliseconds> &FakeServerTest::pauses()
{
    static std::vector<std::chrono::milliseconds> list;
    return list;
}

void FakeServerTest::SetUp()
{
    runTask(Settings::init());
    server.start();
    Api::setMode(QStringLiteral("local"));
    Api::setLocalUrl(server.baseUrl());
    Api::setRetryPauseForTest(&recordPause);
    // The list is static, because a plain function fills it, so it still holds the previous test's
    // pauses.
    pauses().clear();
}

void FakeServerTest::TearDown()
{
    // The network manager goes first: its kept-alive connections would hold the server's threads.
    TempDataDir::resetServices();
    server.stop();
}

void FakeServerTest::signIn(const QString &user, const QString &password)
{
    const auto reply = runTask(Api::login(QStringLiteral("demo"), user, password, QString()));
    // A failed ASSERT leaves only this helper; the calling test runs on unless it checks for the
    // failure itself.
    ASSERT_TRUE(reply && reply->ok()) << (reply ? reply->js.toString().toStdString() : "no reply");
}

}
