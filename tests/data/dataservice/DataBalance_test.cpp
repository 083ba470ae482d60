#include "data/Data.h"
#include "data/dataservice/DataSession.h"
#include "net/Json.h"
#include "support/FakeClock.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

using namespace test_support;

namespace {

std::string show(const Data::Effects &effects)
{
    QStringList parts;
    for (auto it = effects.begin(); it != effects.end(); ++it)
        parts << QString::number(it.key()) + ":" + QString::number(it.value());
    return parts.join(' ').toStdString();
}

struct EffectCase {
    const char *what;
    const char *kind;
    qint64 tp;
    const char *payload;
    const char *effects;
};

const EffectCase effectCases[] = {
    {"sale on credit less the payment", "invoice", 22,
     R"({"GetCSAID":501,"GetTotalNet":0,"GetTotal":100,"GetPayment":30,"GetHowBill":1})", "501:70"},
    {"sale of bill kind 2 ignores the payment", "invoice", 22,
     R"({"GetCSAID":501,"GetTotalNet":0,"GetTotal":100,"GetPayment":30,"GetHowBill":2})", "501:100"},
    {"sale paid in full", "invoice", 22, R"({"GetCSAID":501,"GetTotalNet":80,"GetTotal":100,"GetPayment":80})", ""},
    {"sale overpaid", "invoice", 22, R"({"GetCSAID":501,"GetTotalNet":80,"GetPayment":90})", ""},
    {"net total wins over the total", "invoice", 22, R"({"GetCSAID":501,"GetTotalNet":60,"GetTotal":100})", "501:60"},
    {"sales return on credit", "invoice", 23, R"({"GetCSAID":501,"GetTotalNet":40,"GetHowBill":2})", "501:-40"},
    {"cash customer", "invoice", 22, R"({"GetCSAID":0,"GetTotalNet":40})", ""},
    {"account that is not a number", "invoice", 22, R"({"GetCSAID":"abc","GetTotalNet":40})", ""},
    {"account given as a real", "invoice", 22, R"({"GetCSAID":501.0,"GetTotalNet":40})", ""},
    {"account given as text", "invoice", 22, R"({"GetCSAID":"501","GetTotalNet":40})", "501:40"},
    {"net total given as decimal text", "invoice", 22, R"({"GetCSAID":501,"GetTotalNet":"12.75"})", "501:12.75"},
    {"keys are matched exactly", "invoice", 22, R"({"getcsaid":501,"GetTotalNet":40})", ""},
    {"sales order", "invoice", 37, R"({"GetCSAID":501,"GetTotalNet":40})", ""},
    {"stock transfer", "invoice", 31, R"({"GetCSAID":501,"GetTotalNet":40})", ""},
    {"temporary customer of the device", "invoice", 22, R"({"GetCSAID":-1000001,"GetTotalNet":25})", "-1000001:25"},
    {"receipt voucher with a box account", "takepay", 7,
     R"({"GetAcc181":90,"Lines":[{"GetAccount":501,"GetTotal":50},{"GetAccount":0,"GetTotal":10},{"GetAccount":502,"GetTotal":0}]})",
     "90:50 501:-50"},
    {"payment voucher without a box account", "takepay", 8, R"({"GetAcc181":0,"Lines":[{"GetAccount":601,"GetTotal":20}]})",
     "601:20"},
    {"voucher lines for one account add up", "takepay", 7,
     R"({"Lines":[{"GetAccount":501,"GetTotal":20},{"GetAccount":501,"GetTotal":"5.5"}, 7]})", "501:-25.5"},
    {"voucher without lines", "takepay", 7, R"({"GetAcc181":90,"Lines":{}})", ""},
    {"voucher of another type", "takepay", 20, R"({"Lines":[{"GetAccount":601,"GetTotal":20}]})", ""},
    {"customer", "customer", 0, R"({"name":"x","GetCSAID":501,"GetTotalNet":40})", ""},
};

class DataBalanceTest : public ::testing::Test {
protected:
    void SetUp() override { signInLocally(true); }

    void confirm(qint64 id, const QString &kind, qint64 tp, const char *payload)
    {
        PendingOp op;
        op.id = id;
        op.kind = kind;
        op.tp = tp;
        runTask(Data::confirmPushed(op, objectOf(payload)));
    }
    qint64 pushSale(qint64 account, double net)
    {
        const QByteArray payload =
            QStringLiteral(R"({"GetCSAID":%1,"GetTotalNet":%2,"GetHowBill":2})").arg(account).arg(net).toUtf8();
        const qint64 id = queue("invoice", 22, payload.constData());
        confirm(id, "invoice", 22, payload.constData());
        return id;
    }
    void storeList(const QString &key)
    {
        auto rows = JsonList::create();
        rows->push_back(JsonValue(objectOf(R"({"Aid":501,"AccBalance":10})")));
        runTask(Data::_putBalanceList(key, rows));
    }
    std::string effectsOf(const QString &key) { return show(runTask(Data::pendingBalanceEffects(key))); }

    TempDataDir dir;
    FakeClock clock;
};

}

TEST_F(DataBalanceTest, EffectsOfEachKindOfOperation)
{
    for (const EffectCase &c : effectCases)
        EXPECT_EQ(show(Data::_effects(c.kind, c.tp, objectOf(c.payload))), c.effects) << c.what;
}

TEST_F(DataBalanceTest, QueuedOperationsOfTheScopeAddUpAndUnreadablePayloadsAreSkipped)
{
    queue("takepay", 7, R"({"Lines":[{"GetAccount":501,"GetTotal":20}]})");
    queue("takepay", 7, R"({"Lines":[{"GetAccount":501,"GetTotal":30}]})");
    queue("invoice", 22, "{not json");
    queue("invoice", 22, R"({"GetCSAID":502,"GetTotalNet":15,"GetHowBill":2})");
    signInLocally(true, 0, "sara");
    queue("invoice", 22, R"({"GetCSAID":501,"GetTotalNet":1000,"GetHowBill":2})");
    signInLocally(true);
    EXPECT_EQ(effectsOf("customers:1"), "501:-50 502:15");
}

TEST_F(DataBalanceTest, PushedEffectsCountOnlyForListsFetchedBeforeThem)
{
    pushSale(501, 1);
    pushSale(501, 2);
    pushSale(501, 3);
    pushSale(501, 4);
    pushSale(501, 5);
    storeList("customers:1");
    EXPECT_EQ(runTask(Data::_balanceMark("customers:1")), 5);
    EXPECT_EQ(effectsOf("customers:1"), "");

    pushSale(501, 60);
    pushSale(502, 7);
    EXPECT_EQ(effectsOf("customers:1"), "501:60 502:7") << "sequences 6 and 7 came after the list";
    EXPECT_EQ(effectsOf("custpick:22"), "501:75 502:7") << "a list never fetched has mark 0";

    storeList("customers:1");
    EXPECT_EQ(runTask(Data::_balanceMark("customers:1")), 7);
    EXPECT_EQ(effectsOf("customers:1"), "");
}

TEST_F(DataBalanceTest, ConfirmingRemovesTheOperationWithOrWithoutEffects)
{
    const qint64 sale = pushSale(501, 12);
    const qint64 order = queue("invoice", 37, R"({"GetCSAID":501,"GetTotalNet":40})");
    confirm(order, "invoice", 37, R"({"GetCSAID":501,"GetTotalNet":40})");
    EXPECT_TRUE(runTask(LocalStore::pending(AppSession::scope())).isEmpty());
    const Data::Ledger ledger = runTask(Data::_ledger());
    EXPECT_EQ(ledger.last, 1) << "an operation without effects takes no sequence number";
    ASSERT_EQ(ledger.entries.size(), 1);
    EXPECT_EQ(ledger.entries[0].account, 501);
    EXPECT_EQ(ledger.entries[0].amount, 12);
    EXPECT_GT(sale, 0);
}

TEST_F(DataBalanceTest, OneVoucherTakesOneSequenceForAllItsAccounts)
{
    const char *voucher = R"({"GetAcc181":90,"Lines":[{"GetAccount":501,"GetTotal":50}]})";
    confirm(queue("takepay", 7, voucher), "takepay", 7, voucher);
    const Data::Ledger ledger = runTask(Data::_ledger());
    EXPECT_EQ(ledger.last, 1);
    ASSERT_EQ(ledger.entries.size(), 2);
    EXPECT_EQ(ledger.entries[0].seq, 1);
    EXPECT_EQ(ledger.entries[1].seq, 1);
}

TEST_F(DataBalanceTest, TheRecordKeepsTheNewest2000EntriesAndSkipsMalformedOnes)
{
    auto entries = JsonList::create();
    entries->push_back(Json::parse(R"([1, 501])"));
    entries->push_back(Json::parse(R"(["2", 501, 3])"));
    for (int seq = 1; seq <= Data::pushedKept; ++seq)
        entries->push_back(Json::parse(QStringLiteral("[%1, 700, 1.5]").arg(seq).toUtf8()));
    auto record = JsonObject::create();
    record->insert("s", 2000);
    record->insert("e", JsonValue(entries));
    runTask(LocalStore::set(Data::k("bal.pushed"), JsonValue(record)));

    const Data::Ledger before = runTask(Data::_ledger());
    EXPECT_EQ(before.entries.size(), 2000) << "entries that are not three numbers are skipped";

    pushSale(501, 9);
    const Data::Ledger after = runTask(Data::_ledger());
    EXPECT_EQ(after.last, 2001);
    ASSERT_EQ(after.entries.size(), 2000);
    EXPECT_EQ(after.entries.first().seq, 2) << "the oldest entry is gone";
    EXPECT_EQ(after.entries.last().seq, 2001);
    EXPECT_EQ(after.entries.last().account, 501);
}

TEST_F(DataBalanceTest, AFailedBookingStillRemovesTheSentOperation)
{
    const char *sale = R"({"GetCSAID":501,"GetTotalNet":20,"GetHowBill":2})";
    const qint64 id = queue("invoice", 22, sale);
    runTask(LocalStore::db())->conn().exec(R"(CREATE TRIGGER "NoRecord" BEFORE INSERT ON "KvRow" BEGIN SELECT RAISE(ABORT, 'full'); END)");
    confirm(id, "invoice", 22, sale);
    EXPECT_TRUE(runTask(LocalStore::pending(AppSession::scope())).isEmpty());
    EXPECT_EQ(runTask(Data::_ledger()).last, 0) << "its effect is lost rather than the operation sent twice";
}
