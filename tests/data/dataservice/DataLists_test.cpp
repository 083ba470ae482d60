/*
 * Checks how the data service keeps party lists and queued sales in step, against a fake server.
 * The first three tests start coroutines side by side and let them compete for one balance lock;
 * what each saw is written to a shared run record and read once both are done. The later tests
 * fetch online, then go offline or reset memory and ask again, so the answer has to come from the
 * store. Each balance check rests on one sum: the stored balance plus the effects of sales that it
 * does not yet contain.
 */
#include "data/Data.h"
#include "data/BalanceGuard.h"
#include "data/OfflineDataMissing.h"
#include "data/dataservice/DataSession.h"
#include "net/Api.h"
#include "net/CustRow.h"
#include "net/EntryAccountRow.h"
#include "net/HttpStatusError.h"
#include "net/Json.h"
#include "net/PartyRow.h"
#include "net/PingResponse.h"
#include "net/SaveResponse.h"
#include "support/FakeClock.h"
#include "support/FakeServerTest.h"
#include "support/RunTask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace test_support;
using fake::Answer;

namespace {

// The customer 12001 and the net 10 match the row and the step of 10 in serveOneCustomer, so one
// accepted sale moves that balance from 100 to 110.
const char *const creditSale = R"({"GetTp":22,"GetPropID":1,"GetCSAID":12001,"GetTotalNet":10,"GetHowBill":2,)"
                               R"("MatsLS":[{"GetMID":1,"GetQuant":1}]})";

// What the test's stand-in for the push saw while it held the balance lock.
struct PushRun {
    PendingOp op;
    fake::Server *server = nullptr;
    bool acquired = false, done = false;
    // Read right after the lock is taken, so it tells whether a fetch that held the lock earlier
    // had stored its list before letting go.
    bool listStoredBeforeIt = false;
    // Starts at -1 so that a push that failed before counting is not mistaken for one that counted
    // 0 fetches.
    int listFetchesWhileSending = -1;
    std::exception_ptr error;
};

// One operation sent and confirmed under the balance lock, as the push does it.
QCoro::Task<> pushOne(std::shared_ptr<PushRun> run)
{
    // The guard lives inside the try block, so the lock is given back on success and on failure
    // alike, before done is set.
    try {
        const BalanceGuard lock = co_await Data::balanceAcquire();
        run->acquired = true;
        run->listStoredBeforeIt = co_await LocalStore::getList(Data::k("customers:1")) != nullptr;
        const JsonObjectPtr payload = Json::parse(run->op.payloadJson.toUtf8()).object();
        co_await Api::saveInvoice(payload);
        // Counted after the sale is answered and before it is confirmed, while the lock is still
        // held. A fetch that ignored the lock would show up here.
        run->listFetchesWhileSending = run->server->countOf("Accounts/CustSuppList");
        co_await Data::confirmPushed(run->op, payload);
    } catch (...) {
        run->error = std::current_exception();
    }
    // Set after an error too; otherwise finish would wait until its time-out and the real error
    // would stay hidden.
    run->done = true;
}

// Notes its id when it takes the lock and the negative id just before it gives it back.
QCoro::Task<> holdAcrossACall(std::vector<int> *order, int id)
{
    // The guard lasts to the end of the body, so the negative id is noted while the lock is still
    // held.
    const BalanceGuard held = co_await Data::balanceAcquire();
    order->push_back(id);
    // The network call suspends this coroutine while it holds the lock, which gives the other
    // waiters a chance to run and break in if the lock let them.
    co_await Api::ping();
    order->push_back(-id);
}

struct ListRun {
    QList<PartyRow> rows;
    bool done = false;
    std::exception_ptr error;
};

// Wraps the fetch so that a test can start it without awaiting it. Rows and error go to the shared
// record, which stays alive as long as either side uses it.
QCoro::Task<> fetchCustomers(std::shared_ptr<ListRun> run)
{
    try {
        run->rows = co_await Data::customers();
    } catch (...) {
        run->error = std::current_exception();
    }
    run->done = true;
}

class DataListsTest : public AdminSessionTest {
protected:
    // The server's balance of the one customer counts every sale it has accepted.
    void serveOneCustomer()
    {
        server.route("Accounts/CustSuppList", fake::Access::Session, [](fake::Call &call) {
            // Worked out anew for each request: 100 with no sale received, 100 + 10 * 1 = 110
            // after one. The balance in a reply therefore shows whether the fetch came before or
            // after the sale.
            const double balance = 100 + 10 * call.server.countOf("Documents/SaveDataInvoice");
            const QJsonObject row{{"Aid", 12001}, {"ArName", "Khaled"}, {"AccBalance", balance}};
            return Answer::json(QJsonDocument(QJsonObject{{"Rows", QJsonArray{row}}}).toJson().toStdString());
        });
    }
    PendingOp queuedSale()
    {
        queue("invoice", 22, creditSale, 10);
        // value(0) gives a default operation instead of reading past the end if nothing was
        // queued.
        return runTask(LocalStore::pending(AppSession::scope())).value(0);
    }
    // The balance a screen shows offline: the stored one and the effects not in it.
    double shownBalance()
    {
        // Offline, the list comes from the store, so reading it here cannot refresh the balance
        // under test. The session is put back online before the sum is returned.
        AppSession::setOffline(true);
        const QList<PartyRow> rows = runTask(Data::customers());
        const Data::Effects effects = runTask(Data::pendingBalanceEffects("customers:1"));
        AppSession::setOffline(false);
        // The sum is 110 + 0 when the stored list already has the sale, and 100 + 10 when the sale
        // came later. Counting it twice would give 120, losing it 100.
        return rows.value(0, PartyRow(Js())).accBalance() + effects.value(12001);
    }
    void finish(const std::shared_ptr<PushRun> &push, const std::shared_ptr<ListRun> &list)
    {
        // A failed assertion leaves this helper but not the test that called it, so the checks
        // after finish still run.
        ASSERT_TRUE(waitUntil([&] { return push->done && list->done; }));
        // An error of the push is raised before one of the fetch; if both failed, the push's is
        // the one reported.
        if (push->error)
            std::rethrow_exception(push->error);
        if (list->error)
            std::rethrow_exception(list->error);
    }
    static QStringList names(const QList<CustRow> &rows)
    {
        QStringList out;
        for (const CustRow &row : rows)
            out << row.name().value_or("");
        return out;
    }

    FakeClock clock;
};

}

TEST_F(DataListsTest, AListFetchWaitsForAPushBeingConfirmed)
{
    serveOneCustomer();
    auto push = std::make_shared<PushRun>();
    push->op = queuedSale();
    push->server = &server;
    auto list = std::make_shared<ListRun>();
    // A QCoro task runs at once up to its first real wait, so with the lock free it is already
    // taken when pushOne returns. Starting the fetch first would test the opposite order.
    QCoro::Task<> pushing = pushOne(push);
    ASSERT_TRUE(push->acquired);
    QCoro::Task<> fetching = fetchCustomers(list);
    finish(push, list);

    EXPECT_EQ(push->listFetchesWhileSending, 0) << "the list was not asked for while the sale was being sent";
    EXPECT_EQ(list->rows.value(0, PartyRow(Js())).accBalance(), 110) << "the server's list already has the sale";
    // The list was stored after one confirmed push, so its mark is 1 and that push is not added
    // again to the 110.
    EXPECT_EQ(runTask(Data::_balanceMark("customers:1")), 1);
    EXPECT_TRUE(runTask(LocalStore::pending(AppSession::scope())).isEmpty());
    EXPECT_EQ(shownBalance(), 110) << "the sale is counted once";
}

TEST_F(DataListsTest, APushWaitsForAListFetchToBeStoredWithItsMark)
{
    serveOneCustomer();
    auto push = std::make_shared<PushRun>();
    push->op = queuedSale();
    push->server = &server;
    auto list = std::make_shared<ListRun>();
    QCoro::Task<> fetching = fetchCustomers(list);
    // The fetch must hold the lock from its first step, before its request is answered; otherwise
    // the push started next could slip in between.
    ASSERT_TRUE(Data::balanceHeld());
    QCoro::Task<> pushing = pushOne(push);
    EXPECT_FALSE(push->acquired) << "the lock is the list's until it is stored";
    finish(push, list);

    EXPECT_TRUE(push->listStoredBeforeIt);
    EXPECT_EQ(list->rows.value(0, PartyRow(Js())).accBalance(), 100);
    // The list carries mark 0 while the ledger has reached 1. The sale is newer than the stored
    // balance, so its 10 is added to 100.
    EXPECT_EQ(runTask(Data::_balanceMark("customers:1")), 0);
    EXPECT_EQ(runTask(Data::_ledger()).last, 1);
    EXPECT_EQ(shownBalance(), 110) << "the sale pushed after the fetch still counts, once";
    EXPECT_FALSE(Data::balanceHeld());
}

TEST_F(DataListsTest, TheLockIsFreeAgainAfterAFailedFetchAndWaitersRecheck)
{
    server.script("Accounts/CustSuppList", Answer::withStatus(500));
    // The error has to reach the caller and the lock still has to come free, or later pushes and
    // fetches would wait for good.
    EXPECT_THROW(runTask(Data::customers()), HttpStatusError);
    EXPECT_FALSE(Data::balanceHeld());

    // Three waiters on one holder: each wakes, only one takes it at a time.
    BalanceGuard first = runTask(Data::balanceAcquire());
    std::vector<int> order;
    // The test itself holds the lock, so all three stop at the acquire and the order stays empty.
    QCoro::Task<> a = holdAcrossACall(&order, 1), b = holdAcrossACall(&order, 2), c = holdAcrossACall(&order, 3);
    EXPECT_TRUE(order.empty());
    first.release();
    // The second release must do nothing: by then the lock may belong to a waiter, and freeing it
    // again would let two in together.
    first.release();
    ASSERT_TRUE(waitUntil([&] { return order.size() == 6; }));
    // Each id must be followed directly by its own negative, as in 1, -1, 2, -2. An overlap such
    // as 1, 2, -1, -2 fails at once, since 1 is not -2 negated. Which waiter goes first is left
    // open.
    for (size_t i = 0; i < order.size(); i += 2)
        EXPECT_EQ(order[i], -order[i + 1]) << "one holder at a time";
    EXPECT_FALSE(Data::balanceHeld());
}

TEST_F(DataListsTest, TheDirectoryOfASalesReturnIsTheSalesOne)
{
    const QList<CustRow> online = runTask(Data::accountList(23, ""));
    ASSERT_FALSE(online.isEmpty());
    const auto sent = server.requestsTo("Documents/AccountList");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("tp"), "23") << "the server is asked with the type as given";
    EXPECT_EQ(sent[0].field("term"), "");
    // Type 23 was asked for, yet the list is stored under 22, so both types share one cached
    // directory and either can be read offline after the other was fetched.
    EXPECT_EQ(runTask(LocalStore::getList(Data::k("custpick:22"))) != nullptr, true);
    ASSERT_TRUE(Data::peekAccountList(22));
    EXPECT_EQ(Data::peekAccountList(23)->size(), online.size());

    AppSession::setOffline(true);
    EXPECT_EQ(names(runTask(Data::accountList(23, "   "))), names(online)) << "blanks alone are no search";
    EXPECT_EQ(runTask(Data::accountList(22, "")).size(), online.size());
}

TEST_F(DataListsTest, OfflineSearchNeedsEveryWordInSomeField)
{
    // The third row has no Code and a null Phone, so the search also has to cope with absent
    // fields.
    auto rows = JsonList::create();
    for (const char *row : {R"({"Aid":1,"Name":"Salem GROCERY","No":"C1","Code":"A-7","Phone":"0551"})",
                            R"({"Aid":2,"Name":"Salem Bakery","No":"C2","Code":"B-8","Phone":"0662"})",
                            R"({"Aid":3,"Name":"Omar","No":"C3","Phone":null})"})
        rows->push_back(Json::parse(QByteArray(row)));
    runTask(Data::_putBalanceList("custpick:22", rows));
    AppSession::setOffline(true);
    // Words split at blanks and tabs, case is ignored, and each word may match a different field.
    // "salem 055" finds the first row through Name and Phone, while "grocery" and "0662" sit in
    // different rows and so find nothing.
    const std::pair<const char *, const char *> searches[] = {
        {"salem 055", "Salem GROCERY"}, {"grocery\t0662", ""}, {"SALEM", "Salem GROCERY,Salem Bakery"},
        {"b-8", "Salem Bakery"},        {"c3", "Omar"},        {"omar 0", ""},
    };
    for (const auto &[term, expected] : searches)
        EXPECT_EQ(names(runTask(Data::accountList(22, term))).join(','), expected) << term;
    // With no fields at all, an empty word still counts as found and a real word does not.
    EXPECT_TRUE(Data::tokenHas("", {}));
    EXPECT_FALSE(Data::tokenHas("x", {}));
}

TEST_F(DataListsTest, EntryListsNeverHoldAccountsOfType2Or32)
{
    const char *reply = R"({"Items":[{"Aid":1,"Name":"Cash box","AType":1},{"Aid":2,"Name":"Cash group","AType":2},)"
                        R"({"Aid":3,"Name":"Cash total","AType":32}]})";
    for (const char *term : {"", "cash"}) {
        // Scripted anew in each pass, so both the full list and the search receive the unwanted
        // types and must drop them.
        server.script("Documents/EntryAccountList", Answer::json(reply));
        const QList<EntryAccountRow> rows = runTask(Data::entryAccountList(term, 4));
        ASSERT_EQ(rows.size(), 1) << term;
        EXPECT_EQ(rows[0].aid(), 1) << term;
    }
    EXPECT_EQ(server.requestsTo("Documents/EntryAccountList").back().field("opt"), "4");
    AppSession::setOffline(true);
    EXPECT_EQ(runTask(Data::entryAccountList("", 4)).size(), 1) << "stored without them";
    // Lists are kept per option: storing option 4 does not answer for option 1, which offline has
    // nothing to show.
    EXPECT_THROW(runTask(Data::entryAccountList("", 1)), OfflineDataMissing);
}

TEST_F(DataListsTest, PeeksKnowOnlyWhatThisRunFetched)
{
    auto rows = JsonList::create();
    rows->push_back(Json::parse(R"({"Aid":5,"Name":"Kept","AType":1})"));
    // This writes the store without a fetch, so a peek that fell back to the store would wrongly
    // find the row.
    runTask(Data::_putBalanceList("entryacc:3", rows));
    EXPECT_FALSE(Data::peekEntryList(3)) << "cached, but not fetched in this run";
    runTask(Data::entryAccountList("", 3));
    ASSERT_TRUE(Data::peekEntryList(3));
    signInLocally(false, 0, "sara");
    EXPECT_FALSE(Data::peekEntryList(3)) << "another scope";
}

TEST_F(DataListsTest, CreditLimitsComeFromTheSalesDirectory)
{
    server.script("Documents/AccountList",
                  Answer::json(R"({"Items":[{"Aid":7,"Name":"a","CreditLimit":5000.0},{"Aid":8,"Name":"b"}]})"));
    // An unknown limit is an empty value, not 0, and asking for it must not start a download.
    EXPECT_EQ(runTask(Data::creditLimitOf(7)), std::nullopt) << "nothing fetched or cached yet";
    runTask(Data::accountList(22, ""));
    EXPECT_EQ(runTask(Data::creditLimitOf(7)), 5000.0);
    EXPECT_EQ(runTask(Data::creditLimitOf(8)), std::nullopt) << "no limit sent";
    EXPECT_EQ(runTask(Data::creditLimitOf(0)), std::nullopt);
    // Drops what is held in memory, so the next answer can come just from the stored directory.
    Data::resetForTest();
    EXPECT_EQ(runTask(Data::creditLimitOf(7)), 5000.0) << "from the cached directory";
    EXPECT_EQ(server.countOf("Documents/AccountList"), 1) << "never from the network";
}
