/*
 * Checks how often a request is sent when its connection breaks, and that a write's body arrives
 * unchanged. Each test signs in, scripts the fake server's answer for one path and makes the call.
 * It then compares what the caller got with the requests the server recorded.
 */
#include "net/Api.h"
#include "net/Js.h"
#include "net/Json.h"
#include "net/NetFault.h"
#include "net/PingResponse.h"
#include "support/FakeServerTest.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using test_support::runTask;

namespace {

class WriteDeliveryTest : public test_support::FakeServerTest {};

JsonObjectPtr invoice(int lines)
{
    auto payload = JsonObject::create();
    payload->insert("GetINum", "17");
    auto list = JsonList::create();
    for (int i = 0; i < lines; ++i) {
        auto line = JsonObject::create();
        line->insert("Mid", i);
        // Each of these letters takes two bytes in UTF-8, so a length counted in characters would
        // not match the encoded body. With 4000 lines the notes alone hold 160,000 letters.
        line->insert("Note", QString(40, QChar(u'ب')));
        list->push_back(JsonValue(line));
    }
    payload->insert("MatsLS", JsonValue(list));
    return payload;
}

}

// The server got the write and the connection broke before its answer: the write is
// not sent again by the network stack, and the caller learns that it went out.
TEST_F(WriteDeliveryTest, AWriteWhoseConnectionBrokeAfterArrivingIsNotSentAgain)
{
    signIn();
    server.script("Documents/SaveDataInvoice", fake::Answer::resetBeforeHeaders());
    try {
        runTask(Api::postJson("Documents/SaveDataInvoice", invoice(3)));
        FAIL() << "a broken write must fail";
    } catch (const NetFault &fault) {
        EXPECT_TRUE(fault.requestSent) << "the request had fully left";
        EXPECT_FALSE(fault.isTimeout);
    }
    // The count is the server's own, so a silent resend would show here even though the caller saw
    // a single failure.
    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 1);
}

TEST_F(WriteDeliveryTest, ReadsMayStillBeSentAgain)
{
    signIn();
    server.script("Mobile/Ping", fake::Answer::resetBeforeHeaders());
    EXPECT_TRUE(runTask(Api::ping())->ok());
    // The reset ping and the one that was answered make two; the lower bound leaves room for more.
    EXPECT_GE(server.countOf("Mobile/Ping"), 2);
}

TEST_F(WriteDeliveryTest, WritesArriveWhole)
{
    signIn();
    server.script("Documents/SaveDataInvoice", fake::Answer::json(R"({"ok":true,"Id":5})"), 3);
    for (int lines : {0, 1, 4000}) {
        SCOPED_TRACE(lines);
        // Emptying the record on each pass lets the check below expect exactly one request.
        server.clearRequests();
        const JsonObjectPtr payload = invoice(lines);
        const auto reply = runTask(Api::postJson("Documents/SaveDataInvoice", payload));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->i(u"Id"), 5);
        const auto seen = server.requestsTo("Documents/SaveDataInvoice");
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].bodyBytes(), Json::encode(JsonValue(payload)));
        EXPECT_TRUE(seen[0].cookie(".ASPXAUTH").has_value()) << "the session goes with every write";
    }
}
