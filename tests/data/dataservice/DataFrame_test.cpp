#include "data/Data.h"
#include "data/DataThrough.h"
#include "data/OnlineOnly.h"
#include "data/dataservice/DataSession.h"
#include "net/Api.h"
#include "net/CustRow.h"
#include "net/DailyIncomeMetrics.h"
#include "net/DailyMoveRow.h"
#include "net/DashboardMetrics.h"
#include "net/EntryAccountRow.h"
#include "net/EssentialsInfo.h"
#include "net/LedgerResponse.h"
#include "net/NamedItem.h"
#include "net/OkResponse.h"
#include "net/PartyRow.h"
#include "net/SerialDashRow.h"
#include "net/SerialReportRow.h"
#include "net/SessionLost.h"
#include "net/StoreItem.h"
#include "support/FakeClock.h"
#include "support/FakeServerTest.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace test_support;
using fake::Answer;

namespace {

enum Condition {
    Online,
    Offline,
    OfflineNothingSaved,
    NetworkFault,
    HttpError,
    SessionLoss,
    EmptyReply,
    OnlineOnlyFault,
    OnlineOnlyOffline,
    conditionCount
};

const char *const conditionNames[] = {"online",      "offline",      "offline, nothing saved", "network fault",
                                      "HTTP error",  "session loss", "empty reply",            "online-only, fault",
                                      "online-only, offline"};

QString names(const QList<StoreItem> &rows)
{
    QStringList out;
    for (const StoreItem &row : rows)
        out << row.name;
    return out.join(',');
}

QCoro::Task<QString> throughObject()
{
    const auto got = co_await Data::_through<EssentialsInfo>(
        "frame:ess", [] { return Api::essentials(); }, "svc.items");
    co_return got ? got->stocks().value(0, NamedItem(Js())).name() : QStringLiteral("none");
}

QCoro::Task<QString> throughArray()
{
    co_return names(co_await Data::_throughArr<StoreItem>(
        "frame:stores", [] { return Api::getStores(std::nullopt); }, "svc.custDir", &StoreItem::of));
}

QCoro::Task<QString> throughChunked()
{
    co_return names(co_await Data::_throughList<StoreItem>(
        "frame:chunked", [] { return Api::getStores(std::nullopt); }, "svc.accList", &StoreItem::of));
}

QCoro::Task<QString> cachedList()
{
    const auto rows = co_await Data::_cachedList<StoreItem>(Data::k("frame:cached"), &StoreItem::of);
    co_return rows ? names(*rows) : QStringLiteral("none");
}

QCoro::Task<QString> liveOnly()
{
    const auto got = co_await Data::_onlineOnly<std::optional<EssentialsInfo>>(
        [] { return Api::essentials(); }, L::t("svc.ledger"));
    co_return got ? got->stocks().value(0, NamedItem(Js())).name() : QStringLiteral("none");
}

void keep(const char *key, const char *json)
{
    runTask(LocalStore::set(Data::k(key), Json::parse(QByteArray(json))));
}

void keepChunked(const char *key, const char *json)
{
    runTask(LocalStore::setChunked(Data::k(key), Json::parse(QByteArray(json)).list()));
}

template <typename Row>
QString joined(const QList<Row> &rows, const char16_t *field)
{
    QStringList out;
    for (const Row &row : rows)
        out << row.js.s(field);
    return out.join(',');
}

QCoro::Task<QString> customers() { co_return joined(co_await Data::customers(), u"ArName"); }
QCoro::Task<QString> directory() { co_return joined(co_await Data::accountList(22, "  "), u"Name"); }
QCoro::Task<QString> directorySearch() { co_return joined(co_await Data::accountList(23, " De "), u"Name"); }
QCoro::Task<QString> entryAccounts() { co_return joined(co_await Data::entryAccountList("", 3), u"Name"); }

QCoro::Task<QString> dashboard()
{
    const auto got = co_await Data::dashboard("2026-03-14", "2026-03-14", 1);
    co_return got ? "sales:" + QString::number(got->saleCount()) : QStringLiteral("none");
}

QCoro::Task<QString> dailyIncome()
{
    const auto got = co_await Data::dailyIncome("2026-03-14", "2026-03-14", 1);
    co_return got ? "sale:" + QString::number(got->sale()) : QStringLiteral("none");
}

QCoro::Task<QString> dailyMoves() { co_return joined(co_await Data::dailyMoves("2026-03-14", "2026-03-14", 1), u"Doc"); }

QCoro::Task<QString> ledgerRows()
{
    const auto got = co_await Data::ledgerRows(QList<qint64>(1, 7), "2026-01-01", "2026-01-31", true);
    co_return got ? "balance:" + QString::number(got->balance()) : QStringLiteral("none");
}

QCoro::Task<QString> ledgerExpand()
{
    QStringList ids;
    for (qint64 id : co_await Data::ledgerExpand(7))
        ids << QString::number(id);
    co_return ids.join(',');
}

QCoro::Task<QString> serialDash() { co_return joined(co_await Data::serialDash(2), u"Serial"); }
QCoro::Task<QString> serialReport() { co_return joined(co_await Data::serialReport("a", "b", "S1", QList<qint64>()), u"INum"); }

QCoro::Task<QString> serialSave()
{
    const auto got = co_await Data::serialSave(1, "S1", 0, false, false, false, 10, 12.5, false, false, 0);
    co_return got ? got->message().value_or("") : QStringLiteral("none");
}

// What the device holds for each read before the case runs.
void primeObject() { keep("frame:ess", R"({"ok":true,"Stocks":[{"Id":"1","Name":"dev"}]})"); }
void primeStores() { keep("frame:stores", R"([{"Slug":"a","Name":"dev"}])"); }
void primeChunked() { keepChunked("frame:chunked", R"([{"Slug":"a","Name":"dev"}])"); }
void primeCached() { keepChunked("frame:cached", R"([{"Slug":"a","Name":"dev"}])"); }
void primeCustomers() { keepChunked("customers:1", R"([{"Aid":1,"ArName":"dev"}])"); }
void primeDirectory() { keepChunked("custpick:22", R"([{"Aid":1,"Name":"dev"},{"Aid":2,"Name":"other"}])"); }
void primeEntries() { keepChunked("entryacc:3", R"([{"Aid":1,"Name":"dev"}])"); }
void primeQueue()
{
    queue("invoice", 22, "{}", 75, "dev");
    queue("customer", 0, R"({"name":"c"})", 0, "customer");
}
void primeNothing() {}

struct FrameRead {
    const char *name;
    std::string path;
    const char *reply; // the server's answer online
    void (*prime)();
    QString title;     // text key of the data's name
    QCoro::Task<QString> (*run)();
    const char *expect[conditionCount];
};

// Columns: online, offline, offline with nothing saved, network fault, HTTP error,
// session loss, empty reply, online-only user meeting a fault, online-only user offline.
const FrameRead reads[] = {
    {"one object", "Mobile/Essentials", R"({"ok":true,"Stocks":[{"Id":"1","Name":"srv"}]})", &primeObject,
     "svc.items", &throughObject,
     {"srv", "dev", "missing:svc.items", "dev", "http:500", "session lost", "none", "online only", "online only"}},
    {"plain list", "Mobile/Stores", R"({"Stores":[{"Slug":"a","Name":"srv"},{"Slug":"b","Name":"srv2"}]})",
     &primeStores, "svc.custDir", &throughArray,
     {"srv,srv2", "dev", "missing:svc.custDir", "dev", "http:500", "session lost", "", "online only", "online only"}},
    {"chunked list", "Mobile/Stores", R"({"Stores":[{"Slug":"a","Name":"srv"}]})", &primeChunked, "svc.accList",
     &throughChunked,
     {"srv", "dev", "missing:svc.accList", "dev", "http:500", "session lost", "", "online only", "online only"}},
    {"cached list", "Mobile/Stores", R"({"Stores":[{"Slug":"a","Name":"srv"}]})", &primeCached, "", &cachedList,
     {"dev", "dev", "none", "dev", "dev", "dev", "dev", "dev", "dev"}},
    {"live-only form", "Mobile/Essentials", R"({"ok":true,"Stocks":[{"Id":"1","Name":"srv"}]})", &primeNothing,
     "svc.ledger", &liveOnly,
     {"srv", "refused:svc.liveOnly", "refused:svc.liveOnly", "refused:svc.onlineDropped", "refused:svc.serverOld",
      "session lost", "none", "refused:svc.onlineDropped", "refused:svc.liveOnly"}},
    {"customers", "Accounts/CustSuppList", R"({"Rows":[{"Aid":1,"ArName":"srv"}]})", &primeCustomers,
     "svc.custList", &customers,
     {"srv", "dev", "missing:svc.custList", "dev", "http:500", "session lost", "", "online only", "online only"}},
    {"customer directory", "Documents/AccountList", R"({"Items":[{"Aid":1,"Name":"srv"}]})", &primeDirectory,
     "svc.custDir", &directory,
     {"srv", "dev,other", "missing:svc.custDir", "dev,other", "http:500", "session lost", "", "dev,other",
      "dev,other"}},
    {"customer directory search", "Documents/AccountList", R"({"Items":[{"Aid":1,"Name":"srv"}]})", &primeDirectory,
     "svc.custDir", &directorySearch,
     {"srv", "dev", "missing:svc.custDir", "dev", "http:500", "session lost", "", "dev", "dev"}},
    {"entry accounts", "Documents/EntryAccountList",
     R"({"Items":[{"Aid":1,"Name":"srv","AType":1},{"Aid":2,"Name":"hidden","AType":2},{"Aid":3,"Name":"h","AType":32}]})",
     &primeEntries, "svc.accList", &entryAccounts,
     {"srv", "dev", "missing:svc.accList", "dev", "http:500", "session lost", "", "dev", "dev"}},
    {"dashboard", "Home/DashboardData", R"({"Metrics":{"SaleCount":9}})", &primeQueue, "", &dashboard,
     {"sales:9", "sales:1", "sales:0", "sales:1", "http:500", "session lost", "none", "sales:1", "sales:1"}},
    {"daily income", "Home/DailyIncomeData", R"({"Metrics":{"Sale":500}})", &primeQueue, "", &dailyIncome,
     {"sale:500", "sale:75", "sale:0", "sale:75", "http:500", "session lost", "none", "sale:75", "sale:75"}},
    {"daily movements", "Home/DailyMoves", R"({"ok":true,"Rows":[{"Tp":22,"Doc":"srv"}]})", &primeQueue, "dm.title",
     &dailyMoves,
     {"srv", "dev", "", "dev", "refused:svc.serverOld", "session lost", "refused:Unexpected server response", "dev",
      "dev"}},
    {"account statement", "Accounts/LedgerRows", R"({"ok":true,"Rows":[],"Balance":12.5})", &primeNothing,
     "svc.ledger", &ledgerRows,
     {"balance:12.5", "refused:svc.liveOnly", "refused:svc.liveOnly", "refused:svc.onlineDropped",
      "refused:svc.serverOld", "session lost", "none", "refused:svc.onlineDropped", "refused:svc.liveOnly"}},
    {"statement sub-accounts", "Accounts/LedgerExpandAccount", R"({"Items":[{"Aid":12},{"Aid":15}]})", &primeNothing,
     "svc.ledger", &ledgerExpand,
     {"12,15", "refused:svc.liveOnly", "refused:svc.liveOnly", "refused:svc.onlineDropped", "refused:svc.serverOld",
      "session lost", "", "refused:svc.onlineDropped", "refused:svc.liveOnly"}},
    {"serial dashboard", "Mobile/SerialDash", R"({"ok":true,"Rows":[{"Serial":"srv"}]})", &primeNothing, "sn.title",
     &serialDash,
     {"srv", "refused:svc.liveOnly", "refused:svc.liveOnly", "refused:svc.onlineDropped", "refused:svc.serverOld",
      "session lost", "refused:Unexpected server response", "refused:svc.onlineDropped", "refused:svc.liveOnly"}},
    {"serial report", "Items/SerialReportRun", R"({"ok":true,"Rows":[{"INum":"srv"}]})", &primeNothing, "sr.title",
     &serialReport,
     {"srv", "refused:svc.liveOnly", "refused:svc.liveOnly", "refused:svc.onlineDropped", "refused:svc.serverOld",
      "session lost", "refused:Unexpected server response", "refused:svc.onlineDropped", "refused:svc.liveOnly"}},
    {"serial card", "Mobile/SerialSave", R"({"ok":true,"Message":"srv"})", &primeNothing, "sn.card", &serialSave,
     {"srv", "refused:svc.liveOnly", "refused:svc.liveOnly", "refused:svc.onlineDropped", "refused:svc.serverOld",
      "session lost", "none", "refused:svc.onlineDropped", "refused:svc.liveOnly"}},
};

class DataFrameTest : public FakeServerTest {
protected:
    void SetUp() override
    {
        FakeServerTest::SetUp();
        runTask(L::setLang("en"));
        signIn();
    }

    // Each case gets a scope of its own, so nothing it stores reaches another case.
    void enter(const FrameRead &read, Condition condition, int caseNo)
    {
        server.clearScripts();
        server.clearRequests();
        const bool onlineOnly = condition == OnlineOnlyFault || condition == OnlineOnlyOffline;
        const bool offline = condition == Offline || condition == OfflineNothingSaved || condition == OnlineOnlyOffline;
        signInLocally(offline, onlineOnly ? 1 : 0, QStringLiteral("case%1").arg(caseNo));
        if (condition != OfflineNothingSaved)
            read.prime();
        switch (condition) {
        case Online:
            server.script(read.path, Answer::json(read.reply));
            break;
        case NetworkFault:
        case OnlineOnlyFault:
            // Qt sends again by itself after a reset, and the reads retry: enough for all of it.
            server.script(read.path, Answer::resetBeforeHeaders(), 50);
            break;
        case HttpError:
            server.script(read.path, Answer::withStatus(500, "boom"));
            break;
        case SessionLoss:
            // The session really is gone: a write asks the heartbeat before it is sent again.
            server.dropSessions();
            server.script(read.path, Answer::redirectToLogin(), 5);
            break;
        case EmptyReply:
            server.script(read.path, Answer::empty());
            break;
        default:
            break;
        }
    }
    QString outcome(const FrameRead &read)
    {
        try {
            return runTask(read.run());
        } catch (const OfflineDataMissing &e) {
            return "missing:" + (e.title == L::t(read.title) ? read.title : e.title);
        } catch (const OnlineOnly &) {
            return "online only";
        } catch (const ServerRefusal &e) {
            for (const char *key : {"svc.liveOnly", "svc.serverOld", "svc.onlineDropped"}) {
                if (e.message == L::f(key, {L::t(read.title)}))
                    return QStringLiteral("refused:") + key;
            }
            return "refused:" + e.message;
        } catch (const SessionLost &) {
            return "session lost";
        } catch (const HttpStatusError &e) {
            return "http:" + QString::number(e.status);
        } catch (const NetFault &e) {
            return "net fault:" + e.message;
        }
    }

    FakeClock clock;
};

}

TEST_F(DataFrameTest, EveryReadUnderEveryCondition)
{
    int caseNo = 0;
    for (const FrameRead &read : reads) {
        for (int c = 0; c < conditionCount; ++c) {
            const auto condition = Condition(c);
            enter(read, condition, ++caseNo);
            const bool wasOffline = AppSession::offline();
            const std::string where = std::string(read.name) + ", " + conditionNames[c];
            EXPECT_EQ(outcome(read).toStdString(), read.expect[c]) << where;
            const bool markedOffline = condition == NetworkFault && read.run != &cachedList;
            EXPECT_EQ(AppSession::offline(), wasOffline || markedOffline) << where;
            if (wasOffline || read.run == &cachedList) {
                EXPECT_EQ(server.countOf(read.path), 0) << where << ": no request";
            }
        }
    }
}

TEST_F(DataFrameTest, AnEmptyAnswerKeepsAnObjectButStoresAnEmptyList)
{
    signInLocally(false, 0, "ali");
    primeObject();
    primeStores();
    server.script("Mobile/Essentials", Answer::empty());
    server.script("Mobile/Stores", Answer::empty());
    EXPECT_EQ(outcome(reads[0]), "none");
    EXPECT_EQ(outcome(reads[1]), "");
    AppSession::setOffline(true);
    EXPECT_EQ(outcome(reads[0]), "dev") << "the older row stays";
    EXPECT_EQ(outcome(reads[1]), "") << "an empty list is an answer, not missing data";
}

TEST_F(DataFrameTest, ScopesKeepTheirOwnRows)
{
    signInLocally(false, 0, "ali");
    EXPECT_EQ(Data::k("cats"), "demo:ali:cats");
    server.script("Mobile/Essentials", Answer::json(R"({"ok":true,"Stocks":[{"Id":"1","Name":"ali's"}]})"));
    EXPECT_EQ(outcome(reads[0]), "ali's");
    signInLocally(true, 0, "Sara");
    EXPECT_EQ(Data::k("cats"), "demo:sara:cats");
    EXPECT_EQ(outcome(reads[0]), "missing:svc.items");
}

TEST_F(DataFrameTest, MemoryCopiesAreFreshStrictlyBelowTheirAge)
{
    const QDateTime loaded = Clock::utcNow();
    EXPECT_TRUE(Data::_fresh(loaded, 180000000));
    clock.advance(179999ms);
    EXPECT_TRUE(Data::_fresh(loaded, 180000000));
    clock.advance(1ms);
    EXPECT_FALSE(Data::_fresh(loaded, 180000000));
    EXPECT_FALSE(Data::_fresh(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC), 600000000)) << "the epoch start is expired";
}
