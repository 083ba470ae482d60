/*
 * Runs a visit's whole work, from start to finish, through the data service without a screen, once
 * online and once offline. SrvVisitPageState builds each body, Data::srvAction sends or queues it,
 * and a reload feeds the changed visit back into the state before the next action. The bodies
 * recorded on the way are then compared with what the server received or the queue holds. Both
 * tests first add a part online, because the deletion in the work needs an id given by the server.
 */
#include "data/Data.h"
#include "net/OkResponse.h"
#include "support/FakeClock.h"
#include "ui/pages/service/ServiceSession.h"
#include "ui/pages/service/SrvVisitPageState.h"

#include <gtest/gtest.h>

using test_support::runTask;
using Action = SrvVisitPageState::Action;
using service_test::bodiesTo;
using service_test::pathsSent;
using service_test::serverVisit;

namespace {

constexpr qint64 visitId = 9101;
const Geo::Fix riyadh{24.7136123, 46.6752957};

// Indexed by the number of the Action, so the order here has to follow the enum's values. The
// blank entry keeps slot 0 filled and puts the first path at 1.
const char *const paths[] = {"",
                             "Service/VisitStart",
                             "Service/VisitSteps",
                             "Service/VisitAddPart",
                             "Service/VisitAddPhoto",
                             "Service/VisitSign",
                             "Service/VisitFinish",
                             "Service/VisitDeletePart"};

// The text is compared whole with the request bodies, so the order of keys and the form of numbers
// count too: a quantity of 2 has to read 2.0.
QString encoded(const JsonObjectPtr &body) { return QString::fromUtf8(Json::encode(JsonValue(body))); }

class SrvVisitActions : public service_test::ServiceSession {
protected:
    // The screen's load: the visit as the data service answers it.
    void load()
    {
        const auto answer = runTask(Data::srvVisit(visitId));
        ASSERT_TRUE(answer && answer->visit());
        state.take(*answer);
    }

    // One action as the screen sends it: accepted (sent or queued) or not.
    bool send(Action action, const JsonObjectPtr &body)
    {
        // The translated label goes along with the action; offline it becomes the descr of the
        // queued operation.
        const auto answer =
            runTask(Data::srvAction(visitId, qint64(action), body, L::t(SrvVisitPageState::labelKey(action))));
        return answer && answer->ok();
    }

    // The visit's whole work as a technician does it, reloading after each
    // action; the bodies in the order they were sent. The part deleted is
    // the one the visit held before its start.
    QList<std::pair<Action, QString>> work(qint64 partToDelete)
    {
        QList<std::pair<Action, QString>> sent;
        const auto act = [&](Action action, const JsonObjectPtr &body) {
            // Recorded before sending, so the list also holds an action that was refused, and its
            // index stays in step with the expected bodies.
            sent.append({action, encoded(body)});
            EXPECT_TRUE(send(action, body)) << SrvVisitPageState::labelKey(action).toStdString();
            load();
        };
        act(Action::start, state.startBody(riyadh));
        // The ticks are set only after the start, since the reload at the end of each act()
        // replaces the steps and would drop them.
        state.steps[0].done = true;
        state.steps[0].note = "Compressor checked ";
        state.steps[1].done = true;
        state.steps[1].note = "Cleaned the coils";
        act(Action::steps, state.stepsBody());
        // The typed forms are deliberately uneven: the code loses its blanks, the Arabic digit is
        // read as 2.0 and the decimal comma gives 45.5.
        state.partCode = " F-12 ";
        state.partQty = "٢";
        state.partPrice = "45,50";
        state.chargeable = true;
        act(Action::addPart, state.partBody());
        act(Action::deletePart, state.deletePartBody(partToDelete));
        act(Action::photo, state.photoBody(QByteArray("\xff\xd8\xff\xe0jpeg", 8), "site front.jpeg"));
        act(Action::sign, state.signBody("iVBORw0KGgo=", "Abu Fahd"));
        // The index counts from 0 and the body's result from 1, so 3 is sent as 4. That result
        // also carries the next date, seven days after the clock's 14 March: 2026-03-21.
        state.resultIndex = 3;
        state.finishNote = "Back on Monday";
        act(Action::finish, state.finishBody(riyadh));
        return sent;
    }

    // A part the server already holds for the visit, as its id; the work deletes it.
    qint64 partOnTheServer()
    {
        // The part's id comes only with the second load. Should the visit have no part even then,
        // the row built from an empty Js stands in, so value(0) stays valid.
        load();
        state.partCode = "P-9";
        EXPECT_TRUE(send(Action::addPart, state.partBody()));
        load();
        return state.visit->parts().value(0, SrvPartRow(Js())).vpID();
    }

    // Declared before the state, and so constructed before it: the state takes its proposed next
    // date from the clock when it is made.
    test_support::FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 30))};
    SrvVisitPageState state{visitId};
};

}

TEST_F(SrvVisitActions, EachActionReachesItsPathWithItsExactBody)
{
    const qint64 earlierPart = partOnTheServer();
    // Forgets the add of the earlier part; otherwise the path for adding parts would show two
    // bodies where one is expected.
    server.clearRequests();

    const auto sent = work(earlierPart);
    const QStringList expected{
        R"({"id":9101,"lat":24.7136123,"lng":46.6752957})",
        R"({"id":9101,"steps":[{"StepID":91011,"StepNo":1,"Name":"فحص الجهاز","IsDone":true,"NeedPhoto":false,)"
        R"("Note":"Compressor checked "},{"StepID":91012,"StepNo":2,"Name":"تنظيف وتعقيم","IsDone":true,)"
        R"("NeedPhoto":true,"Note":"Cleaned the coils"}]})",
        R"({"id":9101,"code":"F-12","qty":2.0,"price":45.5,"chargeable":true,"note":""})",
        QStringLiteral(R"({"id":9101,"vp":%1})").arg(earlierPart),
        R"({"id":9101,"data":"/9j/4GpwZWc=","name":"site front.jpg","kind":2})",
        R"({"id":9101,"data":"iVBORw0KGgo=","name":"Abu Fahd"})",
        R"({"id":9101,"result":4,"dept":0,"nextDate":"2026-03-21","note":"Back on Monday","lat":24.7136123,)"
        R"("lng":46.6752957})",
    };
    ASSERT_EQ(sent.size(), expected.size());
    for (qsizetype i = 0; i < sent.size(); ++i) {
        // The first check is on the body the state built, the second on what arrived, which must
        // be that body exactly once.
        EXPECT_EQ(sent[i].second, expected[i]) << i;
        const char *path = paths[qint64(sent[i].first)];
        EXPECT_EQ(bodiesTo(server, path), QStringList{expected[i]}) << path;
    }
    EXPECT_TRUE(service_test::queued().isEmpty());

    const QJsonObject visit = serverVisit(server, visitId);
    EXPECT_EQ(visit.value("VisStatus").toInt(), 3);
    EXPECT_TRUE(visit.value("HasSign").toBool());
    EXPECT_EQ(visit.value("Photos").toArray().size(), 1);
    ASSERT_EQ(visit.value("Parts").toArray().size(), 1);
    // The earlier part P-9 was deleted and F-12 added, so a single part with this code shows that
    // both took effect on the right one.
    EXPECT_EQ(visit.value("Parts").toArray().at(0).toObject().value("Code").toString(), "F-12");
    EXPECT_EQ(state.status(), 3) << "the last reload shows the finished visit";
}

TEST_F(SrvVisitActions, OfflineTheSameWorkIsQueuedInOrderAndPushedOnceEach)
{
    const qint64 earlierPart = partOnTheServer();

    AppSession::setOffline(true);
    server.clearRequests();
    const auto sent = work(earlierPart);
    EXPECT_TRUE(pathsSent(server).isEmpty()) << "nothing reaches the server offline";

    const QList<PendingOp> ops = service_test::queued();
    ASSERT_EQ(ops.size(), sent.size());
    for (qsizetype i = 0; i < ops.size(); ++i) {
        EXPECT_EQ(ops[i].kind, "srv");
        // A queued operation keeps the action's number in tp and the visit's id in prop, with the
        // same body text that would have been sent online.
        EXPECT_EQ(ops[i].tp, qint64(sent[i].first));
        EXPECT_EQ(ops[i].prop, visitId);
        EXPECT_EQ(ops[i].payloadJson, sent[i].second);
        EXPECT_EQ(ops[i].descr, L::t(SrvVisitPageState::labelKey(sent[i].first)));
    }
    // The screen's reloads read the cache the queued actions changed.
    EXPECT_EQ(state.status(), 3);
    EXPECT_TRUE(state.visit->hasSign());
    ASSERT_EQ(state.visit->photos().size(), 1);
    EXPECT_EQ(state.visit->photos()[0].fileName(), "site front.jpg");
    // The cached list went through the same two changes: the server's part left it and the new one
    // joined it.
    ASSERT_EQ(state.visit->parts().size(), 1);
    EXPECT_EQ(state.visit->parts()[0].vpID(), 0) << "a part added offline has no id of the server yet";
    EXPECT_TRUE(state.steps[0].done && state.steps[1].done);
    EXPECT_EQ(state.steps[0].note, "Compressor checked ");

    service_test::pushQueued();
    QStringList expectedPaths;
    for (const auto &[action, body] : sent)
        expectedPaths << QString::fromLatin1(paths[qint64(action)]);
    // The record was cleared before the offline work and stayed empty, so this list is the push
    // alone, and its order is the order of the queue.
    EXPECT_EQ(pathsSent(server), expectedPaths);
    for (const auto &[action, body] : sent)
        EXPECT_EQ(bodiesTo(server, paths[qint64(action)]), QStringList{body}) << paths[qint64(action)];
    EXPECT_TRUE(service_test::queued().isEmpty());
    EXPECT_EQ(serverVisit(server, visitId).value("VisStatus").toInt(), 3);
    EXPECT_EQ(serverVisit(server, visitId).value("Parts").toArray().size(), 1);
}
