#include "SyncSupport.h"

#include "data/Data.h"
#include "data/LocalStore.h"
#include "net/AddCustomerResponse.h"
#include "net/Json.h"
#include "net/NetLog.h"
#include "net/PartyRow.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using sync_test::SyncFixture;
using test_support::runTask;
using test_support::waitUntil;

namespace {

JsonObjectPtr object(std::initializer_list<std::pair<QString, JsonValue>> entries)
{
    auto o = JsonObject::create();
    for (const auto &[key, value] : entries)
        o->insert(key, value);
    return o;
}

JsonListPtr list(std::initializer_list<JsonValue> values)
{
    auto l = JsonList::create();
    for (const JsonValue &v : values)
        l->push_back(v);
    return l;
}

class PushTest : public SyncFixture {
public:
    void SetUp() override
    {
        SyncFixture::SetUp();
        signInAs("admin", "1234", true);
    }

    qint64 enqueue(const QString &kind, qint64 tp, qint64 prop, const JsonObjectPtr &payload)
    {
        PendingOp op;
        op.scope = AppSession::scope();
        op.kind = kind;
        op.tp = tp;
        op.prop = prop;
        op.payloadJson = QString::fromUtf8(Json::encode(JsonValue(payload)));
        op.descr = kind;
        return runTask(LocalStore::enqueue(op));
    }

    qint64 queueCustomer(const QString &name)
    {
        return enqueue("customer", 0, 0,
                       object({{"name", name}, {"phone", ""}, {"mobile", "0500000001"}, {"taxNum", ""},
                               {"address", ""}, {"city", "الرياض"}, {"note", ""}}));
    }

    // A credit sale tagged in its note; `customerOp` names a customer queued on the device.
    qint64 queueSale(const QString &tag, std::optional<qint64> customerOp = std::nullopt, qint64 account = 12001)
    {
        const JsonValue aid = customerOp ? JsonValue(-*customerOp - 1000000) : JsonValue(account);
        const JsonValue mid = customerOp ? JsonValue(QString::number(-*customerOp - 2000000)) : JsonValue(501);
        return enqueue("invoice", 22, 12,
                       object({{"GetTp", 22},
                               {"GetPropID", 12},
                               {"GetIID", 0},
                               {"GetINum", "—"},
                               {"GetCSAID", aid},
                               {"GetCSMid", mid},
                               {"GetHowBill", 2},
                               {"GetNote", QStringLiteral("فاتورة مبيعات آجلة : — :: ") + tag},
                               {"MatsLS", list({JsonValue(object({{"GetMID", 1}, {"GetQuant", 2.0}, {"GetPrice", 10.0},
                                                                  {"GetCu", 1.0}, {"GetUID", 1}}))})}}));
    }

    qint64 queueVoucher(const QString &tag)
    {
        return enqueue("takepay", 7, 15,
                       object({{"GetTp", 7},
                               {"GetPropID", 15},
                               {"GetPnum", "—"},
                               {"GetPDate", "2026-03-14"},
                               {"GetAcc181", 1101},
                               {"GetNote", QStringLiteral("سند قبض : — :: ") + tag},
                               {"Lines", list({JsonValue(object({{"GetAccount", 12001}, {"GetCredit", 50.0}}))})}}));
    }

    // The server's own records.
    QList<QJsonObject> documentsTagged(const QString &tag)
    {
        QList<QJsonObject> out;
        for (const auto &d : server.companyOf("demo")->value("Documents").toArray())
            if (d.toObject().value("GetNote").toString().endsWith(":: " + tag))
                out << d.toObject();
        return out;
    }
    QList<QJsonObject> customersNamed(const QString &name)
    {
        QList<QJsonObject> out;
        for (const auto &c : server.companyOf("demo")->value("Customers").toArray())
            if (c.toObject().value("Name").toString() == name)
                out << c.toObject();
        return out;
    }

    std::optional<PendingOp> stored(qint64 id) { return runTask(LocalStore::pendingOp(id)); }
    QList<PendingOp> queue() { return runTask(LocalStore::pending(AppSession::scope())); }

    int pathIndex(const std::string &path)
    {
        const auto all = server.requests();
        for (size_t i = 0; i < all.size(); ++i)
            if (fake::Server::key(all[i].path) == fake::Server::key(path))
                return int(i);
        return -1;
    }
};

}

TEST_F(PushTest, QueuedCustomerSaleAndVoucherGoOutInOrderWhenTheLinkReturns)
{
    AppSession::setOffline(true);
    const qint64 customer = queueCustomer("عميل المعرض");
    const qint64 sale = queueSale("sale-1", customer);
    queueVoucher("voucher-1");
    runTask(SyncService::refreshPending());
    ASSERT_EQ(SyncService::pendingCount(), 3);

    links->fire({"wifi"});
    ASSERT_TRUE(waitUntil([] { return !SyncService::syncing(); }));

    EXPECT_TRUE(queue().isEmpty());
    EXPECT_EQ(SyncService::pendingCount(), 0);
    EXPECT_FALSE(AppSession::offline());
    const auto customers = customersNamed("عميل المعرض");
    ASSERT_EQ(customers.size(), 1);
    const auto sales = documentsTagged("sale-1");
    ASSERT_EQ(sales.size(), 1);
    EXPECT_EQ(sales[0].value("GetCSAID").toInteger(), customers[0].value("Aid").toInteger());
    EXPECT_EQ(sales[0].value("GetCSMid").toInteger(), customers[0].value("Mid").toInteger());
    const QString number = sales[0].value("GetINum").toString();
    EXPECT_NE(number, "—");
    EXPECT_TRUE(sales[0].value("GetNote").toString().contains(" : " + number + " :: ")) << "the note carries the number";
    const auto vouchers = documentsTagged("voucher-1");
    ASSERT_EQ(vouchers.size(), 1);
    EXPECT_TRUE(vouchers[0].value("Posted").toBool());

    EXPECT_LT(pathIndex("Mobile/AddCustomer"), pathIndex("Documents/GetMaxNumInvoice"));
    EXPECT_LT(pathIndex("Documents/GetMaxNumInvoice"), pathIndex("Documents/SaveDataInvoice"));
    EXPECT_LT(pathIndex("Documents/SaveDataInvoice"), pathIndex("Documents/SaveDataTakePay"));
    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 1);
    EXPECT_TRUE(logHas(QStringLiteral("نتيجة الدورة: رُحّلت 3 · فشلت 0 · بقي معلّقاً 0")));
    EXPECT_TRUE(logHas(QStringLiteral("#") + QString::number(sale)));
}

// The customer is accepted and the push stops before the sale: the sale keeps the real
// ids in the store, so a later cycle can still send it.
TEST_F(PushTest, RealCustomerIdsOutliveTheCustomersPush)
{
    const qint64 customer = queueCustomer("عميل لاحق");
    const qint64 sale = queueSale("sale-later", customer);
    server.script("Documents/GetMaxNumInvoice", fake::Answer::withStatus(500));
    const SyncOutcome first = runTask(SyncService::trySync());
    EXPECT_FALSE(first.ok);
    EXPECT_EQ(first.message, "1 posted, 1 rejected by the server — kept on the device with the reason");

    const auto customers = customersNamed("عميل لاحق");
    ASSERT_EQ(customers.size(), 1);
    const auto waiting = stored(sale);
    ASSERT_TRUE(waiting);
    const JsonObjectPtr payload = Json::parse(waiting->payloadJson.toUtf8()).object();
    EXPECT_EQ(payload->value(u"GetCSAID"), JsonValue(customers[0].value("Aid").toInteger()));
    EXPECT_EQ(payload->value(u"GetCSMid"), JsonValue(customers[0].value("Mid").toInteger()));

    EXPECT_TRUE(runTask(SyncService::trySync()).ok);
    ASSERT_EQ(documentsTagged("sale-later").size(), 1);
    EXPECT_EQ(documentsTagged("sale-later")[0].value("GetCSAID").toInteger(), customers[0].value("Aid").toInteger());
}

// A customer added offline stands in the device's list under a temporary id until it is
// sent; the list is then fetched again, and a failed fetch leaves the push's result alone.
TEST_F(PushTest, TheCustomerListIsFetchedAgainOnceANewCustomerIsSent)
{
    const auto rowsNamed = [](const QString &name) {
        QList<PartyRow> out;
        for (const PartyRow &row : runTask(Data::customers()))
            if (row.arName() == name)
                out << row;
        return out;
    };
    runTask(Data::customers());
    AppSession::setOffline(true);
    ASSERT_TRUE(runTask(Data::addCustomer("عميل الطريق", "0500000002", "", "", "جدة")).ok());
    ASSERT_EQ(rowsNamed("عميل الطريق").size(), 1);
    EXPECT_LT(rowsNamed("عميل الطريق")[0].aid(), 0) << "temporary id";

    AppSession::setOffline(false);
    server.clearRequests();
    ASSERT_TRUE(runTask(SyncService::trySync()).ok);
    EXPECT_LT(pathIndex("Mobile/AddCustomer"), pathIndex("Accounts/CustSuppList"));
    const auto real = customersNamed("عميل الطريق");
    ASSERT_EQ(real.size(), 1);
    AppSession::setOffline(true);
    const auto kept = rowsNamed("عميل الطريق");
    ASSERT_EQ(kept.size(), 1) << "the list kept on the device";
    EXPECT_EQ(kept[0].aid(), real[0].value("Aid").toInteger());
    EXPECT_EQ(kept[0].mid(), real[0].value("Mid").toInteger());

    AppSession::setOffline(false);
    queueCustomer("عميل ثان");
    server.script("Accounts/CustSuppList", fake::Answer::withStatus(500));
    EXPECT_TRUE(runTask(SyncService::trySync()).ok);
    EXPECT_EQ(customersNamed("عميل ثان").size(), 1);
    EXPECT_TRUE(queue().isEmpty());
}

// Five sales and one thing going wrong: what was sent, what failed, what is left as it was.
TEST_F(PushTest, OutcomesOfFiveOperations)
{
    enum class State { Sent, Untouched, Refused, Held, Unknown };
    struct Case {
        const char *name;
        std::function<void(PushTest &, const QList<qint64> &)> arrange;
        int sent, failed;
        std::vector<State> states;
        bool offlineAfter;
    };
    const fake::Answer lostSession = fake::Answer::redirectToLogin();
    const std::vector<Case> cases = {
        {"a refusal",
         [](PushTest &t, const QList<qint64> &) {
             t.server.scriptNth(6, fake::Answer::refusal("الحساب موقوف")); // ping, then a number and a save each
         },
         4, 1, {State::Sent, State::Sent, State::Refused, State::Sent, State::Sent}, false},
        {"debit and credit on the same account",
         [](PushTest &t, const QList<qint64> &ids) {
             const auto op = t.stored(ids[1]);
             auto payload = Json::parse(op->payloadJson.toUtf8()).object();
             payload->insert("GetAccDebt", 1101);
             payload->insert("GetAccCredit", 1101);
             runTask(LocalStore::setPayload(ids[1], QString::fromUtf8(Json::encode(JsonValue(payload)))));
         },
         4, 1, {State::Sent, State::Held, State::Sent, State::Sent, State::Sent}, false},
        {"a network fault before the third save left",
         [](PushTest &t, const QList<qint64> &) {
             Api::setDefaultTimeoutForTest(300ms);
             t.server.scriptNth(5, fake::Answer::delayed(1500)); // the third number never comes
         },
         2, 0, {State::Sent, State::Sent, State::Untouched, State::Untouched, State::Untouched}, true},
        {"a network fault after the third save left",
         [](PushTest &t, const QList<qint64> &) { t.server.scriptNth(6, fake::Answer::resetBeforeHeaders()); }, 2, 0,
         {State::Sent, State::Sent, State::Unknown, State::Untouched, State::Untouched}, true},
        {"the session lost twice",
         [lostSession](PushTest &t, const QList<qint64> &) {
             t.server.script("Documents/SaveDataInvoice", fake::Answer::json(R"({"ok":true,"Id":9001})"), 2);
             t.server.script("Documents/SaveDataInvoice", lostSession, 4);
         },
         2, 0, {State::Sent, State::Sent, State::Untouched, State::Untouched, State::Untouched}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // The server keeps its records from case to case: each case tags its own.
        const QString tag = QString::fromLatin1(c.name) + QStringLiteral(" #%1");
        QList<qint64> ids;
        for (int i = 0; i < 5; ++i)
            ids << queueSale(tag.arg(i));
        c.arrange(*this, ids);
        const int logins = server.countOf("Mobile/Login");

        runTask(SyncService::trySync());
        const QList<PendingOp> left = queue();
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const auto op = stored(ids[i]);
            switch (c.states[size_t(i)]) {
            case State::Sent:
                EXPECT_FALSE(op);
                break;
            case State::Untouched:
                ASSERT_TRUE(op);
                EXPECT_EQ(op->attempts, 0);
                EXPECT_FALSE(op->lastError);
                EXPECT_TRUE(documentsTagged(tag.arg(i)).isEmpty());
                break;
            case State::Refused:
                ASSERT_TRUE(op);
                EXPECT_EQ(op->attempts, 1);
                EXPECT_EQ(op->lastError, QString("الحساب موقوف"));
                break;
            case State::Held:
                ASSERT_TRUE(op);
                EXPECT_EQ(op->attempts, 1);
                EXPECT_EQ(op->lastError, QString("Cannot save: the debit account is the same as the credit account — #1101"));
                EXPECT_TRUE(documentsTagged(tag.arg(i)).isEmpty());
                break;
            case State::Unknown:
                ASSERT_TRUE(op);
                EXPECT_TRUE(op->outcomeUnknown());
                EXPECT_EQ(op->attempts, 0);
                break;
            }
        }
        EXPECT_EQ(left.size(), 5 - c.sent);
        EXPECT_EQ(AppSession::offline(), c.offlineAfter);
        EXPECT_TRUE(logHas(QStringLiteral("نتيجة الدورة: رُحّلت %1 · فشلت %2").arg(c.sent).arg(c.failed)))
            << SyncTrace::lines().join('\n').toStdString();
        if (std::string(c.name) == "the session lost twice") {
            EXPECT_EQ(server.countOf("Mobile/Login") - logins, 3) << "two heals by the server API, one by the push";
            EXPECT_TRUE(logHas(QStringLiteral("⟳ سقطت الجلسة أثناء الإرسال — إعادة دخول صامتة ثم إعادة الحركة نفسها")));
            EXPECT_TRUE(logHas(QStringLiteral("⏸ سقطت الجلسة أثناء الإرسال — بقية الصندوق للدورة القادمة")));
        }
    }
}

TEST_F(PushTest, AHeldOperationWaitsForTheUsersWordAndThenGoesOnce)
{
    const qint64 sale = queueSale("held-1");
    server.scriptNth(2, fake::Answer::resetBeforeHeaders()); // the save, after the ping and the number
    runTask(SyncService::trySync());
    ASSERT_TRUE(stored(sale) && stored(sale)->outcomeUnknown());

    const SyncOutcome again = runTask(SyncService::trySync());
    EXPECT_FALSE(again.ok) << "a held operation counts as not sent";
    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 1) << "never resent by itself";
    EXPECT_TRUE(runTask(SyncService::hasRejected()));

    runTask(SyncService::releaseHeld(sale));
    EXPECT_TRUE(runTask(SyncService::trySync()).ok);
    EXPECT_FALSE(stored(sale));
    EXPECT_EQ(documentsTagged("held-1").size(), 1);
}

TEST_F(PushTest, ASaleWhoseCustomerIsNotSentIsHeld)
{
    const qint64 sale = queueSale("orphan", 77);
    const SyncOutcome outcome = runTask(SyncService::trySync());
    EXPECT_EQ(outcome.message, "0 posted, 1 rejected by the server — kept on the device with the reason");
    const auto op = stored(sale);
    ASSERT_TRUE(op);
    EXPECT_EQ(op->lastError, QString("Waiting for the new customer card to upload first"));
    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 0);
}

TEST_F(PushTest, BrokenPayloadsAndAnUnreadableQueue)
{
    PendingOp broken;
    broken.scope = AppSession::scope();
    broken.kind = "invoice";
    broken.tp = 22;
    broken.payloadJson = "{not json";
    const qint64 bad = runTask(LocalStore::enqueue(broken));
    broken.payloadJson = "null";
    const qint64 empty = runTask(LocalStore::enqueue(broken));
    broken.payloadJson = "[1]";
    const qint64 listed = runTask(LocalStore::enqueue(broken));

    const SyncOutcome outcome = runTask(SyncService::trySync());
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(stored(empty)) << "a payload that decodes to nothing is dropped";
    for (qint64 id : {bad, listed}) {
        const auto op = stored(id);
        ASSERT_TRUE(op);
        EXPECT_EQ(op->attempts, 1);
        EXPECT_TRUE(op->lastError->startsWith("JsonFormatError")) << op->lastError->toStdString();
    }
    bool logged = false;
    for (const NetLogEntry &e : NetLog::snapshot())
        logged = logged || (e.path == "push/invoice/22" && e.fail);
    EXPECT_TRUE(logged);

    runTask(LocalStore::db())->conn().exec(R"(DROP TABLE "PendingOp")");
    const SyncOutcome unreadable = runTask(SyncService::trySync());
    EXPECT_FALSE(unreadable.ok);
    EXPECT_TRUE(unreadable.dataFault);
    EXPECT_TRUE(unreadable.message.startsWith("SqliteError")) << unreadable.message.toStdString();
}

TEST_F(PushTest, AnotherUsersSessionStopsThePush)
{
    for (int i = 0; i < 3; ++i)
        queueSale(QStringLiteral("mine-%1").arg(i));
    server.script("Documents/SaveDataInvoice", fake::Answer::delayed(300));
    auto cycle = SyncService::trySync();
    ASSERT_TRUE(waitUntil([&] { return server.countOf("Documents/SaveDataInvoice") == 1; }));
    signInAs("rep1", "1111", false, "77");
    runTask(std::move(cycle));

    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 1) << "nothing went out under the other user";
    EXPECT_EQ(documentsTagged("mine-0").size(), 1);
    AppSession::signIn(*runTask(Api::login("demo", "admin", "1234", "")), "demo", "admin", false);
    EXPECT_EQ(queue().size(), 2);
}

// For every exchange of a push and every way it can fail, followed by a clean cycle:
// each operation reached the server once, or is held as having an unknown outcome.
TEST_F(PushTest, FaultInjectionNeverLosesOrDoublesAnOperation)
{
    Api::setDefaultTimeoutForTest(400ms);
    fake::Answer actedThenCut = fake::Answer::resetBeforeHeaders();
    actedThenCut.fromRoute = true;
    const std::vector<std::pair<const char *, fake::Answer>> faults = {
        {"reset after the request", fake::Answer::resetBeforeHeaders()},
        {"reset before the reply", actedThenCut},
        {"time-out", fake::Answer::delayed(1500)},
        {"status 500", fake::Answer::withStatus(500)},
        {"session loss", fake::Answer::redirectToLogin()},
    };
    const int exchanges = 8; // customer, number, sale, number, voucher, posting, and two spare
    int held = 0;
    for (const auto &[kind, fault] : faults) {
        for (int i = 0; i < exchanges; ++i) {
            SCOPED_TRACE(std::string(kind) + " at exchange " + std::to_string(i));
            restart();
            Api::setDefaultTimeoutForTest(400ms);
            const QString tag = QStringLiteral("%1-%2").arg(QString::fromLatin1(kind)).arg(i);
            const qint64 customer = queueCustomer("عميل " + tag);
            const qint64 sale = queueSale("sale " + tag, customer);
            const qint64 voucher = queueVoucher("voucher " + tag);

            server.scriptNth(i + 1, fault); // after the cycle's ping
            runTask(SyncService::trySync(), 30s);
            server.clearScripts();
            runTask(SyncService::trySync(), 30s);

            const struct {
                qint64 id;
                int onServer;
            } ops[] = {{customer, int(customersNamed("عميل " + tag).size())},
                       {sale, int(documentsTagged("sale " + tag).size())},
                       {voucher, int(documentsTagged("voucher " + tag).size())}};
            for (const auto &op : ops) {
                SCOPED_TRACE(op.id);
                const auto left = stored(op.id);
                EXPECT_LE(op.onServer, 1) << "sent twice";
                if (!left) {
                    EXPECT_EQ(op.onServer, 1) << "lost";
                } else if (op.onServer == 1) {
                    EXPECT_TRUE(left->outcomeUnknown()) << "reached the server yet queued to go again";
                }
                held += left ? 1 : 0;
            }
        }
    }
    EXPECT_GT(held, 0) << "some faults must leave an operation held";
}
