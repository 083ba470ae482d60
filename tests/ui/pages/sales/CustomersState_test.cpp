/*
 * Checks the rules of CustomersState on rows built from JSON, with no page or server: which
 * balance is shown and how queued documents change it, how names and phones fall back, and how the
 * filter matches. The tests set the state's fields directly and then call its methods.
 */
#include "ui/pages/sales/CustomersState.h"

#include "core/L.h"
#include "net/Js.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using test_support::runTask;

namespace {

PartyRow rowOf(const char *json) { return PartyRow(Js::parse(QByteArray(json))); }

}

TEST(CustomersStateTest, TheBalanceIsTheListedOneElseTheAccountsAndOfflineAddsTheQueueToEveryRow)
{
    const PartyRow listed = rowOf(R"({"Aid":5,"Balance":-20.5,"AccBalance":99})");
    // A listed balance of 0 counts as missing, so 1234.5 is taken from AccBalance. The row above
    // keeps its own -20.5 although AccBalance says 99.
    const PartyRow accountOnly = rowOf(R"({"Aid":6,"Balance":0,"AccBalance":1234.5})");
    const PartyRow untouched = rowOf(R"({"Aid":7})");
    CustomersState s;
    EXPECT_EQ(s.balanceText(listed), "-20.50");
    EXPECT_EQ(s.balanceText(accountOnly), "1,234.50");
    s.effects = {{6, 100}};
    EXPECT_EQ(s.balanceText(accountOnly), "1,234.50") << "online the queue is already on the server";
    s.offline = true;
    // Offline the queued effect is added, 1234.5 + 100 = 1334.5. The row below has neither a
    // balance nor an effect, and still shows zero with the mark.
    EXPECT_EQ(s.balanceText(accountOnly), "≈ 1,334.50");
    EXPECT_EQ(s.balanceText(untouched), "≈ 0.00");
    EXPECT_DOUBLE_EQ(s.balanceOf(listed), -20.5);
}

TEST(CustomersStateTest, NamesAndPhonesFallBackToTheOtherField)
{
    // Blank text counts as missing: a mobile of one space gives way to the phone "011". An empty
    // English name gives the Arabic one, even under "fr".
    struct Case {
        const char *json, *lang, *name, *phone;
    } cases[] = {
        {R"({"ArName":"عميل","EnName":"Client","Mobile":"0501","Phone":"011"})", "ar", "عميل", "0501"},
        {R"({"ArName":"عميل","EnName":"Client","Mobile":" ","Phone":"011"})", "en", "Client", "011"},
        {R"({"ArName":" ","EnName":"Client"})", "ar", "Client", ""},
        {R"({"ArName":"عميل","EnName":""})", "fr", "عميل", ""},
        {R"({})", "en", "", ""},
    };
    for (const Case &c : cases) {
        runTask(L::setLang(c.lang));
        const PartyRow row = rowOf(c.json);
        EXPECT_EQ(CustomersState::nameOf(row), QString::fromUtf8(c.name)) << c.json;
        EXPECT_EQ(CustomersState::phoneOf(row), QString::fromUtf8(c.phone)) << c.json;
    }
}

TEST(CustomersStateTest, EveryWordOfTheFilterMustStandInOneOfTheSearchedFields)
{
    CustomersState s;
    s.allRows = {rowOf(R"({"Aid":1,"ArName":"متجر النور","EnName":"Noor Shop","No":"C501","Mobile":"0551234"})"),
                 rowOf(R"({"Aid":2,"EnName":"Noor Market","Phone":"0119876","TaxNum":"300555"})"),
                 rowOf(R"({"Aid":3,"EnName":"Falcon","City":"noor"})")};
    // The state is captured by reference, so each call lists the rows left by the latest filter.
    const auto ids = [&s] {
        QList<qint64> found;
        for (const PartyRow &row : s.rows)
            found << row.aid();
        return found;
    };
    s._filter("  ");
    EXPECT_EQ(ids(), (QList<qint64>{1, 2, 3}));
    s._filter("noor 1234");
    EXPECT_EQ(ids(), QList<qint64>{1}) << "the name holds one word, the mobile the other";
    s._filter("NOOR");
    EXPECT_EQ(ids(), (QList<qint64>{1, 2})) << "any case; the city is not searched";
    s._filter("c501");
    EXPECT_EQ(ids(), QList<qint64>{1});
    s._filter("300555 0119");
    EXPECT_EQ(ids(), QList<qint64>{2});
    // A negative id is not enough: -1000001 is a customer still to be pushed, but -899999 is not.
    EXPECT_TRUE(CustomersState::notPushed(rowOf(R"({"Aid":-1000001})")));
    EXPECT_FALSE(CustomersState::notPushed(rowOf(R"({"Aid":-899999})")));
}
