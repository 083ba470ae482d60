/*
 * Drives an HTTP transport over real sockets and checks both ends of each exchange: what the
 * caller gets back and, where the fake server answers, what that server recorded. Most tests
 * script an answer for a path, send through post() or fault(), and then look at the recorded
 * requests or at the cookie jar. Where a reply must be malformed, endless, stalled or cut off, a
 * RawServer handler writes its bytes by hand instead. post() serves exchanges that should yield a
 * reply, fault() those that should end in a NetFault, and both run the coroutine to its end before
 * returning. Cookies and limits belong to the transport, so within one test they carry over from
 * one exchange to the next.
 */
#include "RawServer.h"

#include "net/IoTransport.h"
#include "net/NetFault.h"
#include "support/FakeServerTest.h"
#include "support/RunTask.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

using namespace test_support;
using namespace std::chrono_literals;
using fake::Answer;

namespace {

class IoTransportTest : public FakeServerTest {
protected:
    // Without the explicit reset the transport would live until the fixture is destroyed, which is
    // after the base class has torn down.
    void TearDown() override
    {
        transport.reset();
        FakeServerTest::TearDown();
    }

    // The slash is added here, so callers give paths without a leading one. A query may be part of
    // the path: "Echo/Path?x=1" reaches the server as "/Echo/Path?x=1".
    QUrl url(const QString &path) const { return QUrl(server.baseUrl() + "/" + path); }

    // An empty QByteArray sends a body of length 0, while nullopt sends no body at all. A NetFault
    // is not caught here: it passes through runTask and fails the calling test, unless the test
    // catches it itself.
    RawResponse post(const QString &path, std::optional<QByteArray> body = QByteArray("{}"),
                     std::chrono::milliseconds timeout = 20s)
    {
        return runTask(transport->send("POST", url(path), body, QStringLiteral("application/json; charset=utf-8"), {},
                                       timeout));
    }

    // Turns the expected exception into a value, so that a test can check its fields one by one.
    // Anything thrown that is not a NetFault still escapes to the test.
    NetFault fault(const QUrl &to, std::chrono::milliseconds timeout = 20s)
    {
        try {
            runTask(transport->send("POST", to, QByteArray("{}"), std::nullopt, {}, timeout));
        } catch (const NetFault &f) {
            return f;
        }
        // Reached when the exchange gave a reply after all. The failure is recorded without ending
        // the test, because FAIL() cannot be used in a function that returns a value; the
        // placeholder below lets the caller go on to its own checks.
        ADD_FAILURE() << "no NetFault";
        return NetFault({}, false, false);
    }

    // No request and a request without the header both read as "", so a test that expects cookies
    // fails in either case instead of reading past the end of an empty list.
    std::string cookieHeaderOfLast() const
    {
        const auto all = server.requests();
        return all.empty() ? std::string() : all.back().header("Cookie").value_or("");
    }

    // GoogleTest builds a new fixture object for each test, so cookies and limits set in one test
    // do not reach the next.
    std::unique_ptr<IoTransport> transport = std::make_unique<IoTransport>();
};

// Holds the event loop for 10 ms every 5 ms while it lives, as other work on the UI thread would.
class LoopHeldAtTimes {
public:
    LoopHeldAtTimes()
    {
        timer_.setInterval(5);
        // The handler spins rather than yields, so no socket event is handled on this thread until
        // it returns. As 10 ms is longer than the 5 ms interval, the next timeout is already due
        // by then and the loop gets only short turns in between.
        QObject::connect(&timer_, &QTimer::timeout, [] {
            QElapsedTimer held;
            held.start();
            while (held.elapsed() < 10) {
            }
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

// Listening without a port number makes the system pick a free one. The probe closes when it goes
// out of scope, so the returned port has no listener and a connection to it is refused.
int ioDeadPort()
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
    // Setting a name again replaces its value but keeps its place, hence "ow-lang=fr; b=2" below
    // and not "b=2; ow-lang=fr".
    transport->setCookie("ow-lang", "fr");
    const auto reply = runTask(transport->send("POST", url("Echo/Path?x=1"), QByteArray("a=1&b=%2B"),
                                               QStringLiteral("application/x-www-form-urlencoded; charset=utf-8"),
                                               {{"X-App-Build", "41"}, {"X-App-Build", "42"}}, 20s));
    // No answer is scripted for this path, and the 404 that comes back is a normal reply, not a
    // NetFault.
    EXPECT_EQ(reply.status, 404);
    const fake::Request got = server.requests().at(0);
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.target, "/Echo/Path?x=1");
    // The body goes out byte for byte: "%2B" is neither decoded nor escaped again, which is also
    // why the length below is 9.
    EXPECT_EQ(got.body, "a=1&b=%2B");
    EXPECT_EQ(got.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(got.header("Content-Length"), "9");
    // The header was given twice, as 41 and then 42; the later value is the one the server reads.
    EXPECT_EQ(got.header("X-App-Build"), "42");
    EXPECT_EQ(got.header("Cookie"), "ow-lang=fr; b=2");
    // Left to Qt, which then decompresses what it asked for.
    EXPECT_TRUE(got.header("Accept-Encoding").value_or("").find("gzip") != std::string::npos);
    EXPECT_FALSE(got.header("Authorization"));
}

TEST_F(IoTransportTest, EmptyBodyAndNoBody)
{
    // A body that is present but empty must still announce its length of 0, unlike the nullopt of
    // the GET below.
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
    // A followed redirect would have shown up as a second request, and the status above would have
    // been that of the login page.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(IoTransportTest, ReplyCookiesUpdateTheJar)
{
    // `setCookie` is the header of the scripted reply, `then` the whole Cookie header that the
    // following request must carry.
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
    // Each turn starts from the jar "keep=1; X=old". X shows whether the reply replaced or removed
    // the cookie, and "keep" shows that nothing else was touched. With "X=abc; Max-Age=0" X goes
    // away and the next request carries just "keep=1".
    for (const Case &c : cases) {
        transport->resetCookies();
        transport->setCookie("keep", "1");
        transport->setCookie("X", "old");
        server.script("Mobile/Ping", Answer::json("{}").withHeader("Set-Cookie", c.setCookie));
        post("Mobile/Ping");
        // The first request only brings the cookie in; it takes a second one to see what the jar
        // sends afterwards.
        post("Mobile/Stores");
        EXPECT_EQ(cookieHeaderOfLast(), c.then) << c.setCookie;
    }
}

TEST_F(IoTransportTest, ACookieForAnotherHostIsRefusedAndOneAServerReachedByAddressCannotMatchIsKept)
{
    struct Case {
        const char *host;
        const char *setCookie;
        const char *then;
    };
    // When the host is a name, Domain has to fit it, ignoring case and a leading dot: ".LocalHost"
    // fits localhost, "sub.localhost" does not. When the host is an address, a Domain that is a
    // name is disregarded and the cookie kept, but a different address is refused. Refusal covers
    // removal too, so "X=; Domain=other.example" leaves X=old in place.
    const Case cases[] = {
        {"localhost", "X=abc; Domain=other.example; Path=/", "keep=1; X=old"},
        {"localhost", "X=; Domain=other.example", "keep=1; X=old"},
        {"localhost", "X=abc; Domain=sub.localhost", "keep=1; X=old"},
        {"localhost", "X=abc; Domain=localhost", "keep=1; X=abc"},
        {"localhost", "X=abc; domain=.LocalHost", "keep=1; X=abc"},
        // The local mode: the server by its address, its cookie naming the company's domain.
        {"127.0.0.1", "X=abc; Domain=erp.company.example", "keep=1; X=abc"},
        {"127.0.0.1", "X=abc; Domain=127.0.0.1", "keep=1; X=abc"},
        {"127.0.0.1", "X=abc; Domain=10.0.0.9", "keep=1; X=old"},
    };
    for (const Case &c : cases) {
        transport->resetCookies();
        transport->setCookie("keep", "1");
        transport->setCookie("X", "old");
        QUrl ping = url("Mobile/Ping");
        // Only the host changes. The port stays, so the same fake server answers under either
        // spelling.
        ping.setHost(c.host);
        server.script("Mobile/Ping", Answer::json("{}").withHeader("Set-Cookie", c.setCookie));
        runTask(transport->send("POST", ping, QByteArray("{}"), std::nullopt, {}, 20s));
        // This goes to the fixture's own URL whichever host set the cookie, so the test also
        // relies on one jar serving both hosts.
        post("Mobile/Stores");
        EXPECT_EQ(cookieHeaderOfLast(), c.then) << c.host << " " << c.setCookie;
    }
}

TEST_F(IoTransportTest, SeveralSetCookieHeadersOfOneReplyAllCount)
{
    server.script("Mobile/Ping", Answer::json("{}")
                                     .withHeader("Set-Cookie", "A=1; expires=Thu, 01-Jan-2099 00:00:00 GMT; path=/")
                                     .withHeader("Set-Cookie", "B=2, with comma; path=/")
                                     .withHeader("Set-Cookie", "A=3"));
    post("Mobile/Ping");
    // A was set twice in one reply: the later value wins and the first place is kept. The commas
    // inside the date and inside B's value must not be taken for a border between two headers.
    EXPECT_EQ(transport->cookies(), (HeaderList{{"A", "3"}, {"B", "2, with comma"}}));
}

TEST_F(IoTransportTest, ARepliesCookiesDoNotReachAJarResetWhileItWasUnderway)
{
    // The delay leaves 300 ms in which the jar can be reset after the request has arrived but
    // before its reply is sent.
    server.script("Mobile/Login", Answer::json("{}").withHeader("Set-Cookie", "ASP.NET_SessionId=s1").withDelay(300));
    auto pending = transport->send("POST", url("Mobile/Login"), QByteArray("{}"), std::nullopt, {}, 20s);
    // Resetting any earlier could come before the request had left, and the test would no longer
    // cover a reply that is underway.
    ASSERT_TRUE(waitUntil([&] { return server.countOf("Mobile/Login") == 1; }));
    transport->resetCookies();
    transport->setCookie("ow-lang", "ar");
    EXPECT_EQ(runTask(std::move(pending)).status, 200);
    // Only the cookie set after the reset is there. The session cookie answered a request made
    // with the old jar, so it is dropped although the reply itself succeeds.
    EXPECT_EQ(transport->cookies(), (HeaderList{{"ow-lang", "ar"}}));
}

TEST_F(IoTransportTest, CookiesOfAReplyWhoseBodyTimesOutAreKept)
{
    server.script("Mobile/Login",
                  Answer::json("{\"ok\":true}").withHeader("Set-Cookie", "ASP.NET_SessionId=s2").withBodyDelay(10000));
    // The headers come at once and the body is held for 10 s, so the 400 ms limit runs out between
    // the two. The cookie can be in the jar afterwards only if it is taken from the headers and
    // not from the finished reply.
    const NetFault f = fault(url("Mobile/Login"), 400ms);
    EXPECT_TRUE(f.isTimeout);
    EXPECT_TRUE(f.requestSent);
    EXPECT_EQ(f.message, "timeout after 0 s");
    EXPECT_EQ(transport->cookies(), (HeaderList{{"ASP.NET_SessionId", "s2"}}));
}

TEST_F(IoTransportTest, TimeoutMessagesCountWholeSeconds)
{
    // With no time at all the exchange ends before anything is sent, so requestSent is false and
    // the server's record stays empty.
    NetFault f = fault(url("Mobile/Ping"), 0ms);
    EXPECT_TRUE(f.isTimeout);
    EXPECT_FALSE(f.requestSent);
    EXPECT_EQ(f.message, "timeout after 0 s");
    EXPECT_EQ(server.requests().size(), 0u);

    server.script("Mobile/Ping", Answer::delayed(10000));
    f = fault(url("Mobile/Ping"), 1200ms);
    EXPECT_TRUE(f.isTimeout);
    // The seconds are cut, not rounded up: 1200 ms reads as 1, just as 400 ms reads as 0 in the
    // test above.
    EXPECT_EQ(f.message, "timeout after 1 s");
}

TEST_F(IoTransportTest, BrokenExchangesAreNetFaultsThatSayWhetherTheRequestLeft)
{
    NetFault refused = fault(QUrl(QStringLiteral("http://127.0.0.1:%1/Mobile/Ping").arg(ioDeadPort())));
    EXPECT_FALSE(refused.isTimeout);
    EXPECT_FALSE(refused.requestSent);
    EXPECT_TRUE(refused.message.startsWith("SocketFault: ")) << refused.message.toStdString();

    // The "invalid" top-level domain is reserved and does not resolve, so this fails at the name
    // lookup, before there is a connection.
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
    // How often Qt repeats the request is its own affair, so only a lower bound is checked.
    EXPECT_GE(server.countOf("Mobile/Ping"), 1);
    // Cuts that Qt's repeats did not use up are still queued and would hit the next exchange. The
    // plain request that follows proves that the queue is empty.
    server.clearScripts();
    server.clearRequests();
    server.script("Mobile/Ping", Answer::json("{}"), 1);
    EXPECT_EQ(post("Mobile/Ping").status, 200);
    ASSERT_EQ(server.countOf("Mobile/Ping"), 1) << "a cut left over from the last exchange";

    // Here the connection breaks after the headers, so the fault is still raised but the cookie
    // they carried has already reached the jar.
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
    // Each byte that is not UTF-8 becomes one U+FFFD in text(), so the two bytes 0xFF 0xFE give
    // two of them and the reply is not refused.
    EXPECT_EQ(post("C").text(), QString::fromUtf8("{\"a\":\"\uFFFD\uFFFD\"}"));
    const auto empty = post("D");
    EXPECT_EQ(empty.status, 200);
    EXPECT_TRUE(empty.body.isEmpty());
    // The time to the first byte must be filled in even when no body byte ever arrives.
    EXPECT_GE(empty.ttfbMs, 0);
}

// A long body is taken a little each turn of the event loop; what waits in the reply meanwhile,
// and what is left when the reply ends, still comes whole and in order.
TEST_F(IoTransportTest, ALongBodyTakenOverManyTurnsComesWholeWhileTheLoopIsHeldAtTimes)
{
    std::string body = "\"";
    // Counting numbers up to 3 << 19 bytes, which is 1.5 MB. Because the content does not repeat,
    // a piece that is lost, doubled or out of place changes the comparison.
    for (int i = 0; body.size() < (size_t(3) << 19); ++i)
        body += std::to_string(i) + ',';
    body += '"';
    server.script("plain", Answer::json(body));
    server.script("chunked", Answer::json(body).withChunks());
    server.script("gzip", Answer::json(body).withGzip());
    // Other work holds the loop now and then, so the body gathers in the reply between turns.
    const LoopHeldAtTimes holder;
    for (const char *path : {"plain", "chunked", "gzip"}) {
        const RawResponse reply = post(path);
        EXPECT_EQ(reply.body.size(), qsizetype(body.size())) << path;
        // EXPECT_EQ would print both bodies, 1.5 MB each, on a mismatch; this prints just the
        // path.
        EXPECT_TRUE(reply.body.toStdString() == body) << path;
    }
}

TEST_F(IoTransportTest, ARepliedStatusIsAReplyWhateverErrorQtMakesOfIt)
{
    // Qt gives protocol errors for 400 and 418, content errors for 406, 422 and 429, a
    // proxy error for 407 and server errors for 5xx; each is still the server's answer.
    for (const int status : {400, 401, 403, 404, 405, 406, 407, 409, 410, 418, 422, 429, 500, 501, 503, 504}) {
        const std::string body = "status " + std::to_string(status);
        server.script("Mobile/Ping", Answer::withStatus(status, body));
        // Caught inside the loop, so that one status wrongly turned into a fault is reported by
        // number and the rest are still tried.
        try {
            const RawResponse reply = post("Mobile/Ping");
            EXPECT_EQ(reply.status, status);
            EXPECT_EQ(reply.body.toStdString(), body) << status;
        } catch (const NetFault &f) {
            ADD_FAILURE() << status << ": " << f.message.toStdString();
        }
    }
}

TEST_F(IoTransportTest, ASuccessWhoseBodyCannotBeDecodedIsAFault)
{
    // A gzip bomb (Qt stops inflating it at its own safety limit) and a body that is not gzip at all.
    server.script("Mobile/Ping", Answer::json(std::string(48 << 20, ' ')).withGzip());
    // The 48 MB of the other body stay below the default reply limit of 64 MB, so neither of these
    // faults comes from the size limit. The shared prefix shows that both count as protocol errors
    // and not as lost connections.
    server.script("Mobile/Stores", Answer::json("not gzip at all").withHeader("Content-Encoding", "gzip"));
    for (const char *path : {"Mobile/Ping", "Mobile/Stores"}) {
        const NetFault f = fault(url(path));
        EXPECT_FALSE(f.isTimeout) << path;
        EXPECT_TRUE(f.requestSent) << path;
        EXPECT_TRUE(f.message.startsWith("HttpProtocolFault: ")) << f.message.toStdString();
    }
}

TEST_F(IoTransportTest, RequestsWaitingForAFreeConnectionAreNotFailedByTheConnectLimit)
{
    // Qt opens at most six connections to a host; the other two wait for one while the server works.
    transport->setConnectLimit(300ms);
    // The last two requests wait about 1200 ms for a connection, four times the connect limit. If
    // that limit ran from the moment of sending, they would fail at 300 ms.
    server.script("Mobile/Ping", Answer::json("{}").withDelay(1200), 8);
    std::vector<QCoro::Task<RawResponse>> pending;
    // All eight are sent before the first is awaited. Awaiting each in turn would leave just one
    // underway, and none would have to queue.
    for (int i = 0; i < 8; ++i)
        pending.push_back(transport->send("POST", url("Mobile/Ping"), QByteArray("{}"), std::nullopt, {}, 20s));
    for (auto &task : pending) {
        try {
            EXPECT_EQ(runTask(std::move(task)).status, 200);
        } catch (const NetFault &f) {
            ADD_FAILURE() << f.message.toStdString();
        }
    }
    EXPECT_EQ(server.countOf("Mobile/Ping"), 8);
}

TEST_F(IoTransportTest, TheConnectLimitStillEndsAConnectionThatNeverOpens)
{
    // Accepts, then never answers the TLS handshake.
    RawServer silent([](int socket, const std::atomic<bool> &stopping) { RawServer::readHead(socket, stopping); });
    transport->setConnectLimit(300ms);
    const NetFault f = fault(silent.url("https"), 20s);
    // isTimeout stands for the caller's own limit, here 20 s. Running into the connect limit
    // counts as a socket fault instead, and as the handshake never finished, no request was sent.
    EXPECT_FALSE(f.isTimeout);
    EXPECT_FALSE(f.requestSent);
    EXPECT_EQ(f.message, "SocketFault: connection timed out after 0.3 s");
}

TEST_F(IoTransportTest, AReplyLargerThanTheLimitIsAFaultThatNamesIt)
{
    // Announces one byte more than the limit but sends only seven, so the fault has to come from
    // the Content-Length and not from counting what arrives.
    RawServer announced([](int socket, const std::atomic<bool> &stopping) {
        RawServer::readHead(socket, stopping);
        RawServer::writeAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: "
                                        + std::to_string(IoTransport::defaultReplyLimit + 1) + "\r\n\r\n{\"a\":1}");
        // Keeps the connection open. Closing it here could end the exchange as a reply cut short,
        // with a different message.
        RawServer::waitReadable(socket, stopping);
    });
    NetFault f = fault(announced.url(), 60s);
    EXPECT_FALSE(f.isTimeout);
    EXPECT_TRUE(f.requestSent);
    EXPECT_EQ(f.message, "HttpProtocolFault: the reply is larger than the limit of 64 MB");

    // One that never ends, counted as it arrives (a lower limit spares the test 64 MB). Its
    // pace leaves Qt's reading loop, which runs while the socket holds data, a moment to see the abort.
    RawServer endless([](int socket, const std::atomic<bool> &stopping) {
        RawServer::readHead(socket, stopping);
        // Chunk sizes are hexadecimal, so "4000" announces the 0x4000 = 16384 bytes that follow.
        const std::string chunk = "4000\r\n" + std::string(0x4000, 'x') + "\r\n";
        if (!RawServer::writeAll(socket, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"))
            return;
        // A failed write ends the loop, which is how the handler notices that the client has given
        // up.
        while (!stopping && RawServer::writeAll(socket, chunk))
            std::this_thread::sleep_for(1ms);
    });
    // 3 << 19 is 1572864 bytes; the message counts a megabyte as 1 << 20 bytes and so names 1.5
    // MB.
    transport->setReplyLimit(qint64(3) << 19);
    f = fault(endless.url(), 60s);
    EXPECT_FALSE(f.isTimeout);
    EXPECT_EQ(f.message, "HttpProtocolFault: the reply is larger than the limit of 1.5 MB");

    server.script("Mobile/Ping", Answer::json(std::string(qint64(3) << 19, ' ')));
    // The limit itself is still allowed: a body of exactly 1572864 bytes comes through, and one
    // byte more would not.
    EXPECT_EQ(post("Mobile/Ping").body.size(), qint64(3) << 19) << "a reply of the limit's size";
}

// As fast as loopback carries it, a body past the limit fails at the limit while its reply is
// still open, whatever its framing. Qt 6.4 reads a chunked body for as long as the socket holds
// bytes and hands nothing over meanwhile, so a sender that keeps pace on a loaded machine is
// seen only once it pauses: each sender here stops after three times the limit and holds the
// reply open.
TEST_F(IoTransportTest, AReplyPastTheLimitAtFullSpeedFailsAtTheLimitBeforeItEnds)
{
    // `head` is written once and `piece` again and again, so a case can pick any framing without a
    // handler of its own.
    struct Case {
        const char *name;
        std::string head;
        std::string piece;
    };
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const Case cases[] = {
        {"small chunks", chunked, "4000\r\n" + std::string(0x4000, 'x') + "\r\n"},
        {"chunks larger than the read buffer", chunked, "400000\r\n" + std::string(0x400000, 'x') + "\r\n"},
        {"a body that runs until the connection closes", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n",
         std::string(0x10000, 'x')},
    };
    const qint64 limit = qint64(16) << 20;
    transport->setReplyLimit(limit);
    for (const Case &c : cases) {
        // `c` refers to an element of `cases`, which outlives the server made in this turn of the
        // loop.
        RawServer pastTheLimit([&c, limit](int socket, const std::atomic<bool> &stopping) {
            RawServer::readHead(socket, stopping);
            if (!RawServer::writeAll(socket, c.head))
                return;
            // Up to 3 * 16 MB = 48 MB go out; with pieces of 0x10000 bytes that is 768 writes.
            // Chunk framing is counted too, which hardly matters at this size.
            for (qint64 sent = 0; !stopping && sent < 3 * limit && RawServer::writeAll(socket, c.piece);)
                sent += qint64(c.piece.size());
            // The socket stays open after the last piece, so the fault cannot be put down to the
            // connection closing.
            while (!stopping)
                std::this_thread::sleep_for(10ms);
        });
        const NetFault f = fault(pastTheLimit.url(), 60s);
        EXPECT_FALSE(f.isTimeout) << c.name;
        EXPECT_TRUE(f.requestSent) << c.name;
        EXPECT_EQ(f.message, "HttpProtocolFault: the reply is larger than the limit of 16 MB") << c.name;
    }
}

TEST_F(IoTransportTest, ACookieHoldingAControlCharacterIsRefused)
{
    RawServer server([](int socket, const std::atomic<bool> &stopping) {
        // Within this test the name `server` means this raw one and hides the fixture's. It
        // answers request after request until no further head can be read.
        while (!RawServer::readHead(socket, stopping).empty()) {
            RawServer::writeAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n"
                                        "Set-Cookie: session=abc\rdef\r\n"
                                        "Set-Cookie: tab=a\tb\r\n"
                                        "Set-Cookie: bad\x01name=1\r\n"
                                        "Set-Cookie: del=x\x7f\r\n"
                                        "Set-Cookie: good=1; path=/\r\n\r\n{}");
        }
    });
    transport->setCookie("session", "old");
    runTask(transport->send("GET", server.url(), std::nullopt, std::nullopt, {}, 20s));
    // Refusal is per cookie: the four holding CR, tab, 0x01 or 0x7F are dropped, while the good
    // one in the same reply is stored. A refused cookie does not remove an earlier one either, so
    // "session" keeps its old value.
    EXPECT_EQ(transport->cookies(), (HeaderList{{"session", "old"}, {"good", "1"}}));
}

// Qt may end such a reply as if its body had come whole when it sees the close late, which a
// held event loop and a body longer than Qt's read buffer make likely: so it is tried often.
TEST_F(IoTransportTest, AReplyWhoseConnectionClosesPartWayThroughItsBodyIsAFault)
{
    // 3 MB are sent and twice that is announced, so the close always falls half way through the
    // body.
    const size_t sent = size_t(3) << 20;
    RawServer cut([sent](int socket, const std::atomic<bool> &stopping) {
        RawServer::readHead(socket, stopping);
        RawServer::writeAll(socket, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                                        + std::to_string(sent * 2) + "\r\n\r\n" + std::string(sent, ' '));
        ::shutdown(socket, SHUT_RDWR);
    });
    const LoopHeldAtTimes holder;
    for (int attempt = 0; attempt < 40; ++attempt) {
        const NetFault f = fault(cut.url());
        EXPECT_FALSE(f.isTimeout);
        EXPECT_TRUE(f.requestSent);
        // A body cut short counts as a broken connection, so the prefix is that of a socket fault
        // and not of a protocol error.
        EXPECT_TRUE(f.message.startsWith("SocketFault: ")) << f.message.toStdString();
    }
}
