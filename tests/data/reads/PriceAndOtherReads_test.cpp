/*
 * Checks what the Data reads answer online, after a failed or refused request, and offline. The
 * usual path is to read once online so that a copy is stored, then script a bad answer or switch
 * the session offline and read again. Request counts on the fake server show whether a read went
 * out at all. The reads differ in how they fall back: item prices give nothing when an online
 * request fails, while rates, balances and essentials return to the stored copy.
 */
#include "ReadsFixture.h"

#include "data/LocalStore.h"
#include "data/OfflineDataMissing.h"
#include "net/AccInfo.h"
#include "net/EssentialsInfo.h"
#include "net/VisitRow.h"
#include "print/NetFormat.h"
#include "support/FakeClock.h"

using namespace std::chrono_literals;
using test_support::runTask;

namespace {

// The fake clock lets a test pass the ten minutes a list is kept without waiting. It is made after
// the base set-up and destroyed before the base tear-down, so neither of those runs under it.
class PriceReads : public test_support::ReadsFixture {
protected:
    void SetUp() override
    {
        ReadsFixture::SetUp();
        clock = std::make_unique<test_support::FakeClock>();
    }
    void TearDown() override
    {
        clock.reset();
        ReadsFixture::TearDown();
    }
    std::unique_ptr<test_support::FakeClock> clock;
};

TEST_F(PriceReads, ItemPricesFollowTheServerOnlineAndTheCacheOffline)
{
    const auto prices = runTask(Data::itemPricesMap(1, 1));
    ASSERT_TRUE(prices);
    EXPECT_EQ(prices->size(), 2500);
    EXPECT_GT(prices->value(1001), 0.0);
    runTask(Data::itemPricesMap(1, 1));
    EXPECT_EQ(server.countOf("Mobile/ItemPrices"), 1) << "kept for ten minutes";

    // Online but the server cannot be reached: no prices, though a list is cached.
    clock->advance(601s);
    // The 601 seconds are one more than the ten minutes, so this read has to go out again and
    // meets the reset connection.
    server.script("Mobile/ItemPrices", fake::Answer::resetBeforeHeaders(), 10);
    EXPECT_FALSE(runTask(Data::itemPricesMap(1, 1)));
    server.clearScripts();

    goOffline();
    const auto offline = runTask(Data::itemPricesMap(1, 1));
    ASSERT_TRUE(offline);
    EXPECT_EQ(*offline, *prices);
    EXPECT_FALSE(runTask(Data::itemPricesMap(2, 1))) << "another list was never cached";
}

TEST_F(PriceReads, RatePricesAreKeptAndFallBackToTheCache)
{
    const auto rates = runTask(Data::ratePricesMap(1, 1));
    ASSERT_TRUE(rates);
    EXPECT_DOUBLE_EQ(rates->value(1001).rate, 3.75);
    runTask(Data::ratePricesMap(1, 1));
    EXPECT_EQ(server.countOf("Mobile/RatePrices"), 1);
    runTask(Data::ratePricesMap(1, 1, true));
    EXPECT_EQ(server.countOf("Mobile/RatePrices"), 2) << "fresh always asks";

    // A server without the endpoint: the cached rates.
    clock->advance(601s);
    // The kept rates have run out, so the request goes out, gets the 404 and is answered from the
    // stored copy. List 2 below has no such copy and gives nothing.
    server.script("Mobile/RatePrices", fake::Answer::withStatus(404), 5);
    const auto cached = runTask(Data::ratePricesMap(1, 1));
    ASSERT_TRUE(cached);
    EXPECT_DOUBLE_EQ(cached->value(1001).price, rates->value(1001).price);
    server.script("Mobile/RatePrices", fake::Answer::withStatus(404), 5);
    EXPECT_FALSE(runTask(Data::ratePricesMap(2, 1, true)));

    // The rates drive the book's rule.
    const BookDefaults book(Js::build({{"RateBase", 1}, {"MainRate", 3.75}, {"RateRef", 3.75}, {"Fld2", 2}}));
    const auto rule = RatePricing::of(book, *rates);
    const double dollars = rates->value(1001).price;
    // Main rate and reference are both 3.75 and so is the item's own rate, so the conversion
    // multiplies by 1. With factor 1 and no percentage only the rounding to 2 decimals is left.
    EXPECT_DOUBLE_EQ(*rule->price(1001, 1, 0), net_format::netRoundAway(dollars, 2));
}

TEST_F(PriceReads, StockBalancesByStoreOrBranch)
{
    const auto byBranch = runTask(Data::stockBalances(0, 3));
    ASSERT_TRUE(byBranch);
    EXPECT_EQ(byBranch->size(), 2500);
    EXPECT_TRUE(runTask(LocalStore::getList(Data::k("stockbal:0:3"), false)));
    ASSERT_TRUE(runTask(Data::stockBalances(5, 3)));
    // With a store given, the key holds the store alone; the branch is part of the key only when
    // the store is 0.
    EXPECT_TRUE(runTask(LocalStore::getList(Data::k("stockbal:5"), false)));
    EXPECT_FALSE(runTask(LocalStore::getList(Data::k("stockbal:5:3"), false)));

    // A refusal, then offline: the cached balances.
    server.script("Mobile/StockBalances", fake::Answer::refusal("لا"));
    EXPECT_EQ(*runTask(Data::stockBalances(0, 3)), *byBranch);
    goOffline();
    EXPECT_EQ(*runTask(Data::stockBalances(0, 3)), *byBranch);
    EXPECT_FALSE(runTask(Data::stockBalances(7, 3)));
}

class OtherReads : public test_support::ReadsFixture {};

TEST_F(OtherReads, BookDefaultsCarryTheirFetchTimeOffline)
{
    // The start time has 250 milliseconds so that the check on FetchedAt also covers the fraction
    // of a second.
    test_support::FakeClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 30, 5, 250)));
    const auto book = runTask(Data::bookDefaults(22, 11));
    ASSERT_TRUE(book);
    EXPECT_EQ(book->js.s(u"FetchedAt"), "2026-03-14T09:30:05.250");
    ASSERT_TRUE(Data::peekBook(22, 11));
    EXPECT_EQ(Data::peekBook(22, 11)->wid(), book->wid());
    clock.advance(3600s);
    goOffline();
    const auto offline = runTask(Data::bookDefaults(22, 11));
    ASSERT_TRUE(offline);
    // The clock is an hour further on by now, so equal times mean that the stored book kept the
    // time of its fetch and was not stamped again when read.
    EXPECT_EQ(*offline->fetchedAt(), *book->fetchedAt());
    EXPECT_THROW(runTask(Data::bookDefaults(22, 99)), OfflineDataMissing);
}

TEST_F(OtherReads, TaxDataIsStoredEvenWhenRefused)
{
    EXPECT_EQ(runTask(Data::taxData(1)).first, 15.0);
    // Type 5 gives zeros, yet a map is stored for it, so offline it is answered from that copy.
    // Type 0 is answered with zeros without a request.
    EXPECT_EQ(runTask(Data::taxData(5)), std::make_pair(0.0, qint64(0)));
    EXPECT_TRUE(runTask(LocalStore::getMap(Data::k("tax:5"))));
    const int asked = server.countOf("Documents/GetInvTaxData");
    EXPECT_EQ(runTask(Data::taxData(0)), std::make_pair(0.0, qint64(0)));
    EXPECT_EQ(server.countOf("Documents/GetInvTaxData"), asked);
    goOffline();
    EXPECT_EQ(runTask(Data::taxData(1)).first, 15.0);
    EXPECT_EQ(runTask(Data::taxData(5)), std::make_pair(0.0, qint64(0)));
    // Type 6 was never asked for and gives the same zeros as the stored type 5, so a caller can't
    // tell the two apart by the result.
    EXPECT_EQ(runTask(Data::taxData(6)), std::make_pair(0.0, qint64(0)));
}

TEST_F(OtherReads, QueuedVisitsNewestFirst)
{
    // Stores an operation under the signed-in scope and returns its queue id, which the rows are
    // compared with below.
    auto queue = [](const QString &kind, const char *payload) {
        PendingOp op;
        op.scope = AppSession::scope();
        op.kind = kind;
        op.payloadJson = QString::fromUtf8(payload);
        return runTask(LocalStore::enqueue(op));
    };
    const qint64 first = queue("visit", R"({"aid":"12","name":"بقالة","vdate":"2026-03-14","state":1,"note":{"a":1}})");
    queue("invoice", R"({"aid":5})");
    queue("visit", "not json");
    const qint64 last = queue("visit", R"({"aid":44,"state":2.5,"location":"24.7,46.6"})");
    const QList<VisitRow> rows = runTask(Data::pendingVisits());
    // Four operations were queued: the invoice is of another kind and "not json" can't be read,
    // which leaves two visits. The assert guards the indexing below.
    ASSERT_EQ(rows.size(), 2);
    // A queued visit's id is its queue id negated, and the later entry comes first.
    EXPECT_EQ(rows[0].vid(), -last);
    EXPECT_EQ(rows[0].js.i(u"Aid"), 44);
    EXPECT_EQ(rows[0].state(), 0) << "a real number is not a whole number";
    EXPECT_EQ(rows[0].location(), "24.7,46.6");
    EXPECT_EQ(rows[1].vid(), -first);
    EXPECT_EQ(rows[1].js.i(u"Aid"), 0) << "an id stored as text";
    EXPECT_EQ(rows[1].js.s(u"Name"), QString::fromUtf8("بقالة"));
    // A note queued as an object is read as its JSON text; a location that was not queued reads as
    // empty.
    EXPECT_EQ(rows[1].note(), R"({"a":1})");
    EXPECT_EQ(rows[1].location(), "");
}

TEST_F(OtherReads, NextNumbersAndStockAccounts)
{
    EXPECT_NE(runTask(Data::maxNumInvoice(22, 11)), Data::offlineNumber);
    server.script("Documents/GetMaxNumInvoice", fake::Answer::resetBeforeHeaders(), 10);
    EXPECT_EQ(runTask(Data::maxNumInvoice(22, 11)), Data::offlineNumber);
    // The test did not switch the session itself: the failed number request did. The two reads
    // that follow therefore run offline.
    EXPECT_TRUE(AppSession::offline());
    server.clearScripts();
    // Clearing the recorded requests makes the zero below mean that offline number reads send
    // nothing.
    server.clearRequests();
    EXPECT_EQ(runTask(Data::maxNumTakePay(15, 7)), QString::fromUtf8("—"));
    EXPECT_EQ(runTask(Data::maxNumInvoice(22, 11)), QString::fromUtf8("—"));
    EXPECT_EQ(server.requests().size(), 0u);

    AppSession::setOffline(false);
    EXPECT_FALSE(runTask(Data::stockAccount(0)));
    EXPECT_EQ(server.requests().size(), 0u);
    const auto account = runTask(Data::stockAccount(2));
    ASSERT_TRUE(account);
    goOffline();
    ASSERT_TRUE(runTask(Data::stockAccount(2)));
    // Only the number of fields is compared here, not their values.
    EXPECT_EQ(runTask(Data::stockAccount(2))->toJson()->size(), account->toJson()->size());
    EXPECT_FALSE(runTask(Data::stockAccount(3)));
}

TEST_F(OtherReads, EssentialsAreCachedOnlyWhenValid)
{
    ASSERT_TRUE(runTask(Data::essentials()));
    server.script("Mobile/Essentials", fake::Answer::refusal("لا"));
    const auto fallback = runTask(Data::essentials());
    ASSERT_TRUE(fallback);
    // A refused answer would not be ok, so this shows that the stored lists were returned.
    EXPECT_TRUE(fallback->js.ok()) << "the refusal did not replace the cached lists";
    goOffline();
    EXPECT_TRUE(runTask(Data::essentials()));
}

// An item's picture is "none" only when the server said so online.
TEST_F(OtherReads, AFailedPictureFetchIsNotANoPicture)
{
    // The result has three states: a picture, an empty text for "has none", and nullopt for "not
    // known". A caller must keep the last two apart.
    const auto picture = runTask(Data::itemImage(1005));
    ASSERT_TRUE(picture && !picture->isEmpty());
    EXPECT_EQ(runTask(Data::itemImage(1001)), QString()) << "the server has none";

    server.script("Mobile/ItemImage", fake::Answer::resetBeforeHeaders(), 10);
    EXPECT_EQ(runTask(Data::itemImage(1005)), std::nullopt) << "failed online: not known, cache not used";
    server.clearScripts();
    server.script("Mobile/ItemImage", fake::Answer::empty());
    EXPECT_EQ(runTask(Data::itemImage(1005)), QString()) << "an empty answer online is not replaced by the cache";

    goOffline();
    // The empty answer just before did not erase the stored picture, so offline it is still found.
    EXPECT_EQ(runTask(Data::itemImage(1005)), picture);
    EXPECT_EQ(runTask(Data::itemImage(1001)), std::nullopt) << "offline without a copy: not known";
}

}
