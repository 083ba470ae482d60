/*
 * Runs the push of queued operations against a fake server and compares what the server recorded
 * with what the device still holds. A typical test queues operations, scripts how chosen requests
 * are answered, runs trySync() and then reads the outcome message, the stored rows and the
 * server's copies. An operation ends a cycle sent, refused with a reason, untouched, or held
 * because the server may already have it. A held one goes out again only after releaseHeld(), and
 * the send mark in the store carries that rule across a restart. Scripts are used up by requests,
 * so the order of exchanges in a cycle matters throughout.
 */
#include "PushSupport.h"

#include "data/Data.h"
#include "data/LocalStore.h"
#include "net/AddCustomerResponse.h"
#include "net/Json.h"
#include "migrate/EarlierApp.h"
#include "migrate/MauiImport.h"
#include "net/NetLog.h"
#include "net/OkResponse.h"
#include "net/PartyRow.h"
#include "net/SaveResponse.h"

#include <QFile>
#include <cstdio>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using sync_test::list;
using sync_test::object;
using test_support::runTask;
using test_support::waitUntil;

namespace {

class PushTest : public sync_test::PushFixture {
public:
    // The sign-in is kept apart from the rest so that a test can rebuild the fixture, do work with
    // no session, and sign in later, as the import test does.
    void SetUp() override
    {
        SetUpWithoutSignIn();
        signInAs("admin", "1234", true);
    }
    void SetUpWithoutSignIn() { PushFixture::SetUp(); }
};

}

TEST_F(PushTest, QueuedCustomerSaleAndVoucherGoOutInOrderWhenTheLinkReturns)
{
    // Going offline first keeps the three operations in the queue until the link event further
    // down.
    AppSession::setOffline(true);
    const qint64 customer = queueCustomer("عميل المعرض");
    const qint64 sale = queueSale("sale-1", customer);
    queueVoucher("voucher-1");
    // The rows were written directly to the store, so the service has to count them again before
    // pendingCount() can say 3.
    runTask(SyncService::refreshPending());
    ASSERT_EQ(SyncService::pendingCount(), 3);

    // The test never calls trySync() itself: the link change has to start the cycle, and the
    // checks wait until syncing() is over.
    links->fire({"wifi"});
    ASSERT_TRUE(waitUntil([] { return !SyncService::syncing(); }));

    EXPECT_TRUE(queue().isEmpty());
    EXPECT_EQ(SyncService::pendingCount(), 0);
    EXPECT_FALSE(AppSession::offline());
    const auto customers = customersNamed("عميل المعرض");
    ASSERT_EQ(customers.size(), 1);
    const auto sales = documentsTagged("sale-1");
    ASSERT_EQ(sales.size(), 1);
    // The sale was queued with negative ids made from the customer's row. Equal ids here show that
    // both were exchanged for the server's before the sale was sent.
    EXPECT_EQ(sales[0].value("GetCSAID").toInteger(), customers[0].value("Aid").toInteger());
    EXPECT_EQ(sales[0].value("GetCSMid").toInteger(), customers[0].value("Mid").toInteger());
    const QString number = sales[0].value("GetINum").toString();
    EXPECT_NE(number, "—");
    // The number must have replaced the dash in the note as well as in GetINum, giving " : number
    // :: sale-1".
    EXPECT_TRUE(sales[0].value("GetNote").toString().contains(" : " + number + " :: ")) << "the note carries the number";
    const auto vouchers = documentsTagged("voucher-1");
    ASSERT_EQ(vouchers.size(), 1);
    EXPECT_TRUE(vouchers[0].value("Posted").toBool());

    // The customer goes first because the sale needs its ids, and the invoice number is asked for
    // before the save that uses it.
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
    // The sale fails while asking for its number, before any save was sent. Nothing can be on the
    // server, so it counts as rejected and may be retried, not as held.
    server.script("Documents/GetMaxNumInvoice", fake::Answer::withStatus(500));
    const SyncOutcome first = runTask(SyncService::trySync());
    EXPECT_FALSE(first.ok);
    EXPECT_EQ(first.message, "1 posted, 1 rejected by the server — kept on the device with the reason");

    const auto customers = customersNamed("عميل لاحق");
    ASSERT_EQ(customers.size(), 1);
    const auto waiting = stored(sale);
    ASSERT_TRUE(waiting);
    // The customer's row is gone by now, and with it the link from the temporary ids to the real
    // ones. The ids therefore have to be in the sale's stored payload already, which is why this
    // reads the store and not the server.
    const JsonObjectPtr payload = Json::parse(waiting->payloadJson.toUtf8()).object();
    EXPECT_EQ(payload->value(u"GetCSAID"), JsonValue(customers[0].value("Aid").toInteger()));
    EXPECT_EQ(payload->value(u"GetCSMid"), JsonValue(customers[0].value("Mid").toInteger()));

    // The script was used up by the first cycle, so this one gets its number and sends the sale.
    EXPECT_TRUE(runTask(SyncService::trySync()).ok);
    ASSERT_EQ(documentsTagged("sale-later").size(), 1);
    EXPECT_EQ(documentsTagged("sale-later")[0].value("GetCSAID").toInteger(), customers[0].value("Aid").toInteger());
}

// A customer added offline stands in the device's list under a temporary id until it is
// sent; the list is then fetched again, and a failed fetch leaves the push's result alone.
TEST_F(PushTest, TheCustomerListIsFetchedAgainOnceANewCustomerIsSent)
{
    // Reads the list through the data service, as a screen would. The test goes offline before
    // calling it, so that the rows come from the device and not from a new fetch.
    const auto rowsNamed = [](const QString &name) {
        QList<PartyRow> out;
        for (const PartyRow &row : runTask(Data::customers()))
            if (row.arName() == name)
                out << row;
        return out;
    };
    // Fetched while online, so that the device already keeps a list when the offline customer is
    // added to it.
    runTask(Data::customers());
    AppSession::setOffline(true);
    ASSERT_TRUE(runTask(Data::addCustomer("عميل الطريق", "0500000002", "", "", "جدة")).ok());
    ASSERT_EQ(rowsNamed("عميل الطريق").size(), 1);
    EXPECT_LT(rowsNamed("عميل الطريق")[0].aid(), 0) << "temporary id";

    AppSession::setOffline(false);
    // Forgets the list request made above. Left in, it would give Accounts/CustSuppList an index
    // below that of Mobile/AddCustomer and break the order check.
    server.clearRequests();
    ASSERT_TRUE(runTask(SyncService::trySync()).ok);
    EXPECT_LT(pathIndex("Mobile/AddCustomer"), pathIndex("Accounts/CustSuppList"));
    const auto real = customersNamed("عميل الطريق");
    ASSERT_EQ(real.size(), 1);
    AppSession::setOffline(true);
    const auto kept = rowsNamed("عميل الطريق");
    ASSERT_EQ(kept.size(), 1) << "the list kept on the device";
    // The row with the temporary id must have been replaced, not joined by a second one: one row
    // of that name, now with the server's ids.
    EXPECT_EQ(kept[0].aid(), real[0].value("Aid").toInteger());
    EXPECT_EQ(kept[0].mid(), real[0].value("Mid").toInteger());

    AppSession::setOffline(false);
    queueCustomer("عميل ثان");
    // The customer is accepted and only the fetch that follows fails, so the cycle still reports
    // success and the queue is empty.
    server.script("Accounts/CustSuppList", fake::Answer::withStatus(500));
    EXPECT_TRUE(runTask(SyncService::trySync()).ok);
    EXPECT_EQ(customersNamed("عميل ثان").size(), 1);
    EXPECT_TRUE(queue().isEmpty());
}

// Five sales and one thing going wrong: what was sent, what failed, what is left as it was.
TEST_F(PushTest, OutcomesOfFiveOperations)
{
    // Sent means the row is gone. Untouched means no attempt was counted and nothing reached the
    // server. Refused keeps the server's reason. Held is used here for a sale stopped on the
    // device by the same-account rule, which counts as an attempt. Unknown is the state the
    // messages call held: the server may have the sale, and no attempt is counted.
    enum class State { Sent, Untouched, Refused, Held, Unknown };
    struct Case {
        const char *name;
        // Runs once the five sales are queued and gets their row ids, so a case can alter a stored
        // row as well as script the server.
        std::function<void(PushTest &, const QList<qint64> &)> arrange;
        int sent, failed;
        std::vector<State> states;
        bool offlineAfter;
        QString message;
    };
    const fake::Answer lostSession = fake::Answer::redirectToLogin();
    const std::vector<Case> cases = {
        {"a refusal",
         [](PushTest &t, const QList<qint64> &) {
             // Requests are counted from 0 at the ping. With sales also counted from 0, sale k
             // asks for its number at 2k + 1 and is saved at 2k + 2, so 6 is the save of the third
             // sale and 5, used further down, is its number.
             t.server.scriptNth(6, fake::Answer::refusal("الحساب موقوف")); // ping, then a number and a save each
         },
         4, 1, {State::Sent, State::Sent, State::Refused, State::Sent, State::Sent}, false,
         "4 posted, 1 rejected by the server — kept on the device with the reason"},
        {"debit and credit on the same account",
         [](PushTest &t, const QList<qint64> &ids) {
             // Rewrites the second sale in the store so that debit and credit are both 1101. The
             // push has to stop that sale before its save and carry on with the other three; the
             // message still counts it among the rejected.
             const auto op = t.stored(ids[1]);
             auto payload = Json::parse(op->payloadJson.toUtf8()).object();
             payload->insert("GetAccDebt", 1101);
             payload->insert("GetAccCredit", 1101);
             runTask(LocalStore::setPayload(ids[1], QString::fromUtf8(Json::encode(JsonValue(payload)))));
         },
         4, 1, {State::Sent, State::Held, State::Sent, State::Sent, State::Sent}, false,
         "4 posted, 1 rejected by the server — kept on the device with the reason"},
        {"a network fault before the third save left",
         [](PushTest &t, const QList<qint64> &) {
             // The answer takes 1500 ms against a limit of 300 ms. Asking for a number saves
             // nothing, so the third sale stays untouched instead of being held, and the push goes
             // offline without trying the last two.
             Api::setDefaultTimeoutForTest(300ms);
             t.server.scriptNth(5, fake::Answer::delayed(1500)); // the third number never comes
         },
         2, 0, {State::Sent, State::Sent, State::Untouched, State::Untouched, State::Untouched}, true,
         "2 transactions posted to the server and cleared from the device"},
        {"a network fault after the third save left",
         [](PushTest &t, const QList<qint64> &) { t.server.scriptNth(6, fake::Answer::resetBeforeHeaders()); }, 2, 0,
         {State::Sent, State::Sent, State::Unknown, State::Untouched, State::Untouched}, true,
         "2 posted, 0 rejected by the server, 1 held because the server may already have them — check them under "
         "pending transactions"},
        {"the session lost twice",
         [lostSession](PushTest &t, const QList<qint64> &) {
             t.server.script("Documents/SaveDataInvoice", fake::Answer::json(R"({"ok":true,"Id":9001})"));
             t.server.script("Documents/SaveDataInvoice", fake::Answer::json(R"({"ok":true,"Id":9002})"));
             // Four lost saves cover one sale: the save and its repeat after the server API signs
             // in again, then the same pair after the push itself has signed in. That makes the
             // three logins checked below, after which the push gives up on the rest of the queue
             // for this cycle.
             t.server.script("Documents/SaveDataInvoice", lostSession, 4);
             // The cycle's own heartbeat finds the session; each one asked after a lost save does not.
             t.server.script("Mobile/Ping", fake::Answer::delayed(0));
             t.server.script("Mobile/Ping", lostSession, 4);
         },
         2, 0, {State::Sent, State::Sent, State::Untouched, State::Untouched, State::Untouched}, false,
         "2 transactions posted to the server and cleared from the device"},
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
        // The login count runs on from case to case, so only the difference made by this cycle is
        // compared.
        const int logins = server.countOf("Mobile/Login");

        const SyncOutcome outcome = runTask(SyncService::trySync());
        EXPECT_EQ(outcome.message, c.message);
        const QList<PendingOp> left = queue();
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            // This holds for all five, whatever their state. A mark left behind would make the
            // next start hold an operation whose outcome is already known.
            EXPECT_FALSE(runTask(LocalStore::sendingMark(ids[i]))) << "a recorded outcome clears the send mark";
            const auto op = stored(ids[i]);
            switch (c.states[size_t(i)]) {
            case State::Sent:
                // Only the device's side is checked, because in the lost-session case the first
                // two saves get a scripted reply with made-up ids.
                EXPECT_FALSE(op);
                break;
            case State::Untouched:
                ASSERT_TRUE(op);
                // No attempt and no error: a sale that was not at fault must not look like a
                // failed one to the user.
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
                // The reason names account 1101, the one put on both sides by the case.
                EXPECT_EQ(op->lastError, QString("Cannot save: the debit account is the same as the credit account — #1101"));
                EXPECT_TRUE(documentsTagged(tag.arg(i)).isEmpty());
                break;
            case State::Unknown:
                ASSERT_TRUE(op);
                EXPECT_TRUE(op->outcomeUnknown());
                // The reply was lost, so neither success nor failure can be recorded as an
                // attempt.
                EXPECT_EQ(op->attempts, 0);
                break;
            }
        }
        // Whatever was not sent is still queued, failed or not: with 4 sent, 1 row is left; with 2
        // sent, 3 are.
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
    // The connection is cut without the save being carried out, but the device cannot know that
    // and has to hold the sale.
    server.scriptNth(2, fake::Answer::resetBeforeHeaders()); // the save, after the ping and the number
    runTask(SyncService::trySync());
    ASSERT_TRUE(stored(sale) && stored(sale)->outcomeUnknown());

    // This cycle meets no fault. It still must not send the sale, and reports it as held once
    // more.
    const SyncOutcome again = runTask(SyncService::trySync());
    EXPECT_FALSE(again.ok) << "a held operation counts as not sent";
    EXPECT_EQ(again.message, "0 posted, 0 rejected by the server, 1 held because the server may already have them — "
                             "check them under pending transactions");
    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 1) << "never resent by itself";
    // A held operation counts here too, although the server rejected nothing.
    EXPECT_TRUE(runTask(SyncService::hasRejected()));

    // The user's word lifts the hold. The lost request had saved nothing, so sending again leaves
    // one document.
    runTask(SyncService::releaseHeld(sale));
    EXPECT_TRUE(runTask(SyncService::trySync()).ok);
    EXPECT_FALSE(stored(sale));
    EXPECT_EQ(documentsTagged("held-1").size(), 1);
}

TEST_F(PushTest, EveryKindOfOperationGoesToItsEndpointOnce)
{
    // Queued first, since the sale below takes its temporary ids from this row.
    const qint64 customer = queueCustomer("عميل كل الأنواع");
    queueSale("every-sale", customer);
    queueTransfer("every-transfer");
    queueVoucher("every-voucher");
    queueVisit("every-visit");
    queueStockCount("every-count");
    queueVisitPart("every-part");

    const SyncOutcome outcome = runTask(SyncService::trySync());
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, "7 transactions posted to the server and cleared from the device");
    EXPECT_TRUE(queue().isEmpty());
    ASSERT_EQ(customersNamed("عميل كل الأنواع").size(), 1);
    const auto sales = documentsTagged("every-sale");
    ASSERT_EQ(sales.size(), 1);
    EXPECT_EQ(sales[0].value("GetCSAID").toInteger(), customersNamed("عميل كل الأنواع")[0].value("Aid").toInteger());
    const auto transfers = documentsTagged("every-transfer");
    ASSERT_EQ(transfers.size(), 1);
    EXPECT_EQ(transfers[0].value("GetTp").toInt(), 31);
    // The transfer was queued with a dash for its number, like a sale, and must get a real one on
    // the way out.
    EXPECT_NE(transfers[0].value("GetINum").toString(), "—") << "numbered at the moment it was sent";
    const auto vouchers = documentsTagged("every-voucher");
    ASSERT_EQ(vouchers.size(), 1);
    EXPECT_TRUE(vouchers[0].value("Posted").toBool());
    EXPECT_EQ(visitsNoted("every-visit").size(), 1);
    EXPECT_EQ(stockCountsNoted("every-count").size(), 1);
    EXPECT_EQ(partsCoded("every-part").size(), 1);
    // A voucher takes two requests, the save and then the posting, and each is expected once.
    for (const char *path : {"Mobile/AddCustomer", "Mobile/VisitSave", "Mobile/StockCountSave", "Service/VisitAddPart",
                             "Documents/SaveDataTakePay", "Documents/PostTakePay"})
        EXPECT_EQ(server.countOf(path), 1) << path;
    // The sale and the transfer share this endpoint, hence two.
    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 2);
}

// A 2xx that is empty, or not JSON, may follow the save itself: whatever the kind, the operation
// is held and not sent again by itself. A 500 after the work and a refusal are sent again, by design.
TEST_F(PushTest, AnEmptyOrUnreadableAnswerToAWriteHoldsIt)
{
    // One kind of write: the endpoint whose answer is scripted, how to queue it, and how to count
    // the server's copies by tag. A new customer's tag is its name.
    struct Kind {
        const char *name;
        std::string path;
        std::function<qint64(PushTest &, const QString &)> queue;
        std::function<int(PushTest &, const QString &)> onServer;
    };
    const std::vector<Kind> kinds = {
        {"sale", "Documents/SaveDataInvoice", [](PushTest &t, const QString &tag) { return t.queueSale(tag); },
         [](PushTest &t, const QString &tag) { return int(t.documentsTagged(tag).size()); }},
        {"transfer", "Documents/SaveDataInvoice", [](PushTest &t, const QString &tag) { return t.queueTransfer(tag); },
         [](PushTest &t, const QString &tag) { return int(t.documentsTagged(tag).size()); }},
        {"voucher", "Documents/SaveDataTakePay", [](PushTest &t, const QString &tag) { return t.queueVoucher(tag); },
         [](PushTest &t, const QString &tag) { return int(t.documentsTagged(tag).size()); }},
        {"visit", "Mobile/VisitSave", [](PushTest &t, const QString &tag) { return t.queueVisit(tag); },
         [](PushTest &t, const QString &tag) { return int(t.visitsNoted(tag).size()); }},
        {"stock count", "Mobile/StockCountSave", [](PushTest &t, const QString &tag) { return t.queueStockCount(tag); },
         [](PushTest &t, const QString &tag) { return int(t.stockCountsNoted(tag).size()); }},
        {"service action", "Service/VisitAddPart", [](PushTest &t, const QString &tag) { return t.queueVisitPart(tag); },
         [](PushTest &t, const QString &tag) { return int(t.partsCoded(tag).size()); }},
        {"new customer", "Mobile/AddCustomer", [](PushTest &t, const QString &tag) { return t.queueCustomer(tag); },
         [](PushTest &t, const QString &tag) { return int(t.customersNamed(tag).size()); }},
    };
    // workDone() lets the server carry out the request and then replaces its reply, so in all
    // three rows the record exists although the device is not told so. The held column says
    // whether the push must treat that as unknown.
    const struct {
        const char *name;
        fake::Answer answer;
        bool held;
    } answers[] = {
        {"an empty 200", fake::Answer::workDone(fake::Answer::empty()), true},
        {"a 200 that is not JSON", fake::Answer::workDone(fake::Answer::json("Saved")), true},
        {"a 500 after the work", fake::Answer::workDone(fake::Answer::withStatus(500)), false},
    };
    for (const auto &answer : answers) {
        for (const Kind &kind : kinds) {
            SCOPED_TRACE(std::string(kind.name) + ", " + answer.name);
            // Seven kinds by three answers give 21 rounds. Each starts afresh on the device and
            // has its own tag, because the server's records add up.
            restart();
            const QString tag = QStringLiteral("%1 / %2").arg(kind.name, answer.name);
            const qint64 id = kind.queue(*this, tag);
            // The script serves one request, so the second cycle below gets the server's normal
            // answer.
            server.script(kind.path, answer.answer);
            EXPECT_FALSE(runTask(SyncService::trySync()).ok);
            EXPECT_EQ(kind.onServer(*this, tag), 1) << "the server did the work";
            const auto op = stored(id);
            ASSERT_TRUE(op);
            EXPECT_EQ(op->outcomeUnknown(), answer.held);
            // Being held is no attempt, while an answered 500 is a failure and counts as one.
            EXPECT_EQ(op->attempts, answer.held ? 0 : 1);

            runTask(SyncService::trySync());
            // A held operation stays at one copy. After the 500 the second cycle sends it again,
            // which makes two, and the test pins that down as the accepted behaviour.
            EXPECT_EQ(kind.onServer(*this, tag), answer.held ? 1 : 2) << "held ones wait for the user's word";
        }
    }
}

// The server accepted an operation that then cannot leave the queue: the push stops there,
// answers the fault with the repair offer, and the operation never goes out again by itself.
TEST_F(PushTest, AnAcceptedOperationThatCannotLeaveTheQueueStopsThePush)
{
    QList<qint64> ids;
    for (int i = 0; i < 3; ++i)
        ids << queueSale(QStringLiteral("stuck-%1").arg(i));
    const auto db = runTask(LocalStore::db());
    // The trigger makes SQLite abort any delete from the queue while updates still work. The
    // accepted sale therefore cannot be removed, but it can still be marked as one the server may
    // have.
    db->conn().exec(R"(CREATE TRIGGER "keep" BEFORE DELETE ON "PendingOp" BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END)");

    const SyncOutcome outcome = runTask(SyncService::trySync());
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.dataFault);
    // The first sale counts as waiting and not as posted, since its row never left the device: 0
    // posted and 3 waiting.
    EXPECT_EQ(outcome.message, "0 posted, then the sync stopped on a fault in this device's data — 3 transactions wait "
                               "on the device. Repair the data to go on");
    EXPECT_EQ(documentsTagged("stuck-0").size(), 1);
    EXPECT_TRUE(documentsTagged("stuck-1").isEmpty()) << "nothing more went out";
    // This hold is what keeps the next cycle from sending the first sale a second time.
    EXPECT_TRUE(stored(ids[0])->outcomeUnknown());
    EXPECT_TRUE(crashLogHas("Outbox"));

    db->conn().exec(R"(DROP TRIGGER "keep")");
    // With deletes working again the other two go out, while the first still waits for the user.
    const SyncOutcome next = runTask(SyncService::trySync());
    EXPECT_EQ(documentsTagged("stuck-0").size(), 1) << "never sent twice";
    EXPECT_EQ(documentsTagged("stuck-1").size(), 1);
    EXPECT_EQ(documentsTagged("stuck-2").size(), 1);
    EXPECT_FALSE(next.dataFault);
}

// The pending page rewrites an operation while the push waits for the server's answer to it:
// the push writes back only the outcome of its attempt.
TEST_F(PushTest, AnEditMadeDuringThePushSurvivesItsWriteBack)
{
    const qint64 sale = queueSale("edited");
    // The delay of 300 ms keeps the push waiting for its answer long enough for the edit to be
    // made.
    server.script("Documents/SaveDataInvoice", fake::Answer::refusal("حساب الضريبة غير محدد").withDelay(300));
    // The cycle is started but not waited for. Once the server has counted the save, the push has
    // already read its copy of the row, so the edit below falls between that read and the
    // write-back.
    auto cycle = SyncService::trySync();
    ASSERT_TRUE(waitUntil([&] { return server.countOf("Documents/SaveDataInvoice") == 1; }));
    PendingOp edited = *stored(sale);
    JsonObjectPtr payload = Json::parse(edited.payloadJson.toUtf8()).object();
    payload->insert("GetTaxAcc", 2301);
    edited.payloadJson = QString::fromUtf8(Json::encode(JsonValue(payload)));
    // Stores the changed payload while the push still holds the old one. If the push wrote its
    // whole copy back, GetTaxAcc would be lost.
    runTask(LocalStore::updateOp(edited));
    runTask(std::move(cycle));

    const auto after = stored(sale);
    ASSERT_TRUE(after);
    // The row must end up with both changes: the payload from the edit, and the attempt and reason
    // from the push.
    EXPECT_EQ(after->payloadJson, edited.payloadJson) << "the edit stays";
    EXPECT_EQ(after->attempts, 1);
    EXPECT_EQ(after->lastError, QString("حساب الضريبة غير محدد"));
}

// A run that ended while a write was on its way left the write's mark: the next start holds that
// operation, and a voucher whose save had answered is posted, not saved a second time.
TEST_F(PushTest, AMarkLeftByAnEndedRunHoldsItsOperation)
{
    const qint64 sale = queueSale("cut-short");
    const qint64 voucher = queueVoucher("cut-short-voucher");
    // A mark without an id says that a request was on its way and its answer is unknown.
    runTask(LocalStore::markSending(sale));
    const JsonObjectPtr saved = Json::parse(stored(voucher)->payloadJson.toUtf8()).object();
    // Plays the part of the earlier run: the voucher is really saved on the server, but not
    // posted.
    const std::optional<SaveResponse> answer = runTask(Api::saveTakePay(saved));
    ASSERT_TRUE(answer && answer->id() > 0);
    // A mark with an id says that the save was answered and only the posting is left, so the push
    // can go on from there without saving again.
    runTask(LocalStore::markSending(voucher, answer->id()));
    LocalStore::close(); // the next start

    // Reading the row opens the file again, and that is when marks left behind are looked at. The
    // sale becomes held; the voucher does not, because its id is known.
    EXPECT_TRUE(stored(sale)->outcomeUnknown()) << "held as soon as the file opens, for the pending page";
    EXPECT_FALSE(stored(voucher)->outcomeUnknown());

    // The posting cannot reach the server: the voucher waits to be posted by the next cycle.
    server.script("Documents/PostTakePay", fake::Answer::resetBeforeHeaders(), 3);
    runTask(SyncService::trySync());
    ASSERT_TRUE(stored(voucher));
    EXPECT_FALSE(stored(voucher)->outcomeUnknown());
    // The failed posting must leave the id in the mark. Without it, the next cycle could only save
    // the voucher a second time.
    EXPECT_EQ(runTask(LocalStore::sendingMark(voucher)), answer->id());
    server.clearScripts();

    const SyncOutcome outcome = runTask(SyncService::trySync());
    EXPECT_EQ(outcome.message, "1 posted, 0 rejected by the server, 1 held because the server may already have them — "
                               "check them under pending transactions");
    // The sale was marked but never sent in this test, so a count above zero would mean that the
    // push ignored the hold.
    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 0);
    // The one save is the direct call made above; the push added none.
    EXPECT_EQ(server.countOf("Documents/SaveDataTakePay"), 1);
    EXPECT_FALSE(stored(voucher));
    const auto vouchers = documentsTagged("cut-short-voucher");
    ASSERT_EQ(vouchers.size(), 1);
    EXPECT_TRUE(vouchers[0].value("Posted").toBool());
}

TEST_F(PushTest, AHeldNewCustomerIsMatchedWithTheServersBeforeItIsSentAgain)
{
    const qint64 customer = queueCustomer("عميل محجوز", "0555000111");
    const qint64 sale = queueSale("held-customer-sale", customer);
    // The server creates the customer, but the reply is empty, so the device learns no ids and
    // holds the customer.
    server.script("Mobile/AddCustomer", fake::Answer::workDone(fake::Answer::empty()));
    runTask(SyncService::trySync());
    ASSERT_TRUE(stored(customer)->outcomeUnknown());
    // The sale still has temporary ids and nothing to replace them with, so it is kept back with
    // this reason and not sent.
    EXPECT_EQ(stored(sale)->lastError, QString("Waiting for the new customer card to upload first"));
    const auto onServer = customersNamed("عميل محجوز");
    ASSERT_EQ(onServer.size(), 1);

    // Looks on the server for a single customer with the held one's name and phone.
    const std::optional<PartyRow> match = runTask(SyncService::heldCustomerMatch(customer));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->mid(), onServer[0].value("Mid").toInteger());
    // Settles the held customer with the ids of the match: its row leaves the queue, and the sale
    // that waited for it can go out with real ids.
    runTask(SyncService::takeHeldCustomer(customer, *match));
    EXPECT_FALSE(stored(customer)) << "it counts as sent";

    EXPECT_TRUE(runTask(SyncService::trySync()).ok);
    EXPECT_EQ(customersNamed("عميل محجوز").size(), 1) << "no second customer";
    const auto sales = documentsTagged("held-customer-sale");
    ASSERT_EQ(sales.size(), 1);
    EXPECT_EQ(sales[0].value("GetCSAID").toInteger(), onServer[0].value("Aid").toInteger());
    EXPECT_EQ(sales[0].value("GetCSMid").toInteger(), onServer[0].value("Mid").toInteger());
}

// No customer of that name and phone on the server, or several: nothing is offered, and the
// user's word sends the held one once more.
TEST_F(PushTest, WithoutASingleMatchTheHeldCustomerIsSentAgain)
{
    // The last column is the count after the resend. In the second row a namesake with another
    // phone is no match, so the resend makes 1 + 1 = 2. In the third, the one made beforehand and
    // the one made by the held request both match; two candidates are as good as none, and the
    // resend makes 3.
    const struct {
        const char *name;
        fake::Answer answer;
        int before; // customers of that name and phone made on the server beforehand
        const char *serverMobile;
        int after;
    } cases[] = {
        {"the request never acted", fake::Answer::resetBeforeHeaders(), 0, "0555000222", 1},
        {"a namesake with another phone", fake::Answer::resetBeforeHeaders(), 1, "0555999999", 2},
        {"two of them already", fake::Answer::workDone(fake::Answer::empty()), 1, "0555000222", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        const QString name = QStringLiteral("عميل مكرر ") + QString::fromLatin1(c.name);
        for (int i = 0; i < c.before; ++i)
            ASSERT_TRUE(runTask(Api::addCustomer(name, "", QString::fromLatin1(c.serverMobile), "", "", "", "")));
        // The device's customer has this phone in all the cases; only the server's differs.
        const qint64 customer = queueCustomer(name, "0555000222");
        server.script("Mobile/AddCustomer", c.answer);
        runTask(SyncService::trySync());
        ASSERT_TRUE(stored(customer) && stored(customer)->outcomeUnknown());

        // An empty answer covers both no match and several, so the choice is left to the user.
        EXPECT_FALSE(runTask(SyncService::heldCustomerMatch(customer)));
        runTask(SyncService::releaseHeld(customer));
        EXPECT_TRUE(runTask(SyncService::trySync()).ok);
        EXPECT_EQ(customersNamed(name).size(), c.after);
        EXPECT_FALSE(stored(customer));
    }
}

TEST_F(PushTest, OperationsCarriedFromTheEarlierAppGoOutUnderTheSessionsScope)
{
    // Starts over with no database of this app and no session, so that the import runs before
    // anybody has signed in.
    TearDown();
    QFile::remove(dir.dataFolder() + "/od-offline.db3");
    SetUpWithoutSignIn();
    const test_support::EarlierApp earlier(dir.root());
    {
        // The block ends the statement and then the database handle before the import reads the
        // same file.
        const auto db = LocalDb::openAt(earlier.dbPath());
        SqlStmt insert = db->conn().prepare(
            R"(INSERT INTO "PendingOp" ("Scope","Kind","Tp","Prop","PayloadJson","Descr","Total","CreatedAt","Attempts")
               VALUES (?,'invoice',22,12,?,'sale',20,638700000000000000,0))");
        // Two rows that differ in scope and tag only: one for the user who signs in below, one for
        // another user of the same company.
        for (const auto &[scope, tag] : {std::pair("demo:admin", "earlier-mine"), std::pair("demo:rep1", "earlier-other")}) {
            insert.bindAll({QString::fromLatin1(scope),
                            QString::fromUtf8(Json::encode(JsonValue(invoicePayload(22, 12, tag, 12001, 501))))});
            insert.run();
            // SQLite refuses new bindings on a statement that has been run and not reset.
            insert.reset();
        }
    }
    const ImportReport report = runTask(MauiImport::run());
    ASSERT_FALSE(report.error) << report.error->toStdString();
    // Signing in after the import shows that the carried rows are found by the scope stored with
    // them.
    signInAs("admin", "1234", true);

    EXPECT_TRUE(runTask(SyncService::trySync()).ok);
    EXPECT_EQ(documentsTagged("earlier-mine").size(), 1);
    EXPECT_TRUE(documentsTagged("earlier-other").isEmpty()) << "another user's work waits for that user";
    EXPECT_TRUE(queue().isEmpty());
    // The other user's row is the one left, although queue() is empty for the current user.
    EXPECT_EQ(runTask(LocalStore::pendingScopes()).size(), 1);
}

TEST_F(PushTest, ASaleWhoseCustomerIsNotSentIsHeld)
{
    // No customer is queued under row 77, so the temporary ids -1000077 and -2000077 can never be
    // replaced. The sale must stop on the device, with no save sent.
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
    // The same row is queued three times with a different payload: text that does not parse, a
    // JSON null, and valid JSON that is a list instead of an object.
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
    // The null is removed without an error, while the other two stay with a reason, so no content
    // is dropped unseen.
    EXPECT_FALSE(stored(empty)) << "a payload that decodes to nothing is dropped";
    for (qint64 id : {bad, listed}) {
        const auto op = stored(id);
        ASSERT_TRUE(op);
        EXPECT_EQ(op->attempts, 1);
        // The list is reported in the same way as the text that does not parse, although it is
        // valid JSON.
        EXPECT_TRUE(op->lastError->startsWith("JsonFormatError")) << op->lastError->toStdString();
    }
    bool logged = false;
    for (const NetLogEntry &e : NetLog::snapshot())
        logged = logged || (e.path == "push/invoice/22" && e.fail);
    EXPECT_TRUE(logged);

    // Without its table the queue cannot be read at all. That has to come back as a fault in the
    // data, not as a failed operation or an empty queue.
    runTask(LocalStore::db())->conn().exec(R"(DROP TABLE "PendingOp")");
    const SyncOutcome unreadable = runTask(SyncService::trySync());
    EXPECT_FALSE(unreadable.ok);
    EXPECT_TRUE(unreadable.dataFault);
    EXPECT_TRUE(unreadable.message.startsWith("SqliteError")) << unreadable.message.toStdString();
}

// An emptied database file is a lost queue, not "nothing pending".
TEST_F(PushTest, ATruncatedDatabaseIsAFaultNotAnEmptyQueue)
{
    queueSale("truncated");
    // The path is taken before the store is closed, and the store is closed before the file is
    // emptied, so that no open connection writes the old content back.
    const QString path = LocalStore::filePath();
    LocalStore::close();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();

    // SQLite opens a file of zero length as a new, empty database. Unless the store notices, the
    // cycle would find nothing pending and report success.
    const SyncOutcome outcome = runTask(SyncService::trySync());
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.dataFault);
    EXPECT_TRUE(outcome.message.contains("lost")) << outcome.message.toStdString();
}

TEST_F(PushTest, AnotherUsersSessionStopsThePush)
{
    for (int i = 0; i < 3; ++i)
        queueSale(QStringLiteral("mine-%1").arg(i));
    // The delay leaves time to change the user while the first save is waiting for its answer.
    server.script("Documents/SaveDataInvoice", fake::Answer::delayed(300));
    auto cycle = SyncService::trySync();
    ASSERT_TRUE(waitUntil([&] { return server.countOf("Documents/SaveDataInvoice") == 1; }));
    // From here on the session belongs to rep1, while the running cycle still works on admin's
    // queue. It has to notice this before the second sale.
    signInAs("rep1", "1111", false, "77");
    runTask(std::move(cycle));

    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 1) << "nothing went out under the other user";
    EXPECT_EQ(documentsTagged("mine-0").size(), 1);
    // queue() follows the session's scope, so admin has to be signed in again to see these rows.
    // Two are left: the first sale was recorded as sent although its answer came after the change
    // of user.
    AppSession::signIn(*runTask(Api::login("demo", "admin", "1234", "")), "demo", "admin", false);
    EXPECT_EQ(queue().size(), 2);
}

// For every exchange of a push and every way it can fail, followed by a clean cycle and the
// user's word on what was held: each document reached the server once, and every voucher that
// reached it is posted. One voucher was saved by an earlier run that ended before posting it.
TEST_F(PushTest, FaultInjectionNeverLosesOrDoublesAnOperation)
{
    using Fault = std::function<fake::Answer(qint64 knownId)>;
    fake::Answer actedThenCut = fake::Answer::resetBeforeHeaders();
    // With this set, the server carries out the request before it cuts the connection. The plain
    // reset above leaves the work undone; to the device the two look alike.
    actedThenCut.fromRoute = true;
    // An existing customer, whose ids serve for the answer that repeats ids already known.
    const QJsonObject knownCustomer = server.companyOf("demo")->value("Customers").toArray().first().toObject();
    const QString knownIds = QStringLiteral(R"("Mid":%1,"Aid":%2)")
                                 .arg(knownCustomer.value("Mid").toInteger())
                                 .arg(knownCustomer.value("Aid").toInteger());
    const auto always = [](fake::Answer answer) { return [answer](qint64) { return answer; }; };
    const std::vector<std::pair<const char *, Fault>> faults = {
        {"reset after the request", always(fake::Answer::resetBeforeHeaders())},
        {"reset before the reply", always(actedThenCut)},
        {"time-out", always(fake::Answer::delayed(1500))},
        {"status 500", always(fake::Answer::withStatus(500))},
        {"session loss", always(fake::Answer::redirectToLogin())},
        {"refusal", always(fake::Answer::refusal("تعذر الترحيل"))},
        {"work done, then an empty 200", always(fake::Answer::workDone(fake::Answer::empty()))},
        {"work done, then a 200 that is not JSON", always(fake::Answer::workDone(fake::Answer::json("Saved")))},
        {"work done, then a 200 HTML page",
         always(fake::Answer::workDone(fake::Answer::html("<!DOCTYPE html><html><body>تم</body></html>")))},
        {"work done, then ok:true with id 0",
         always(fake::Answer::workDone(fake::Answer::json(R"({"ok":true,"Id":0,"Mid":0,"Aid":0})")))},
        {"work done, then an id already known",
         [knownIds](qint64 known) {
             // One reply fits whichever exchange it hits: Id repeats the earlier voucher, while
             // Mid and Aid repeat an existing customer. Taking these as the new record's ids would
             // tie the sale to the wrong customer or post the wrong voucher.
             return fake::Answer::workDone(
                 fake::Answer::json(QStringLiteral(R"({"ok":true,"Id":%1,%2})").arg(known).arg(knownIds).toStdString()));
         }},
    };
    // Posting of the earlier voucher, customer, number, sale, number, voucher, posting, and two spare.
    const int exchanges = 9;
    std::printf("%-42s %5s %5s %7s %8s\n", "fault (at every exchange)", "sent", "held", "doubled", "unposted");
    int heldInAll = 0;
    for (const auto &[kind, fault] : faults) {
        int sent = 0, held = 0, doubled = 0, unposted = 0;
        for (int i = 0; i < exchanges; ++i) {
            SCOPED_TRACE(std::string(kind) + " at exchange " + std::to_string(i));
            restart();
            // Has to be below the 1500 ms of the time-out fault, or that answer would arrive in
            // time.
            Api::setDefaultTimeoutForTest(400ms);
            runTask(Data::customers()); // the device's list, as the sign-in's refresh leaves it
            // Fault and exchange go into the tag because the server keeps the documents of earlier
            // rounds.
            const QString tag = QStringLiteral("%1-%2").arg(QString::fromLatin1(kind)).arg(i);
            const qint64 earlier = queueVoucher("earlier " + tag);
            // Done before the fault is scripted, so this save succeeds and does not use the script
            // up.
            const auto saved = runTask(Api::saveTakePay(Json::parse(stored(earlier)->payloadJson.toUtf8()).object()));
            ASSERT_TRUE(saved && saved->id() > 0);
            runTask(LocalStore::markSending(earlier, saved->id()));
            const qint64 customer = queueCustomer("عميل " + tag);
            const qint64 sale = queueSale("sale " + tag, customer);
            const qint64 voucher = queueVoucher("voucher " + tag);
            // What is checked for each operation: its row, its copies on the server, and whether
            // those also have to be posted.
            const struct Doc {
                qint64 id;
                std::function<QList<QJsonObject>()> onServer;
                bool voucher;
            } docs[] = {
                {earlier, [&] { return documentsTagged("earlier " + tag); }, true},
                {customer, [&] { return customersNamed("عميل " + tag); }, false},
                {sale, [&] { return documentsTagged("sale " + tag); }, false},
                {voucher, [&] { return documentsTagged("voucher " + tag); }, true},
            };

            server.scriptNth(i + 1, fault(saved->id())); // after the cycle's ping
            runTask(SyncService::trySync(), 30s);
            server.clearScripts();
            // A cycle without faults sends what was refused or not reached. What is left after it
            // is either held or waiting for the held customer.
            runTask(SyncService::trySync(), 30s);

            // The user's word on each held one, after looking on the server.
            for (const Doc &doc : docs) {
                const auto left = stored(doc.id);
                if (!left || !left->outcomeUnknown())
                    continue;
                ++held;
                const QList<QJsonObject> copies = doc.onServer();
                if (doc.id == customer) {
                    // A single match is taken over, so the customer is not created twice. Without
                    // one, the customer is released and sent again.
                    const std::optional<PartyRow> match = runTask(SyncService::heldCustomerMatch(doc.id));
                    if (match)
                        runTask(SyncService::takeHeldCustomer(doc.id, *match));
                    else
                        runTask(SyncService::releaseHeld(doc.id));
                } else if (copies.isEmpty()) {
                    // The server has no copy, so the lost request did nothing and sending again
                    // cannot double it.
                    runTask(SyncService::releaseHeld(doc.id));
                } else {
                    // Saved there: the user posts it there when it is not, and deletes it here.
                    if (doc.voucher && !copies[0].value("Posted").toBool())
                        runTask(Api::postTakePay(copies[0].value("Id").toInteger(), 7, "2026-03-14"));
                    // The server has the document, so only the device's row is removed; releasing
                    // it would save it twice.
                    runTask(LocalStore::deleteOps({doc.id}));
                }
            }
            // Sends what was just released, and the sale that had to wait until its customer was
            // settled.
            runTask(SyncService::trySync(), 30s);

            for (const Doc &doc : docs) {
                SCOPED_TRACE(doc.id);
                const QList<QJsonObject> copies = doc.onServer();
                // Zero copies would be a lost operation, two a doubled one. Together with the
                // empty store below, this is the rule the whole test is about.
                EXPECT_EQ(copies.size(), 1) << "on the server once";
                EXPECT_FALSE(stored(doc.id)) << "still on the device";
                // A fault that loses nothing gives 4 operations by 9 rounds, 36 in this column,
                // with 0 doubled and 0 unposted.
                sent += copies.isEmpty() ? 0 : 1;
                doubled += copies.size() > 1 ? 1 : 0;
                for (const QJsonObject &copy : copies) {
                    EXPECT_TRUE(!doc.voucher || copy.value("Posted").toBool()) << "a voucher left unposted";
                    unposted += doc.voucher && !copy.value("Posted").toBool() ? 1 : 0;
                }
            }
        }
        std::printf("%-42s %5d %5d %7d %8d\n", kind, sent, held, doubled, unposted);
        heldInAll += held;
    }
    // Guards the test itself: if nothing was ever held, the part that acts on the user's word
    // would not have run, and the checks above would prove less than they seem to.
    EXPECT_GT(heldInAll, 0) << "some faults must leave an operation held";
}
