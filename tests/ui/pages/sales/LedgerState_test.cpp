/*
 * Tests the statement's state without widgets: its starting values, what a run sends and keeps,
 * and the static helpers that dress the rows. A run turns the account into a list of ids, asks the
 * server for the rows and stores the rows, totals and payload. It also notes which account and
 * dates it was made for; the summary depends on these still being the current ones, while the
 * print title uses the noted account. The fixed clock makes the default range predictable.
 */
#include "ui/pages/sales/LedgerState.h"

#include "core/Fmt.h"
#include "net/Api.h"
#include "fake_server/Answer.h"
#include "net/LedgerResponse.h"
#include "support/FakeClock.h"
#include "ui/pages/stock/StockSession.h"
#include "ui_kit/C.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

LedgerRow rowOf(const char *json) { return LedgerRow(Js::parse(QByteArray(json))); }

class LedgerStateTest : public StockSessionTest {
protected:
    // Needs a request already sent, since back() on an empty list is undefined. Each use comes
    // after a run.
    QJsonObject lastBody() { return server.requestsTo("Accounts/LedgerRows").back().json(); }

    FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 30))};
};

}

TEST_F(LedgerStateTest, OpensWithoutAnAccountOnTheYearToDateAndNothingRun)
{
    const LedgerState s({});
    EXPECT_EQ(s.aid, 0);
    EXPECT_EQ(s.accName, "");
    EXPECT_EQ(s.from, QDate(2026, 1, 1)) << "the signed-in year's start";
    EXPECT_EQ(s.to, QDate(2026, 3, 14));
    // Unset rows mean that nothing has been run. A run that brings nothing leaves an empty list
    // instead, and only then is there a text to show.
    EXPECT_FALSE(s.rows);
    EXPECT_EQ(s.emptyText, "");
    EXPECT_FALSE(s.payload);
    EXPECT_TRUE(s.canPrintInvoice) << "the admin";
    EXPECT_EQ(s.balance(), 0);
}

TEST_F(LedgerStateTest, AGroupAccountAsksForTheSubAccountsTheServerListsAndKeepsItsTotals)
{
    LedgerState s({.aid = 1200, .accName = QStringLiteral("Customers")});
    // Dates other than the defaults, so that the request can only match if the state's own range
    // was sent.
    s.from = QDate(2026, 1, 3);
    s.to = QDate(2026, 1, 20);
    runTask(s._run());
    const QJsonObject sent = lastBody();
    const QJsonArray aids = sent.value("Aids").toArray();
    ASSERT_EQ(aids.size(), 60);
    EXPECT_EQ(aids.first().toInteger(), 12001);
    EXPECT_EQ(aids.last().toInteger(), 12060);
    EXPECT_EQ(sent.value("FromDate").toString(), "2026-01-03");
    EXPECT_EQ(sent.value("ToDate").toString(), "2026-01-20");

    QList<qint64> ids;
    for (const auto &aid : aids)
        ids << aid.toInteger();
    // This local hides the fixture's server for the rest of the test. lastBody() is a member and
    // still reads the fixture's.
    const auto server = runTask(Api::ledgerRows(ids, "2026-01-03", "2026-01-20", false));
    ASSERT_TRUE(server && server->ok());
    ASSERT_TRUE(s.rows);
    EXPECT_EQ(s.rows->size(), server->rows().size());
    // Totals of zero on both sides would match even if the state had kept nothing, so the server's
    // must be above zero.
    EXPECT_GT(server->debits(), 0);
    EXPECT_DOUBLE_EQ(s.debits(), server->debits());
    EXPECT_DOUBLE_EQ(s.credits(), server->credits());
    EXPECT_DOUBLE_EQ(s.balance(), server->balance());
    EXPECT_EQ(s.emptyText, L::t("led.noRows"));
    EXPECT_EQ(s.payload, Api::ledgerPayload(ids, "2026-01-03", "2026-01-20", false));

    LedgerState alone({.aid = 12002});
    runTask(alone._run());
    EXPECT_EQ(lastBody().value("Aids").toArray(), QJsonArray{12002}) << "an account without sub-accounts goes alone";
}

TEST_F(LedgerStateTest, TheSummaryAndThePrintCarryTheLastRunsAccountAndAreRefusedOnceTheAccountOrDatesMove)
{
    LedgerState s({.aid = 12002, .accName = QStringLiteral("Noor Shop"), .mobile = QStringLiteral("0501")});
    EXPECT_FALSE(s.summary()) << "nothing run yet";
    runTask(s._run());
    const std::optional<QString> summary = s.summary();
    ASSERT_TRUE(summary);
    // Spelled out in full because this is the text that gets sent: name, range and the three
    // totals, one to a line, with the amounts formatted as on the page.
    EXPECT_EQ(*summary, "Noor Shop\nFrom 2026-01-01 To 2026-03-14\nDebit: " + Fmt::n(s.debits()) + "\nCredit: "
                            + Fmt::n(s.credits()) + "\nBalance: " + Fmt::n(s.balance()));
    const QString runTotals = Fmt::n(s.balance());

    s.aid = 12005; // another account picked, not run
    s.accName = QStringLiteral("Falcon Market");
    EXPECT_FALSE(s.summary());
    EXPECT_EQ(s.printTitle(), L::t("led.title") + ": Noor Shop") << "the print is the last run's statement";
    // The refusal is a comparison with the last run and not a flag that stays set, so putting back
    // the account, or the dates further down, makes the summary available without another run.
    s.aid = 12002;
    s.accName = QStringLiteral("Noor Shop");
    EXPECT_TRUE(s.summary());
    s.from = QDate(2026, 2, 1);
    EXPECT_FALSE(s.summary()) << "other dates";
    s.from = QDate(2026, 1, 1);
    ASSERT_TRUE(s.summary());
    EXPECT_TRUE(s.summary()->endsWith(runTotals));

    // A refused answer still sets the rows, to an empty list, and gives its own text, which
    // differs from the one for a statement without lines. The totals are left as they were.
    server.script("Accounts/LedgerRows", fake::Answer::json(R"({"ok":false})"));
    runTask(s._run());
    EXPECT_EQ(s.emptyText, L::t("led.fetchFail"));
    EXPECT_TRUE(s.rows && s.rows->isEmpty());
    EXPECT_EQ(Fmt::n(s.balance()), runTotals) << "a refused run keeps the totals shown";
}

TEST_F(LedgerStateTest, MovementStripesSkipSummaryLinesAndOnlyInvoicesThatMayBePrintedAreMarked)
{
    const QList<LedgerRow> rows{rowOf(R"({"GetID":-1})"), rowOf(R"({"GetID":1})"), rowOf(R"({"GetID":2})"),
                                rowOf(R"({"GetID":-3})"), rowOf(R"({"GetID":3})"), rowOf(R"({"GetID":-2})")};
    // Lines with a negative id get no stripe and are not counted. Of the six rows the movements
    // are 1, 2 and 3, which get false, true and false; the -3 between 2 and 3 does not shift the
    // pattern.
    EXPECT_EQ(LedgerState::stripes(rows), (QList<bool>{false, false, true, false, false, false}));
    EXPECT_EQ(C::statementGround(-2), QColor::fromRgba(0xFFFFD700));
    EXPECT_FALSE(C::statementGround(-7));

    // A line can be printed when its id is positive, it has a document id and its type is 22 or
    // 20. The last three cases each break one of these conditions: type 7, document id 0 and line
    // id -2.
    struct Case {
        const char *json;
        bool printable;
    } cases[] = {
        {R"({"GetID":5,"GetIID":5001,"GetTP":22})", true},  {R"({"GetID":5,"GetIID":5001,"GetTP":20})", true},
        {R"({"GetID":5,"GetIID":5001,"GetTP":7})", false},  {R"({"GetID":5,"GetIID":0,"GetTP":22})", false},
        {R"({"GetID":-2,"GetIID":5001,"GetTP":22})", false},
    };
    LedgerState admin({});
    for (const Case &c : cases)
        EXPECT_EQ(admin._printable(rowOf(c.json)), c.printable) << c.json;

    // A new state is made after the sign-in, and the row is one the admin could print, so only the
    // user explains the refusal.
    signInWithKey("rep1", "1111", "77");
    const LedgerState rep({});
    EXPECT_FALSE(rep._printable(rowOf(cases[0].json))) << "the rep may not print ledger invoices";
    // A note of blanks counts as no note, and the statement text takes its place.
    EXPECT_EQ(LedgerState::statementOf(rowOf(R"({"GetNote":" ","GetStatment":"Sale 12"})")), "Sale 12");
    // Only the ends of the joined text are trimmed. "Sale", a space and " 12 " give "Sale  12",
    // with both inner spaces kept.
    EXPECT_EQ(LedgerState::documentOf(rowOf(R"({"GetTransType":"Sale","GetNumber":" 12 "})")), "Sale  12");
}
