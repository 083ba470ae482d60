/*
 * Drives the static Api client against a fake server and checks address handling, the session,
 * retries, silent re-login and the decoding of replies. A typical test scripts an answer for a
 * path, runs the coroutine to its end with runTask, then compares the reply or exception with what
 * server.requests(), NetLog, NetState and pauses() recorded. Scripts and settings have to be in
 * place before the call, because the client reads them while it runs. The hooks handed to Api are
 * free functions without a context argument, so they reach their test through the file-level
 * pointers gate and lateServer, which are valid only while that test runs.
 */
#include "core/L.h"
#include "core/NextSignal.h"
#include "data/Settings.h"
#include "net/Api.h"
#include "net/EssentialsInfo.h"
#include "net/HttpStatusError.h"
#include "net/Js.h"
#include "net/LoginResponse.h"
#include "net/NetFault.h"
#include "net/NetLog.h"
#include "net/NetState.h"
#include "net/OkResponse.h"
#include "net/OutcomeUnknown.h"
#include "net/PingResponse.h"
#include "net/RawResponse.h"
#include "net/SaveResponse.h"
#include "net/SessionLost.h"
#include "net/StoreItem.h"
#include "support/FakeServerTest.h"
#include "support/JsonBuild.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace test_support;
using namespace std::chrono_literals;
using fake::Answer;

namespace {

// Listening without naming a port lets the system pick a free one. The probe closes when it goes
// out of scope on return, so the number comes back with no listener behind it and a connection to
// it is refused.
int deadPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// A re-login hook the test holds back until every caller has met the lost session.
class Gate : public QObject {
    Q_OBJECT
public:
    bool open = false;
    // With false the hook reports a failed sign-in without sending any request.
    bool answer = true;
    // Tested before answer, so when both are set the hook throws instead of returning false.
    bool fails = false;
    int calls = 0;
    void release()
    {
        // Set before the signal because a signal is not remembered: a hook that starts after the
        // release must find open true, or it would wait for an emission that has already passed.
        open = true;
        emit opened();
    }
signals:
    void opened();
};

// Points at the fixture's hook from SetUp to TearDown and is null otherwise. gatedRelogin
// dereferences it unchecked, so that function may run only inside an ApiTest.
Gate *gate = nullptr;

QCoro::Task<bool> gatedRelogin()
{
    // Counted before the wait, so a sign-in that is still held back is included.
    ++gate->calls;
    if (!gate->open)
        co_await NextSignal(gate, &Gate::opened);
    if (gate->fails)
        throw std::runtime_error("saved sign-in unreadable");
    if (!gate->answer)
        co_return false;
    // A real sign-in against the fake server, which puts fresh session cookies in the jar for the
    // repeated request. An empty reply counts as a failed sign-in, just like a refused one.
    const auto reply = co_await Api::login("demo", "admin", "1234", "");
    co_return reply && reply->ok();
}

// The path must be given as the log keeps it, with a leading slash and no query.
int countLogged(const QString &path, int status)
{
    int n = 0;
    for (const NetLogEntry &e : NetLog::snapshot())
        n += e.path == path && e.status == status ? 1 : 0;
    return n;
}

// Runs the task to its end and drops its result. Only SessionLost is turned into true; another
// exception passes through and fails the calling test, so false means the call finished normally.
template <typename T>
bool raisesSessionLost(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const SessionLost &) {
        return true;
    }
    return false;
}

class ApiTest : public FakeServerTest {
protected:
    void SetUp() override
    {
        FakeServerTest::SetUp();
        gate = &hook;
    }
    void TearDown() override
    {
        // The base class is torn down while gate is still set, so a hook that runs during that
        // step still finds its object.
        FakeServerTest::TearDown();
        gate = nullptr;
    }
    // Not part of SetUp, because some tests check what happens when no hook is there. A test that
    // needs healing calls this first.
    void installGatedHook() { Api::reloginHook = &gatedRelogin; }
    std::string lastHeader(const std::string &name) const
    {
        return server.requests().back().header(name).value_or("<none>");
    }

    Gate hook;
};

fake::Server *lateServer = nullptr;
int latePort = 0;

// Brings the server up during the second pause, so the third attempt finds it.
QCoro::Task<> startServerOnSecondPause(std::chrono::milliseconds ms)
{
    // This function takes the place of the usual pause, so it records the pause itself. Recording
    // before counting makes the size 1 on the first pause and 2 on the second. It returns without
    // sleeping, so the retries follow at once.
    FakeServerTest::pauses().push_back(ms);
    if (FakeServerTest::pauses().size() == 2)
        lateServer->start(latePort);
    co_return;
}

}

TEST(ApiSettings, CleanUrl)
{
    const std::pair<const char *, const char *> cases[] = {
        {" 10.0.0.5:8080/ ", "http://10.0.0.5:8080"}, {"HTTPS://srv/", "HTTPS://srv"}, {"Http://a//", "Http://a"},
        {"https://b.example", "https://b.example"},   {"  / ", ""},                   {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(Api::cleanUrl(in), out) << in;
}

TEST(ApiSettings, FirstUseMigratesTheSingleAddressOfEarlierVersions)
{
    struct Case {
        std::optional<QString> apiBaseUrl;
        QString mode, localUrl;
    };
    // An unset or blank address, the two addresses with ports 56190 and 56180, and the cloud
    // address in other letter case with an added slash all end in cloud mode with no local
    // address. Other addresses become the local server, cleaned on the way.
    const Case cases[] = {
        {std::nullopt, "cloud", ""},
        {"http://1.2.3.4:56190/", "cloud", ""},
        {"http://1.2.3.4:56180", "cloud", ""},
        {Api::cloudUrl().toUpper() + "/", "cloud", ""},
        {"   ", "cloud", ""},
        {"192.168.1.10:8080", "local", "http://192.168.1.10:8080"},
        {" https://erp.shop.example/// ", "local", "https://erp.shop.example"},
    };
    for (const Case &c : cases) {
        // A new data directory for each case, because the migrated flag left by one case would
        // keep the next from being migrated.
        TempDataDir dir;
        runTask(Settings::init());
        if (c.apiBaseUrl)
            Settings::put("ApiBaseUrl", *c.apiBaseUrl);
        // This call is the first use that performs the migration, so it has to come before the
        // checks of LocalServerUrl and the flag, which read what it wrote.
        EXPECT_EQ(Api::mode(), c.mode) << c.apiBaseUrl.value_or("<unset>").toStdString();
        EXPECT_EQ(Settings::str("LocalServerUrl"), c.localUrl);
        EXPECT_TRUE(Settings::flag("ApiBaseUrlCloudMigrated"));
        EXPECT_EQ(Api::baseUrl(), c.mode == "local" ? c.localUrl : Api::cloudUrl());
    }
    TempDataDir dir;
    runTask(Settings::init());
    // A stored mode means there is nothing to migrate: the old address is ignored and the flag
    // stays unset.
    Settings::put("ConnMode", "local");
    Settings::put("ApiBaseUrl", "http://10.9.9.9");
    EXPECT_EQ(Api::mode(), "local");
    EXPECT_FALSE(Settings::contains("ApiBaseUrlCloudMigrated"));
    // The mode is matched by exact case, so "LOCAL" is not taken as local and reads back as cloud.
    Api::setMode("LOCAL");
    EXPECT_EQ(Api::mode(), "cloud");
    Api::setLocalUrl("10.0.0.5:8080///");
    // Puts slashes straight into the settings, past the setter, to show that localUrl() also
    // cleans what it reads.
    Settings::put("LocalServerUrl", Settings::str("LocalServerUrl") + "//");
    EXPECT_EQ(Api::localUrl(), "http://10.0.0.5:8080");
}

TEST(ApiAddress, ChangesOfTheAnsweredAddressAreToldAndNothingElse)
{
    TempDataDir dir;
    runTask(Settings::init());
    QStringList told;
    // Reads baseUrl() inside the callback, so the list also proves that the new address is already
    // in force when the change is told.
    Api::addressChanged = [&told] { told << Api::baseUrl(); };
    Api::setLocalUrl("10.0.0.5:8080");
    Api::setMode("cloud");
    EXPECT_TRUE(told.isEmpty()) << "the cloud address did not change";
    Api::setMode("local");
    Api::setLocalUrl("http://10.0.0.5:8080/");
    Api::setLocalUrl("10.0.0.6");
    Api::setMode("cloud");
    EXPECT_EQ(told, QStringList({"http://10.0.0.5:8080", "http://10.0.0.6", Api::cloudUrl()}));
}

TEST_F(ApiTest, SignInKeepsTheSessionAndEveryRequestCarriesItWithLanguageAndBuild)
{
    runTask(L::setLang("en"));
    Api::buildNumber = "318";
    signIn();
    const fake::Request login = server.requestsTo("Mobile/Login").at(0);
    // Compared as a whole string, so the order of the keys and the number type of Timeout are
    // fixed too.
    EXPECT_EQ(login.body, R"({"Server":"demo","UserName":"admin","Password":"1234","SecretKey":"","Timeout":60})");
    EXPECT_EQ(login.header("Content-Type"), "application/json; charset=utf-8");
    // The whole header is compared: before the first sign-in the jar holds no session cookie, so
    // the language is all that is sent.
    EXPECT_EQ(login.header("Cookie"), "ow-lang=en");

    const auto ping = runTask(Api::ping());
    ASSERT_TRUE(ping);
    EXPECT_TRUE(ping->ok());
    EXPECT_FALSE(ping->evicted());
    const fake::Request after = server.requests().back();
    EXPECT_EQ(after.target, "/Mobile/Ping");
    EXPECT_EQ(after.header("X-App-Build"), "318");
    EXPECT_EQ(after.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(after.cookie("ow-lang"), "en");
    EXPECT_TRUE(after.cookie("ASP.NET_SessionId"));
    EXPECT_TRUE(after.cookie(".ASPXAUTH"));

    const auto essentials = runTask(Api::essentials());
    ASSERT_TRUE(essentials);
    EXPECT_EQ(essentials->stocks().size(), 3);

    // A newer sign-in of the same user elsewhere takes the session over.
    server.openSession("demo", "admin");
    // Being evicted arrives as a flag in a normal reply, not as an exception.
    EXPECT_TRUE(runTask(Api::ping())->evicted());
}

TEST_F(ApiTest, WithoutABuildNumberNoBuildHeaderIsSent)
{
    runTask(Api::getStores(std::nullopt));
    EXPECT_EQ(lastHeader("X-App-Build"), "<none>");
}

TEST_F(ApiTest, SignOutEndsTheSessionOnTheServer)
{
    signIn();
    const auto bye = runTask(Api::logout());
    ASSERT_TRUE(bye);
    EXPECT_TRUE(bye->ok());
    EXPECT_EQ(server.liveSessions(), 0);
    // The server's expired ticket left the jar.
    EXPECT_FALSE(runTask(Api::getStores(std::nullopt)).isEmpty());
    // The company list answers without a session, which makes it a convenient request for looking
    // at the cookies sent after signing out.
    EXPECT_FALSE(server.requests().back().cookie(".ASPXAUTH"));
    EXPECT_TRUE(raisesSessionLost(Api::essentials()));
}

TEST_F(ApiTest, CompaniesList)
{
    const QList<StoreItem> stores = runTask(Api::getStores(5s));
    ASSERT_EQ(stores.size(), 2);
    EXPECT_EQ(stores[0].slug, "demo");
    EXPECT_EQ(stores[1].slug, "north");
    EXPECT_EQ(stores[0].name, QString::fromUtf8("شركة الواحة للتجارة والتوزيع"));
    // The key is found in spite of its upper case, the missing name becomes empty and the entry 7,
    // which is no object, is skipped. A scripted answer serves one request unless a count is
    // given.
    server.script("Mobile/Stores", Answer::json(R"({"stores":[{"SLUG":"x"},7]})"));
    EXPECT_EQ(runTask(Api::getStores(5s)), (QList<StoreItem>{{"x", ""}}));

    // A blank reply and an object without "stores" both give an empty list, not an error.
    server.script("Mobile/Stores", Answer::empty());
    EXPECT_TRUE(runTask(Api::getStores(5s)).isEmpty());
    server.script("Mobile/Stores", Answer::json(R"({"ok":true})"));
    EXPECT_TRUE(runTask(Api::getStores(5s)).isEmpty());
}

TEST_F(ApiTest, RefusedSignInReachesTheCallerTranslated)
{
    runTask(L::setLang("en"));
    const auto refused = runTask(Api::login("demo", "admin", "wrong", ""));
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->ok());
    EXPECT_EQ(refused->message(), "Incorrect user name or password");
    const auto noSecret = runTask(Api::login("demo", "rep1", "1111", ""));
    EXPECT_EQ(noSecret->message(), "Incorrect secret code");
    const auto rep = runTask(Api::login("demo", "rep1", "1111", "77"));
    EXPECT_EQ(rep->user().delegateId(), 3);
    EXPECT_EQ(rep->menu().sale().size(), 2);
    EXPECT_EQ(rep->yearStart(), "2026-01-01");
    EXPECT_TRUE(runTask(Api::login("demo", "rep1", "1111", "77"))->ok());

    server.script("Mobile/Login", Answer::empty());
    // A blank reply gives an empty optional, which callers must tell apart from a refusal, where a
    // reply is present but ok() is false.
    EXPECT_FALSE(runTask(Api::login("demo", "admin", "1234", "")));
}

TEST_F(ApiTest, PathsWithOrWithoutLeadingSlashAreTheSameCall)
{
    runTask(Api::_send("POST", "/Mobile/Stores", std::nullopt, QByteArray()));
    runTask(Api::_send("POST", "Mobile/Stores", std::nullopt, QByteArray()));
    const auto requests = server.requests();
    EXPECT_EQ(requests.at(0).target, "/Mobile/Stores");
    EXPECT_EQ(requests.at(1).target, "/Mobile/Stores");
    EXPECT_EQ(countLogged("/Mobile/Stores", 200), 2);
    EXPECT_EQ(Api::_pathKey("/Mobile/Ping"), Api::_pathKey("Mobile/Ping"));
    // The key drops the query and the leading slash and is in lower case, so differently written
    // forms of one path compare equal.
    EXPECT_EQ(Api::_pathKey("Reports/Print?rid=1&iid=2&tp=22&direct=1"), "reports/print");

    // The query stays out of the net log.
    server.script("Reports/Print", Answer::html("<p>doc</p>"));
    EXPECT_EQ(runTask(Api::_getText("Reports/Print?rid=1&iid=2&tp=22&direct=1")), "<p>doc</p>");
    EXPECT_EQ(server.requests().back().target, "/Reports/Print?rid=1&iid=2&tp=22&direct=1");
    EXPECT_EQ(NetLog::snapshot().last().path, "/Reports/Print");
}

TEST_F(ApiTest, FormFieldsAreEncodedSoEveryCharacterArrivesAsSent)
{
    server.script("Test/Form", Answer::json("{}"), 2);
    runTask(Api::postForm("Test/Form", {{"q", "a+b c"}, {"ar", QString::fromUtf8("عميل")}, {"sym", "&=~*-._/"}}));
    const fake::Request got = server.requests().back();
    // A space travels as "+", so a real plus must become %2B or it would arrive as a space. "&"
    // and "=" are escaped because they would split the field, and Arabic letters go as their UTF-8
    // bytes, for example D8 B9 for the first one.
    EXPECT_EQ(got.body, "q=a%2Bb+c&ar=%D8%B9%D9%85%D9%8A%D9%84&sym=%26%3D~%2A-._%2F");
    EXPECT_EQ(got.field("q"), "a+b c");
    EXPECT_EQ(got.field("ar"), QString::fromUtf8("عميل"));
    EXPECT_EQ(got.field("sym"), "&=~*-._/");

    runTask(Api::postForm("Test/Form"));
    EXPECT_EQ(server.requests().back().body, "");
    EXPECT_EQ(server.requests().back().header("Content-Length"), "0");
}

TEST_F(ApiTest, SwitchingServersEmptiesTheJarFirst)
{
    signIn();
    fake::Server other;
    other.start();
    Api::setLocalUrl(other.baseUrl());
    runTask(Api::getStores(std::nullopt));
    // Cookies are not kept apart by port, so a jar left full would hand the first server's session
    // to another server on the same host. The language cookie is still sent after the jar is
    // emptied.
    EXPECT_EQ(other.requests().at(0).header("Cookie"), "ow-lang=ar");
    TempDataDir::resetServices(); // before the second server stops
    other.stop();
}

TEST_F(ApiTest, ARefusedSafeReadIsTriedThreeTimesAndAnUnsafeOneOnce)
{
    Api::setLocalUrl(QStringLiteral("http://127.0.0.1:%1").arg(deadPort()));
    EXPECT_THROW(runTask(Api::getStores(std::nullopt)), NetFault);
    // Three attempts have two pauses between them, and each attempt leaves its own log entry.
    EXPECT_EQ(pauses(), (std::vector<std::chrono::milliseconds>{300ms, 900ms}));
    const auto log = NetLog::snapshot();
    ASSERT_EQ(log.size(), 3);
    for (const NetLogEntry &e : log) {
        EXPECT_TRUE(e.fail);
        EXPECT_EQ(e.path, "/Mobile/Stores");
        EXPECT_TRUE(e.err->startsWith("SocketFault: ")) << e.err->toStdString();
        EXPECT_FALSE(e.err->contains("127.0.0.1"));
    }
    EXPECT_EQ(NetState::online(), false);

    // The pauses and the log are emptied so that the counts below belong to the sign-in alone.
    pauses().clear();
    NetLog::clear();
    try {
        runTask(Api::login("demo", "admin", "1234", ""));
        ADD_FAILURE() << "no NetFault";
    } catch (const NetFault &f) {
        // The connection was refused, so nothing left the client. Even so the sign-in is not
        // repeated, as the empty pause list and the single log entry show.
        EXPECT_FALSE(f.requestSent);
    }
    EXPECT_TRUE(pauses().empty());
    EXPECT_EQ(NetLog::snapshot().size(), 1);
}

TEST_F(ApiTest, ASafeReadThatFailsTwiceGivesTheThirdReply)
{
    fake::Server late;
    lateServer = &late;
    // The port and lateServer must be set before the call, because the pause function reads both
    // in the middle of it.
    latePort = deadPort();
    Api::setLocalUrl(QStringLiteral("http://127.0.0.1:%1").arg(latePort));
    Api::setRetryPauseForTest(&startServerOnSecondPause);
    EXPECT_EQ(runTask(Api::getStores(std::nullopt)).size(), 2);
    const auto log = NetLog::snapshot();
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[0].fail);
    EXPECT_TRUE(log[1].fail);
    EXPECT_FALSE(log[2].fail);
    EXPECT_EQ(log[2].status, 200);
    EXPECT_GT(log[2].bytes, 0);
    EXPECT_EQ(NetState::online(), true);
    TempDataDir::resetServices();
    late.stop();
    // late is a local object, so the pointer must not outlive this test.
    lateServer = nullptr;
}

TEST_F(ApiTest, ATimeoutIsNotRetried)
{
    server.script("Mobile/Stores", Answer::delayed(10000));
    try {
        runTask(Api::getStores(300ms));
        ADD_FAILURE() << "no NetFault";
    } catch (const NetFault &f) {
        EXPECT_TRUE(f.isTimeout);
        // The limit is shown in whole seconds, so 300 ms reads as 0.
        EXPECT_EQ(f.message, "timeout after 0 s");
    }
    // The same read is retried when the connection is refused; running out of time ends it after
    // one attempt.
    EXPECT_TRUE(pauses().empty());
    ASSERT_EQ(NetLog::snapshot().size(), 1);
    EXPECT_EQ(NetLog::snapshot()[0].err, "timeout after 0 s");
}

TEST_F(ApiTest, CallsThatLoseTheSessionTogetherShareOneSilentSignIn)
{
    installGatedHook();
    // No sign-in came before, so both calls are answered with a redirect. Each starts running when
    // it is created, before runTask is given it.
    auto first = Api::essentials();
    auto second = Api::essentials();
    // The gate stays closed until both redirects are logged. Releasing it earlier could let the
    // first call finish its sign-in before the second had lost the session, and nothing would be
    // shared.
    ASSERT_TRUE(waitUntil([] { return countLogged("/Mobile/Essentials", 302) == 2; }));
    hook.release();
    EXPECT_TRUE(runTask(std::move(first))->ok());
    EXPECT_TRUE(runTask(std::move(second))->ok());
    EXPECT_EQ(hook.calls, 1);
    EXPECT_EQ(server.countOf("Mobile/Login"), 1);
    // Two requests that met the lost session and two repeats after the shared sign-in.
    EXPECT_EQ(server.countOf("Mobile/Essentials"), 4);

    // A later loss starts a new one.
    server.dropSessions();
    // The gate is still open from the release above, so this sign-in goes through without waiting.
    EXPECT_TRUE(runTask(Api::ping())->ok());
    EXPECT_EQ(hook.calls, 2);
}

TEST_F(ApiTest, AFailedOrBrokenSilentSignInIsSessionLostForEveryWaitingCall)
{
    for (const bool fails : {false, true}) {
        hook.calls = 0;
        hook.open = false;
        hook.answer = false;
        hook.fails = fails;
        // Without this, the two redirects logged in the first round would satisfy the wait below
        // before the second round's calls had been answered.
        NetLog::clear();
        server.clearRequests();
        installGatedHook();
        auto first = Api::essentials();
        auto second = Api::essentials();
        ASSERT_TRUE(waitUntil([] { return countLogged("/Mobile/Essentials", 302) == 2; }));
        hook.release();
        EXPECT_TRUE(raisesSessionLost(std::move(first)));
        EXPECT_TRUE(raisesSessionLost(std::move(second)));
        EXPECT_EQ(hook.calls, 1);
        // Only the two first requests: after a failed sign-in nothing is repeated.
        EXPECT_EQ(server.countOf("Mobile/Essentials"), 2);
    }
}

TEST_F(ApiTest, ACallRepeatsItsRequestOnlyOnceAfterASilentSignIn)
{
    installGatedHook();
    hook.open = true;
    // One redirect for the request and one for its repeat. The second ends in SessionLost instead
    // of another sign-in, which keeps a server that always redirects from causing an endless loop.
    server.script("Mobile/Essentials", Answer::redirectToLogin(), 2);
    EXPECT_TRUE(raisesSessionLost(Api::essentials()));
    EXPECT_EQ(hook.calls, 1);
    EXPECT_EQ(server.countOf("Mobile/Essentials"), 2);
}

TEST_F(ApiTest, SignInPathsAreNeverHealed)
{
    installGatedHook();
    hook.open = true;
    const Answer lost[] = {Answer::redirectToLogin(), Answer::loginPage(false), Answer::loginPage(true)};
    for (const Answer &answer : lost) {
        server.script("Mobile/Login", answer);
        EXPECT_TRUE(raisesSessionLost(Api::login("demo", "admin", "1234", "")));
        server.script("Mobile/Logout", answer);
        EXPECT_TRUE(raisesSessionLost(Api::logout()));
        server.script("Mobile/Stores", answer);
        EXPECT_TRUE(raisesSessionLost(Api::getStores(std::nullopt)));
    }
    // The hook itself calls login, so healing a lost sign-in would lead back into the hook.
    EXPECT_EQ(hook.calls, 0);
}

TEST_F(ApiTest, WithoutAHookALostSessionIsSessionLostAtOnce)
{
    EXPECT_TRUE(raisesSessionLost(Api::essentials()));
    EXPECT_EQ(server.countOf("Mobile/Essentials"), 1);
    server.script("Reports/Print", Answer::redirectToLogin());
    EXPECT_TRUE(raisesSessionLost(Api::_getText("Reports/Print?rid=1")));
}

// A write answered by a page or a redirect may have been done first: the heartbeat, asked once
// and never healed itself, tells a lost session (healed, the write sent again) from a live one
// (the outcome unknown, nothing sent again). Reads are healed without asking.
TEST_F(ApiTest, AnOddAnswerToAWriteIsSentAgainOnlyWhenTheHeartbeatFindsNoSession)
{
    installGatedHook();
    hook.open = true;
    // unknown says whether OutcomeUnknown must be raised, copies how many documents the server
    // must hold afterwards, and logins how many silent sign-ins may happen.
    const struct {
        const char *name;
        std::optional<Answer> answer; // none: the route's own answer to a session the server dropped
        bool unknown;
        int copies, logins;
    } cases[] = {
        {"work done, then a 200 page, the session alive", Answer::workDone(Answer::html("<html><body>OK</body></html>")),
         true, 1, 0},
        {"work done, then the login page, the session alive", Answer::workDone(Answer::loginPage(true)), true, 1, 0},
        {"a redirect, the session alive", Answer::redirectToLogin(), true, 0, 0},
        {"the session dropped by the server", std::nullopt, false, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        signIn();
        server.clearRequests();
        // hook.calls keeps growing over the cases, so each one is measured from its own start.
        const int loginsBefore = hook.calls;
        // The note differs per case, so documents saved by earlier cases are not counted among the
        // copies.
        const QString tag = QStringLiteral(":: odd %1").arg(QString::fromLatin1(c.name));
        const auto payload = object({{"GetTp", 22}, {"GetPropID", 11}, {"GetNote", tag},
                                     {"MatsLS", list({JsonValue(object({{"GetMID", 1}, {"GetQuant", 1.0}}))})}});
        if (c.answer)
            server.script("Documents/SaveDataInvoice", *c.answer);
        else
            server.dropSessions();
        bool unknown = false;
        try {
            const auto saved = runTask(Api::saveInvoice(payload));
            EXPECT_TRUE(saved && saved->ok() && saved->id() > 0);
        } catch (const OutcomeUnknown &) {
            unknown = true;
        }
        EXPECT_EQ(unknown, c.unknown);
        int copies = 0;
        // Looks at the documents the fake server stored rather than at the reply, since the
        // question is whether the work was done, and how often.
        for (const auto &d : server.companyOf("demo")->value("Documents").toArray())
            copies += d.toObject().value("GetNote").toString() == tag ? 1 : 0;
        EXPECT_EQ(copies, c.copies);
        EXPECT_EQ(server.countOf("Mobile/Ping"), 1) << "asked once, before anything else";
        EXPECT_EQ(hook.calls - loginsBefore, c.logins);
        // With a dropped session the order is save, heartbeat, sign-in, save again: two saves, yet
        // one copy, because the first was turned away. With a live session the single save is left
        // as it is, whether it stored a document or not.
        EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), c.unknown ? 1 : 2);
    }

    // The heartbeat cannot be reached: the write left, so it is a fault after sending.
    signIn();
    server.script("Mobile/VisitSave", Answer::workDone(Answer::loginPage()));
    // Three resets cover the attempts of a retried read, so the heartbeat cannot succeed on a
    // later try.
    server.script("Mobile/Ping", Answer::resetBeforeHeaders(), 3);
    try {
        runTask(Api::visitSave(object({{"aid", 12001}, {"note", "odd visit"}})));
        ADD_FAILURE() << "no fault";
    } catch (const NetFault &fault) {
        EXPECT_TRUE(fault.requestSent);
    }

    // A read is healed as before, without the heartbeat.
    signIn();
    server.clearRequests();
    server.script("Mobile/Essentials", Answer::loginPage());
    EXPECT_TRUE(runTask(Api::essentials())->ok());
    EXPECT_EQ(server.countOf("Mobile/Ping"), 0);
    // The login page was scripted once, so the repeat after the sign-in reaches the route's own
    // answer.
    EXPECT_EQ(server.countOf("Mobile/Essentials"), 2);
}

TEST_F(ApiTest, HtmlWhereJsonWasExpectedIsALostSessionButPlainTextIsNot)
{
    signIn();
    // The last page starts with blanks, which must not hide that it is HTML.
    const Answer pages[] = {Answer::loginPage(true), Answer::loginPage(false), Answer::html(" \n\t<html></html>")};
    for (const Answer &page : pages) {
        server.script("Mobile/Ping", page);
        EXPECT_TRUE(raisesSessionLost(Api::ping()));
        server.script("Reports/Print", page);
        // A text call expects a page, so the same HTML is handed back as its result; for such
        // calls the sign of a lost session is the redirect.
        EXPECT_TRUE(runTask(Api::_getText("Reports/Print?rid=1")).contains("<html"));
    }
}

TEST_F(ApiTest, RepliesThatAreNotObjectsOfJson)
{
    signIn();
    server.script("Mobile/Ping", Answer::json("Server busy, try later"));
    EXPECT_FALSE(runTask(Api::ping()));
    const NetLogEntry bad = NetLog::snapshot().last();
    // The unreadable body gets an entry of its own, marked as failed although the status was 200,
    // with the prefix in its path and the text in err.
    EXPECT_EQ(bad.path, "bad-json/Mobile/Ping");
    EXPECT_EQ(bad.status, 200);
    EXPECT_TRUE(bad.fail);
    EXPECT_EQ(bad.err, "Server busy, try later");

    server.script("Mobile/Ping", Answer::empty());
    EXPECT_FALSE(runTask(Api::ping()));
    EXPECT_EQ(NetLog::snapshot().last().path, "/Mobile/Ping") << "a blank reply is not a broken one";
    server.script("Mobile/Ping", Answer::json(" \r\n "));
    EXPECT_FALSE(runTask(Api::ping()));
    EXPECT_EQ(NetLog::snapshot().last().path, "/Mobile/Ping");
    server.script("Mobile/Ping", Answer::json("\xEF\xBB\xBF{\"ok\":true}"));
    const auto marked = runTask(Api::ping());
    ASSERT_TRUE(marked) << "a reply that starts with a byte-order mark";
    EXPECT_TRUE(marked->ok());
    server.script("Mobile/Ping", Answer::json("[1,2]"));
    const auto list = runTask(Api::ping());
    ASSERT_TRUE(list);
    // A JSON list is valid, so the reply is present but has no fields, and no bad-json entry is
    // written.
    EXPECT_TRUE(list->toJson()->isEmpty());
    EXPECT_EQ(NetLog::snapshot().last().path, "/Mobile/Ping");
}

TEST_F(ApiTest, StatusErrorsCarryTheStatusAndTheStartOfTheBody)
{
    signIn();
    const std::string longBody(400, 'x');
    // Qt reports 400 and 418 as protocol errors and 422 and 429 as content errors: still the server's answers.
    const std::pair<int, std::string> cases[] = {{500, longBody}, {404, "missing"}, {403, "no"},       {400, "bad"},
                                                 {418, "teapot"}, {422, "unprocessable"}, {429, "slow down"}};
    for (const auto &[status, body] : cases) {
        server.script("Mobile/Ping", Answer::withStatus(status, body));
        try {
            runTask(Api::ping());
            ADD_FAILURE() << status;
        } catch (const HttpStatusError &e) {
            EXPECT_EQ(e.status, status);
            // The exception keeps the first 300 characters: the body of 400 is cut, the short ones
            // stay whole.
            EXPECT_EQ(e.body, QString::fromStdString(body.substr(0, 300)));
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("HTTP %1: ").arg(status) + e.body);
        } catch (const NetFault &f) {
            ADD_FAILURE() << status << ": " << f.message.toStdString();
        }
        EXPECT_EQ(NetState::online(), true) << status;
        // An error status is still an answer, so the client counts as online and the entry is not
        // marked as failed.
        EXPECT_FALSE(NetLog::snapshot().last().fail) << status;
    }
    server.script("Reports/Print", Answer::withStatus(404, "gone"));
    EXPECT_THROW(runTask(Api::_getText("Reports/Print?rid=9")), HttpStatusError);
}

TEST_F(ApiTest, ServerMessagesArriveInTheUsersLanguage)
{
    // The outer key is in upper case and its text is padded with blanks, so the lookup must ignore
    // case and the translation must ignore the padding. In Arabic the text stays as sent, blanks
    // included.
    const std::string reply = R"({"ok":false,"MESSAGE":" المشترك غير معروف ","Inner":{"Message":"المشترك غير معروف"}})";
    const std::pair<const char *, QString> cases[] = {
        {"en", "Unknown subscriber"},
        {"fr", QString::fromUtf8("Abonné inconnu")},
        {"ar", QString::fromUtf8(" المشترك غير معروف ")},
    };
    for (const auto &[lang, expected] : cases) {
        runTask(L::setLang(lang));
        server.script("Mobile/Stores", Answer::json(reply));
        const auto got = runTask(Api::postForm("Mobile/Stores"));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->s(u"Message"), expected) << lang;
        // Only the message at the top is translated; one inside a nested object keeps the server's
        // words.
        EXPECT_EQ(got->o(u"Inner").s(u"Message"), QString::fromUtf8("المشترك غير معروف"));
    }
}

// An answer long enough to be read on a worker, as the unit codes of a large catalogue are.
std::string longAnswer(const std::string &head, const std::string &tail)
{
    std::string body = "\xEF\xBB\xBF" + head + R"("Rows":[)";
    // Grows to twice parseAsideFrom, so the answer is well past the length from which parsing
    // moves aside. The comma is left out before row 0 only.
    for (int row = 0; body.size() < size_t(Api::parseAsideFrom) * 2; ++row)
        body += (row ? "," : "") + std::string(R"({"M":)") + std::to_string(row) + R"(,"C2":2.0,"U2N":"حبة"})";
    return body + "]" + tail;
}

TEST_F(ApiTest, ALongAnswerReadsAsAShortOneDoes)
{
    signIn();
    runTask(L::setLang("en"));
    server.script("Mobile/UnitCodes", Answer::json(longAnswer(R"({"z":1,"MESSAGE":"المشترك غير معروف","a":2.0,)", R"(,"m":"x"})")));
    const std::optional<Js> got = runTask(Api::postForm("Mobile/UnitCodes"));
    ASSERT_TRUE(got) << "a long answer behind a byte-order mark";
    QStringList keys;
    for (const auto &entry : *got->map())
        keys << entry.first;
    EXPECT_EQ(keys, QStringList({"z", "MESSAGE", "a", "Rows", "m"})) << "in the order the server wrote them";
    // 1 stays an integer and 2.0 a real number, so the way the server wrote a number survives the
    // parsing.
    EXPECT_TRUE((*got)[u"z"].isInt());
    EXPECT_TRUE((*got)[u"a"].isReal());
    EXPECT_EQ(got->s(u"Message"), "Unknown subscriber") << "in the user's language";
    const QList<Js> rows = got->list(u"Rows");
    ASSERT_GT(rows.size(), 1000);
    // Rows are numbered from 0, so the last number matches the count only if none was lost at the
    // end.
    EXPECT_EQ(rows.last().i(u"M"), rows.size() - 1);
    EXPECT_TRUE(rows.first()[u"C2"].isReal());
    EXPECT_EQ(rows.first().s(u"U2N"), QString::fromUtf8("حبة"));

    // The tail is a lone comma, so the object is never closed and the long text fails as JSON only
    // at its very end.
    server.script("Mobile/UnitCodes", Answer::json(longAnswer("{", ",")));
    EXPECT_FALSE(runTask(Api::postForm("Mobile/UnitCodes"))) << "a long broken answer";
    EXPECT_EQ(NetLog::snapshot().last().path, "bad-json/Mobile/UnitCodes");

    // The body is well-formed here, so it is the status alone that makes the call throw.
    server.script("Mobile/UnitCodes", Answer::withStatus(500, longAnswer("{", "}")));
    EXPECT_THROW(runTask(Api::postForm("Mobile/UnitCodes")), HttpStatusError);
}

#include "Api_test.moc"
