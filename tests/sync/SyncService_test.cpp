/*
 * Drives SyncService against a local store in a temporary data folder, with a fake clock so that
 * its throttle windows can be stepped to the exact second. The fixture signs a session in and
 * counts what the service sends out: change pings, user messages and crash notices. A test then
 * provokes a condition, such as going offline or losing the queue table, and compares those
 * counters and the crash log with what is expected. Service and session are reached through static
 * calls, so the hooks set before each test decide what it observes.
 */
#include "core/Crash.h"
#include "core/L.h"
#include "data/LocalStore.h"
#include "data/Settings.h"
#include "data/SqliteError.h"
#include "net/Js.h"
#include "net/LoginResponse.h"
#include "session/AppSession.h"
#include "sync/SyncService.h"
#include "support/CrashEntries.h"
#include "support/FakeClock.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using test_support::crashLabels;
using test_support::FakeClock;
using test_support::runTask;
using test_support::TempDataDir;

namespace {

class SyncServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runTask(Settings::init());
        signIn(R"({})");
        QObject::connect(&SyncService::changed(), &Pinger::pinged, [this] { ++notified; });
        SyncService::messageHook = [this](const QString &title, const QString &body) { messages << title + "|" + body; };
        Crash::notice = [this](std::exception_ptr) { ++notices; };
    }
    // Wraps the user's JSON in an accepted login answer: {"WorkMode":1} becomes
    // {"ok":true,"User":{"WorkMode":1}}. Demo and Ali give the scope demo:ali, which the queue
    // tests rely on.
    static void signIn(const char *user)
    {
        const QByteArray answer = QByteArray(R"({"ok":true,"User":)") + user + "}";
        AppSession::signIn(LoginResponse(Js::parse(answer)), "Demo", "Ali", false);
    }
    qint64 enqueue(const QString &scope, qint64 attempts = 0, std::optional<QString> lastError = std::nullopt)
    {
        PendingOp op;
        op.scope = scope;
        op.kind = "invoice";
        op.attempts = attempts;
        op.lastError = lastError;
        return runTask(LocalStore::enqueue(op));
    }
    TempDataDir dir;
    FakeClock clock;
    int notified = 0;
    QStringList messages;
    int notices = 0;
};

}

TEST_F(SyncServiceTest, OfflineIsMarkedOnceAndAnnounced)
{
    SyncService::wentOffline();
    EXPECT_TRUE(AppSession::offline());
    EXPECT_EQ(notified, 1);
    SyncService::wentOffline();
    EXPECT_EQ(notified, 1) << "an offline session is not announced again";
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SyncServiceTest, OnlineOnlySessionIsWarnedAtMostOnceIn20Seconds)
{
    signIn(R"({"WorkMode":1})");
    SyncService::wentOffline();
    SyncService::wentOffline();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], L::t("warn") + "|" + L::t("svc.onlineOnly"));
    // 19 s after the first warning is still inside the window. One more second makes exactly 20,
    // and the warning is due again.
    clock.advance(19s);
    SyncService::wentOffline();
    EXPECT_EQ(messages.size(), 1);
    clock.advance(1s);
    SyncService::wentOffline();
    EXPECT_EQ(messages.size(), 2);
    EXPECT_FALSE(AppSession::offline());
    EXPECT_EQ(notified, 0);

    // The window has to pass before the next call, or the throttle would skip the throwing hook
    // and the check would prove nothing.
    SyncService::messageHook = [](const QString &, const QString &) { throw std::runtime_error("no navigator"); };
    clock.advance(20s);
    EXPECT_NO_THROW(SyncService::wentOffline());
}

TEST_F(SyncServiceTest, RefreshPendingCountsTheScope)
{
    enqueue("demo:ali");
    enqueue("demo:ali");
    // Another user's operation on the same device must stay out of the count, so the answer is 2
    // and not 3.
    enqueue("demo:sara");
    runTask(SyncService::refreshPending());
    EXPECT_EQ(SyncService::pendingCount(), 2);
    EXPECT_EQ(notified, 1);
}

TEST_F(SyncServiceTest, BrokenQueueIsReportedOnceIn300SecondsAndKeepsTheCount)
{
    enqueue("demo:ali");
    runTask(SyncService::refreshPending());
    // The count of 1 was read before the table goes, so the checks below can tell a kept value
    // from one reset to 0.
    runTask(LocalStore::db())->conn().exec(R"(DROP TABLE "PendingOp")");

    runTask(SyncService::refreshPending());
    EXPECT_EQ(crashLabels(), QStringList({"Outbox"}));
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(SyncService::pendingCount(), 1);
    clock.advance(299s);
    runTask(SyncService::refreshPending());
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(crashLabels().size(), 1);
    // One good refresh and two failed ones make 3 pings: the throttle holds back the report, not
    // the ping.
    EXPECT_EQ(notified, 3) << "listeners hear of every attempt";
    clock.advance(1s);
    runTask(SyncService::refreshPending());
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(crashLabels(), QStringList({"Outbox", "Outbox"}));
}

TEST_F(SyncServiceTest, OnlyDatabaseErrorsCountAsFaults)
{
    SyncService::_dataFault(std::make_exception_ptr(std::runtime_error("not the database")), StackTrace::capture());
    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(crashLabels().isEmpty());
    SyncService::_dataFault(std::make_exception_ptr(SqliteError(11, "malformed")), StackTrace::capture());
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(crashLabels(), QStringList({"Outbox"}));
}

TEST_F(SyncServiceTest, ListenerFailureGoesToTheCrashLog)
{
    // This listener joins the fixture's own. Its exception must end inside _notify, since it would
    // otherwise reach whichever code changed the state.
    QObject::connect(&SyncService::changed(), &Pinger::pinged, [] { throw std::runtime_error("listener"); });
    EXPECT_NO_THROW(SyncService::_notify());
    EXPECT_EQ(crashLabels(), QStringList({"SyncService.Notify"}));
    EXPECT_EQ(notices, 0) << "a listener's failure is logged, not shown";
}

TEST_F(SyncServiceTest, HasRejected)
{
    EXPECT_FALSE(runTask(SyncService::hasRejected()));
    enqueue("demo:ali", 0, QString(""));
    // One attempt without an error text is no rejection, and the row lies outside the session's
    // scope as well.
    enqueue("demo:sara", 1);
    EXPECT_FALSE(runTask(SyncService::hasRejected()));
    enqueue("demo:ali", 0, QString("refused"));
    EXPECT_TRUE(runTask(SyncService::hasRejected()));
    runTask(LocalStore::db())->conn().exec(R"(DROP TABLE "PendingOp")");
    EXPECT_FALSE(runTask(SyncService::hasRejected())) << "a read error answers false";
}

TEST_F(SyncServiceTest, AutoRefreshSetting)
{
    EXPECT_FALSE(SyncService::autoEnabled());
    SyncService::setAutoEnabled(true);
    EXPECT_TRUE(Settings::flag("OfflineAutoSync"));
    EXPECT_TRUE(SyncService::autoEnabled());
}
