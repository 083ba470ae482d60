/*
 * Works the visit screen end to end against the fake server: controls are found by object name and
 * used like a technician would, then the requests, the server's own copy of the visit and the
 * widgets are compared. A tap only starts an action; the request, the answer and the reload follow
 * in the event loop, so the tests wait on the page's state before they look at results. Messages
 * and questions have to be answered for the flow to go on. Going offline sends the same actions to
 * the queue, from which they are pushed later.
 */
#include "core/Fmt.h"
#include "core/L.h"
#include "data/Data.h"
#include "support/FakeClock.h"
#include "ui/BoxRorod.h"
#include "ui/IcText.h"
#include "ui/StatusChip.h"
#include "ui/Tick.h"
#include "ui/pages/service/ServiceScreen.h"
#include "ui/pages/service/SignPad.h"
#include "ui/pages/service/SrvSignPage.h"
#include "ui/pages/service/SrvVisitPage.h"
#include "ui/pages/service/SrvVisitsPage.h"
#include "ui/widgets.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using service_test::bodiesTo;
using service_test::pathsSent;
using service_test::serverVisit;

namespace {

// Visit 9101 has status 1 when a test opens it. Two others are used by number: 9102, which can
// already be finished, and 9103, which is done.
constexpr qint64 scheduled = 9101;

// Leaves any orientation mark in the file unapplied, so the size and pixels are those really
// stored. With the transform on, a picture that was merely marked as turned would look the same as
// one that was turned.
QImage decodeAsStored(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    return reader.read();
}

// Each channel may be off by up to 59, which leaves room for lossy compression: (200, 50, 50)
// still passes as red, while a mix of two colours doesn't.
bool near(QRgb pixel, Qt::GlobalColor expected)
{
    const QColor want(expected);
    return std::abs(qRed(pixel) - want.red()) < 60 && std::abs(qGreen(pixel) - want.green()) < 60
           && std::abs(qBlue(pixel) - want.blue()) < 60;
}

// A handwritten-looking stroke across the pad, left to right: a run of loops.
QList<QPoint> scribble(const QSize &pad, int from, int to)
{
    QList<QPoint> points;
    const double middle = pad.height() / 2.0;
    // The centre moves 14 pixels right per unit of t while the circle swings 22 pixels sideways,
    // so the line runs back over itself. From 80 to 460, t goes up to 27 in quarter steps, which
    // makes 109 points. The first is at x 102, because the cosine starts at its full 22.
    for (double t = 0; from + 14 * t <= to; t += 0.25)
        points << QPoint(int(from + 14 * t + 22 * std::cos(t * 1.6)), int(middle - 34 * std::sin(t * 1.6) - 6 * t));
    return points;
}

// Adds to the service screen the means to open a visit, read the state of the page on top and
// sign. The page is fetched anew on each use, since another page may have covered or replaced it.
class SrvVisitScreen : public service_test::ServiceScreen {
protected:
    // Opens the visit as the list does and waits until it shows.
    test_support::Pending<QVariant> openVisit(qint64 id)
    {
        auto opened = open(new SrvVisitPage(id, L::t("srv.visit") + " — SV-" + QString::number(id)));
        // Waits until a visit is held, which isn't the same as the load having ended; a test that
        // counts reads has to wait for loading to clear as well.
        EXPECT_TRUE(waitUntil([&] { return page() && page()->state().visit.has_value(); }));
        return opened;
    }
    // Null while another page, such as the signature page, is on top. That is why conditions test
    // page() first and status() answers -1 then.
    SrvVisitPage *page() const { return qobject_cast<SrvVisitPage *>(top()); }
    qint64 status() const { return page() ? page()->state().status() : -1; }
    // The latest body sent on the path, or an empty object if there was none, so a comparison
    // fails without reading a missing request.
    QJsonObject body(const char *path) const
    {
        const auto sent = server.requestsTo(path);
        return sent.empty() ? QJsonObject() : sent.back().json();
    }

    void signOnThePad()
    {
        ASSERT_TRUE(waitFor("sign.pad"));
        QWidget *pad = find("sign.pad");
        // Two strokes and a tap, as in a written name. The marks reach x 760, so the pad has to be
        // wider than that to take them all.
        drag(pad, scribble(pad->size(), 80, 460));
        drag(pad, scribble(pad->size(), 520, 720));
        QTest::mouseClick(pad, Qt::LeftButton, Qt::NoModifier, QPoint(760, pad->height() / 2 + 20));
    }
};

}

TEST_F(SrvVisitScreen, ATechnicianWorksThroughAVisitAndEachActionReachesTheServerAsTyped)
{
    auto opened = openVisit(scheduled);
    EXPECT_EQ(find<StatusChip>("srv.status")->text(), "Scheduled");
    EXPECT_EQ(find("srv.finishbtn"), nullptr) << "a scheduled visit cannot be finished";

    ASSERT_TRUE(tap("srv.start"));
    // The click returns before the location has come and the request has gone out; status 2
    // appears only after the visit has been read again.
    ASSERT_TRUE(waitUntil([&] { return status() == 2; }));
    EXPECT_EQ(find<StatusChip>("srv.status")->text(), "In progress");
    EXPECT_EQ(find("srv.start"), nullptr);
    EXPECT_EQ(body("Service/VisitStart"),
              QJsonDocument::fromJson(R"({"id":9101,"lat":24.7136123,"lng":46.6752957})").object());

    ASSERT_TRUE(tap("srv.step.0"));
    ASSERT_TRUE(tap("srv.steplabel.1")) << "the step's name ticks it too";
    ASSERT_TRUE(typeInto("srv.stepnote.0", "Compressor checked"));
    // The blank at the end is there on purpose: notes are sent as typed, whereas the part code
    // further down is trimmed.
    ASSERT_TRUE(typeInto("srv.stepnote.1", "Coils cleaned "));
    ASSERT_TRUE(tap("srv.savesteps"));
    ASSERT_TRUE(waitUntil([&] { return server.countOf("Service/VisitSteps") == 1 && !page()->state().loading; }));
    EXPECT_EQ(bodiesTo(server, "Service/VisitSteps"),
              QStringList{R"({"id":9101,"steps":[{"StepID":91011,"StepNo":1,"Name":"فحص الجهاز","IsDone":true,)"
                          R"("NeedPhoto":false,"Note":"Compressor checked"},{"StepID":91012,"StepNo":2,)"
                          R"("Name":"تنظيف وتعقيم","IsDone":true,"NeedPhoto":true,"Note":"Coils cleaned "}]})"});
    // The tick is looked up on every try, because the reload may put a new one in place of the one
    // tapped.
    ASSERT_TRUE(waitUntil([&] { return find<Tick>("srv.step.1") && find<Tick>("srv.step.1")->isChecked(); }))
        << "the reloaded visit shows the saved ticks";

    ASSERT_TRUE(typeInto("srv.partcode", " F-12"));
    ASSERT_TRUE(typeInto("srv.partqty", "2"));
    ASSERT_TRUE(typeInto("srv.partprice", "45.5"));
    ASSERT_TRUE(tap("srv.partcharge"));
    ASSERT_TRUE(tap("srv.addpart"));
    // The fake company numbers this part from the visit: 9101 * 10 + 5 is 91015, next to the steps
    // 91011 and 91012. The delete button carries that id in its name.
    const qint64 part = scheduled * 10 + 5;
    const QString remove = "srv.delpart." + QString::number(part);
    ASSERT_TRUE(waitFor(remove));
    EXPECT_EQ(bodiesTo(server, "Service/VisitAddPart"),
              QStringList{R"({"id":9101,"code":"F-12","qty":2.0,"price":45.5,"chargeable":true,"note":""})"});
    EXPECT_EQ(find<QLineEdit>("srv.partcode")->text(), "") << "an added part clears the entry row";
    EXPECT_FALSE(find<Tick>("srv.partcharge")->isChecked());

    ASSERT_TRUE(tap(remove));
    // The true is the yes to the question; the request goes out only after it, so the text of the
    // question is checked from the record afterwards.
    ASSERT_TRUE(answerNext(true));
    EXPECT_EQ(lastAsked(), "Delete this part?");
    ASSERT_TRUE(waitUntil([&] { return find(remove) == nullptr && find("srv.noparts"); }));
    EXPECT_EQ(bodiesTo(server, "Service/VisitDeletePart"), QStringList{R"({"id":9101,"vp":91015})"});

    ASSERT_TRUE(tap("srv.gal"));
    ASSERT_TRUE(choosePicture(test_support::fixture("ui", "site-front.jpg")));
    ASSERT_TRUE(waitUntil([&] { return page()->state().visit->photos().size() == 1; }));
    const QJsonObject photo = body("Service/VisitAddPhoto");
    EXPECT_EQ(photo.value("name").toString(), "site-front.jpg");
    EXPECT_EQ(photo.value("kind").toInt(), 2);
    // The colours show which way the picture was turned: red at the top, blue at the bottom and
    // green along the right edge, 5 pixels in from the side of a picture 160 wide.
    const QImage upright = decodeAsStored(QByteArray::fromBase64(photo.value("data").toString().toLatin1()));
    ASSERT_EQ(upright.size(), QSize(160, 320)) << "the camera's turn is applied before the upload";
    EXPECT_TRUE(near(upright.pixel(60, 40), Qt::red));
    EXPECT_TRUE(near(upright.pixel(60, 280), Qt::blue));
    EXPECT_TRUE(near(upright.pixel(155, 160), Qt::green)) << "the stored top edge now stands at the right";

    ASSERT_TRUE(tap("srv.signbtn"));
    signOnThePad();
    EXPECT_EQ(find<QLineEdit>("sign.name")->text(), "أبو فهد") << "the visit's contact is proposed";
    // Taken before the save, since the pad goes away with its page and the picture's size is
    // checked against it later.
    const QSize pad = find("sign.pad")->size();
    ASSERT_TRUE(tap("sign.save"));
    // The page has to be back on top, the reloaded visit signed and the load over before the
    // finish card is used.
    ASSERT_TRUE(waitUntil([&] { return page() && page()->state().visit->hasSign() && !page()->state().loading; }));
    EXPECT_TRUE(serverVisit(server, scheduled).value("HasSign").toBool());
    const QJsonObject signature = body("Service/VisitSign");
    EXPECT_EQ(signature.value("name").toString(), "أبو فهد");
    QImage png;
    ASSERT_TRUE(png.loadFromData(QByteArray::fromBase64(signature.value("data").toString().toLatin1()), "PNG"));
    EXPECT_EQ(png.size(), pad * 2);
    // The same scribble is worked out again for the pad's size to find its first point, then
    // doubled, because the picture is twice the pad.
    const QPoint start = scribble(pad, 80, 460).first() * 2;
    EXPECT_LT(qGray(png.pixel(start)), 100) << "the stroke's start is inked";
    EXPECT_TRUE(near(png.pixel(10, 10), Qt::white));

    ASSERT_TRUE(waitFor("srv.result"));
    ASSERT_TRUE(pick("srv.result", 3));
    ASSERT_TRUE(waitFor("srv.next")) << "a follow-up asks for the next date";
    ASSERT_TRUE(typeInto("srv.finnote", "Back on Monday"));
    ASSERT_TRUE(tap("srv.finishbtn"));
    ASSERT_TRUE(answerNext(true));
    EXPECT_TRUE(lastAsked().startsWith("Finish the visit with the result")
                && lastAsked().contains("Follow-up visit needed"))
        << lastAsked().toStdString();
    ASSERT_TRUE(waitUntil([&] { return status() == 3; }));
    // No clock is fixed here, so the expected date is worked out from today, seven days on as the
    // page proposes it.
    const QString nextDate = Fmt::day(QDateTime::currentDateTime().addDays(7));
    EXPECT_EQ(bodiesTo(server, "Service/VisitFinish"),
              QStringList{QStringLiteral(R"({"id":9101,"result":4,"dept":0,"nextDate":"%1","note":"Back on Monday",)"
                                         R"("lat":24.7136123,"lng":46.6752957})")
                              .arg(nextDate)});
    EXPECT_EQ(find("srv.finishbtn"), nullptr);
    EXPECT_EQ(find("srv.signbtn"), nullptr) << "a done visit is read-only";
    EXPECT_TRUE(service_test::queued().isEmpty());
    // The two are the questions about deleting the part and finishing the visit.
    EXPECT_EQ(dialogs().asked().size(), 2) << "online acceptance shows nothing";
}

TEST_F(SrvVisitScreen, ADoubleTapOnStartWhileTheLocationIsAwaitedSendsOneStart)
{
    auto opened = openVisit(scheduled);
    ASSERT_TRUE(waitFor("srv.start"));
    QWidget *start = find("srv.start");
    // Clicked directly and twice in a row: tap() would first wait for the button to be enabled,
    // and the second click has to come while the first still awaits its location.
    QTest::mouseClick(start, Qt::LeftButton, Qt::NoModifier, start->rect().center());
    QTest::mouseClick(start, Qt::LeftButton, Qt::NoModifier, start->rect().center());
    EXPECT_EQ(geo->sourcesMade, 1) << "the second tap asks for no location of its own";
    EXPECT_FALSE(start->isEnabled()) << "start waits for the first tap's location";
    ASSERT_TRUE(waitUntil([&] { return status() == 2 && !page()->state().loading && !page()->state().sending; }));
    EXPECT_EQ(server.countOf("Service/VisitStart"), 1);
    EXPECT_EQ(geo->sourcesMade, 1);
}

TEST_F(SrvVisitScreen, OfflineEachActionIsQueuedReportedAndShownFromTheCacheThenPushedOnce)
{
    auto opened = openVisit(scheduled);
    // Only after the visit was opened online, so that the cache holds a copy for the queued
    // actions to change and the reloads to read.
    AppSession::setOffline(true);
    server.clearRequests();

    ASSERT_TRUE(tap("srv.start"));
    EXPECT_TRUE(answered("Done", L::t("svc.queuedSave")));
    ASSERT_TRUE(waitUntil([&] { return status() == 2; })) << "the cached visit is marked started";

    ASSERT_TRUE(typeInto("srv.partcode", "F-12"));
    ASSERT_TRUE(tap("srv.addpart"));
    ASSERT_TRUE(answerNext());
    ASSERT_TRUE(waitUntil([&] { return find("srv.noparts") == nullptr; })) << "the reload shows the cached part";
    // A part added offline has id 0 until the server gives it one, so its button would have had
    // this name.
    EXPECT_EQ(find("srv.delpart.0"), nullptr) << "a part queued offline cannot be deleted before it is sent";
    EXPECT_TRUE(pathsSent(server).isEmpty());

    const QList<PendingOp> ops = service_test::queued();
    ASSERT_EQ(ops.size(), 2);
    EXPECT_EQ(ops[0].descr, "Start of the visit");
    EXPECT_EQ(ops[1].descr, "Adding a part");
    // Both operations go out in the order they were queued, and the visit on the server then
    // matches what the screen showed from the cache.
    service_test::pushQueued();
    EXPECT_EQ(pathsSent(server), QStringList({"Service/VisitStart", "Service/VisitAddPart"}));
    EXPECT_EQ(serverVisit(server, scheduled).value("VisStatus").toInt(), 2);
    EXPECT_EQ(serverVisit(server, scheduled).value("Parts").toArray().size(), 1);
}

TEST_F(SrvVisitScreen, ARefusedActionKeepsWhatWasTypedAndReloadsNothing)
{
    auto opened = openVisit(scheduled);
    ASSERT_TRUE(typeInto("srv.partcode", "NO-SUCH"));
    server.script("Service/VisitAddPart", fake::Answer::refusal("الصنف غير موجود"));
    // Counted before the tap, so the check below shows that a refusal triggers no new read of the
    // visit.
    const int reads = server.countOf("Service/VisitData");
    ASSERT_TRUE(tap("srv.addpart"));
    EXPECT_TRUE(answered("Error", "الصنف غير موجود"));
    ASSERT_TRUE(waitUntil([&] { return !page()->state().sending; }));
    EXPECT_EQ(find<QLineEdit>("srv.partcode")->text(), "NO-SUCH");
    EXPECT_EQ(server.countOf("Service/VisitData"), reads);

    find<QLineEdit>("srv.partcode")->clear();
    ASSERT_TRUE(typeInto("srv.partcode", "   "));
    ASSERT_TRUE(tap("srv.addpart"));
    ASSERT_TRUE(answerNext());
    EXPECT_EQ(lastAsked(), "Part code") << "a code of blanks is refused on the device";
    // Still the one request that the server refused; the blank code was stopped before anything
    // was sent.
    EXPECT_EQ(server.countOf("Service/VisitAddPart"), 1);
}

TEST_F(SrvVisitScreen, ADoneVisitShowsEveryCardWithoutAnAction)
{
    auto opened = openVisit(9103);
    EXPECT_EQ(find<StatusChip>("srv.status")->text(), "Done");
    // The last name is the delete button the visit's part would have, by the same numbering: 9103
    // * 10 + 5 is 91035.
    for (const char *action : {"srv.start", "srv.savesteps", "srv.addpart", "srv.partcode", "srv.cam", "srv.gal",
                               "srv.signbtn", "srv.finishbtn", "srv.delpart.91035"})
        EXPECT_EQ(find(action), nullptr) << action;
    ASSERT_TRUE(waitFor("srv.step.0"));
    EXPECT_FALSE(find("srv.step.0")->isEnabled());
    EXPECT_FALSE(find<QLineEdit>("srv.stepnote.0")->isEnabled());
    EXPECT_EQ(find<IcText>("srv.signstate")->source(), "✓ Signed");
}

TEST_F(SrvVisitScreen, AVisitThatCannotBeReadIsReportedAndTheScreenActsOnTheKindOfFailure)
{
    // A null text means the wording isn't fixed and the message need only contain the word for the
    // visit. The flag closes tells whether the page should leave by itself after the message.
    struct Case {
        const char *what;
        std::function<void()> arrange;
        qint64 id;
        const char *title;
        const char *text;
        bool closes;
    };
    // The offline case uses a visit that hasn't been opened in this test yet, so it has to run
    // before the part below, which opens the same visit online.
    const Case cases[] = {
        {"not found", [] {}, 4242, "Warning", "الزيارة غير موجودة", true},
        {"offline with nothing kept", [] { AppSession::setOffline(true); }, scheduled, "Warning", nullptr, false},
    };
    for (const Case &c : cases) {
        c.arrange();
        const int asked = int(dialogs().asked().size());
        auto opened = open(new SrvVisitPage(c.id, "Visit"));
        ASSERT_TRUE(answerNext()) << c.what;
        EXPECT_EQ(dialogs().asked().last().title, c.title) << c.what;
        if (c.text)
            EXPECT_EQ(lastAsked(), c.text) << c.what;
        else
            EXPECT_TRUE(lastAsked().contains(L::t("srv.visit"))) << c.what << ": " << lastAsked().toStdString();
        // Exactly one message for each failure, counted from before the page was opened.
        EXPECT_EQ(int(dialogs().asked().size()), asked + 1) << c.what;
        if (c.closes) {
            EXPECT_TRUE(opened.wait()) << c.what;
        } else {
            ASSERT_TRUE(waitUntil([&] { return page() && !page()->state().loading; })) << c.what;
            EXPECT_FALSE(opened.done()) << c.what << ": the screen stays";
            // A page that stays open is removed by hand, so the next case starts without it.
            widgets::pop(top());
        }
        AppSession::setOffline(false);
    }

    auto opened = open(new SrvVisitPage(scheduled, "Visit"));
    server.dropSessions();
    // With the sessions dropped and further logins refused, the page has no way to get a new
    // session, and the program ends up signed out.
    server.script("Mobile/Login", fake::Answer::refusal("no"), 5);
    ASSERT_TRUE(opened.wait());
    EXPECT_EQ(top()->objectName(), "login") << "a lost session goes back to the login page";
    EXPECT_FALSE(AppSession::hasSession());
}

TEST_F(SrvVisitScreen, PicturesOfTheVisitAndOfTheSignaturePad)
{
    // Tall enough to show every card of the visit at once.
    host.resize(1280, 1560);
    // Each round leaves the screens as it found them: the pad is closed without saving and the
    // visit is popped, so the second language starts from the same visit.
    for (const char *lang : {"ar", "en"}) {
        useLang(lang);
        auto opened = openVisit(9102);
        ASSERT_TRUE(waitFor("srv.finishbtn"));
        // Index 2 is the result that asks for a department, so the picture shows that field as
        // well.
        ASSERT_TRUE(pick("srv.result", 2));
        ASSERT_TRUE(waitFor("srv.dept"));
        ASSERT_TRUE(typeText("srv.stepnote.0", lang == QStringLiteral("ar") ? "تم فحص الضاغط" : "Compressor checked"));
        settle();
        savePicture("service", "visit");

        // The pad is pictured in a window of common height; the tall one is only for the visit and
        // comes back before the pad is closed.
        host.resize(1280, 720);
        ASSERT_TRUE(tap("srv.signbtn"));
        signOnThePad();
        settle();
        savePicture("service", "signature");
        host.resize(1280, 1560);
        ASSERT_TRUE(tap("sign.close"));
        ASSERT_TRUE(waitFor("srv.signbtn"));
        EXPECT_EQ(server.countOf("Service/VisitSign"), 0) << "a pad closed without saving sends nothing";
        widgets::pop(top());
        ASSERT_TRUE(opened.wait());
    }
}

TEST_F(SrvVisitScreen, ReloadsAskedDuringALoadMakeOneMoreAndAFailedLoadEndsThem)
{
    auto opened = openVisit(scheduled);
    // The first load has to be over, or the count taken next could miss a read and the sums below
    // would be off.
    ASSERT_TRUE(waitUntil([&] { return !page()->state().loading; }));
    const int reads = server.countOf("Service/VisitData");

    // The delay keeps the load running while the next two clicks arrive.
    server.script("Service/VisitData", fake::Answer::delayed(150));
    ASSERT_TRUE(tap("srv.reload"));
    ASSERT_TRUE(page()->state().loading);
    ASSERT_TRUE(click("srv.reload"));
    ASSERT_TRUE(click("srv.reload"));
    ASSERT_TRUE(waitUntil([&] { return !page()->state().loading; }));
    // One read for the first tap and one for the two later taps together, however many are made
    // while a load is under way.
    EXPECT_EQ(server.countOf("Service/VisitData"), reads + 2) << "two taps during a load ask for one more";

    // This time the running load fails, and the reload asked for meanwhile is dropped with it:
    // only one more read is counted, which makes three since the start.
    server.script("Service/VisitData", fake::Answer::withStatus(404).withDelay(150));
    ASSERT_TRUE(click("srv.reload"));
    ASSERT_TRUE(click("srv.reload"));
    ASSERT_TRUE(answerNext());
    EXPECT_EQ(dialogs().asked().last().title, "Warning");
    ASSERT_TRUE(waitUntil([&] { return !page()->state().loading; }));
    EXPECT_EQ(server.countOf("Service/VisitData"), reads + 3) << "the failure ends the loop";
    EXPECT_EQ(status(), 1) << "the screen keeps what it showed";
    EXPECT_FALSE(opened.done());
}

TEST_F(SrvVisitScreen, TheCameraSaysThereIsNoneAndOffersAFileInstead)
{
    auto opened = openVisit(scheduled);
    ASSERT_TRUE(tap("srv.cam"));
    EXPECT_TRUE(answered("", L::t("win.noCamera")));
    QFileDialog *dialog = nullptr;
    // The file dialog comes only after the message about the camera has been answered.
    ASSERT_TRUE(waitUntil([&] { return (dialog = test_support::openDialog<QFileDialog>()) != nullptr; }));
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return test_support::openDialog<QFileDialog>() == nullptr; }));
    EXPECT_EQ(server.countOf("Service/VisitAddPhoto"), 0) << "a cancelled pick sends nothing";
}

TEST_F(SrvVisitScreen, TheInformationLeavesOutWhatIsBlank)
{
    // The visit is changed in the fake company before the page reads it. QJson values are copies,
    // so each level has to be written back: the visit into the list, then the list into the
    // company.
    QJsonObject *company = server.companyOf("demo");
    QJsonArray visits = company->value("ServiceVisits").toArray();
    QJsonObject visit = visits[0].toObject();
    visit["Phone"] = "   ";
    visit["SiteName"] = "";
    visit["PlanFrom"] = QJsonValue();
    visit["VisNo"] = " ";
    visits[0] = visit;
    (*company)["ServiceVisits"] = visits;

    auto opened = openVisit(scheduled);
    ASSERT_TRUE(waitFor("srv.times"));
    EXPECT_EQ(find("srv.phone"), nullptr) << "a phone of blanks gives no mobile row";
    QStringList shown;
    // The rows are gathered from the card around the times line, so labels elsewhere on the page
    // can't make the checks pass or fail.
    for (IcText *text : find("srv.times")->parentWidget()->findChildren<IcText *>())
        shown << text->source();
    // With no start time, the date is followed by the end time alone, without the dash that joins
    // the two.
    EXPECT_TRUE(shown.contains("2026-02-10 · 11:00")) << shown.join(" | ").toStdString();
    EXPECT_FALSE(shown.contains("Site")) << "no site row without a site";
    EXPECT_TRUE(shown.contains("Device"));
    EXPECT_EQ(page()->state().topLine(), "سوبرماركت محمد العتيبي") << "no number: the customer alone";
}
