/*
 * Tests the calls for stock transfers, technician visits and the visit log. The transfer and log
 * calls send forms while the service calls send JSON, and much of the first half is about how
 * values are written in each. The longer tests follow a document through the server: a visit is
 * started, filled, signed and finished, then read again, and a logged visit is saved and searched
 * by date. The last test counts the attempts per path when the connection keeps dropping.
 */
#include "net/Api.h"
#include "net/EndpointTest.h"
#include "net/Js.h"
#include "net/OkResponse.h"
#include "net/SaveResponse.h"
#include "net/SrvProfileResp.h"
#include "net/SrvVisitDataResp.h"
#include "net/SrvVisitInfo.h"
#include "net/SrvVisitsResp.h"
#include "net/TransferBookInfo.h"
#include "net/TransferDoc.h"
#include "net/TransferRow.h"
#include "net/TransferUsersInfo.h"
#include "net/VisitRow.h"

#include <cmath>
#include <limits>

using namespace test_support;
using fake::Answer;

namespace {

class ApiTransfersVisitsTest : public EndpointTest {};

// The note holds an ampersand, an equals sign and spaces, which would break a form if they were
// not escaped. The same payload serves the test that reads the note back.
JsonObjectPtr visitPayload()
{
    return Js::build({{"aid", 12003}, {"number", ""}, {"name", QString::fromUtf8("بقالة خالد")},
                      {"vdate", "2026-02-20 10:15"}, {"state", 2}, {"location", "24.7136,46.6753"},
                      {"note", "a&b = c"}})
        .map();
}

}

TEST_F(ApiTransfersVisitsTest, EachCallSendsItsFieldsInOrder)
{
    const JsonObjectPtr start = Js::build({{"id", 9101}, {"lat", 24.7136}, {"lng", 0.0}}).map();
    // The number 0.0 keeps its decimal part in JSON, as lng shows. visitSave takes an object as
    // well but sends it as a form, in the order of its keys. Calls without arguments still send a
    // body where JSON is used, namely {}, while the form of transferUsers is empty.
    expectSent({
        {"transferRead", [] { runTask(Api::transferRead(7001)); }, "POST", "/Mobile/TransferRead", formType, "rid=7001"},
        {"transferInbox", [] { runTask(Api::transferInbox(1)); }, "POST", "/Mobile/TransferInbox", formType, "box=1"},
        {"transferUsers", [] { runTask(Api::transferUsers()); }, "POST", "/Mobile/TransferUsers", formType, ""},
        {"transferBook", [] { runTask(Api::transferBook(17)); }, "POST", "/Mobile/TransferBook", formType, "prop=17"},
        {"srvVisitData", [] { runTask(Api::srvVisitData(9101)); }, "POST", "/Service/VisitData", jsonType,
         R"({"id":9101})"},
        {"srvMyVisits", [] { runTask(Api::srvMyVisits()); }, "POST", "/Service/MyVisits", jsonType, "{}"},
        {"srvProfile", [] { runTask(Api::srvProfile()); }, "POST", "/Service/TechProfile", jsonType, "{}"},
        {"srvPost", [start] { runTask(Api::srvPost("Service/VisitStart", start)); }, "POST", "/Service/VisitStart",
         jsonType, R"({"id":9101,"lat":24.7136,"lng":0.0})"},
        {"visitSave", [] { runTask(Api::visitSave(visitPayload())); }, "POST", "/Mobile/VisitSave", formType,
         "aid=12003&number=&name=%D8%A8%D9%82%D8%A7%D9%84%D8%A9+%D8%AE%D8%A7%D9%84%D8%AF&vdate=2026-02-20+10%3A15"
         "&state=2&location=24.7136%2C46.6753&note=a%26b+%3D+c"},
        {"visitsList", [] { runTask(Api::visitsList("2026-01-22", "2026-02-21")); }, "POST", "/Mobile/VisitsList",
         formType, "from=2026-01-22&to=2026-02-21"},
    });
}

TEST_F(ApiTransfersVisitsTest, VisitFieldsAreWrittenAsTheServerReadsThem)
{
    const JsonObjectPtr payload = Js::build({{"a", 24.5}, {"b", 3.0}, {"c", true}, {"d", nullptr}, {"e", JsonList::create()}}).map();
    // The list is filled through the pointer held in the payload, after the object was built.
    payload->find(u"e")->list()->assign({JsonValue(1), JsonValue(2)});
    const QByteArray before = Json::encode(JsonValue(payload));
    runTask(Api::visitSave(payload));
    // One field for each kind: 3.0 loses its decimals, true gets a capital letter, null becomes
    // empty text but keeps its key, and the list is written as the JSON [1,2] and then escaped.
    EXPECT_EQ(server.requests().back().body, "a=24.5&b=3&c=True&d=&e=%5B1%2C2%5D");
    // The caller's payload stays as it was, kinds and all.
    EXPECT_EQ(Json::encode(JsonValue(payload)), before);

    // Text passes unchanged, whole reals lose their decimal part, negative zero its sign, and 1e15
    // is written out without an exponent. An object becomes its JSON text.
    const std::pair<JsonValue, const char *> values[] = {
        {nullptr, ""},
        {true, "True"},
        {false, "False"},
        {"text as is", "text as is"},
        {qint64(-5), "-5"},
        {5.0, "5"},
        {-12.0, "-12"},
        {-0.0, "0"},
        {2.5, "2.5"},
        {0.1, "0.1"},
        {1e15, "1000000000000000"},
        {Js::build({{"k", 1}}).map(), R"({"k":1})"},
    };
    for (const auto &[value, text] : values)
        EXPECT_EQ(Api::dotNetText(value), QString::fromUtf8(text)) << text;
}

TEST_F(ApiTransfersVisitsTest, TransfersOfTheDemoCompany)
{
    const auto doc = runTask(Api::transferRead(7001));
    ASSERT_TRUE(doc);
    // A document can come without a header, so this is asserted before the header is read.
    ASSERT_TRUE(doc->header());
    EXPECT_EQ(doc->header()->s(u"Num"), "301");
    EXPECT_EQ(doc->lines().size(), 2);
    EXPECT_EQ(TransferDoc::lineCu(doc->lines()[0]), 1.0);

    // The argument picks the side: 0 gives the transfers sent to the user, 1 those the user sent.
    const QList<TransferRow> sentToMe = runTask(Api::transferInbox(0));
    const QList<TransferRow> sentByMe = runTask(Api::transferInbox(1));
    ASSERT_EQ(sentToMe.size(), 3);
    ASSERT_EQ(sentByMe.size(), 3);
    EXPECT_EQ(sentByMe[0].fUser(), QString::fromUtf8("مدير النظام"));
    EXPECT_GT(sentByMe[0].total(), 0.0);

    const auto users = runTask(Api::transferUsers());
    ASSERT_TRUE(users);
    EXPECT_EQ(users->users().size(), 2);
    const auto book = runTask(Api::transferBook(17));
    ASSERT_TRUE(book);
    EXPECT_TRUE(book->noPriceEdit());
    EXPECT_EQ(book->widT(), 2);
    // The server has no transfer book under 11, which gives an empty optional.
    EXPECT_FALSE(runTask(Api::transferBook(11)));

    server.script("Mobile/TransferInbox", Answer::empty());
    // For the inbox an empty body is no rows; for the single document below it is an empty
    // optional.
    EXPECT_TRUE(runTask(Api::transferInbox(1)).isEmpty());
    server.script("Mobile/TransferRead", Answer::empty());
    EXPECT_FALSE(runTask(Api::transferRead(1)));
    server.script("Mobile/TransferBook", Answer::json(R"({"ok":true})"));
    // An ok without the book itself is not enough to return one.
    EXPECT_FALSE(runTask(Api::transferBook(17)));
}

TEST_F(ApiTransfersVisitsTest, AServiceVisitFromStartToFinish)
{
    const auto profile = runTask(Api::srvProfile());
    ASSERT_TRUE(profile);
    EXPECT_TRUE(profile->isTech());
    const auto mine = runTask(Api::srvMyVisits());
    ASSERT_TRUE(mine);
    ASSERT_EQ(mine->rows().size(), 3);
    EXPECT_EQ(mine->rows()[0].status(), 1);

    // All of these act on visit 9101, and the server keeps the result of each. The read after the
    // loop therefore sees them together: one part, one photo, a signature and the status 3.
    const struct {
        const char *path;
        JsonObjectPtr body;
    } actions[] = {
        {"Service/VisitStart", Js::build({{"id", 9101}, {"lat", 0.0}, {"lng", 0.0}}).map()},
        {"Service/VisitAddPart", Js::build({{"id", 9101}, {"code", "P-9"}, {"qty", 2.0}, {"price", 15.0},
                                            {"chargeable", true}, {"note", ""}}).map()},
        {"Service/VisitAddPhoto", Js::build({{"id", 9101}, {"data", "AAAA"}, {"name", "front.jpg"}, {"kind", 2}}).map()},
        {"Service/VisitSign", Js::build({{"id", 9101}, {"data", "AAAA"}, {"name", "Omar"}}).map()},
        {"Service/VisitFinish", Js::build({{"id", 9101}, {"result", 1}, {"dept", 0}, {"nextDate", ""}, {"note", ""},
                                           {"lat", 0.0}, {"lng", 0.0}}).map()},
    };
    for (const auto &a : actions) {
        const auto done = runTask(Api::srvPost(a.path, a.body));
        ASSERT_TRUE(done) << a.path;
        EXPECT_TRUE(done->ok()) << a.path;
    }
    const auto data = runTask(Api::srvVisitData(9101));
    ASSERT_TRUE(data && data->visit());
    const SrvVisitInfo visit = *data->visit();
    EXPECT_EQ(visit.visStatus(), 3);
    EXPECT_TRUE(visit.hasSign());
    // Asserted, because the part is indexed here and again for its id in the deletion below.
    ASSERT_EQ(visit.parts().size(), 1);
    EXPECT_EQ(visit.parts()[0].code(), "P-9");
    EXPECT_EQ(visit.photos().size(), 1);
    EXPECT_EQ(data->depts().size(), 2);

    // The server assigns the id of a part, so it has to be taken from the visit just read.
    const auto gone = runTask(Api::srvPost("Service/VisitDeletePart",
                                           Js::build({{"id", 9101}, {"vp", visit.parts()[0].vpID()}}).map()));
    EXPECT_TRUE(gone->ok());
    // Asks the server again, since the local visit was read before the deletion.
    EXPECT_TRUE(runTask(Api::srvVisitData(9101))->visit()->parts().isEmpty());
    const auto unknown = runTask(Api::srvPost("Service/VisitStart", Js::build({{"id", 1}}).map()));
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(unknown->ok());
    // For an unknown visit there is a reply, but no visit in it, so both levels need a check.
    EXPECT_FALSE(runTask(Api::srvVisitData(1))->visit());
}

TEST_F(ApiTransfersVisitsTest, TheVisitLogKeepsWhatWasSaved)
{
    const auto saved = runTask(Api::visitSave(visitPayload()));
    ASSERT_TRUE(saved && saved->ok());
    // The saved visit is dated 10:15 on this day and is found with the same day as start and end,
    // so the end day counts in full.
    const QList<VisitRow> visits = runTask(Api::visitsList("2026-02-20", "2026-02-20"));
    ASSERT_EQ(visits.size(), 1);
    EXPECT_EQ(visits[0].vid(), saved->id());
    EXPECT_EQ(visits[0].state(), 2);
    // The special characters have come through the form and back unchanged.
    EXPECT_EQ(visits[0].note(), "a&b = c");
    // The nine visits of the month include the one saved above.
    EXPECT_EQ(runTask(Api::visitsList("2026-02-01", "2026-02-28")).size(), 9);
    server.script("Mobile/VisitsList", Answer::empty());
    EXPECT_TRUE(runTask(Api::visitsList("a", "b")).isEmpty());
}

TEST_F(ApiTransfersVisitsTest, NoFailureIsCaughtAndWritesAreSentOnce)
{
    // As in the other endpoint tests, true stands for a call that returned nothing.
    const auto read = [] { return !runTask(Api::transferRead(7001)); };
    const auto inbox = [] { return runTask(Api::transferInbox(1)).isEmpty(); };
    const auto visit = [] { return !runTask(Api::srvVisitData(9101)); };
    const auto action = [] { return !runTask(Api::srvPost("Service/VisitSign", Js::build({{"id", 9101}}).map())); };
    const auto save = [] { return !runTask(Api::visitSave(visitPayload())); };
    expectRules({
        {"Mobile/TransferRead", read, serverError(), Outcome::Http},
        {"Mobile/TransferInbox", inbox, dropped(), Outcome::Fault},
        {"Service/VisitData", visit, lost(), Outcome::Lost},
        {"Service/VisitSign", action, dropped(), Outcome::Fault},
        {"Mobile/VisitSave", save, serverError(), Outcome::Http},
    });
    // The number is how many requests a dropped connection may cause. Reading is not enough to
    // earn a retry: transferRead gets one attempt, while the inbox and the visit list get three.
    const std::pair<const char *, int> tries[] = {{"Mobile/TransferRead", 1}, {"Mobile/TransferInbox", 3},
                                                  {"Service/VisitSign", 1}, {"Mobile/VisitSave", 1},
                                                  {"Service/MyVisits", 3}};
    // Paired with the table above by position, so both have to be extended together, along with
    // the bound of the loop.
    const std::function<void()> calls[] = {
        [] { runTask(Api::transferRead(1)); }, [] { runTask(Api::transferInbox(1)); },
        [] { runTask(Api::srvPost("Service/VisitSign", JsonObject::create())); },
        [] { runTask(Api::visitSave(visitPayload())); }, [] { runTask(Api::srvMyVisits()); }};
    for (int i = 0; i < 5; ++i) {
        server.clearRequests();
        // Three faults are enough for the calls that try three times, so none of them gets through
        // to a normal reply.
        server.script(tries[i].first, dropped(), 3);
        EXPECT_THROW(calls[i](), NetFault) << tries[i].first;
        // A call with a single attempt leaves two of the three faults unused. They are removed so
        // that no later request meets them.
        server.clearScripts();
        EXPECT_EQ(server.countOf(tries[i].first), tries[i].second) << tries[i].first;
    }
}
