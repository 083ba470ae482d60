/*
 * Checks the visit page's state on its own, with no server or widget: JSON answers go in through
 * take(), typed values are set on its public fields, and the request bodies, refusals and display
 * texts are read back. A fixed clock makes the proposed next date predictable. The tables of cases
 * reuse one state object, so every case sets whatever it depends on before it checks.
 */
#include "core/L.h"
#include "net/Json.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"
#include "ui/pages/service/SrvVisitPageState.h"

#include <gtest/gtest.h>

namespace {

using test_support::runTask;

// Parses the text as an answer of the data service, so a test can leave out fields or give them
// the wrong type.
SrvVisitDataResp answerOf(const char *json) { return SrvVisitDataResp(Js::parse(QByteArray(json))); }

QString visitEncoded(const JsonObjectPtr &body) { return QString::fromUtf8(Json::encode(JsonValue(body))); }

class SrvVisitState : public ::testing::Test {
protected:
    // The labels Started and Ended are compared as English text, so the language is set before
    // each test.
    void SetUp() override { runTask(L::setLang(QStringLiteral("en"))); }

    test_support::TempDataDir dir;
    // Has to come before the state, which reads the clock as it is constructed.
    test_support::FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 30))};
    SrvVisitPageState state{77};
};

}

TEST_F(SrvVisitState, StepsShowByNumberThenIdAndUnnumberedOnesAreSavedByTheirPlace)
{
    // Sorted by StepNo and then StepID, the rows become 11 and 12 (both number 0), then 20 and 30
    // (both number 2). The entry that is no object is left out, so five entries give four steps.
    state.take(answerOf(R"({"Visit":{"VisStatus":2,"Steps":[
        {"StepID":30,"StepNo":2,"Name":"Test","IsDone":false,"NeedPhoto":true,"Note":"as left"},
        {"StepID":12,"StepNo":0,"Name":"Unplug"},
        {"StepID":11,"StepNo":0,"IsDone":true},
        "not a step",
        {"StepID":20,"StepNo":2,"Name":"Clean"}]}})"));
    ASSERT_EQ(state.steps.size(), 4);
    EXPECT_EQ(state.steps[0].row.stepID(), 11);
    EXPECT_TRUE(state.steps[0].done);
    EXPECT_EQ(state.steps[1].row.stepID(), 12);
    EXPECT_EQ(state.steps[2].row.stepID(), 20);
    EXPECT_EQ(state.steps[3].note, "as left");
    EXPECT_EQ(SrvVisitPageState::stepLabel(state.steps[2]), "2. " + L::iso("Clean"))
        << "the name keeps its own direction";

    state.steps[1].done = true;
    state.steps[1].note = "  typed, untrimmed ";
    // A step numbered 0 is sent with its place counted from 1: step 11 gets 1 and step 12 gets 2.
    // Steps 20 and 30 keep their own 2, so the numbers in a body need not be unique. A missing
    // name goes out as null, a missing note as empty text, and a typed note keeps its blanks.
    EXPECT_EQ(
        visitEncoded(state.stepsBody()),
        R"({"id":77,"steps":[)"
        R"({"StepID":11,"StepNo":1,"Name":null,"IsDone":true,"NeedPhoto":false,"Note":""},)"
        R"({"StepID":12,"StepNo":2,"Name":"Unplug","IsDone":true,"NeedPhoto":false,"Note":"  typed, untrimmed "},)"
        R"({"StepID":20,"StepNo":2,"Name":"Clean","IsDone":false,"NeedPhoto":false,"Note":""},)"
        R"({"StepID":30,"StepNo":2,"Name":"Test","IsDone":false,"NeedPhoto":true,"Note":"as left"}]})");
}

TEST_F(SrvVisitState, AReloadDropsUnsavedTicksButKeepsTheFormsOfPartAndFinish)
{
    const char *visit = R"({"Visit":{"VisStatus":2,"Steps":[{"StepID":1,"StepNo":1,"IsDone":false}]}})";
    state.take(answerOf(visit));
    state.steps[0].done = true;
    state.steps[0].note = "not saved";
    state.partCode = "P-1";
    state.resultIndex = 2;
    state.finishNote = "kept";
    // The same answer is taken again: the steps are built anew from it, while the part and finish
    // fields, which the answer doesn't carry, stay as they were.
    state.take(answerOf(visit));
    EXPECT_FALSE(state.steps[0].done);
    EXPECT_EQ(state.steps[0].note, "");
    EXPECT_EQ(state.partCode, "P-1");
    EXPECT_EQ(state.resultIndex, 2);
    EXPECT_EQ(state.finishNote, "kept");
}

TEST_F(SrvVisitState, PartBodyReadsTypedNumbersAndFallsBackToOnePiece)
{
    // Numbers may be typed in Arabic digits and with an Arabic or plain comma as the decimal mark,
    // so ١٢,٢٥ is 12.25. A quantity that is empty, zero or negative becomes 1.0; an empty or
    // unreadable price becomes 0.0.
    const struct {
        const char *code, *qty, *price;
        const char *body;
    } cases[] = {
        {" P-220 ", "2", "45.5", R"({"id":77,"code":"P-220","qty":2.0,"price":45.5,"chargeable":true,"note":""})"},
        {"P", "٣٫٥", "١٢,٢٥", R"({"id":77,"code":"P","qty":3.5,"price":12.25,"chargeable":true,"note":""})"},
        {"P", "0", "", R"({"id":77,"code":"P","qty":1.0,"price":0.0,"chargeable":true,"note":""})"},
        {"P", "-4", "x", R"({"id":77,"code":"P","qty":1.0,"price":0.0,"chargeable":true,"note":""})"},
        {"P", "", "7", R"({"id":77,"code":"P","qty":1.0,"price":7.0,"chargeable":true,"note":""})"},
    };
    state.chargeable = true;
    for (const auto &c : cases) {
        state.partCode = c.code;
        state.partQty = c.qty;
        state.partPrice = c.price;
        // None of the odd numbers is a reason to refuse the part; only a blank code is, as the
        // last check shows.
        EXPECT_EQ(state.partRefusal(), std::nullopt) << c.qty;
        EXPECT_EQ(visitEncoded(state.partBody()), c.body) << c.qty;
    }
    state.partCode = "   ";
    EXPECT_EQ(state.partRefusal(), "srv.partCode");
}

TEST_F(SrvVisitState, PhotoKeepsThePickedNameAsJpeg)
{
    // The folder is cut off at either kind of slash, and only the last extension is replaced, so
    // scan.final.png keeps its inner dot. When nothing but blanks is left before the extension,
    // the name is photo.jpg.
    const struct {
        const char *picked, *sent;
    } cases[] = {
        {"IMG_0042.jpeg", "IMG_0042.jpg"},
        {"scan.final.png", "scan.final.jpg"},
        {"C:\\Users\\ali\\meter.PNG", "meter.jpg"},
        {"/home/ali/Pictures/site", "site.jpg"},
        {".png", "photo.jpg"},
        {"   .jpg", "photo.jpg"},
        {"", "photo.jpg"},
        {"/tmp/", "photo.jpg"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SrvVisitPageState::photoName(c.picked), c.sent) << c.picked;
    // The bytes are encoded just as given; the body only changes the name, even for a picture
    // picked as heic.
    EXPECT_EQ(visitEncoded(state.photoBody("\xff\xd8jpeg", "front.heic")),
              R"({"id":77,"data":"/9hqcGVn","name":"front.jpg","kind":2})");
}

TEST_F(SrvVisitState, StartSignDeleteAndFinishBodies)
{
    const Geo::Fix fix{24.7136123, 46.6752957};
    EXPECT_EQ(visitEncoded(state.startBody(fix)), R"({"id":77,"lat":24.7136123,"lng":46.6752957})");
    // A fix without a position is sent as zeros, with both keys still present.
    EXPECT_EQ(visitEncoded(state.startBody({})), R"({"id":77,"lat":0.0,"lng":0.0})");
    EXPECT_EQ(visitEncoded(state.signBody("iVBORw==", "")), R"({"id":77,"data":"iVBORw==","name":""})");
    EXPECT_EQ(visitEncoded(state.deletePartBody(915)), R"({"id":77,"vp":915})");

    // The department's Value arrives as text and leaves as a number: "4" is sent as 4.
    state.depts = answerOf(R"({"Depts":[{"Value":"4","Text":"Workshop"}]})").depts();
    state.deptIndex = 0;
    state.finishNote = " as typed ";
    // The department stays chosen throughout, yet it is sent only with result index 2, and the
    // date only with index 3. The other results send 0 and an empty date, so a choice left over
    // from another result doesn't reach the server.
    const struct {
        int resultIndex;
        const char *body;
    } cases[] = {
        {0, R"({"id":77,"result":1,"dept":0,"nextDate":"","note":" as typed ","lat":0.0,"lng":0.0})"},
        {2, R"({"id":77,"result":3,"dept":4,"nextDate":"","note":" as typed ","lat":0.0,"lng":0.0})"},
        // A week after the screen was made, unless another date is picked.
        {3, R"({"id":77,"result":4,"dept":0,"nextDate":"2026-03-21","note":" as typed ","lat":0.0,"lng":0.0})"},
    };
    for (const auto &c : cases) {
        state.resultIndex = c.resultIndex;
        EXPECT_EQ(visitEncoded(state.finishBody({})), c.body);
    }
    state.nextDate = QDateTime(QDate(2026, 4, 2), QTime(0, 0));
    EXPECT_EQ(state.finishBody({})->value(u"nextDate").text(), "2026-04-02");
}

TEST_F(SrvVisitState, FinishIsRefusedForTheFirstMissingThing)
{
    // A department counts only if its index is inside the list and its value reads as a number
    // other than 0. When photo and signature are both missing, the photo is named first. An empty
    // object in Photos is enough to meet the photo rule.
    const struct {
        const char *what;
        const char *visit;
        int resultIndex, deptIndex;
        std::optional<QString> refusal;
    } cases[] = {
        {"no result", R"({"VisStatus":2})", -1, -1, "srv.needResult"},
        {"referred without a department", R"({"VisStatus":2})", 2, -1, "srv.needDept"},
        {"department out of range", R"({"VisStatus":2})", 2, 5, "srv.needDept"},
        {"department of no number", R"({"VisStatus":2})", 2, 1, "srv.needDept"},
        {"department of zero", R"({"VisStatus":2})", 2, 2, "srv.needDept"},
        {"department without value", R"({"VisStatus":2})", 2, 3, "srv.needDept"},
        {"department as a number", R"({"VisStatus":2})", 2, 4, std::nullopt},
        {"photo before signature", R"({"RequirePhoto":true,"RequireSign":true})", 0, -1, "srv.reqPhotoHint"},
        {"signature", R"({"RequirePhoto":true,"RequireSign":true,"Photos":[{"FileName":"a.jpg"}]})", 0, -1,
         "srv.reqSignHint"},
        {"both there", R"({"RequirePhoto":true,"RequireSign":true,"HasSign":true,"Photos":[{}]})", 1, -1, std::nullopt},
        {"nothing required", R"({})", 3, -1, std::nullopt},
    };
    for (const auto &c : cases) {
        // The department list is the same for each case: index 0 is valid, 1 is a word, 2 is zero
        // between blanks, 3 has no value and 4 is a plain number. Index 5 is past the end.
        state.take(answerOf(
            QStringLiteral(
                R"({"Visit":%1,"Depts":[{"Value":"2"},{"Value":"two"},{"Value":" 0 "},{"Text":"x"},{"Value":9}]})")
                .arg(QString::fromUtf8(c.visit))
                .toUtf8()));
        state.resultIndex = c.resultIndex;
        state.deptIndex = c.deptIndex;
        EXPECT_EQ(state.finishRefusal(), c.refusal) << c.what;
    }
}

TEST_F(SrvVisitState, StatusDecidesWhatMayBeEdited)
{
    // Editing is open for statuses 0 to 2, finishing for 2 alone. Status 4 shows the scheduled
    // text but can't be edited, so the text must not be used to decide what is allowed.
    const struct {
        const char *visit;
        bool editable, finishable;
        const char *statusKey;
    } cases[] = {
        {R"({"VisStatus":0})", true, false, "srv.stScheduled"},
        {R"({"VisStatus":1})", true, false, "srv.stScheduled"},
        {R"({"VisStatus":2})", true, true, "srv.stStarted"},
        {R"({"VisStatus":3})", false, false, "srv.stDone"},
        {R"({"VisStatus":5})", false, false, "srv.stCancelled"},
        {R"({"VisStatus":6})", false, false, "srv.stTransferred"},
        {R"({"VisStatus":4})", false, false, "srv.stScheduled"},
    };
    EXPECT_FALSE(state.editable()) << "nothing loaded";
    for (const auto &c : cases) {
        state.take(answerOf(QStringLiteral(R"({"Visit":%1})").arg(QString::fromUtf8(c.visit)).toUtf8()));
        EXPECT_EQ(state.editable(), c.editable) << c.visit;
        EXPECT_EQ(state.finishable(), c.finishable) << c.visit;
        EXPECT_EQ(SrvVisitPageState::statusKey(state.status()), c.statusKey) << c.visit;
    }
}

TEST_F(SrvVisitState, InfoTexts)
{
    // Blank text counts as missing, and the separators follow: an end time alone shows as 11:00
    // with no dash. The top line is less even: a missing number leaves the customer alone, while a
    // missing customer leaves the number with its dash.
    const struct {
        const char *visit;
        const char *top, *plan, *times;
    } cases[] = {
        {R"({"VisNo":"SV-1","CustName":"Omar","PlanDate":"2026-02-10","PlanFrom":"09:00","PlanTo":"11:00",
             "StartAt":"2026-02-10 09:12","EndAt":"2026-02-10 10:40"})",
         "SV-1 — Omar", "2026-02-10 · 09:00 - 11:00", "Started: 2026-02-10 09:12   Ended: 2026-02-10 10:40"},
        {R"({"VisNo":"  ","CustName":"Omar","PlanTo":"11:00","EndAt":"10:40"})", "Omar", "11:00", "Ended: 10:40"},
        {R"({"PlanDate":" ","PlanFrom":"09:00","PlanTo":" "})", "", "09:00", ""},
        {R"({"PlanDate":"2026-02-10"})", "", "2026-02-10", ""},
        {R"({"VisNo":"SV-2"})", "SV-2 — ", "", ""},
    };
    for (const auto &c : cases) {
        state.take(answerOf(QStringLiteral(R"({"Visit":%1})").arg(QString::fromUtf8(c.visit)).toUtf8()));
        EXPECT_EQ(state.topLine(), QString::fromUtf8(c.top)) << c.visit;
        EXPECT_EQ(state.planText(), QString::fromUtf8(c.plan)) << c.visit;
        EXPECT_EQ(state.timesText(), QString::fromUtf8(c.times)) << c.visit;
    }
}
