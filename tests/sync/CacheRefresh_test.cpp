/*
 * Runs the cache refresh against a scripted fake server and checks its progress figures, its
 * completion and what it leaves behind. The fixture records progress at each change signal, while
 * the tests shape the company's books and the server's answers, sign in, run a refresh and read
 * the results. Two outcomes are told apart throughout: a complete refresh stamps its time and
 * settles an owed download, a partial one does neither. Books and scripted failures have to be in
 * place before the refresh that should meet them.
 */
#include "SyncSupport.h"

#include "data/Data.h"
#include "data/DataRepair.h"
#include "data/LocalStore.h"
#include "data/Settings.h"
#include "net/EssentialsInfo.h"
#include "net/MenuInfo.h"
#include "support/FakeClock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using sync_test::SyncFixture;
using test_support::runTask;
using test_support::waitUntil;

namespace {

// Progress as the home page sees it, at every change.
struct Progress {
    // Negative until a plan with a positive total has been seen.
    int firstTotal = -1;
    int lastDone = 0;
    bool doneWentBack = false;
    int maxPercent = 0;
    // The last change before the refresh marks itself complete, which fills both counts up.
    int doneBeforeComplete = 0, totalBeforeComplete = 0;
    int stepsBeforeComplete = 0, stepsTotalBeforeComplete = 0;
};

// Listens to SyncService from SetUp() on, so the figures include states that exist only while a
// refresh runs and are gone once runTask() returns.
class RefreshTest : public SyncFixture {
public:
    void SetUp() override
    {
        SyncFixture::SetUp();
        QObject::connect(&SyncService::changed(), &Pinger::pinged, [this] {
            // Changes signalled outside a refresh, such as those around a sign-in, must not count
            // as progress.
            if (!SyncService::refreshing())
                return;
            // Latched once: the total can grow later, when further parts join the plan, and the
            // tests want the opening figure.
            if (progress.firstTotal < 0 && SyncService::warmTotal() > 0)
                progress.firstTotal = SyncService::warmTotal();
            // Compared before lastDone is overwritten, and kept true once set, so a single step
            // backwards anywhere in the run shows at the end.
            progress.doneWentBack = progress.doneWentBack || SyncService::warmDone() < progress.lastDone;
            progress.lastDone = SyncService::warmDone();
            progress.maxPercent = std::max(progress.maxPercent, SyncService::warmPercent());
            // Overwritten at each change until completion, so what stays is the last state the
            // steps reached by themselves. Without it, a plan whose weights do not add up would be
            // hidden by the final fill.
            if (!SyncService::warmComplete()) {
                progress.doneBeforeComplete = SyncService::warmDone();
                progress.totalBeforeComplete = SyncService::warmTotal();
                progress.stepsBeforeComplete = SyncService::stepsDone();
                progress.stepsTotalBeforeComplete = SyncService::stepsTotal();
            }
        });
    }

    void withoutBooks()
    {
        (*server.companyOf("demo"))["Books"] = QJsonArray();
        // The profile says the user is no technician, which keeps the service part of the plan
        // small.
        server.script("Service/TechProfile", fake::Answer::json(R"({"ok":true,"IsTech":false})"), 5);
    }

    // One credit sales book: the catalogue, balances and the rest of a book's steps, once.
    void oneSaleBook()
    {
        (*server.companyOf("demo"))["Books"] = QJsonArray{QJsonObject{{"Prop", 12}, {"Tp", 22}, {"Name", "آجل"}}};
        server.script("Service/TechProfile", fake::Answer::json(R"({"ok":true,"IsTech":false})"), 5);
    }

    // A forced refresh owed by a repair; tells whether it completed and settled the debt.
    void refreshOwed()
    {
        // The debt is written before the run, so afterwards refillPending() shows whether this
        // refresh settled it. Callers check that themselves.
        Settings::put(DataRepair::refillKey, "repair");
        runTask(SyncService::refreshCache(true), 60s);
    }

    // Nothing here clears it between refreshes. A second run in the same test starts its counts
    // low again and can set doneWentBack, so read the figures before starting another.
    Progress progress;
};

}

// The opening total is 12 fixed units, plus 2 for each take and pay entry and 5 for each sales,
// return or order entry. One sales entry and no others would give 12 + 5 = 17. A change to the
// weights in the refresh has to be matched here.
TEST_F(RefreshTest, AFullRefreshReachesEveryWeightOfItsPlan)
{
    signInAs("admin", "1234", true);
    const MenuInfo menu = AppSession::menu();
    const int sales = int(menu.sale().size() + menu.saleRet().size() + menu.orders().size());
    ASSERT_GT(sales, 0);
    // With the clock held by the test, the recorded times can be compared for equality with
    // clock.now() rather than within a margin.
    test_support::FakeClock clock;

    runTask(SyncService::refreshCache(true), 60s);
    EXPECT_EQ(progress.firstTotal, 12 + 2 * int(menu.take().size()) + 2 * int(menu.pay().size()) + 5 * sales)
        << "the first plan, before the transfer and service parts join it";
    EXPECT_FALSE(progress.doneWentBack);
    EXPECT_EQ(progress.maxPercent, 100);
    EXPECT_TRUE(SyncService::warmComplete());
    EXPECT_TRUE(SyncService::warmError().isEmpty()) << SyncService::warmError().toStdString();
    EXPECT_EQ(SyncService::warmDone(), SyncService::warmTotal());
    EXPECT_EQ(SyncService::stepsDone(), SyncService::stepsTotal());
    EXPECT_EQ(progress.doneBeforeComplete, progress.totalBeforeComplete) << "the steps' own weights reach the plan";
    EXPECT_EQ(progress.stepsBeforeComplete, progress.stepsTotalBeforeComplete);
    EXPECT_EQ(SyncService::lastFullSteps(), SyncService::stepsTotal());
    EXPECT_EQ(SyncService::lastFullUtc(), clock.now().toUTC());
    // The stored text has seven fractional digits, all zero at the fake clock's time.
    EXPECT_TRUE(Settings::str("OfflineLastFullUtc").endsWith(".0000000Z")) << Settings::str("OfflineLastFullUtc").toStdString();
    EXPECT_FALSE(SyncService::refreshing());
    EXPECT_TRUE(SyncService::warmStep().isEmpty());
    EXPECT_EQ(SyncService::lastCacheRefreshUtc(), clock.now().toUTC());
    // The kept stamp must be the server's own, since the unforced refresh below relies on it to
    // skip the catalogue.
    EXPECT_EQ(runTask(LocalStore::getString("demo:admin:catstamp")),
              std::optional<QString>(server.companyOf("demo")->value("CatalogStamp").toString()));

    // The stamp is unchanged: a refresh that is not forced plans no catalogue at all.
    const int catalogueReads = server.countOf("Documents/PosCatalog");
    // Both figures are taken before the second refresh, which adds to the server's tally and
    // replaces the total.
    const int fullTotal = SyncService::warmTotal();
    runTask(SyncService::refreshCache(false), 60s);
    EXPECT_EQ(server.countOf("Documents/PosCatalog"), catalogueReads);
    EXPECT_LT(SyncService::warmTotal(), fullTotal);
    EXPECT_TRUE(SyncService::warmComplete());
}

// With no books each per-book term is zero, leaving the 12 fixed units. One more unit joins after
// the first plan, so the final total is 13, and the steps come to 13 as well.
TEST_F(RefreshTest, NoBooksNoTransfersNoTechnician)
{
    withoutBooks();
    signInAs("admin", "1234", true);
    runTask(SyncService::refreshCache(), 60s);
    EXPECT_EQ(progress.firstTotal, 12);
    EXPECT_EQ(SyncService::warmTotal(), 13);
    EXPECT_EQ(SyncService::stepsTotal(), 13);
    EXPECT_EQ(SyncService::lastFullSteps(), 13);
    EXPECT_EQ(SyncService::warmPercent(), 100);
}

// A read that fails ends only its step, but the refresh is not complete and a refresh
// still owed stays owed.
TEST_F(RefreshTest, AFailedReadLeavesTheRefreshIncomplete)
{
    withoutBooks();
    Settings::put(DataRepair::refillKey, "maui");
    signInAs("admin", "1234", true);
    server.script("Accounts/CustSuppList", fake::Answer::withStatus(500), 3);
    runTask(SyncService::refreshCache(), 60s);
    EXPECT_FALSE(SyncService::warmComplete());
    EXPECT_EQ(SyncService::warmPercent(), 100) << "the failed step still counts as walked";
    EXPECT_TRUE(DataRepair::refillPending());
    // No full refresh is on record, yet the time of the last attempt has moved on from the epoch,
    // so the two times must be kept apart.
    EXPECT_FALSE(SyncService::lastFullUtc());
    EXPECT_GT(SyncService::lastCacheRefreshUtc(), QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));

    server.clearScripts();
    // clearScripts() drops the profile answer along with the failure, so it has to be scripted
    // again.
    withoutBooks();
    runTask(SyncService::refreshCache(), 60s);
    EXPECT_TRUE(SyncService::warmComplete());
    EXPECT_FALSE(DataRepair::refillPending()) << "settled by the first complete refresh";
}

TEST_F(RefreshTest, NothingStartsOfflineOrWithoutASession)
{
    runTask(SyncService::refreshCache());
    EXPECT_EQ(server.requests().size(), 0u);
    signInAs("admin", "1234", true);
    AppSession::setOffline(true);
    const size_t before = server.requests().size();
    runTask(SyncService::refreshCache());
    EXPECT_EQ(server.requests().size(), before);
    // The epoch stands for no refresh so far: a refused start must not count as an attempt.
    EXPECT_EQ(SyncService::lastCacheRefreshUtc(), QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
}

TEST_F(RefreshTest, TheHeartbeatRefreshesAtMostOnceAnHour)
{
    withoutBooks();
    test_support::FakeClock clock;
    signInAs("admin", "1234", true);

    SyncService::maybeRefreshCache();
    EXPECT_FALSE(SyncService::refreshing()) << "automatic refreshes are off";

    SyncService::setAutoEnabled(true);
    SyncService::maybeRefreshCache();
    EXPECT_TRUE(SyncService::refreshing()) << "the first heartbeat after start refreshes";
    // maybeRefreshCache() returns while the refresh is still running, so the test waits for its
    // end before moving the clock.
    ASSERT_TRUE(waitUntil([] { return !SyncService::refreshing(); }, 60s));

    // Checks both sides of the limit: 3,599,999 ms after the first refresh is too early, and the
    // next millisecond makes it due.
    clock.advance(1h - 1ms);
    SyncService::maybeRefreshCache();
    EXPECT_FALSE(SyncService::refreshing());
    clock.advance(1ms);
    AppSession::setOffline(true);
    SyncService::maybeRefreshCache();
    EXPECT_FALSE(SyncService::refreshing()) << "not while offline";
    AppSession::setOffline(false);
    // The clock has not moved since the offline try, so this also shows that a heartbeat refused
    // offline does not use up the hour.
    SyncService::maybeRefreshCache();
    EXPECT_TRUE(SyncService::refreshing());
    ASSERT_TRUE(waitUntil([] { return !SyncService::refreshing(); }, 60s));
}

TEST_F(RefreshTest, OnlineSignInListsOtherUsersWorkAndSettlesAnOwedRefresh)
{
    withoutBooks();
    // Queued under another user of the same company. The sign-in below is demo:admin, so the
    // operation must be reported in the log but not sent, which the zero count of invoice requests
    // confirms.
    PendingOp other;
    other.scope = "demo:rep1";
    other.kind = "invoice";
    other.payloadJson = "{}";
    runTask(LocalStore::enqueue(other));
    Settings::put(DataRepair::refillKey, "repair");
    signInAs("admin", "1234", true);

    SyncService::afterOnlineLogin();
    ASSERT_TRUE(waitUntil([] { return !DataRepair::refillPending() && !SyncService::refreshing(); }, 60s));
    EXPECT_TRUE(logHas(QStringLiteral("⚠ 1 حركة تحت نطاق آخر «demo:rep1» لن تُرحّل بهذا الدخول")));
    EXPECT_TRUE(logHas(QStringLiteral("لا حركات معلّقة — لا ترحيل")));
    EXPECT_TRUE(logHas(QStringLiteral("تنزيل كامل للبيانات (repair) — مرة واحدة")));
    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 0);
    EXPECT_TRUE(SyncService::warmComplete());
}

TEST_F(RefreshTest, OfflineSignInTriesTheServerAtOnce)
{
    withoutBooks();
    signInAs("admin", "1234", true);
    AppSession::setOffline(true);
    SyncService::afterOfflineLogin();
    ASSERT_TRUE(waitUntil([] { return !SyncService::syncing(); }));
    EXPECT_FALSE(AppSession::offline());
    EXPECT_TRUE(logHas(QStringLiteral("دخول دون اتصال — فحص فوري للخادم وصندوق الصادر")));
}

// A step counts only when the server answered it whole: an answer from the cache after a 500,
// or a read that swallowed one, leaves the refresh partial and the refresh it owed still owed.
TEST_F(RefreshTest, AStepAnsweredShortOfTheServerLeavesTheRefreshPartial)
{
    const struct {
        const char *what;
        std::function<void(RefreshTest &)> arrange;
    } cases[] = {
        {"essentials from the cache after a 500",
         [](RefreshTest &t) {
             // A good read first puts the essentials in the cache; without it the 500 would leave
             // nothing to fall back on, and the case would not test a cached answer.
             ASSERT_TRUE(runTask(Data::essentials()));
             t.server.script("Mobile/Essentials", fake::Answer::withStatus(500));
         }},
        {"item categories lost to a 500", [](RefreshTest &t) { t.server.script("Mobile/ItemCats", fake::Answer::withStatus(500)); }},
        {"stock balances lost to a 500",
         [](RefreshTest &t) { t.server.script("Mobile/StockBalances", fake::Answer::withStatus(500)); }},
        {"a transfer book's store account lost to a 503",
         [](RefreshTest &t) { t.server.script("Documents/StockAccount", fake::Answer::withStatus(503)); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        oneSaleBook();
        QJsonArray books = server.companyOf("demo")->value("Books").toArray();
        // The transfer book makes canTransfer() true, and with it the refresh asks for the store
        // account that the last case makes fail.
        books.append(QJsonObject{{"Prop", 17}, {"Tp", 31}, {"Name", "نقل"}});
        (*server.companyOf("demo"))["Books"] = books;
        signInAs("admin", "1234", true);
        ASSERT_TRUE(AppSession::canTransfer());
        // Arranged after the sign-in, so that the failing answer is met by the refresh and not
        // used up by a request of the sign-in.
        c.arrange(*this);
        refreshOwed();
        EXPECT_FALSE(SyncService::warmComplete());
        EXPECT_TRUE(DataRepair::refillPending());
        EXPECT_FALSE(SyncService::lastFullUtc());
    }
}

// A later page that came too late cut the catalogue short: the list is not kept, nor its stamp,
// so the next refresh downloads it again.
TEST_F(RefreshTest, ACatalogueCutShortKeepsNoStampAndLeavesTheRefreshPartial)
{
    oneSaleBook();
    signInAs("admin", "1234", true);
    // Far below the 5000 ms delay of the later pages, so the first page arrives and the second
    // runs out of time.
    Data::_catalogPageLimit = 1500ms;
    server.route("Documents/PosCatalog", fake::Access::Session, [](fake::Call &call) {
        const qint64 skip = call.request.field("skip").toLongLong();
        QJsonArray items;
        // Each page is a full 1000 items, which leaves the reader no sign of the end: skip 0 gives
        // ids 1 to 1000, skip 1000 gives 1001 to 2000.
        for (qint64 i = skip; i < skip + 1000; ++i)
            items.append(QJsonObject{{"GetMID", i + 1}, {"GetANa", QString("صنف %1").arg(i)}});
        fake::Answer answer = fake::Answer::json(
            QJsonDocument(QJsonObject{{"ok", true}, {"Items", items}}).toJson(QJsonDocument::Compact).toStdString());
        answer.delayMs = skip > 0 ? 5000 : 0;
        return answer;
    });
    refreshOwed();
    EXPECT_GE(server.countOf("Documents/PosCatalog"), 2);
    EXPECT_FALSE(SyncService::warmComplete());
    EXPECT_TRUE(DataRepair::refillPending());
    EXPECT_FALSE(runTask(LocalStore::getString("demo:admin:catstamp"))) << "the next refresh must download it";
}

// A definite answer of the server completes its step with nothing kept: a module the company
// lacks (a 404), or an empty answer, no longer keeps every refresh partial.
TEST_F(RefreshTest, ADefiniteAnswerCompletesItsStep)
{
    const struct {
        const char *what;
        const char *path;
        fake::Answer answer;
    } cases[] = {
        {"no service module", "Service/TechProfile", fake::Answer::withStatus(404)},
        {"no unit codes", "Mobile/UnitCodes", fake::Answer::withStatus(404)},
        {"no item categories", "Mobile/Categories", fake::Answer::withStatus(404)},
        {"no print designs for the book", "Mobile/PrintReports", fake::Answer::withStatus(404)},
        {"an empty profile", "Service/TechProfile", fake::Answer::empty()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        (*server.companyOf("demo"))["Books"] = QJsonArray{QJsonObject{{"Prop", 12}, {"Tp", 22}, {"Name", "آجل"}}};
        signInAs("admin", "1234", true);
        server.script(c.path, c.answer, 20);
        refreshOwed();
        EXPECT_TRUE(SyncService::warmComplete());
        EXPECT_FALSE(DataRepair::refillPending()) << "a forced download is no longer owed at every sign-in";
    }
}
