#include "data/Data.h"
#include "data/dataservice/DataSession.h"
#include "net/Api.h"
#include "net/SessionLost.h"
#include "support/FakeServerTest.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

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

struct FrameRead {
    const char *name;
    std::string path;
    const char *reply;     // the server's answer online
    QString cacheKey;      // unscoped; empty for reads never cached
    bool chunked;
    const char *cached;    // what the device holds under the key
    QString title;         // text key of the data's name
    QCoro::Task<QString> (*run)();
    const char *expect[conditionCount];
};

const FrameRead reads[] = {
    {"one object", "Mobile/Essentials", R"({"ok":true,"Stocks":[{"Id":"1","Name":"srv"}]})", "frame:ess", false,
     R"({"ok":true,"Stocks":[{"Id":"1","Name":"dev"}]})", "svc.items", &throughObject,
     {"srv", "dev", "missing:svc.items", "dev", "http:500", "session lost", "none", "online only", "online only"}},
    {"plain list", "Mobile/Stores", R"({"Stores":[{"Slug":"a","Name":"srv"},{"Slug":"b","Name":"srv2"}]})",
     "frame:stores", false, R"([{"Slug":"a","Name":"dev"}])", "svc.custDir", &throughArray,
     {"srv,srv2", "dev", "missing:svc.custDir", "dev", "http:500", "session lost", "", "online only", "online only"}},
    {"chunked list", "Mobile/Stores", R"({"Stores":[{"Slug":"a","Name":"srv"}]})", "frame:chunked", true,
     R"([{"Slug":"a","Name":"dev"}])", "svc.accList", &throughChunked,
     {"srv", "dev", "missing:svc.accList", "dev", "http:500", "session lost", "", "online only", "online only"}},
    {"cached list", "Mobile/Stores", R"({"Stores":[{"Slug":"a","Name":"srv"}]})", "frame:cached", true,
     R"([{"Slug":"a","Name":"dev"}])", "", &cachedList,
     {"dev", "dev", "none", "dev", "dev", "dev", "dev", "dev", "dev"}},
    {"live only", "Mobile/Essentials", R"({"ok":true,"Stocks":[{"Id":"1","Name":"srv"}]})", "", false, "",
     "svc.ledger", &liveOnly,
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
        if (!read.cacheKey.isEmpty() && condition != OfflineNothingSaved)
            prime(read);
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
            server.script(read.path, Answer::redirectToLogin(), 5);
            break;
        case EmptyReply:
            server.script(read.path, Answer::empty());
            break;
        default:
            break;
        }
    }
    void prime(const FrameRead &read)
    {
        const JsonValue value = Json::parse(QByteArray(read.cached));
        if (read.chunked)
            runTask(LocalStore::setChunked(Data::k(read.cacheKey), value.list()));
        else
            runTask(LocalStore::set(Data::k(read.cacheKey), value));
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
