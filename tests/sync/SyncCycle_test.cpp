/*
 * Drives the silent re-login and the sync cycle against the fixture's fake server. A test signs
 * in, disturbs the server, the session or the network link, runs the task, then checks its answer,
 * the session state, the number of requests and the lines in the trace log. Session, guard and
 * trace are reached through static calls, so the table tests restart the fixture before each row.
 * Tests about overlapping work slow down one server answer and act while the task is still waiting
 * for it.
 */
#include "SyncSupport.h"

#include "data/DataRepair.h"

#include "data/LocalStore.h"
#include "net/EssentialsInfo.h"
#include "net/NetState.h"
#include "net/PingResponse.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using sync_test::SyncFixture;
using test_support::runTask;
using test_support::waitUntil;

namespace {

// Both classes are empty: they share one fixture and only give the two groups of tests their own
// suite names.
class SilentReloginTest : public SyncFixture {};
class CycleTest : public SyncFixture {};

}

TEST_F(SilentReloginTest, SignsTheSavedUserBackInAndKeepsTheSnapshot)
{
    // The last argument saves the sign-in on the device, which the re-login depends on; with false
    // there is nothing for it to use.
    signInAs("admin", "1234", true);
    AppSession::setOffline(true);
    server.dropSessions();

    EXPECT_TRUE(runTask(SyncService::silentRelogin()));
    // One login comes from signInAs and one from the re-login.
    EXPECT_EQ(server.countOf("Mobile/Login"), 2);
    EXPECT_EQ(server.liveSessions(), 1);
    EXPECT_EQ(AppSession::scope(), "demo:admin");
    EXPECT_TRUE(AppSession::offline()) << "the offline flag is the cycle's business";
    const JsonObjectPtr snapshot = runTask(LocalStore::getMap("demo:admin:login-snapshot"));
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(Js(snapshot).b(u"ok"));
    EXPECT_TRUE(logHas(QStringLiteral("إعادة الدخول نجحت للنطاق demo:admin")));
    EXPECT_TRUE(runTask(Api::ping())->ok()) << "the new cookies carry the session";
}

// Every way the re-login must answer false, and what it must not do then.
TEST_F(SilentReloginTest, AnswersFalseWithoutTouchingTheSession)
{
    struct Case {
        const char *name;
        std::function<void(SilentReloginTest &)> arrange;
        QString logLine;
        // Counts the sign-ins made by arrange too, so a row whose re-login gives up before calling
        // the server shows only those.
        int logins; // sign-ins the server saw in all
    };
    const std::vector<Case> cases = {
        {"nothing saved", [](SilentReloginTest &t) { t.signInAs("admin", "1234", false); },
         QStringLiteral("إعادة الدخول: لا بيانات دخول محفوظة على الجهاز"), 1},
        {"saved sign-in of another user",
         [](SilentReloginTest &t) {
             // The second sign-in is not saved, so the device still holds admin while the session
             // belongs to rep1. Both logins come from here; the re-login sends none.
             t.signInAs("admin", "1234", true);
             t.signInAs("rep1", "1111", false, "77");
         },
         QStringLiteral("لا تخص الجلسة الحالية"), 2},
        {"signed out",
         [](SilentReloginTest &t) {
             t.signInAs("admin", "1234", true);
             AppSession::signOut();
         },
         QStringLiteral("لا تخص الجلسة الحالية"), 1},
        {"password changed on the server",
         [](SilentReloginTest &t) {
             // The device is given the password "old" while the server accepts "1234". This
             // re-login does reach the server and is refused, which makes the count 2.
             t.signInAs("admin", "1234", false);
             runTask(Creds::save(SavedCred{"demo", "Demo", "admin", "old", ""}));
         },
         QStringLiteral("إعادة الدخول رُفضت: Incorrect user name or password"), 2},
        {"server gone",
         [](SilentReloginTest &t) {
             t.signInAs("admin", "1234", true);
             t.server.stop();
         },
         QStringLiteral("إعادة الدخول فشلت: NetFault"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The expected login counts are totals, so each row must start from a fresh server count
        // and trace.
        restart();
        c.arrange(*this);
        // Read after arrange, because the signed-out row changes the session itself and the
        // re-login is judged only on what it does afterwards.
        const QString scopeBefore = AppSession::scope();
        const bool hadSession = AppSession::hasSession();

        EXPECT_FALSE(runTask(SyncService::silentRelogin()));
        EXPECT_TRUE(logHas(c.logLine)) << SyncTrace::lines().join('\n').toStdString();
        EXPECT_EQ(AppSession::scope(), scopeBefore);
        EXPECT_EQ(AppSession::hasSession(), hadSession);
        EXPECT_EQ(server.countOf("Mobile/Login"), c.logins);
    }
}

TEST_F(SilentReloginTest, ASessionChangedDuringTheSignInIsNotReplaced)
{
    signInAs("admin", "1234", true);
    // Scripted after the first sign-in, so the delay falls on the re-login's request and leaves
    // time to sign out during it.
    server.script("Mobile/Login", fake::Answer::delayed(300));
    auto relogin = SyncService::silentRelogin();
    // The sign-out must come after the request has arrived. Any earlier, the re-login could stop
    // at its check of the saved user, as in the signed-out row above, and the later check would go
    // untested.
    ASSERT_TRUE(waitUntil([&] { return server.countOf("Mobile/Login") == 2; }));
    AppSession::signOut();
    EXPECT_FALSE(runTask(std::move(relogin)));
    EXPECT_FALSE(AppSession::hasSession());
    EXPECT_TRUE(logHas(QStringLiteral("تغيّرت الجلسة أثناء الدخول")));
}

TEST_F(SilentReloginTest, ApiHealsALostSessionThroughIt)
{
    signInAs("admin", "1234", true);
    server.dropSessions();
    // The call succeeds although its session is gone: the re-login runs behind it, which is the
    // second login counted below.
    EXPECT_TRUE(runTask(Api::essentials()).has_value());
    EXPECT_EQ(server.countOf("Mobile/Login"), 2);

    // A support user whose sign-in was not saved must not become the saved user.
    signInAs("rep1", "1111", false, "77");
    server.dropSessions();
    EXPECT_THROW(runTask(Api::essentials()), SessionLost);
    // Two logins from admin plus the one by rep1. The failed call adds none, since the saved user
    // does not match the session.
    EXPECT_EQ(server.countOf("Mobile/Login"), 3);
    EXPECT_EQ(AppSession::scope(), "demo:rep1");
}

TEST_F(SilentReloginTest, SessionCheckSignsInAgainOnlyWhenTheServerLostIt)
{
    struct Case {
        const char *name;
        std::function<void(SilentReloginTest &)> arrange;
        bool answer;
        QString logLine; // empty: nothing logged
        int extraLogins;
    };
    const std::vector<Case> cases = {
        {"live", [](SilentReloginTest &) {}, true, QString(), 0},
        {"evicted by a newer sign-in",
         [](SilentReloginTest &t) { t.server.openSession("demo", "admin"); }, true,
         QStringLiteral("النبضة: الجلسة مطرودة (دخول أحدث لنفس المستخدم)"), 1},
        {"ping refused",
         [](SilentReloginTest &t) { t.server.script("Mobile/Ping", fake::Answer::json(R"({"ok":false})")); }, true,
         QStringLiteral("النبضة: لا جلسة على الخادم (ok=false) — إعادة دخول صامتة"), 1},
        {"empty ping", [](SilentReloginTest &t) { t.server.script("Mobile/Ping", fake::Answer::empty()); }, true,
         QStringLiteral("النبضة: ردّ فارغ من الخادم"), 1},
        {"lost and not healed",
         [](SilentReloginTest &t) {
             t.server.dropSessions();
             // The row expects two sign-in attempts, so the refusal is scripted for both; one left
             // unscripted could succeed and heal the session.
             t.server.script("Mobile/Login", fake::Answer::refusal("الخدمة متوقفة"), 2);
         },
         false, QStringLiteral("النبضة: الجلسة سقطت على الخادم — إعادة دخول صامتة"), 2},
        {"server error", [](SilentReloginTest &t) { t.server.script("Mobile/Ping", fake::Answer::withStatus(500)); },
         false, QStringLiteral("النبضة فشلت: HttpStatusError"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        signInAs("admin", "1234", true);
        c.arrange(*this);
        // Taken after arrange, so the difference below holds only the logins made by the check
        // itself.
        const int logins = server.countOf("Mobile/Login");
        EXPECT_EQ(runTask(SyncService::_ensureOnlineSession()), c.answer);
        if (c.logLine.isEmpty())
            EXPECT_TRUE(SyncTrace::lines().isEmpty()) << SyncTrace::lines().join('\n').toStdString();
        else
            EXPECT_TRUE(logHas(c.logLine)) << SyncTrace::lines().join('\n').toStdString();
        EXPECT_EQ(server.countOf("Mobile/Login") - logins, c.extraLogins);
    }
}

TEST_F(CycleTest, WithoutASessionNothingHappens)
{
    const SyncOutcome outcome = runTask(SyncService::trySync());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, "No session");
    EXPECT_TRUE(logHas(QStringLiteral("ترحيل: لا جلسة — توقف")));
    // The cycle stops before any network call, and listeners are not notified either.
    EXPECT_EQ(server.requests().size(), 0u);
    EXPECT_EQ(notified, 0);
}

TEST_F(CycleTest, ASecondCallWhileACycleRunsIsTurnedAway)
{
    signInAs("admin", "1234", true);
    // Holds the first cycle in its ping for 200 ms, so the second call finds it still running.
    server.script("Mobile/Ping", fake::Answer::delayed(200));
    auto first = SyncService::trySync();
    EXPECT_TRUE(SyncService::syncing()) << "the guard is up before the first wait";
    const SyncOutcome second = runTask(SyncService::trySync());
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(second.message, "Sync already running");
    EXPECT_TRUE(logHas(QStringLiteral("ترحيل: دورة أخرى تعمل الآن — تخطٍّ")));

    const SyncOutcome done = runTask(std::move(first));
    EXPECT_TRUE(done.ok);
    EXPECT_EQ(done.message, "Connection OK — nothing pending");
    EXPECT_FALSE(SyncService::syncing());
    EXPECT_TRUE(runTask(SyncService::trySync()).ok) << "the guard is down after the cycle";
}

TEST_F(CycleTest, AFreshStartOfTheDatabaseWaitsForTheRunningCycle)
{
    signInAs("admin", "1234", true);
    server.script("Mobile/Ping", fake::Answer::delayed(300));
    auto cycle = SyncService::trySync();
    ASSERT_TRUE(SyncService::syncing());
    runTask(DataRepair::startFresh());
    // Checked before the cycle's own task is awaited, so a false here shows that startFresh did
    // the waiting.
    EXPECT_FALSE(SyncService::syncing()) << "the database was swapped under a running cycle";
    EXPECT_TRUE(runTask(std::move(cycle)).ok);
}

TEST_F(CycleTest, UnreachableServerMarksAnOfflineCapableSessionOffline)
{
    signInAs("admin", "1234", true);
    server.stop();
    const SyncOutcome outcome = runTask(SyncService::trySync());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, "Server unreachable — will retry automatically when online");
    EXPECT_TRUE(AppSession::offline());
    EXPECT_TRUE(logHas(QStringLiteral("فشل تأمين جلسة حيّة (نبضة الخادم لم تردّ أو إعادة الدخول رُفضت) — الترحيل متوقف")));
    EXPECT_FALSE(SyncService::syncing());
}

TEST_F(CycleTest, UnreachableServerOnlyWarnsAnOnlineOnlySession)
{
    // Done before the sign-in, and the assertion below confirms that the new session took it on.
    makeOnlineOnly("rep1");
    signInAs("rep1", "1111", true, "77");
    ASSERT_TRUE(AppSession::onlineOnly());
    server.stop();
    runTask(SyncService::trySync());
    // The second run follows at once, well inside the 20 seconds, so it must add no message.
    runTask(SyncService::trySync());
    EXPECT_FALSE(AppSession::offline());
    EXPECT_EQ(messages.size(), 1) << "the warning shows at most once in 20 s";
}

TEST_F(CycleTest, AReachableServerClearsTheOfflineFlag)
{
    signInAs("admin", "1234", true);
    AppSession::setOffline(true);
    const SyncOutcome outcome = runTask(SyncService::trySync());
    EXPECT_TRUE(outcome.ok);
    EXPECT_FALSE(AppSession::offline());
    EXPECT_TRUE(logHas(QStringLiteral("الجلسة حيّة — بدء دفع الصندوق")));
    EXPECT_TRUE(logHas(QStringLiteral("نتيجة الدورة: رُحّلت 0 · فشلت 0 · بقي معلّقاً 0")));
    // A lower bound, so further notifications during a cycle do not break the test.
    EXPECT_GE(notified, 3);
}

TEST_F(CycleTest, LinkEventsDriveTheCycleAndTheOfflineMark)
{
    ASSERT_TRUE(links);
    links->fire({"none"});
    EXPECT_EQ(NetState::online(), std::optional<bool>(false)) << "even without a session";

    links->fire({"wifi"});
    EXPECT_EQ(server.requests().size(), 0u) << "without a session a link changes nothing";

    signInAs("admin", "1234", true);
    links->fire({"none"});
    EXPECT_TRUE(AppSession::offline());
    const int pings = server.countOf("Mobile/Ping");
    // A list that names "none" beside a real link still counts as connected.
    links->fire({"none", "ethernet"});
    // The event only starts the cycle, so the test has to wait. The offline flag is part of the
    // condition because syncing alone could read false before the cycle has begun.
    ASSERT_TRUE(waitUntil([&] { return !SyncService::syncing() && !AppSession::offline(); }));
    EXPECT_EQ(server.countOf("Mobile/Ping"), pings + 1);
}

TEST_F(CycleTest, AListenerThatCannotStartGoesToTheCrashLog)
{
    // The listener is started during SetUp, so the fixture is taken down and set up again with the
    // refusal in place. The second SetUp also pairs with the TearDown that the framework runs at
    // the end.
    TearDown();
    refuseLinks = true;
    SetUp();
    EXPECT_TRUE(crashLogHas("SyncService.init"));
    ASSERT_TRUE(Api::reloginHook) << "the re-login is installed all the same";
}
