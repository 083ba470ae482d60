#include "net/IoTransport.h"
#include "net/NetFault.h"
#include "support/FakeServerTest.h"
#include "support/RunTask.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace test_support;
using namespace std::chrono_literals;
using fake::Answer;

namespace {

class IoTransportTest : public FakeServerTest {
protected:
    void TearDown() override
    {
        transport.reset();
        FakeServerTest::TearDown();
    }

    QUrl url(const QString &path) const { return QUrl(server.baseUrl() + "/" + path); }

    RawResponse post(const QString &path, std::optional<QByteArray> body = QByteArray("{}"),
                     std::chrono::milliseconds timeout = 20s)
    {
        return runTask(transport->send("POST", url(path), body, QStringLiteral("application/json; charset=utf-8"), {},
                                       timeout));
    }

    NetFault fault(const QUrl &to, std::chrono::milliseconds timeout = 20s)
    {
        try {
            runTask(transport->send("POST", to, QByteArray("{}"), std::nullopt, {}, timeout));
        } catch (const NetFault &f) {
            return f;
        }
        ADD_FAILURE() << "no NetFault";
        return NetFault({}, false, false);
    }

    std::string cookieHeaderOfLast() const
    {
        const auto all = server.requests();
        return all.empty() ? std::string() : all.back().header("Cookie").value_or("");
    }

    std::unique_ptr<IoTransport> transport = std::make_unique<IoTransport>();
};

int deadPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

}

TEST_F(IoTransportTest, SendsTheHeadersBodyAndCookiesItWasGiven)
{
    transport->setCookie("ow-lang", "en");
    transport->setCookie("b", "2");
    transport->setCookie("ow-lang", "fr");
    const auto reply = runTask(transport->send("POST", url("Echo/Path?x=1"), QByteArray("a=1&b=%2B"),
                                               QStringLiteral("application/x-www-form-urlencoded; charset=utf-8"),
                                               {{"X-App-Build", "41"}, {"X-App-Build", "42"}}, 20s));
    EXPECT_EQ(reply.status, 404);
    const fake::Request got = server.requests().at(0);
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.target, "/Echo/Path?x=1");
    EXPECT_EQ(got.body, "a=1&b=%2B");
    EXPECT_EQ(got.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(got.header("Content-Length"), "9");
    EXPECT_EQ(got.header("X-App-Build"), "42");
    EXPECT_EQ(got.header("Cookie"), "ow-lang=fr; b=2");
    // Left to Qt, which then decompresses what it asked for.
    EXPECT_TRUE(got.header("Accept-Encoding").value_or("").find("gzip") != std::string::npos);
    EXPECT_FALSE(got.header("Authorization"));
}

TEST_F(IoTransportTest, EmptyBodyAndNoBody)
{
    post("Mobile/Stores", QByteArray());
    EXPECT_EQ(server.requests().at(0).header("Content-Length"), "0");
    EXPECT_EQ(server.requests().at(0).body, "");
    const auto reply = runTask(transport->send("GET", url("Account/Login"), std::nullopt, std::nullopt, {}, 20s));
    EXPECT_EQ(reply.status, 200);
    EXPECT_FALSE(server.requests().at(1).header("Content-Type"));
    EXPECT_TRUE(reply.text().contains("<form"));
}

TEST_F(IoTransportTest, ARedirectIsHandedBackNotFollowed)
{
    server.script("Mobile/Essentials", Answer::redirectToLogin("/Mobile/Essentials"));
    const auto reply = post("Mobile/Essentials");
    EXPECT_EQ(reply.status, 302);
    EXPECT_TRUE(reply.text().contains("Object moved"));
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(IoTransportTest, ReplyCookiesUpdateTheJar)
{
    struct Case {
        const char *setCookie;
        const char *then;
    };
    const Case cases[] = {
        {"X=abc; path=/; HttpOnly", "keep=1; X=abc"},
        {"X=; path=/", "keep=1"},
        {"X=abc; Max-Age=0", "keep=1"},
        {"X=abc; Max-Age=-5", "keep=1"},
        {"X=abc; expires=Thu, 01-Jan-1970 00:00:01 GMT", "keep=1"},
        {"X=abc; Expires=Wed, 21 Oct 2015 07:28:00 GMT; Path=/", "keep=1"},
        {"X=abc; expires=Thu, 01-Jan-2099 00:00:00 GMT", "keep=1; X=abc"},
        // Max-Age wins over Expires, either way round.
        {"X=abc; expires=Thu, 01-Jan-1970 00:00:01 GMT; Max-Age=3600", "keep=1; X=abc"},
        {"X=abc; Max-Age=0; expires=Thu, 01-Jan-2099 00:00:00 GMT", "keep=1"},
        {"X=abc; Domain=other.example; Secure", "keep=1; X=abc"},
    };
    for (const Case &c : cases) {
        transport->resetCookies();
        transport->setCookie("keep", "1");
        transport->setCookie("X", "old");
        server.script("Mobile/Ping", Answer::json("{}").withHeader("Set-Cookie", c.setCookie));
        post("Mobile/Ping");
        post("Mobile/Stores");
        EXPECT_EQ(cookieHeaderOfLast(), c.then) << c.setCookie;
    }
}

TEST_F(IoTransportTest, SeveralSetCookieHeadersOfOneReplyAllCount)
{
    server.script("Mobile/Ping", Answer::json("{}")
                                     .withHeader("Set-Cookie", "A=1; expires=Thu, 01-Jan-2099 00:00:00 GMT; path=/")
                                     .withHeader("Set-Cookie", "B=2, with comma; path=/")
                                     .withHeader("Set-Cookie", "A=3"));
    post("Mobile/Ping");
    EXPECT_EQ(transport->cookies(), (HeaderList{{"A", "3"}, {"B", "2, with comma"}}));
}

TEST_F(IoTransportTest, ARepliesCookiesDoNotReachAJarResetWhileItWasUnderway)
{
    server.script("Mobile/Login", Answer::json("{}").withHeader("Set-Cookie", "ASP.NET_SessionId=s1").withDelay(300));
    auto pending = transport->send("POST", url("Mobile/Login"), QByteArray("{}"), std::nullopt, {}, 20s);
    ASSERT_TRUE(waitUntil([&] { return server.countOf("Mobile/Login") == 1; }));
    transport->resetCookies();
    transport->setCookie("ow-lang", "ar");
    EXPECT_EQ(runTask(std::move(pending)).status, 200);
    EXPECT_EQ(transport->cookies(), (HeaderList{{"ow-lang", "ar"}}));
}

TEST_F(IoTransportTest, CookiesOfAReplyWhoseBodyTimesOutAreKept)
{
    server.script("Mobile/Login",
                  Answer::json("{\"ok\":true}").withHeader("Set-Cookie", "ASP.NET_SessionId=s2").withBodyDelay(10000));
    const NetFault f = fault(url("Mobile/Login"), 400ms);
    EXPECT_TRUE(f.isTimeout);
    EXPECT_TRUE(f.requestSent);
    EXPECT_EQ(f.message, "timeout after 0 s");
    EXPECT_EQ(transport->cookies(), (HeaderList{{"ASP.NET_SessionId", "s2"}}));
}

TEST_F(IoTransportTest, TimeoutMessagesCountWholeSeconds)
{
    NetFault f = fault(url("Mobile/Ping"), 0ms);
    EXPECT_TRUE(f.isTimeout);
    EXPECT_FALSE(f.requestSent);
    EXPECT_EQ(f.message, "timeout after 0 s");
    EXPECT_EQ(server.requests().size(), 0u);

    server.script("Mobile/Ping", Answer::delayed(10000));
    f = fault(url("Mobile/Ping"), 1200ms);
    EXPECT_TRUE(f.isTimeout);
    EXPECT_EQ(f.message, "timeout after 1 s");
}

TEST_F(IoTransportTest, BrokenExchangesAreNetFaultsThatSayWhetherTheRequestLeft)
{
    NetFault refused = fault(QUrl(QStringLiteral("http://127.0.0.1:%1/Mobile/Ping").arg(deadPort())));
    EXPECT_FALSE(refused.isTimeout);
    EXPECT_FALSE(refused.requestSent);
    EXPECT_TRUE(refused.message.startsWith("SocketFault: ")) << refused.message.toStdString();

    NetFault unknownHost = fault(QUrl("http://nonexistent.invalid/Mobile/Ping"));
    EXPECT_FALSE(unknownHost.isTimeout);
    EXPECT_FALSE(unknownHost.requestSent);
    EXPECT_TRUE(unknownHost.message.startsWith("SocketFault: ")) << unknownHost.message.toStdString();

    // Qt itself sends the request again when the connection drops before any reply
    // (even a POST), so each of those is cut too.
    server.script("Mobile/Ping", Answer::resetBeforeHeaders(), 5);
    NetFault before = fault(url("Mobile/Ping"));
    EXPECT_FALSE(before.isTimeout);
    EXPECT_TRUE(before.requestSent);
    EXPECT_TRUE(before.message.startsWith("SocketFault: ")) << before.message.toStdString();
    EXPECT_GE(server.countOf("Mobile/Ping"), 1);
    server.clearScripts();
    server.clearRequests();
    server.script("Mobile/Ping", Answer::json("{}"), 1);
    EXPECT_EQ(post("Mobile/Ping").status, 200);
    ASSERT_EQ(server.countOf("Mobile/Ping"), 1) << "a cut left over from the last exchange";

    server.script("Mobile/Ping", Answer::resetAfterHeaders().withHeader("Set-Cookie", "late=1"));
    NetFault after = fault(url("Mobile/Ping"));
    EXPECT_FALSE(after.isTimeout);
    EXPECT_TRUE(after.requestSent);
    EXPECT_EQ(transport->cookies(), (HeaderList{{"late", "1"}}));
}

TEST_F(IoTransportTest, BodiesArriveDecodedWhateverTheirTransferForm)
{
    const std::string arabic = R"({"ok":false,"Message":"المشترك غير معروف"})";
    server.script("A", Answer::json(arabic).withGzip());
    server.script("B", Answer::json(arabic).withChunks(5));
    server.script("C", Answer::json("{\"a\":\"\xff\xfe\"}"));
    server.script("D", Answer::empty());
    EXPECT_EQ(post("A").body.toStdString(), arabic);
    EXPECT_EQ(post("B").body.toStdString(), arabic);
    EXPECT_EQ(post("C").text(), QString::fromUtf8("{\"a\":\"\uFFFD\uFFFD\"}"));
    const auto empty = post("D");
    EXPECT_EQ(empty.status, 200);
    EXPECT_TRUE(empty.body.isEmpty());
    EXPECT_GE(empty.ttfbMs, 0);
}
