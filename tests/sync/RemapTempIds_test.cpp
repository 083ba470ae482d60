/*
 * Runs SyncService::remapTempIds over a table of small JSON payloads against one fixed id map.
 * Each row is parsed, rewritten in place, encoded again and compared as text, with the two result
 * flags checked beside it. Together the rows mark out where a temporary id counts: under any key
 * at the top level, but deeper down only under keys that look like an id.
 */
#include "net/Json.h"
#include "support/QtPrinters.h"
#include "sync/SyncService.h"

#include <gtest/gtest.h>

namespace {

// The customers sent so far in a push: account and item ids of operation 1, and an id at the boundary.
const SyncService::IdMap sent = {{-1000001, 12050}, {-2000001, 520}, {-900000, 777}};

struct Case {
    const char *what;
    const char *payload;
    const char *expected; // nullptr: unchanged
    // False when a place that may hold an id has a temporary one the map lacks. So -1000002 under
    // the top-level GetCSAID gives false, while the same number under GetQuant or in a plain list
    // leaves it true.
    bool allResolved;
};

}

TEST(RemapTempIds, ReplacesTemporaryIdsOnlyWhereTheyMayStand)
{
    const Case cases[] = {
        {"a top-level id", R"({"GetCSAID":-1000001})", R"({"GetCSAID":12050})", true},
        {"a top-level key of any name", R"({"Whatever":-2000001})", R"({"Whatever":520})", true},
        {"an id in a text becomes a number", R"({"GetCSMid":"-2000001"})", R"({"GetCSMid":520})", true},
        {"an id in a text with blanks", R"({"GetCSMid":" -2000001 "})", R"({"GetCSMid":520})", true},
        {"a whole real", R"({"GetCSAID":-1000001.0})", R"({"GetCSAID":12050})", true},
        {"a real with a fraction is no id", R"({"GetCSAID":-1000001.5})", nullptr, true},
        {"the first temporary id", R"({"GetCSAID":-900000})", R"({"GetCSAID":777})", true},
        {"just above it: cash, not a customer", R"({"GetCSAID":-899999})", nullptr, true},
        {"a temporary id not sent yet", R"({"GetCSAID":-1000002,"GetCSMid":-2000001})", R"({"GetCSAID":-1000002,"GetCSMid":520})",
         false},
        {"a voucher line's account", R"({"Lines":[{"GetAccount":-1000001,"GetCredit":50}]})",
         R"({"Lines":[{"GetAccount":12050,"GetCredit":50}]})", true},
        {"id-like keys inside, whatever their case", R"({"Lines":[{"CUSTOMER":-2000001,"AccDebt":"-1000001"}]})",
         R"({"Lines":[{"CUSTOMER":520,"AccDebt":12050}]})", true},
        {"deeper objects", R"({"Doc":{"Party":{"ClientId":-2000001}}})", R"({"Doc":{"Party":{"ClientId":520}}})", true},
        {"other keys inside are left, even unresolved", R"({"MatsLS":[{"GetQuant":-1000002,"GetMID":1}]})", nullptr,
         true},
        {"plain list elements are never ids", R"({"Ids":[-1000001,-1000002]})", nullptr, true},
        {"texts that are no numbers", R"({"GetNote":"-1000001 riyals","GetCSAID":"abc"})", nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const JsonValue payload = Json::parse(QByteArray(c.payload));
        const SyncService::Remapped outcome = SyncService::remapTempIds(*payload.object(), sent);
        // An unchanged row is compared with its own payload, so payload texts there must be
        // spelled just as the encoder writes them.
        const QByteArray expected(c.expected ? c.expected : c.payload);
        EXPECT_EQ(QString::fromUtf8(Json::encode(payload)), QString::fromUtf8(expected));
        // The flags are independent: the row with one known and one unknown id expects changed
        // true and allResolved false.
        EXPECT_EQ(outcome.changed, c.expected != nullptr);
        EXPECT_EQ(outcome.allResolved, c.allResolved);
    }
}
