/*
 * Exercises the calls of Api for accounts, customers, ledgers, open invoices and the figures of a
 * period against the test server of EndpointTest. The tests look at both directions: the exact
 * request that goes out, and what the caller gets back from demo data, from scripted replies of
 * odd shape and from failures. A script has to be in place before the task is run. Without one the
 * demo company answers, and a customer added there shows up in later reads of the same test.
 */
#include "core/L.h"
#include "net/AccInfo.h"
#include "net/AddCustomerResponse.h"
#include "net/Api.h"
#include "net/CustRow.h"
#include "net/DailyIncomeMetrics.h"
#include "net/DailyMoveRow.h"
#include "net/DashboardMetrics.h"
#include "net/EndpointTest.h"
#include "net/EntryAccountRow.h"
#include "net/LedgerResponse.h"
#include "net/OpenInvoicesResult.h"
#include "net/PartyRow.h"
#include "net/ResetAccounts.h"

using namespace test_support;
using fake::Answer;

namespace {

class ApiAccountsTest : public EndpointTest {};

// Compared as text, so the order of the keys and the absence of spaces count as well as the
// values. The one constant checks both the body that ledgerRows posts and the string that
// ledgerPayload returns.
const char *const ledgerJanuary =
    R"({"Aids":[7],"OppositeAccount":0,"FromDate":"2024-01-01","ToDate":"2024-01-31","Cid":0,"CurrencyMode":1,)"
    R"("Branch":0,"Delegate":0,"AllTrans":true,"PrevBalance":true,"MonthlyTotals":false,"Merge":false,)"
    R"("LedgerTotal":false,"Unposted":false,"InvDetails":false})";

}

TEST_F(ApiAccountsTest, EachCallSendsItsFieldsInOrder)
{
    // Forms write a space as + and Arabic as percent-encoded UTF-8, so Al Harbi becomes Al+Harbi.
    // Fields the caller does not pass are still sent, such as exact=0 and fav=0 for
    // entryAccountList, and an empty note goes out as note= rather than being left out.
    expectSent({
        {"entryAccountList", [] { runTask(Api::entryAccountList(QString::fromUtf8("صندوق"), 2)); }, "POST",
         "/Documents/EntryAccountList", formType, "term=%D8%B5%D9%86%D8%AF%D9%88%D9%82&exact=0&opt=2&fav=0"},
        {"accountList", [] { runTask(Api::accountList(22, "Al Harbi")); }, "POST", "/Documents/AccountList", formType,
         "tp=22&term=Al+Harbi"},
        {"customers", [] { runTask(Api::customers()); }, "POST", "/Accounts/CustSuppList", formType,
         "mtype=1&showMarket=false&delegateScope=true"},
        {"addCustomer",
         [] { runTask(Api::addCustomer("Shop 1", "011", "055", "300", "Main st.", "Riyadh", "")); }, "POST",
         "/Mobile/AddCustomer", formType,
         "name=Shop+1&phone=011&mobile=055&taxNum=300&address=Main+st.&city=Riyadh&note="},
        {"stockAccount", [] { runTask(Api::stockAccount(2)); }, "POST", "/Documents/StockAccount", formType, "wid=2"},
        {"resetAccounts", [] { runTask(Api::resetAccounts(22, 11)); }, "POST", "/Documents/ResetAccounts", formType,
         "tp=22&prop=11"},
        {"takePayInvoices", [] { runTask(Api::takePayInvoices(12002, 7, 15)); }, "POST",
         "/Documents/TakePayInvoiceList", formType, "aid=12002&tp=7&prop=15"},
        {"ledgerRows", [] { runTask(Api::ledgerRows({7}, "2024-01-01", "2024-01-31", true)); }, "POST",
         "/Accounts/LedgerRows", jsonType, ledgerJanuary},
        {"ledgerExpand", [] { runTask(Api::ledgerExpand(1200)); }, "POST", "/Accounts/LedgerExpandAccount", formType,
         "aid=1200"},
        {"dashboard", [] { runTask(Api::dashboard("2026-01-01", "2026-01-31", 0)); }, "POST", "/Home/DashboardData",
         formType, "fromDate=2026-01-01&toDate=2026-01-31&year=0&branch=0"},
        {"dailyIncome", [] { runTask(Api::dailyIncome("2026-01-05", "2026-01-05", 1)); }, "POST",
         "/Home/DailyIncomeData", formType, "fromDate=2026-01-05&toDate=2026-01-05&branch=1"},
        {"dailyMoves", [] { runTask(Api::dailyMoves("2026-01-05", "2026-01-06", 2)); }, "POST", "/Home/DailyMoves",
         formType, "fromDate=2026-01-05&toDate=2026-01-06&branch=2"},
    });
    // The printed statement carries the same request as text.
    EXPECT_EQ(Api::ledgerPayload({7}, "2024-01-01", "2024-01-31", true), ledgerJanuary);
    // Ten characters are just enough to show that no accounts gives an empty list rather than null
    // or a missing key.
    EXPECT_EQ(Api::ledgerPayload({}, "a", "b", false).left(10), R"({"Aids":[])");
}

TEST_F(ApiAccountsTest, AccountsAndCustomersOfTheDemoCompany)
{
    const QList<PartyRow> all = runTask(Api::customers());
    // The baseline for the addition below: the first id is 12001, so the sixty-first customer is
    // expected at 12061.
    ASSERT_EQ(all.size(), 60);
    EXPECT_EQ(all[0].aid(), 12001);
    EXPECT_EQ(all[0].enName(), "Mohammed Al-Otaibi Grocery");

    const QList<CustRow> found = runTask(Api::accountList(22, "Khaled"));
    ASSERT_FALSE(found.isEmpty());
    for (const CustRow &c : found)
        EXPECT_TRUE(c.js.s(u"Name").contains(QString::fromUtf8("خالد")));

    const QList<EntryAccountRow> boxes = runTask(Api::entryAccountList(QString::fromUtf8("الصندوق"), 0));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].js.i(u"Aid"), 1101);

    const auto added = runTask(Api::addCustomer(QString::fromUtf8("مؤسسة النور"), "0112223333", "0551112222",
                                                "300000000000003", "", "Jeddah", ""));
    ASSERT_TRUE(added && added->ok());
    EXPECT_EQ(added->aid(), 12061);
    EXPECT_EQ(runTask(Api::customers()).size(), 61);
    const auto refused = runTask(Api::addCustomer(" ", "", "", "", "", "", ""));
    // A blank name is turned down in a reply that is there but not ok, which differs from the
    // empty result of a call that got no usable reply.
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->ok());

    EXPECT_EQ(runTask(Api::stockAccount(2))->aid(), 1402);
    EXPECT_FALSE(runTask(Api::stockAccount(99)));
    const auto sale = runTask(Api::resetAccounts(22, 11));
    ASSERT_TRUE(sale);
    EXPECT_EQ(sale->debit()->aid(), 1101);
    EXPECT_EQ(sale->credit()->aid(), 4101);
    // For 7 and 15 the server names no credit or tax account. These come back empty, so a caller
    // has to test them before reading an id.
    const auto receipt = runTask(Api::resetAccounts(7, 15));
    EXPECT_FALSE(receipt->credit());
    EXPECT_FALSE(receipt->tax());

    // The second customer bought on account and has not paid all.
    const OpenInvoicesResult open = runTask(Api::takePayInvoices(12002, 7, 15));
    ASSERT_FALSE(open.items().isEmpty());
    EXPECT_EQ(open.delegateDays(), 30);
    EXPECT_GT(open.items()[0].remaining(), 0.0);

    const auto ledger = runTask(Api::ledgerRows({12002}, "2026-01-01", "2026-12-31", true));
    ASSERT_TRUE(ledger && ledger->ok());
    EXPECT_EQ(ledger->rows().first().getID(), -1);
    EXPECT_GT(ledger->debits(), 0.0);
    // Has to follow the addition: account 1200 expands to 61 ids, as many as customers now lists,
    // while a single customer expands to itself.
    EXPECT_EQ(runTask(Api::ledgerExpand(1200)).size(), 61);
    EXPECT_EQ(runTask(Api::ledgerExpand(12002)), QList<qint64>{12002});
}

TEST_F(ApiAccountsTest, FiguresOfAPeriod)
{
    const auto month = runTask(Api::dashboard("2026-01-01", "2026-01-31", 0));
    ASSERT_TRUE(month);
    EXPECT_EQ(month->saleCount(), 40);
    EXPECT_GT(month->saleCountTot(), 0.0);
    EXPECT_EQ(month->purchaseCount(), 0);
    // Both bounds are the same date and still give figures, so the range includes its ends.
    const auto income = runTask(Api::dailyIncome("2026-01-02", "2026-01-02", 0));
    ASSERT_TRUE(income);
    EXPECT_GT(income->sale(), 0.0);
    const QList<DailyMoveRow> moves = runTask(Api::dailyMoves("2026-01-02", "2026-01-02", 0));
    ASSERT_EQ(moves.size(), 2);
    EXPECT_EQ(moves[0].js.i(u"Tp"), 22);
    EXPECT_TRUE(runTask(Api::dailyMoves("2025-01-01", "2025-01-01", 0)).isEmpty());
}

TEST_F(ApiAccountsTest, RepliesAreReshapedAsTheScreensNeedThem)
{
    // Of the five entries just 12 and 15 survive: an id of 0, an object without Aid and a bare
    // number are dropped without failing the call.
    server.script("Accounts/LedgerExpandAccount", Answer::json(R"({"Items":[{"Aid":12},{"Aid":0},{"Aid":15},{},7]})"));
    EXPECT_EQ(runTask(Api::ledgerExpand(1)), (QList<qint64>{12, 15}));
    server.script("Accounts/LedgerExpandAccount", Answer::empty());
    EXPECT_TRUE(runTask(Api::ledgerExpand(1)).isEmpty());

    // Pairs a reply with the expected number of items and delegate days. The reader is lenient: an
    // empty body gives no items and 0 days, Items of the wrong type counts as empty, and the text
    // "12" is read as the number 12.
    const std::pair<const char *, std::pair<int, qint64>> invoices[] = {
        {R"({"Items":[],"DelegateDays":30})", {0, 30}},
        {"", {0, 0}},
        {R"({"Items":"none","DelegateDays":"12"})", {0, 12}},
        {R"({"ok":true,"Items":[{"Id":5,"Remaining":20.5},{"Id":6}],"DelegateDays":7,"Extra":1})", {2, 7}},
    };
    for (const auto &[reply, expected] : invoices) {
        server.script("Documents/TakePayInvoiceList", Answer::json(reply));
        const OpenInvoicesResult got = runTask(Api::takePayInvoices(1, 7, 15));
        EXPECT_EQ(got.items().size(), expected.first) << reply;
        EXPECT_EQ(got.delegateDays(), expected.second) << reply;
        // A new object of its own, not the reply.
        EXPECT_EQ(got.toJson()->size(), 2) << reply;
    }

    // Without a Metrics object there is no result at all, while one that holds some figures is
    // kept and the absent figure checked below reads as 0.
    server.script("Home/DashboardData", Answer::json(R"({"ok":true})"));
    EXPECT_FALSE(runTask(Api::dashboard("a", "b", 0)));
    server.script("Home/DashboardData", Answer::json(R"({"Metrics":{"SaleCount":3}})"));
    const auto partial = runTask(Api::dashboard("a", "b", 0));
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->saleCount(), 3);
    EXPECT_EQ(partial->vReceiveCountTot(), 0.0);
    // A list in place of the object counts as missing, and so does the number given for Account
    // below.
    server.script("Home/DailyIncomeData", Answer::json(R"({"Metrics":[1]})"));
    EXPECT_FALSE(runTask(Api::dailyIncome("a", "b", 0)));
    server.script("Documents/StockAccount", Answer::json(R"({"ok":true,"Account":5})"));
    EXPECT_FALSE(runTask(Api::stockAccount(1)));
    server.script("Documents/ResetAccounts", Answer::json(R"({"ok":true})"));
    EXPECT_FALSE(runTask(Api::resetAccounts(22, 11)));
    server.script("Mobile/AddCustomer", Answer::empty());
    EXPECT_FALSE(runTask(Api::addCustomer("a", "", "", "", "", "", "")));
}

TEST_F(ApiAccountsTest, DailyMovesRefusedWithTheServersWordsOrAPlainOne)
{
    struct Case {
        const char *lang, *reply;
        QString message;
    };
    // The server's message is used when it has visible text. A missing, null or blank one falls
    // back to a fixed sentence in the interface language. Rows that come without ok are refused as
    // well, and an ok of 0 counts as false.
    const Case cases[] = {
        {"en", R"({"ok":false,"Message":"X"})", "X"},
        {"en", "", "Unexpected server response"},
        {"en", R"({"ok":false})", "Unexpected server response"},
        {"en", R"({"ok":false,"Message":"  "})", "Unexpected server response"},
        {"en", R"({"Rows":[{"Tp":22}]})", "Unexpected server response"},
        {"fr", R"({"ok":0,"Message":null})", QString::fromUtf8("Réponse inattendue du serveur")},
        {"ar", "", QString::fromUtf8("رد غير متوقع من الخادم")},
    };
    for (const Case &c : cases) {
        runTask(L::setLang(c.lang));
        server.script("Home/DailyMoves", Answer::json(c.reply));
        try {
            runTask(Api::dailyMoves("a", "b", 0));
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the
            // test.
            ADD_FAILURE() << "no refusal for " << c.reply;
        } catch (const ServerRefusal &refusal) {
            EXPECT_EQ(refusal.message, c.message) << c.reply;
        }
    }
}

TEST_F(ApiAccountsTest, NoFailureIsCaughtHere)
{
    // Each lambda reports whether the call gave an empty result. No row below expects
    // Outcome::Nothing, so an error swallowed into an empty list or a null object fails the test.
    const auto entry = [] { return runTask(Api::entryAccountList("", 0)).isEmpty(); };
    const auto parties = [] { return runTask(Api::customers()).isEmpty(); };
    const auto add = [] { return !runTask(Api::addCustomer("a", "", "", "", "", "", "")); };
    const auto ledger = [] { return !runTask(Api::ledgerRows({1}, "a", "b", false)); };
    const auto invoices = [] { return runTask(Api::takePayInvoices(1, 7, 15)).items().isEmpty(); };
    const auto moves = [] { return runTask(Api::dailyMoves("a", "b", 0)).isEmpty(); };
    expectRules({
        {"Documents/EntryAccountList", entry, serverError(), Outcome::Http},
        {"Documents/EntryAccountList", entry, dropped(), Outcome::Fault},
        {"Accounts/CustSuppList", parties, lost(), Outcome::Lost},
        {"Mobile/AddCustomer", add, dropped(), Outcome::Fault},
        {"Mobile/AddCustomer", add, serverError(), Outcome::Http},
        {"Accounts/LedgerRows", ledger, lost(), Outcome::Lost},
        {"Documents/TakePayInvoiceList", invoices, serverError(), Outcome::Http},
        {"Home/DailyMoves", moves, dropped(), Outcome::Fault},
        {"Home/DailyMoves", moves, Answer::json("not json"), Outcome::Refusal},
    });
    // A new customer is not sent twice by a retry.
    server.clearRequests();
    // Three dropped answers are prepared so that a retry would find one waiting and raise the
    // count above 1. After a drop the caller cannot know whether the customer was stored, and
    // sending again could create it twice. The rules above already posted to this path, hence the
    // clearing first.
    server.script("Mobile/AddCustomer", dropped(), 3);
    EXPECT_THROW(runTask(Api::addCustomer("a", "", "", "", "", "", "")), NetFault);
    EXPECT_EQ(server.countOf("Mobile/AddCustomer"), 1);
}
