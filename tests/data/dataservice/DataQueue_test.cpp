/*
 * Checks the offline half of the data service: how a save becomes a queued operation and how a
 * queued service action is played onto the cached visit. The session is signed in offline and
 * there is no server, so results are read back from the local store in a temporary directory.
 * Service action tests first store a visit and a visit list, apply an action by number, then read
 * both again, because the two copies must agree. Payload values pass through readers that accept
 * numbers sent as text.
 */
#include "data/Data.h"
#include "data/OnlineOnly.h"
#include "data/dataservice/DataSession.h"
#include "net/Json.h"
#include "net/SaveResponse.h"
#include "net/SrvVisitDataResp.h"
#include "net/SrvVisitsResp.h"
#include "support/FakeClock.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"
#include "sync/SyncService.h"

#include <gtest/gtest.h>

using namespace test_support;

namespace {

class DataQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        signInLocally(true);
        // The context object ends the connection when it is destroyed. It is declared after the
        // counter and so goes first, which means a late signal cannot touch a dead counter.
        QObject::connect(&SyncService::changed(), &Pinger::pinged, &context, [this] { ++changes; });
    }
    // Two parts share VpID 12 so that a removal by id can be seen to take both, and visit 40 is
    // there to show that a neighbouring row stays as it was.
    void cacheVisit()
    {
        runTask(LocalStore::set(Data::k("srvvisit:41"), Json::parse(R"({"Visit":{"VisStatus":1,"HasSign":false,
            "Parts":[{"VpID":12,"Code":"A"},{"VpID":13,"Code":"B"},{"VpID":12,"Code":"C"}]}})")));
        runTask(LocalStore::set(Data::k("srvvisits"), Json::parse(R"({"Rows":[{"VisID":40,"Status":1},
            {"VisID":41,"Status":1,"StatusText":"Scheduled"}]})")));
    }
    // Reads the store anew at each call, so a check sees what was written and not an older copy.
    // The visit must be cached, as the result is dereferenced unchecked.
    SrvVisitInfo visit() { return *SrvVisitDataResp(Js(runTask(LocalStore::getMap(Data::k("srvvisit:41"))))).visit(); }
    // Position 0 is visit 40 and position 1 is visit 41, the one that act changes.
    SrvVisitRow listRow(int at)
    {
        return SrvVisitsResp(Js(runTask(LocalStore::getMap(Data::k("srvvisits"))))).rows()[at];
    }
    void act(qint64 action, const char *payload) { runTask(Data::_srvMutateCache(41, action, objectOf(payload))); }

    TempDataDir dir;
    FakeClock clock;
    int changes = 0;
    QObject context;
};

}

TEST_F(DataQueueTest, TolerantNumberReaders)
{
    struct Case {
        const char *json;
        qint64 whole;
        double real;
    };
    // Whole numbers are cut towards zero, so -7.9 gives -7. Text must be a whole number to count
    // as one: "4.5" reads as 0 whole but 4.5 real. 1e30 does not fit 64 bits and gives 0 instead
    // of overflowing.
    const Case cases[] = {
        {"7", 7, 7}, {"7.9", 7, 7.9}, {"-7.9", -7, -7.9}, {"\"42\"", 42, 42}, {"\"4.5\"", 0, 4.5},
        {"\" 12 \"", 12, 12}, {"\"abc\"", 0, 0}, {"true", 0, 0}, {"null", 0, 0}, {"[1]", 0, 0}, {"1e30", 0, 1e30},
    };
    for (const Case &c : cases) {
        const JsonValue v = Json::parse(QByteArray(c.json));
        EXPECT_EQ(Data::payloadInt(v), c.whole) << c.json;
        EXPECT_EQ(Data::_dbl(v), c.real) << c.json;
    }
}

TEST_F(DataQueueTest, AQueuedSaveIsStoredAsMadeAndAnsweredInTheServerShape)
{
    runTask(L::setLang("en"));
    auto payload = objectOf(R"({"GetCSAID":501,"GetTotal":2.0,"MatsLS":[{"Qty":1}]})");
    const SaveResponse answer = runTask(Data::_enqueue("invoice", payload, 22, 4, "Sale 1", 115.5));
    EXPECT_TRUE(answer.ok());
    EXPECT_TRUE(answer.queued());
    EXPECT_EQ(answer.message(), "No server connection — saved on the device and will sync automatically when online");
    EXPECT_EQ(SyncService::pendingCount(), 1);
    // At least one signal is required, not exactly one, so extra signals do not break the test.
    EXPECT_GE(changes, 1);

    const QList<PendingOp> ops = runTask(LocalStore::pending("demo:ali"));
    ASSERT_EQ(ops.size(), 1);
    EXPECT_EQ(answer.id(), ops[0].id) << "the answer's id is the operation's";
    EXPECT_EQ(ops[0].kind, "invoice");
    EXPECT_EQ(ops[0].tp, 22);
    EXPECT_EQ(ops[0].prop, 4);
    EXPECT_EQ(ops[0].descr, "Sale 1");
    EXPECT_EQ(ops[0].total, 115.5);
    // The total must still read 2.0 and not 2, so the text sent later is the one the user's save
    // produced.
    EXPECT_EQ(ops[0].payloadJson, R"({"GetCSAID":501,"GetTotal":2.0,"MatsLS":[{"Qty":1}]})");
    EXPECT_EQ(ops[0].attempts, 0);
    EXPECT_FALSE(ops[0].lastError.has_value());
    EXPECT_EQ(ops[0].createdAt.local(), clock.now());
}

TEST_F(DataQueueTest, ASaveThatMayHaveReachedTheServerIsQueuedMarked)
{
    runTask(L::setLang("fr"));
    // The last argument says that the request may have reached the server.
    const SaveResponse answer = runTask(Data::_enqueue("takepay", objectOf("{}"), 7, 1, "V", 10, true));
    EXPECT_TRUE(answer.queued());
    const QList<PendingOp> ops = runTask(LocalStore::pending("demo:ali"));
    ASSERT_EQ(ops.size(), 1);
    EXPECT_TRUE(ops[0].outcomeUnknown());
    EXPECT_TRUE(ops[0].rejected()) << "it waits for the user";
    EXPECT_TRUE(ops[0].errorText().startsWith("Envoyée au serveur sans réponse")) << ops[0].errorText().toStdString();
    EXPECT_EQ(answer.message(), ops[0].errorText()) << "the user is told at once";
}

TEST_F(DataQueueTest, AnOnlineOnlyUserQueuesNothing)
{
    // Work mode 1 is what makes the user online-only here; the same call with mode 0 would queue.
    signInLocally(true, 1);
    EXPECT_THROW(runTask(Data::_enqueue("invoice", objectOf("{}"), 22, 1, "x", 1)), OnlineOnly);
    EXPECT_TRUE(runTask(LocalStore::pending("demo:ali")).isEmpty());
}

TEST_F(DataQueueTest, QueuedServiceActionsChangeTheCachedVisitAndList)
{
    runTask(L::setLang("en"));
    cacheVisit();
    // Action 1 moves the status from 1 to 2 in the visit and in its list row, and the row's text
    // follows.
    act(1, "{}");
    EXPECT_EQ(visit().visStatus(), 2);
    EXPECT_EQ(listRow(1).status(), 2);
    EXPECT_EQ(listRow(1).statusText(), "In progress");
    EXPECT_EQ(listRow(0).status(), 1) << "only the visit's own row";

    act(2, R"({"steps":[{"StepID":1,"Done":true}]})");
    EXPECT_EQ(visit().steps().size(), 1);
    // A payload of the wrong type must not wipe the step stored just before.
    act(2, R"({"steps":"not a list"})");
    EXPECT_EQ(visit().steps().size(), 1);

    // Text is turned into its real type: "2.5" becomes 2.5 and "true" becomes true. With no name
    // given the code serves as the name, and the new part has VpID 0.
    act(3, R"({"code":"X-9","qty":"2.5","price":4,"chargeable":"true"})");
    const SrvPartRow part = visit().parts().last();
    EXPECT_EQ(part.js.encode(), R"({"VpID":0,"Code":"X-9","ItemName":"X-9","Qty":2.5,"Price":4.0,"Chargeable":true})");

    act(4, "{}");
    const JsonListPtr photos = visit().rawList(u"Photos");
    ASSERT_EQ(photos->size(), 1u);
    EXPECT_EQ(Js::of(photos->front()).encode(), R"({"AtID":0,"FileName":"photo.jpg","Dt":"2026-03-14 09:30"})");

    act(5, "{}");
    EXPECT_TRUE(visit().hasSign());

    // Before this the parts are A(12), B(13), C(12) and X-9(0). Removing "12" takes A and C, which
    // leaves B and X-9.
    act(7, R"({"vp":"12"})");
    ASSERT_EQ(visit().parts().size(), 2);
    EXPECT_EQ(visit().parts()[0].js.s(u"Code"), "B");
    // An id of 0, or none, must remove nothing; otherwise it would match X-9, whose own VpID is 0.
    act(7, R"({"vp":0})");
    act(7, "{}");
    EXPECT_EQ(visit().parts().size(), 2);
}

TEST_F(DataQueueTest, AFinishedVisitIsDoneOnlyWithResult3)
{
    runTask(L::setLang("en"));
    struct Case {
        const char *payload;
        qint64 status;
    };
    for (const Case &c : {Case{R"({"result":3})", 6}, Case{R"({"result":"3"})", 6}, Case{R"({"result":1})", 3},
                          Case{R"({"result":2})", 3}, Case{R"({"result":4})", 3}, Case{"{}", 3}}) {
        // Cached again for each case, so a status left by the previous case cannot make this one
        // pass.
        cacheVisit();
        act(6, c.payload);
        EXPECT_EQ(visit().visStatus(), c.status) << c.payload;
        EXPECT_EQ(listRow(1).status(), c.status) << c.payload;
        EXPECT_EQ(listRow(1).statusText(), "Done") << c.payload;
    }
}

TEST_F(DataQueueTest, AnActionOnAVisitNotCachedChangesNothing)
{
    // An action must not create a visit that was not cached, as that would be a record with
    // nothing but a status.
    act(1, "{}");
    EXPECT_TRUE(runTask(LocalStore::get(Data::k("srvvisit:41"))).isNull());
    // Parts is text here, so there is no list to add to, and the stored visit has to stay exactly
    // as it is.
    runTask(LocalStore::set(Data::k("srvvisit:41"), Json::parse(R"({"Visit":{"Parts":"odd"}})")));
    act(3, R"({"code":"A"})");
    EXPECT_EQ(Js(runTask(LocalStore::getMap(Data::k("srvvisit:41")))).encode(), R"({"Visit":{"Parts":"odd"}})");
}
