/*
 * Covers the calls for serial numbers: the report, the dashboard, saving, and the number format
 * they share. The demo data is used for a full round, in which a serial is saved to another place
 * and then found there, and scripted replies are used for refusals. The two reads throw
 * ServerRefusal when the reply is not ok, whereas serialSave hands the refusal back as a value, so
 * callers have to treat them differently.
 */
#include "core/L.h"
#include "net/Api.h"
#include "net/EndpointTest.h"
#include "net/OkResponse.h"
#include "net/SerialDashRow.h"
#include "net/SerialReportRow.h"

#include <cmath>
#include <limits>

using namespace test_support;
using fake::Answer;

namespace {

class ApiSerialsTest : public EndpointTest {};

}

TEST_F(ApiSerialsTest, EachCallSendsItsFieldsInOrder)
{
    // The report takes four values from the caller and fills the remaining fields with zeros and
    // false, and an empty type list is still sent as []. In the same way tp=0 and oType=37 are
    // written by the calls themselves. Cost 10.0 goes out as 10 and price 12.75 unchanged.
    expectSent({
        {"serialReportRun without types", [] { runTask(Api::serialReportRun("2026-01-01", "2026-02-28", "SR240", {})); },
         "POST", "/Items/SerialReportRun", jsonType,
         R"({"Year":0,"Branch":0,"Curr":0,"Stock":0,"Mid":0,"Serial":"SR240","From":"2026-01-01","To":"2026-02-28",)"
         R"("HideZero":false,"MergeSerial":false,"Types":[]})"},
        {"serialReportRun with a type", [] { runTask(Api::serialReportRun("a", "b", "", {20})); }, "POST",
         "/Items/SerialReportRun", jsonType,
         R"({"Year":0,"Branch":0,"Curr":0,"Stock":0,"Mid":0,"Serial":"","From":"a","To":"b",)"
         R"("HideZero":false,"MergeSerial":false,"Types":[20]})"},
        {"serialDash", [] { runTask(Api::serialDash(1)); }, "POST", "/Mobile/SerialDash", formType, "wid=1&tp=0"},
        // Each flag in its own place: blocked, changeBlocked, changeHide, changePrice and hide all differ.
        {"serialSave",
         [] { runTask(Api::serialSave(6001, "SR 240000", 3302, true, false, true, 10.0, 12.75, false, true, 2)); },
         "POST", "/Mobile/SerialSave", formType,
         "id=6001&serial=SR+240000&oid=3302&oType=37&changeBlocked=false&blocked=true&changeHide=true&hide=true"
         "&changePrice=false&cost=10&price=12.75&loc=2"},
    });
}

TEST_F(ApiSerialsTest, RealsAreWrittenInTheirShortestForm)
{
    // The expected text is the shortest that reads back as the same double, so 0.1 + 0.2 keeps its
    // 17 digits. There is no exponent even for 1e21, no trailing .0, and negative zero loses its
    // sign.
    const std::pair<double, const char *> cases[] = {
        {12.0, "12"}, {12.5, "12.5"}, {12.75, "12.75"}, {0.0, "0"}, {-0.0, "0"}, {-3.0, "-3"},
        {0.1 + 0.2, "0.30000000000000004"}, {1e21, "1000000000000000000000"}, {123456789.125, "123456789.125"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(Api::invariant(value), text) << text;
    // For a value that is not a number just some text is required, not a particular one.
    EXPECT_FALSE(Api::invariant(std::numeric_limits<double>::quiet_NaN()).isEmpty());
}

TEST_F(ApiSerialsTest, SerialsOfTheDemoCompany)
{
    const QList<SerialDashRow> main = runTask(Api::serialDash(1));
    ASSERT_EQ(main.size(), 6);
    // Kept as a copy, since its id and serial are needed for the save and for the search
    // afterwards.
    const SerialDashRow first = main[0];
    EXPECT_EQ(first.loc(), 1);
    EXPECT_TRUE(first.price()->contains('.'));

    // Changes the cost, the price and the hidden flag and moves the serial to place 2, all in one
    // call. The checks below read these back from the dashboard of that place.
    const auto saved = runTask(Api::serialSave(first.id(), *first.serial(), 0, false, false, true, 99.0, 120.5, true,
                                               true, 2));
    ASSERT_TRUE(saved && saved->ok());
    const QList<SerialDashRow> van = runTask(Api::serialDash(2));
    // Found by id, because the position in the other list is not known beforehand.
    const auto moved = std::find_if(van.begin(), van.end(), [&](const SerialDashRow &r) { return r.id() == first.id(); });
    ASSERT_NE(moved, van.end());
    EXPECT_EQ(moved->isHide(), 1);
    EXPECT_EQ(moved->cost(), 99.0);
    EXPECT_EQ(moved->price(), "120.5");
    // An id the server does not have is answered with ok() false and does not throw.
    EXPECT_FALSE(runTask(Api::serialSave(1, "x", 0, false, false, false, 0, 0, false, false, 1))->ok());

    const QList<SerialReportRow> history = runTask(Api::serialReportRun("2026-01-01", "2026-12-31", "SR240037", {}));
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].qtyIn(), 1.0);
    // The same search with one type in the list gives one of the two rows, so the empty list above
    // means no filter.
    EXPECT_EQ(runTask(Api::serialReportRun("2026-01-01", "2026-12-31", "SR240037", {31})).size(), 1);
}

TEST_F(ApiSerialsTest, ReadsRefusedWithTheServersWordsOrAPlainOne)
{
    struct Case {
        const char *lang, *reply;
        QString message;
    };
    // A message from the server is passed on as it is. Without one the caller gets a plain
    // sentence in the current language. The last case has rows but no ok, and that counts as a
    // refusal too.
    const Case cases[] = {
        {"en", R"({"ok":false})", "Unexpected server response"},
        {"ar", R"({"ok":false})", QString::fromUtf8("رد غير متوقع من الخادم")},
        {"fr", R"({"ok":false})", QString::fromUtf8("Réponse inattendue du serveur")},
        {"en", "", "Unexpected server response"},
        {"en", R"({"ok":false,"Message":"Y"})", "Y"},
        {"en", R"({"Rows":[]})", "Unexpected server response"},
    };
    const std::pair<const char *, std::function<void()>> reads[] = {
        {"Mobile/SerialDash", [] { runTask(Api::serialDash(1)); }},
        {"Items/SerialReportRun", [] { runTask(Api::serialReportRun("a", "b", "", {})); }},
    };
    for (const auto &[path, read] : reads) {
        for (const Case &c : cases) {
            // Set before the read, because the wording is expected in the language of the case.
            runTask(L::setLang(c.lang));
            server.script(path, Answer::json(c.reply));
            try {
                read();
                ADD_FAILURE() << path << " gave rows for " << c.reply;
            } catch (const ServerRefusal &refusal) {
                EXPECT_EQ(refusal.message, c.message) << path << " " << c.reply;
            }
        }
    }
    // With ok true a missing list simply means no rows, so the read does not throw.
    server.script("Mobile/SerialDash", Answer::json(R"({"ok":true})"));
    EXPECT_TRUE(runTask(Api::serialDash(1)).isEmpty());
    server.script("Mobile/SerialSave", Answer::empty());
    // An empty reply, which makes the reads throw, gives an empty optional here.
    EXPECT_FALSE(runTask(Api::serialSave(1, "x", 0, false, false, false, 0, 0, false, false, 1)));
}

TEST_F(ApiSerialsTest, FailuresReachTheCaller)
{
    const auto dash = [] { return runTask(Api::serialDash(1)).isEmpty(); };
    const auto report = [] { return runTask(Api::serialReportRun("a", "b", "", {})).isEmpty(); };
    const auto save = [] { return !runTask(Api::serialSave(6001, "x", 0, false, false, false, 0, 0, false, false, 1)); };
    expectRules({
        {"Mobile/SerialDash", dash, dropped(), Outcome::Fault},
        {"Items/SerialReportRun", report, serverError(), Outcome::Http},
        {"Items/SerialReportRun", report, lost(), Outcome::Lost},
        {"Mobile/SerialSave", save, dropped(), Outcome::Fault},
    });
    // The dashboard is a read, so a dropped connection is tried three times in all. The save goes
    // out once, as a repeat could store it twice.
    EXPECT_EQ(server.countOf("Mobile/SerialDash"), 3);
    EXPECT_EQ(server.countOf("Mobile/SerialSave"), 1);
}
