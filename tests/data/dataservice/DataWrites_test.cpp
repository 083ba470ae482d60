/*
 * Checks what becomes of each write of the data service: sent, queued, queued with its outcome
 * unknown, or failed with an error. A test sets the state by going offline, scripting the fake
 * server's answer or pointing at a closed port, makes the save, then compares the answer with the
 * queue and with what the server received. The deciding question is whether the request may have
 * reached the server, because sending such a save again could make a second document. The tables
 * of cases share one server and one store, so each pass clears what the one before left.
 */
#include "data/Data.h"
#include "data/OnlineOnly.h"
#include "data/dataservice/DataSession.h"
#include "net/AddCustomerResponse.h"
#include "net/CustRow.h"
#include "net/Api.h"
#include "net/HttpStatusError.h"
#include "net/Json.h"
#include "net/OkResponse.h"
#include "net/PartyRow.h"
#include "net/SaveResponse.h"
#include "net/SessionLost.h"
#include "support/FakeClock.h"
#include "support/FakeServerTest.h"
#include "support/RunTask.h"
#include "sync/SyncService.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace test_support;
using fake::Answer;

namespace {

const char *const sale = R"({"GetTp":22,"GetPropID":1,"GetCSAID":12001,"GetTotalNet":10,"GetHowBill":2,)"
                         R"("GetNote":"n","MatsLS":[{"GetMID":1,"GetQuant":1}]})";

class DataWritesTest : public AdminSessionTest {
protected:
    // Reads the scope of whoever is signed in now, so after a new sign-in operations of the
    // earlier user are not seen.
    QList<PendingOp> queued() { return runTask(LocalStore::pending(AppSession::scope())); }
    std::optional<SaveResponse> saveSale() { return runTask(Data::saveInvoice(objectOf(sale), 22, 1, "Sale", 10)); }
    // An address where nothing listens: the request can never leave.
    void pointAtClosedPort()
    {
        // Listening without a port number lets the system choose a free one. Closing the probe
        // then leaves an address that refuses connections, so a save fails before anything is
        // sent.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        Api::setLocalUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    }

    FakeClock clock;
};

}

TEST_F(DataWritesTest, AnOfflineSaleGivesTheQueuedAnswer)
{
    AppSession::setOffline(true);
    const auto answer = saveSale();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->ok());
    EXPECT_TRUE(answer->queued());
    EXPECT_EQ(answer->message(), "No server connection — saved on the device and will sync automatically when online");
    const QList<PendingOp> ops = queued();
    ASSERT_EQ(ops.size(), 1);
    // The caller can find the queued operation again through the id in the answer.
    EXPECT_EQ(answer->id(), ops[0].id);
    EXPECT_EQ(ops[0].kind, "invoice");
    EXPECT_EQ(ops[0].payloadJson, QString::fromUtf8(sale));
    // A save made offline has not been tried, so it carries no error and can be sent later without
    // asking the user.
    EXPECT_FALSE(ops[0].lastError);
    EXPECT_EQ(SyncService::pendingCount(), 1);
    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 0);
    EXPECT_FALSE(Data::_catalogStale) << "nothing reached the server";
}

TEST_F(DataWritesTest, AnOnlineSaveIsTheServersAnswerAndStalesTheCatalogue)
{
    struct Case {
        const char *what;
        std::optional<Answer> scripted;
        bool ok, held;
    };
    // A refusal is a clear answer and is passed on without queueing. An empty reply says nothing
    // about the sale, so it is queued and held.
    const Case cases[] = {
        {"accepted", std::nullopt, true, false},
        {"refused", Answer::refusal("مرفوض"), false, false},
        {"empty reply", Answer::empty(), true, true},
    };
    for (const Case &c : cases) {
        Data::resetForTest();
        // A key and a stamp are planted first, since otherwise their absence after the save would
        // prove nothing.
        Data::_catalogHotKey = "demo:admin|1|1|0";
        Data::_catalogHotStamp = "s1";
        server.clearScripts();
        if (c.scripted)
            server.script("Documents/SaveDataInvoice", *c.scripted);
        const auto answer = saveSale();
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->ok(), c.ok) << c.what;
        EXPECT_EQ(answer->queued(), c.held) << c.what;
        EXPECT_EQ(answer->held(), c.held) << c.what;
        EXPECT_EQ(queued().size(), c.held ? 1 : 0) << c.what;
        // Holds for the refusal as well: once the server has answered, the catalogue in memory is
        // no longer relied on, whatever the answer was.
        EXPECT_TRUE(Data::_catalogStale) << c.what;
        EXPECT_FALSE(Data::_catalogHotKey) << c.what;
        EXPECT_EQ(Data::_catalogHotStamp, "") << c.what;
        // Empties the queue, so the expected size of 0 or 1 in the next case counts that case
        // alone.
        for (const PendingOp &op : queued())
            runTask(LocalStore::deleteOp(op.id));
    }
    EXPECT_FALSE(AppSession::offline());
}

// An answer that does not say what became of a save the server received is held as the push
// holds it: the user hears it may already be saved, and a second press cannot make a second one.
TEST_F(DataWritesTest, AnOnlineSaveWithAnUnclearAnswerIsQueuedHeld)
{
    const struct {
        const char *what;
        Answer answer;
    } cases[] = {
        {"work done, then an empty 200", Answer::workDone(Answer::empty())},
        {"work done, then a 200 that is not JSON", Answer::workDone(Answer::json("Saved"))},
        {"work done, then a 200 page, the session alive", Answer::workDone(Answer::html("<html>OK</html>"))},
        {"work done, then ok:true with id 0", Answer::workDone(Answer::json(R"({"ok":true,"Id":0})"))},
    };
    // Scripts, requests and memory are cleared in each pass, so the count of one request and the
    // single queued operation belong to this case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Data::resetForTest();
        server.clearScripts();
        server.clearRequests();
        server.script("Documents/SaveDataInvoice", c.answer);
        const auto answer = saveSale();
        ASSERT_TRUE(answer);
        // The answer is ok because the sale is kept, and held because it must not be sent again
        // without the user's decision.
        EXPECT_TRUE(answer->ok() && answer->queued() && answer->held());
        EXPECT_EQ(answer->message(), L::t("svc.outcomeUnknown"));
        const QList<PendingOp> ops = queued();
        ASSERT_EQ(ops.size(), 1);
        EXPECT_EQ(answer->id(), ops[0].id);
        EXPECT_TRUE(ops[0].outcomeUnknown());
        EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 1) << "sent once";
        // A poor answer is still an answer, so the session must not be switched offline as it is
        // after a lost connection.
        EXPECT_FALSE(AppSession::offline()) << "the server answered";
        runTask(LocalStore::deleteOp(ops[0].id));
    }
}

TEST_F(DataWritesTest, AVoucherSaveLeavesTheCatalogueAlone)
{
    // Any text will do as the key; the test just needs to see it left untouched.
    Data::_catalogHotKey = "k";
    runTask(Data::saveTakePay(objectOf(R"({"GetTp":7,"GetPropID":1,"Lines":[{"GetAccount":12001,"GetTotal":5}]})"), 7, 1,
                              "V", 5));
    EXPECT_FALSE(Data::_catalogStale);
    EXPECT_EQ(Data::_catalogHotKey, "k");
}

// Each document write: what it queues offline, where it goes online, and whether a save
// that reached the server makes the next catalogue read download again.
TEST_F(DataWritesTest, EachWriteQueuesItsKindAndGoesToItsEndpoint)
{
    using Save = std::function<QCoro::Task<std::optional<SaveResponse>>()>;
    // The save is kept as a function because each case runs it twice, first offline and then
    // online, with a fresh payload each time.
    struct Case {
        const char *what;
        Save save;
        const char *kind;
        qint64 tp, prop;
        double total;
        const char *path;
        bool stalesCatalogue;
    };
    // saveTransfer is given no type, yet its operation must carry 31, the type in this payload,
    // and it is queued under the same kind as a sale.
    const char *const transfer = R"({"GetTp":31,"GetPropID":4,"MatsLS":[{"GetMID":1,"GetQuant":1}]})";
    const char *const voucher = R"({"GetTp":8,"GetPropID":3,"Lines":[{"GetAccount":12001,"GetTotal":5}]})";
    const char *const count = R"({"Wid":1,"Lines":[{"Mid":1,"Qty":2}]})";
    const char *const visit = R"({"aid":12001,"name":"n","vdate":"2026-03-14","state":1})";
    // The stock count and the visit have neither type nor property, so both are stored as 0; the
    // visit has no total either. The two invoice kinds are the ones that make the catalogue stale.
    const Case cases[] = {
        {"sale", [] { return Data::saveInvoice(objectOf(sale), 22, 1, "Sale", 10); }, "invoice", 22, 1, 10,
         "Documents/SaveDataInvoice", true},
        {"transfer", [=] { return Data::saveTransfer(objectOf(transfer), 4, "T", 6); }, "invoice", 31, 4, 6,
         "Documents/SaveDataInvoice", true},
        {"payment voucher", [=] { return Data::saveTakePay(objectOf(voucher), 8, 3, "V", 5); }, "takepay", 8, 3, 5,
         "Documents/SaveDataTakePay", false},
        {"stock count", [=] { return Data::saveStockCount(objectOf(count), "C", 2); }, "stockcount", 0, 0, 2,
         "Mobile/StockCountSave", false},
        {"visit", [=] { return Data::saveVisit(objectOf(visit), "Visit"); }, "visit", 0, 0, 0, "Mobile/VisitSave",
         false},
    };
    for (const Case &c : cases) {
        Data::resetForTest();
        AppSession::setOffline(true);
        const auto queuedAnswer = runTask(c.save());
        ASSERT_TRUE(queuedAnswer && queuedAnswer->queued()) << c.what;
        const QList<PendingOp> ops = queued();
        ASSERT_EQ(ops.size(), 1) << c.what;
        EXPECT_EQ(ops[0].kind, c.kind) << c.what;
        EXPECT_EQ(ops[0].tp, c.tp) << c.what;
        EXPECT_EQ(ops[0].prop, c.prop) << c.what;
        EXPECT_EQ(ops[0].total, c.total) << c.what;
        // Removed before going online, so the empty queue checked at the end speaks of the online
        // save alone.
        runTask(LocalStore::deleteOp(ops[0].id));

        AppSession::setOffline(false);
        server.clearRequests();
        // Planted after the offline save, so a cleared key can be put down to the online one.
        Data::_catalogHotKey = "demo:admin|1|1|0";
        const auto answer = runTask(c.save());
        ASSERT_TRUE(answer && answer->ok()) << c.what;
        EXPECT_FALSE(answer->queued()) << c.what;
        EXPECT_EQ(server.countOf(c.path), 1) << c.what;
        EXPECT_EQ(Data::_catalogStale, c.stalesCatalogue) << c.what;
        // The key must be gone exactly when the catalogue is stale; a stale mark with the old key
        // still in place would be half a reset.
        EXPECT_EQ(!Data::_catalogHotKey, c.stalesCatalogue) << c.what;
        EXPECT_TRUE(queued().isEmpty()) << c.what;
    }
}

TEST_F(DataWritesTest, ASaveThatMayHaveReachedTheServerIsQueuedMarkedOthersAreNot)
{
    // Short enough that the answer delayed by 20000 ms below runs into the time-out without making
    // the test slow.
    Api::setDefaultTimeoutForTest(1500ms);
    enum class Fault { TimeoutAfterSending, ResetAfterSending, RefusedBeforeSending, HttpError, SessionLoss };
    struct Case {
        const char *what;
        Fault fault;
        const char *outcome; // "queued", "queued, outcome unknown" or the failure
    };
    const Case cases[] = {
        {"time-out after sending", Fault::TimeoutAfterSending, "queued, outcome unknown"},
        {"reset after sending", Fault::ResetAfterSending, "queued, outcome unknown"},
        {"connection refused", Fault::RefusedBeforeSending, "queued"},
        {"HTTP error", Fault::HttpError, "http error"},
        {"session loss", Fault::SessionLoss, "session lost"},
    };
    int n = 0;
    for (const Case &c : cases) {
        // A new user per case gives an empty queue of its own and puts the session back online
        // after a case that went offline.
        signInLocally(false, 0, QStringLiteral("u%1").arg(++n));
        server.clearScripts();
        // Undoes the closed port of an earlier case; without it the later cases would not reach
        // the fake server at all.
        Api::setLocalUrl(server.baseUrl());
        switch (c.fault) {
        case Fault::TimeoutAfterSending:
            server.script("Documents/SaveDataInvoice", Answer::delayed(20000));
            break;
        case Fault::ResetAfterSending:
            // Qt sends a request again by itself after such a reset.
            server.script("Documents/SaveDataInvoice", Answer::resetBeforeHeaders(), 10);
            break;
        case Fault::RefusedBeforeSending:
            pointAtClosedPort();
            break;
        case Fault::HttpError:
            server.script("Documents/SaveDataInvoice", Answer::withStatus(500));
            break;
        case Fault::SessionLoss:
            // The device still believes it is signed in, so the loss comes to light through the
            // save itself.
            server.dropSessions();
            break;
        }
        QString outcome;
        try {
            const auto answer = saveSale();
            const QList<PendingOp> ops = queued();
            // A queued answer alone is not enough: there must be exactly one operation and the
            // answer must carry its id.
            outcome = answer && answer->queued() && ops.size() == 1 && answer->id() == ops[0].id
                ? (ops[0].outcomeUnknown() ? "queued, outcome unknown" : "queued")
                : "not queued";
            if (ops.size() == 1 && ops[0].outcomeUnknown()) {
                EXPECT_EQ(ops[0].errorText(), L::t("svc.outcomeUnknown")) << c.what;
                EXPECT_EQ(answer->message(), L::t("svc.outcomeUnknown")) << c.what;
            }
            // Reached when the save did not throw, which here means that the connection failed,
            // and that switches the session offline.
            EXPECT_TRUE(AppSession::offline()) << c.what;
        } catch (const HttpStatusError &) {
            outcome = "http error";
        } catch (const SessionLost &) {
            outcome = "session lost";
        }
        EXPECT_EQ(outcome.toStdString(), c.outcome) << c.what;
        // Both failures came as answers from a server that could be reached, so nothing is queued
        // and the session stays online.
        if (c.fault == Fault::HttpError || c.fault == Fault::SessionLoss) {
            EXPECT_TRUE(queued().isEmpty()) << c.what;
            EXPECT_FALSE(AppSession::offline()) << c.what;
        }
    }
}

TEST_F(DataWritesTest, AnOfflineCustomerGetsTemporaryIdsAndJoinsTheList)
{
    // The customer list and the directory are fetched while online, because the offline customer
    // is added to the stored copies and both are compared by size.
    runTask(Data::customers());
    const qsizetype before = runTask(Data::customers()).size();
    const qsizetype directory = runTask(Data::accountList(22, QString())).size();
    ASSERT_GT(before, 0);
    AppSession::setOffline(true);

    const AddCustomerResponse answer = runTask(Data::addCustomer("Salem Shop", "0550", "300", "Main St", "Riyadh"));
    EXPECT_TRUE(answer.ok());
    EXPECT_TRUE(answer.queued());
    // Temporary ids come from the operation's id: for operation 1, -1 - 1000000 = -1000001 and -1
    // - 2000000 = -2000001. Being negative, they cannot be taken for the positive ids the server
    // gives.
    EXPECT_EQ(answer.aid(), -1000001);
    EXPECT_EQ(answer.mid(), -2000001);
    EXPECT_EQ(answer.no(), "*");
    EXPECT_EQ(answer.name(), "Salem Shop");
    EXPECT_EQ(answer.message(), "Customer saved locally and will be uploaded when back online");

    const QList<PendingOp> ops = queued();
    ASSERT_EQ(ops.size(), 1);
    EXPECT_EQ(ops[0].id, 1);
    EXPECT_EQ(ops[0].kind, "customer");
    EXPECT_EQ(ops[0].descr, "New customer: Salem Shop");
    // Fields left blank are kept as empty text, so the upload later sends the same set of fields
    // as an online save.
    EXPECT_EQ(ops[0].payloadJson,
              R"({"name":"Salem Shop","phone":"","mobile":"0550","taxNum":"300","address":"Main St","city":"Riyadh","note":""})");

    const QList<PartyRow> list = runTask(Data::customers());
    ASSERT_EQ(list.size(), before + 1);
    EXPECT_EQ(list.last().js.encode(), R"({"Mid":-2000001,"Aid":-1000001,"No":"*","ArName":"Salem Shop",)"
                                       R"("EnName":"Salem Shop","Phone":"","Mobile":"0550","TaxNum":"300",)"
                                       R"("Address":"Main St","City":"Riyadh"})");
    EXPECT_EQ(server.countOf("Mobile/AddCustomer"), 0);

    EXPECT_EQ(runTask(Data::accountList(22, QString())).size(), directory + 1);
    // Asks for type 23 and in lower case, so it also shows that the new row is in the shared
    // directory and can be searched like the others.
    const QList<CustRow> found = runTask(Data::accountList(23, QStringLiteral("salem")));
    ASSERT_EQ(found.size(), 1) << "a sale or a return can be made out to it at once";
    EXPECT_EQ(found[0].aid(), -1000001);
    EXPECT_EQ(found[0].phone(), "0550");
    EXPECT_DOUBLE_EQ(found[0].accBalance(), 0);
    EXPECT_EQ(found[0].creditLimit(), std::nullopt) << "no limit of its own";
}

TEST_F(DataWritesTest, ACustomerWhoseAnswerWasLostIsQueuedMarkedNotSilentlyTwice)
{
    struct Case {
        const char *what;
        std::optional<Answer> answer; // none: nothing listens
        bool unknown;
    };
    // An id of 0, or one that already belongs to a known customer, does not prove that a new
    // customer was made, so both count as unknown. A refused connection sent nothing and is queued
    // in the plain way.
    const Case cases[] = {
        {"empty reply", Answer::empty(), true},
        {"reply that is not JSON", Answer::json("{\"Mid\": 5, cut short"), true},
        {"reset after sending", Answer::resetBeforeHeaders(), true},
        {"made without an id", Answer::workDone(Answer::json(R"({"ok":true,"Mid":0,"Aid":0})")), true},
        {"made under a customer's id the device knows", Answer::workDone(Answer::json(R"({"ok":true,"Mid":501,"Aid":12001})")),
         true},
        {"connection refused", std::nullopt, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        signInLocally(false, 0, QStringLiteral("c%1").arg(++n));
        server.clearScripts();
        // Loads the known customers for this user's scope. The case answered with 12001 depends on
        // it, as the id can be recognised just from that list.
        runTask(Data::customers());
        // The answer is scripted ten times so that a request repeated after a reset meets the same
        // fault and not a normal reply.
        if (c.answer)
            server.script("Mobile/AddCustomer", *c.answer, 10);
        else
            pointAtClosedPort();
        const AddCustomerResponse answer = runTask(Data::addCustomer("Omar", "", "", "", ""));
        EXPECT_TRUE(answer.queued()) << c.what;
        EXPECT_EQ(answer.message(), L::t(c.unknown ? "svc.outcomeUnknown" : "cust.newQueued")) << c.what;
        const QList<PendingOp> ops = queued();
        ASSERT_EQ(ops.size(), 1) << c.what;
        EXPECT_EQ(ops[0].outcomeUnknown(), c.unknown) << c.what;
        // Worked out from the operation's id and not written as a number, because ids need not
        // start again at 1 for each user: id 2 would give -1000002.
        EXPECT_EQ(answer.aid(), -ops[0].id - 1000000) << c.what;
    }
}

TEST_F(DataWritesTest, AnOnlineCustomerIsTheServersAnswer)
{
    const AddCustomerResponse answer = runTask(Data::addCustomer("Omar", "055", "", "", "Jeddah"));
    EXPECT_TRUE(answer.ok());
    EXPECT_FALSE(answer.queued());
    EXPECT_GT(answer.aid(), 0);
    EXPECT_TRUE(queued().isEmpty());
    const auto sent = server.requestsTo("Mobile/AddCustomer");
    ASSERT_EQ(sent.size(), 1u);
    // All seven fields are sent, the blank ones too, and the second argument of addCustomer goes
    // out as mobile while phone stays empty.
    EXPECT_EQ(sent[0].body, "name=Omar&phone=&mobile=055&taxNum=&address=&city=Jeddah&note=");
}

TEST_F(DataWritesTest, AServiceActionIsQueuedWhenTheServerCannotBeReached)
{
    // Just the visit is cached, without the list of visits, so the change must also work when
    // there is no row to update.
    runTask(LocalStore::set(Data::k("srvvisit:8"), Json::parse(R"({"Visit":{"VisStatus":1}})")));
    pointAtClosedPort();
    const auto answer = runTask(Data::srvAction(8, 1, objectOf(R"({"id":8})"), "Start visit 8"));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->ok());
    EXPECT_EQ(answer->message(), L::t("svc.queuedSave"));
    const QList<PendingOp> ops = queued();
    ASSERT_EQ(ops.size(), 1);
    EXPECT_EQ(ops[0].kind, "srv");
    // For a service action the type holds the action number and the property holds the visit,
    // which is how the push can tell them apart later.
    EXPECT_EQ(ops[0].tp, 1);
    EXPECT_EQ(ops[0].prop, 8);
    // The connection was refused before sending, so the action can be sent again without risk of
    // doing it twice.
    EXPECT_FALSE(ops[0].outcomeUnknown());
    // The cached visit moves from 1 to 2 at once, so the screen shows it as started before the
    // server has heard of it.
    EXPECT_EQ(Js(runTask(LocalStore::getMap(Data::k("srvvisit:8")))).o(u"Visit").i(u"VisStatus"), 2);
}

TEST_F(DataWritesTest, AnOnlineOnlyUserMeetingAFaultKeepsNothing)
{
    signInLocally(false, 1, "admin");
    // The session is online when the save begins, so the refusal to queue has to come at the
    // moment the connection fails.
    pointAtClosedPort();
    EXPECT_THROW(saveSale(), OnlineOnly);
    EXPECT_THROW(runTask(Data::addCustomer("Omar", "", "", "", "")), OnlineOnly);
    EXPECT_TRUE(queued().isEmpty());
    // The failed customer must not leave a temporary row behind, since no queued operation would
    // ever replace it.
    EXPECT_TRUE(runTask(LocalStore::getList(Data::k("customers:1"))) == nullptr);
}
