/*
 * Drives the print host the way the program does, through method calls on a client, and checks the
 * browser behind it. A load puts a document in place, after which the evaluate, capture and PDF
 * calls act on that document, so nearly every test loads first. The cases cover the order of
 * answers, the form of errors, captures that match the current page, deadlines, and recovery after
 * the browser's process is killed. The fixture's helpers wrap these calls, while tests needing
 * several calls in flight use the client directly.
 */
#include "HostFixture.h"
#include "XWindows.h"

#include "core/L.h"
#include "print/PrintEngine.h"
#include "print/PrintFailureText.h"
#include "runner/PrintHostAddress.h"

#include <QImage>
#include <QLoggingCategory>
#include <QScreen>
#include <QPrintDialog>
#include <QApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEngineView>
#include <QWindow>

#include <csignal>

#include <gmock/gmock.h>

// Lets a failed colour comparison print a name such as #ff0000. The name leaves out alpha, so two
// colours that differ only there print alike.
inline void PrintTo(const QColor &colour, std::ostream *out) { *out << colour.name().toStdString(); }

using namespace std::chrono_literals;
using test_support::waitUntil;

namespace {

// Shared by the calls in flight: order lists call numbers as their answers come in, and results
// keeps each answer under its call number.
struct Recorded {
    std::vector<int> order;
    std::map<int, MethodResult> results;
};

// Takes its arguments by value because they must outlive the caller's loop while the coroutine is
// suspended. The number is noted only after the answer arrives, so the order is that of
// completion, not of sending.
QCoro::Task<> record(QCoro::Task<MethodResult> call, int index, std::shared_ptr<Recorded> into)
{
    MethodResult result = co_await std::move(call);
    into->order.push_back(index);
    into->results[index] = result;
}

}

TEST_F(HostFixture, CallsMadeWhileTheBrowserIsCreatedAreHandledInArrivalOrder)
{
    auto recorded = std::make_shared<Recorded>();
    std::vector<QCoro::Task<>> running;
    // The first load keeps the host occupied and the second must be turned away. "Load" and
    // "loads" differ from the real name by case and by one letter, so both must count as unknown.
    const QVariant calls[][2] = {
        {"load", QVariantMap{{"html", "<p id=a>first</p>"}}},
        {"load", QVariantMap{{"html", "<p>second</p>"}}},
        {"Load", QVariantMap()},
        {"print", QVariantMap{{"printer", "no such printer here"}}},
        {"loads", QVariantList{1, 2}},
    };
    // The tasks are kept rather than awaited, so all five calls are outstanding together.
    for (int i = 0; i < 5; ++i)
        running.push_back(record(client.invokeMethod(calls[i][0].toString(), calls[i][1], callBound), i, recorded));

    ASSERT_TRUE(waitUntil([&] { return recorded->order.size() == 5; }, 2 * callBound));
    // Call 0 is answered last because it has to wait for its document; the other four need no
    // finished page and are answered in the order sent.
    EXPECT_THAT(recorded->order, testing::ElementsAre(1, 2, 3, 4, 0));
    EXPECT_EQ(recorded->results[1].code, "busy");
    EXPECT_EQ(recorded->results[1].message, "a document is already loading");
    EXPECT_EQ(recorded->results[2].kind, MethodResult::Kind::NotImplemented);
    EXPECT_EQ(recorded->results[3].value, "unavailable");
    EXPECT_EQ(recorded->results[4].kind, MethodResult::Kind::NotImplemented);
    EXPECT_TRUE(recorded->results[0].isSuccess());
    EXPECT_TRUE(recorded->results[0].value.isNull());
    EXPECT_EQ(value("document.getElementById('a').textContent"), "first");
}

TEST_F(HostFixture, LoadsALargeDocumentAndAcceptsTheNextLoadOnceAnswered)
{
    const QString filler = QString("<p>%1 مرحبا بكم</p>").arg(QString(300, 'x'));
    QString html = "<html><head><title>big</title></head><body><p id=t>فاتورة ضريبية</p>";
    // One filler is 325 bytes in UTF-8, since each Arabic letter takes two. 3145728 / 325 gives
    // 9679, and one more makes 9680 paragraphs, or 3146000 bytes, just over 3 MiB.
    const int fillers = 3 * 1024 * 1024 / filler.toUtf8().size() + 1;
    for (int i = 0; i < fillers; ++i)
        html += filler;
    html += "</body></html>";
    host->SetLoadDeadline(callBound - 20s);  // big and slow on a busy machine: the point is that it loads

    const MethodResult loaded = load(html);
    ASSERT_TRUE(loaded.isSuccess()) << loaded.code.toStdString() << loaded.message.toStdString();
    EXPECT_EQ(value("document.getElementById('t').textContent"), "فاتورة ضريبية");
    ASSERT_GT(html.toUtf8().size(), 3 * 1024 * 1024);
    // The extra one is the heading paragraph, so 9681 are expected; fewer would mean that the
    // document was cut short.
    EXPECT_EQ(value("document.querySelectorAll('p').length").toInt(), fillers + 1);

    EXPECT_TRUE(load("<p id=t>next</p>").isSuccess());
    EXPECT_EQ(value("document.getElementById('t').textContent"), "next");
}

TEST_F(HostFixture, ArgumentsThatAreNotAMapCountAsMissing)
{
    ASSERT_TRUE(load("<p id=t>x</p>").isSuccess());
    // The list holds text that could pass for a document, yet without a map there is no html
    // entry. The call succeeds as a load of an empty page, which replaces the one loaded before.
    EXPECT_TRUE(call("load", QVariantList{"<p>list</p>"}).isSuccess());
    EXPECT_EQ(value("document.body ? document.body.innerHTML : ''"), "");
}

TEST_F(HostFixture, EvaluateAwaitsPromisesAndReportsThrownErrors)
{
    ASSERT_TRUE(load("<p>x</p>").isSuccess());
    struct Case {
        const char *expression;
        QJsonValue value;
    } values[] = {
        // The page's timers never fire: the document runs no scripts, and its timers are its own.
        {"new Promise(function(r){ requestAnimationFrame(function(){ r(42); }); })", 42},
        {"({a: [1, 'b'], c: null})", QJsonObject{{"a", QJsonArray{1, "b"}}, {"c", QJsonValue()}}},
        {"document.fonts.ready.then(function(){ return 'ready'; })", "ready"},
        {"1 + 1", 2},
    };
    for (const Case &c : values)
        EXPECT_EQ(value(c.expression), c.value) << c.expression;

    // An undefined result is told by its type alone; the value key has to be absent rather than
    // null, which would be a different answer.
    const QJsonObject undefinedResult = evaluate("undefined").value("result").toObject();
    EXPECT_EQ(undefinedResult.value("type"), "undefined");
    EXPECT_FALSE(undefinedResult.contains("value"));

    // These fail in four ways: a rejected promise, a thrown error, a syntax error and an unknown
    // name. The evaluation fails inside the result, under exceptionDetails, and not as a failed
    // call.
    for (const char *failing : {"Promise.reject(new Error('refused'))", "(function(){ throw new TypeError('bad'); })()",
                                "(", "noSuchName.field"}) {
        const QJsonObject result = evaluate(failing);
        EXPECT_TRUE(result.value("exceptionDetails").isObject()) << failing;
    }
    EXPECT_THAT(QJsonDocument(evaluate("Promise.reject(new Error('refused'))")).toJson().toStdString(),
                testing::HasSubstr("refused"));
}

TEST_F(HostFixture, DevToolsCallsOutsideTheMappedSetAndBadParametersFail)
{
    ASSERT_TRUE(load("<p>x</p>").isSuccess());
    // The failure text is a hexadecimal code followed by a JSON object, so the start of the
    // message and the error number inside it are checked separately.
    const MethodResult unknown = cdp("Network.enable");
    EXPECT_EQ(unknown.code, "cdp_failed");
    EXPECT_THAT(unknown.message.toStdString(), testing::StartsWith("0x80004005 {"));
    EXPECT_THAT(unknown.message.toStdString(), testing::HasSubstr("-32601"));

    // The unclosed bracket is not valid JSON, so the call fails with the bare code and no JSON
    // after it. An empty string, in contrast, counts as no parameters and the call works.
    const MethodResult badJson = call("cdp", QVariantMap{{"method", "Page.getLayoutMetrics"}, {"params", "[1"}});
    EXPECT_EQ(badJson.code, "cdp_failed");
    EXPECT_EQ(badJson.message, "0x80070057");

    const MethodResult emptyParams = call("cdp", QVariantMap{{"method", "Page.getLayoutMetrics"}, {"params", ""}});
    EXPECT_GT(object(emptyParams).value("cssContentSize").toObject().value("width").toDouble(), 0);
}

TEST_F(HostFixture, PrintMediaEmulationSwitchesMediaRulesAndPutsThemBack)
{
    // The three elements take their colours through different routes: a print block, a query that
    // combines screen with a width, and a style element with a media attribute. Emulation has to
    // switch each of them.
    ASSERT_TRUE(load("<html><head><style>p{color:rgb(0,0,255)} @media print{p{color:rgb(255,0,0)}}"
                     " @media only screen and (min-width:10px){em{color:rgb(1,2,3)}}</style>"
                     "<style media=\"print\">b{color:rgb(0,128,0)}</style></head>"
                     "<body><p>a</p><em>b</em><b>c</b></body></html>")
                    .isSuccess());
    const QString colours = "['p','em','b'].map(function(t){ return getComputedStyle(document.querySelector(t)).color; })";
    const QJsonArray screen{"rgb(0, 0, 255)", "rgb(1, 2, 3)", "rgb(0, 0, 0)"};
    EXPECT_EQ(value(colours), screen);

    EXPECT_EQ(object(cdp("Emulation.setEmulatedMedia", {{"media", "print"}})), QJsonObject());
    // Under print the p rule turns red, the em rule no longer applies and leaves the default
    // black, and the sheet for b comes into force.
    EXPECT_EQ(value(colours), (QJsonArray{"rgb(255, 0, 0)", "rgb(0, 0, 0)", "rgb(0, 128, 0)"}));
    cdp("Emulation.setEmulatedMedia", {{"media", "print"}});  // twice changes nothing more
    EXPECT_EQ(value(colours), (QJsonArray{"rgb(255, 0, 0)", "rgb(0, 0, 0)", "rgb(0, 128, 0)"}));

    // An empty medium ends the emulation. It comes after two print calls, so it also shows that
    // the repeated call did not overwrite what is needed to restore the screen rules.
    EXPECT_TRUE(cdp("Emulation.setEmulatedMedia", {{"media", ""}}).isSuccess());
    EXPECT_EQ(value(colours), screen);
}

TEST_F(HostFixture, CaptureWithClipAndScaleReachesBeyondTheViewport)
{
    // The second box covers rows 1500 to 1560, far below the 600 pixel view set next, so it
    // appears only if the capture goes beyond the viewport.
    ASSERT_TRUE(load("<html><body style=\"margin:0;background:#fff\">"
                     "<div style=\"width:200px;height:100px;background:rgb(255,0,0)\"></div>"
                     "<div style=\"position:absolute;top:1500px;left:0;width:300px;height:60px;background:rgb(0,160,0)\"></div>"
                     "<div style=\"height:1700px\"></div></body></html>")
                    .isSuccess());
    ASSERT_TRUE(cdp("Emulation.setDeviceMetricsOverride",
                    {{"width", 400}, {"height", 600}, {"deviceScaleFactor", 1}, {"mobile", false}})
                    .isSuccess());
    EXPECT_EQ(value("window.innerWidth + 'x' + window.innerHeight"), "400x600");

    const QJsonObject shot = object(cdp(
        "Page.captureScreenshot",
        {{"format", "png"}, {"captureBeyondViewport", true}, {"fromSurface", true},
         {"clip", QJsonObject{{"x", 0}, {"y", 0}, {"width", 320}, {"height", 1600}, {"scale", 2}}}}));
    const QImage image = QImage::fromData(QByteArray::fromBase64(shot.value("data").toString().toLatin1()), "PNG");
    // The clip of 320 by 1600 at scale 2 gives 640 by 3200.
    ASSERT_EQ(image.size(), QSize(640, 3200));
    // Image points are halved to find the page point. (20, 20) is (10, 10) in the red box, and
    // (500, 20) is (250, 10), right of its 200 pixel width. (100, 3080) is row 1540, inside the
    // green box, while (100, 2900) is row 1450, above it.
    EXPECT_EQ(image.pixelColor(20, 20), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(500, 20), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(100, 3080), QColor(0, 160, 0));
    EXPECT_EQ(image.pixelColor(100, 2900), QColor(255, 255, 255));

    EXPECT_EQ(value("window.innerWidth + 'x' + window.innerHeight"), "400x600") << "the capture left the view grown";
    ASSERT_TRUE(cdp("Emulation.clearDeviceMetricsOverride").isSuccess());
    // Clearing the override brings back the view's ordinary size, which other tests here also
    // expect.
    EXPECT_EQ(value("window.innerWidth + 'x' + window.innerHeight"), "1280x1800");
}

TEST_F(HostFixture, ACaptureLongerThanAFewMetresIsRefusedBeforeTheViewGrows)
{
    ASSERT_TRUE(load("<div style=\"height:200000px;background:#fff\"></div>").isSuccess());
    // The first clip is too tall in itself. The second is only 20 high but ends at row 20010, so a
    // check of the height alone would let it through.
    for (const QJsonObject &clip : {QJsonObject{{"x", 0}, {"y", 0}, {"width", 320}, {"height", 200000}, {"scale", 1}},
                                    QJsonObject{{"x", 0}, {"y", 19990}, {"width", 320}, {"height", 20}, {"scale", 1}}}) {
        const MethodResult shot =
            cdp("Page.captureScreenshot", {{"format", "png"}, {"captureBeyondViewport", true}, {"clip", clip}});
        EXPECT_EQ(shot.code, "cdp_failed");
        EXPECT_TRUE(shot.message.contains("Invalid parameters: clip")) << shot.message.toStdString();
    }
    // The unchanged size shows that the refusal left the view as it was.
    EXPECT_EQ(value("window.innerWidth + 'x' + window.innerHeight"), "1280x1800");
}

// Each capture follows a change to the document; a frame drawn before the
// change, or at the previous capture's size, must never be the answer. The box
// sits at the right, as a right-to-left receipt does, where a frame of the
// unzoomed view has nothing.
TEST_F(HostFixture, EveryCaptureShowsTheDocumentAsItIsNow)
{
    ASSERT_TRUE(load("<html><body style=\"margin:0;background:#fff\"><div id=\"b\" style=\"position:absolute;"
                     "top:0;right:0;width:300px;height:100px\"></div></body></html>")
                    .isSuccess());
    // Each case has its own colour, so a frame left from the case before cannot pass. The second
    // repeats the first one's clip and zoom, where no change of size would force a new frame.
    struct Case {
        const char *name;
        QColor colour;
        QRectF clip;
        double scale;
        QSize size;
    } cases[] = {
        {"the box, zoomed", QColor(255, 0, 0), QRectF(980, 0, 300, 200), 1.92, QSize(576, 384)},
        {"the box again at the same zoom", QColor(0, 0, 255), QRectF(980, 0, 300, 200), 1.92, QSize(576, 384)},
        {"the whole viewport", QColor(0, 160, 0), QRectF(0, 0, 1280, 1800), 1, QSize(1280, 1800)},
        {"the top right, halved", QColor(10, 20, 30), QRectF(880, 0, 400, 300), 0.5, QSize(200, 150)},
    };
    for (const Case &c : cases) {
        // The assignment yields the assigned text, so a string result shows that the script ran
        // and the colour was set before the capture.
        ASSERT_TRUE(value(QString("document.getElementById('b').style.background = '%1'").arg(c.colour.name())).isString());
        const QJsonObject clip{{"x", c.clip.x()}, {"y", c.clip.y()}, {"width", c.clip.width()},
                               {"height", c.clip.height()}, {"scale", c.scale}};
        const QJsonObject shot = object(cdp("Page.captureScreenshot", {{"format", "png"}, {"clip", clip}}));
        const QImage image = QImage::fromData(QByteArray::fromBase64(shot.value("data").toString().toLatin1()), "PNG");
        ASSERT_EQ(image.size(), c.size) << c.name;
        // This point falls in the box at each scale. In the halved case it is (190, 10) in the
        // image, which is (1260, 20) on the page. The lowest right pixel lies below the box's 100
        // rows, so it must be white.
        EXPECT_EQ(image.pixelColor(image.width() - 10, 10), c.colour) << c.name;
        EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::white))
            << c.name << ": the lower right is the page's own";
        // A capture may not leave marker elements in the page or the view at another size, or the
        // next case would start from a changed document.
        EXPECT_EQ(value("document.querySelectorAll('qel-capture-mark').length"), 0) << c.name;
        EXPECT_EQ(value("window.innerWidth + 'x' + window.innerHeight"), "1280x1800") << c.name;
    }
}

TEST_F(HostFixture, PrintToPdfFollowsThePagesOwnPageSize)
{
    struct Case {
        const char *rule;
        double width, height;
    } cases[] = {
        {"@page{size:80mm 120mm;margin:0}", 80, 120},
        {"@page{size:A4 landscape;margin:0}", 297, 210},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(load(QString("<html><head><style>%1</style></head><body><p>sheet</p></body></html>").arg(c.rule))
                        .isSuccess());
        // The page's own size has to win over the default paper, and the zero margins keep the
        // call from adding any of its own.
        const QJsonObject pdf = object(cdp("Page.printToPDF", {{"printBackground", true}, {"preferCSSPageSize", true},
                                                               {"marginTop", 0}, {"marginBottom", 0},
                                                               {"marginLeft", 0}, {"marginRight", 0}}));
        const QByteArray bytes = QByteArray::fromBase64(pdf.value("data").toString().toLatin1());
        ASSERT_TRUE(bytes.startsWith("%PDF")) << c.rule;
        const Sheet sheet = PrintEngine::sheetFromPdf(bytes);
        // Sizes are compared in millimetres. A PDF point is about 0.35 mm, so rounding to whole
        // points stays within the half millimetre allowed.
        EXPECT_NEAR(sheet.width, c.width, 0.5) << c.rule;
        EXPECT_NEAR(sheet.height, c.height, 0.5) << c.rule;
    }
}

TEST_F(HostFixture, ScriptDialogsAndNewWindowsAreRefusedSilently)
{
    ASSERT_TRUE(load("<p>x</p>").isSuccess());
    // The alert has to return before the array is evaluated at all. The refused confirm then gives
    // false, while the prompt and the new window give null.
    EXPECT_EQ(value("alert('x'); [confirm('sure?'), prompt('name?', 'a'), window.open('about:blank')]"),
              (QJsonArray{false, QJsonValue(), QJsonValue()}));
}

TEST_F(HostFixture, ALoadThatNeverFinishesFailsAtTheDeadlineAndTheNextLoadRuns)
{
    QTcpServer stalling;  // accepts and never answers
    ASSERT_TRUE(stalling.listen(QHostAddress::LocalHost));
    const QUrl server(QString("http://127.0.0.1:%1/").arg(stalling.serverPort()));
    useServer(server);
    host->SetLoadDeadline(500ms);

    // A page is finished only when its pictures are, so one picture without an answer keeps the
    // load open until the 500 ms deadline.
    const MethodResult stuck = load(QString("<img src=\"%1never.png\"><p>x</p>").arg(server.toString()));
    EXPECT_EQ(stuck.code, "load_failed");
    EXPECT_EQ(stuck.message, "navigation did not finish within 0.5 s");

    // A load that can finish gets the time a load is given: a busy machine may need it.
    host->SetLoadDeadline(WinPrintHost::defaultLoadDeadline);
    EXPECT_TRUE(load("<p id=t>after</p>").isSuccess());
    EXPECT_EQ(value("document.getElementById('t').textContent"), "after");
}

// The browser stops a document some time after it is asked to, later still
// when the document's script keeps the page busy; the next load must neither
// be cancelled by that stop nor be answered by its end.
TEST_F(HostFixture, TheNextLoadWaitsUntilTheStuckDocumentHasStopped)
{
    QTcpServer stalling;  // accepts and never answers
    ASSERT_TRUE(stalling.listen(QHostAddress::LocalHost));
    const QUrl server(QString("http://127.0.0.1:%1/").arg(stalling.serverPort()));
    useServer(server);

    // The first arg call fills in the server and leaves %2 in place; the loop's arg(round) then
    // fills %2, giving names such as never-4.png.
    const QString picture = QString("<img src=\"%1never-%2.png\">").arg(server.toString());
    // Each timer run spins for 300 ms and the next follows almost at once, so the page has little
    // time to act on a request to stop.
    const QString busy = "<script>setInterval(function(){ var t = Date.now(); while (Date.now() - t < 300); }, 0);</script>";
    struct Case {
        const char *name;
        QString stuck;
    } cases[] = {
        {"a picture that never arrives", picture + "<p>stuck</p>"},
        {"the same behind a busy script", picture + busy + "<p>stuck</p>"},
    };
    // The round runs on across both cases, from 0 to 5, so no picture address or text is used
    // twice and an answer from an earlier document cannot pass for the current one.
    int round = 0;
    for (const Case &c : cases) {
        for (int repeat = 0; repeat < 3; ++repeat, ++round) {
            host->SetLoadDeadline(500ms);
            const MethodResult stuck = load(c.stuck.arg(round));
            EXPECT_EQ(stuck.code, "load_failed") << c.name;
            // The next load's time runs while it waits for the stop, which a busy script delays.
            host->SetLoadDeadline(WinPrintHost::defaultLoadDeadline);
            const QString after = QString("after %1").arg(round);
            const MethodResult next = load("<p id=t>" + after + "</p>");
            EXPECT_TRUE(next.isSuccess()) << c.name << ": " << next.code.toStdString() << " " << next.message.toStdString();
            // The check for the element returns an empty text when the wrong document is in place,
            // so the mismatch shows as a plain comparison instead of a script error.
            EXPECT_EQ(value("document.getElementById('t') ? document.getElementById('t').textContent : ''"), after) << c.name;
        }
    }
}

TEST_F(HostFixture, CallsStillWaitingWhenTheHostGoesAreNeverAnswered)
{
    // The client's own limit of 3 s is shorter than the 10 s given to the wait, so the call ends
    // by itself. The timeout code then shows that the destroyed host sent no answer, not even an
    // error.
    auto pending = client.invokeMethod("load", QVariantMap{{"html", "<p>x</p>"}}, 3s);
    QCoreApplication::processEvents();  // the call reaches the host, which starts its browser
    host.reset();
    const MethodResult result = test_support::runTask(std::move(pending), 10s);
    EXPECT_EQ(result.code, "timeout");
}

TEST_F(HostFixture, TheDialogIsAnsweredAtOnceAndPlacedOverTheMainWindow)
{
    ASSERT_TRUE(load("<p>x</p>").isSuccess());
    const MethodResult opened = call("dialog");
    EXPECT_TRUE(opened.isSuccess());
    EXPECT_TRUE(opened.value.isNull());
    QPrintDialog *dialog = nullptr;
    // A dialog with a parent is still a top-level widget, so it is found here. Visibility matters
    // because a hidden dialog would not prove that this call opened one.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QPrintDialog *>(w); d && d->isVisible())
            dialog = d;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), &owner);
    // A dialog that is not modal leaves the main window usable, in keeping with a call that is
    // answered while the dialog is still open.
    EXPECT_FALSE(dialog->isModal());
    const QRect area = owner.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(dialog->frameGeometry().topLeft()));
    // Closes the dialog so that it does not stay open past the test.
    dialog->reject();
}

namespace {

// The host's current browser: the shown one of its views.
QWebEngineView *hostView()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *view = qobject_cast<QWebEngineView *>(widget); view && view->isVisible())
            return view;
    return nullptr;
}

// Its renderer process, as a crash or a kill ends it.
bool killBrowserProcess()
{
    QWebEngineView *view = hostView();
    const qint64 pid = view ? view->page()->renderProcessPid() : 0;
    // The check for a positive number is essential: kill with 0 would signal the test's own
    // process group. No view, or a view without a renderer, gives 0 and so returns false.
    return pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0;
}

// The clip starts at the page's origin at scale 1, so the image has the same width and height as
// the arguments.
QJsonObject captureClip(int width, int height)
{
    return {{"format", "png"},
            {"captureBeyondViewport", true},
            {"clip", QJsonObject{{"x", 0}, {"y", 0}, {"width", width}, {"height", height}, {"scale", 1}}}};
}

}

// The browser lays out and draws to be captured, yet no window of the program
// is shown for it: on a real window system a shown one lands over the main window.
TEST_F(HostFixture, TheBrowserDrawsWithoutAnyWindowOnScreen)
{
    ASSERT_TRUE(load("<body style=\"margin:0;background:#123456\"><p>x</p></body>").isSuccess());
    const QJsonObject shot = object(cdp("Page.captureScreenshot", captureClip(60, 60)));
    const QImage image = QImage::fromData(QByteArray::fromBase64(shot.value("data").toString().toLatin1()), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(30, 50), QColor(0x12, 0x34, 0x56)) << "the page was drawn";

    // Qt's own list covers windows created through it. On X the server is asked as well, which
    // also catches a mapped window that Qt does not list.
    for (const QWindow *window : QGuiApplication::topLevelWindows())
        EXPECT_FALSE(window->isVisible()) << window->metaObject()->className() << " " << window->width() << "x"
                                          << window->height();
    if (!x_windows::onX())
        return;
    x_windows::Connection x;
    ASSERT_TRUE(x.valid());
    // Other programs may have windows on the same display, so only those carrying this process's
    // number count.
    for (const x_windows::Window &window : x.mapped())
        EXPECT_NE(window.pid, quint32(QCoreApplication::applicationPid())) << window.describe().toStdString();
}

// The browser's start-up note reads the shared GL context, which a program that made none
// does not have: logging rules that turn on every note leave that one off.
TEST_F(HostFixture, TheBrowsersContextNoteStaysOffWhateverTheLoggingRulesSay)
{
    ASSERT_TRUE(load("<p>x</p>").isSuccess());
    // Filter rules hold for the whole process. The two states are read into variables first, so
    // that the rules are reset before the expectations are checked.
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=true"));
    const QLoggingCategory note("qt.webenginecontext");
    const QLoggingCategory other("qel.other");
    const bool noteOn = note.isInfoEnabled(), otherOn = other.isInfoEnabled();
    QLoggingCategory::setFilterRules(QString());
    EXPECT_FALSE(noteOn);
    EXPECT_TRUE(otherOn) << "other notes follow the rules";
}

// A browser process that crashes or is killed fails what waited on it, as the
// browser's failure, and the next call makes a fresh browser that works.
TEST_F(HostFixture, ABrowserWhoseProcessEndsFailsWhatWaitedAndTheNextCallStartsAnother)
{
    ASSERT_TRUE(load("<p id=t>first</p>").isSuccess());
    // The expression sets the title and then returns a promise that never settles, so the call
    // stays open. The new title tells the test that the script has run and the kill will hit a
    // waiting call.
    auto endless = client.invokeMethod(
        "cdp",
        QVariantMap{{"method", "Runtime.evaluate"},
                    {"params", R"js({"expression":"document.title='waiting',new Promise(function(){})","awaitPromise":true})js"}},
        callBound);
    ASSERT_TRUE(waitUntil([] { return hostView() && hostView()->page()->title() == "waiting"; }, callBound));
    ASSERT_TRUE(killBrowserProcess());
    const MethodResult waited = test_support::runTask(std::move(endless), callBound);
    EXPECT_EQ(waited.code, "no_webview");
    EXPECT_THAT(waited.message.toStdString(), testing::HasSubstr("the browser's process ended"));

    EXPECT_TRUE(load("<p id=t>second</p>").isSuccess());
    EXPECT_EQ(value("document.getElementById('t').textContent"), "second");

    // Mid-job: the engine's capture of a receipt fails in the user's words, the next one prints.
    PrintEngine engine;
    const QString receipt = "<!doctype html><html><head></head><body style=\"margin:0;background:#fff\">"
                            "<div class=\"page\" style=\"width:80mm\"><p style=\"font:40px sans-serif\">RECEIPT</p></div>"
                            "</body></html>";
    test_support::runTask(engine.load(receipt), callBound);
    // The capture is started but not yet awaited, so the browser can be killed while the engine is
    // in the middle of it.
    auto capture = engine.captureThermal(576, QString());
    // The capture has grown the view to the receipt's zoomed size.
    ASSERT_TRUE(waitUntil([] { return hostView() && hostView()->size() != QSize(1280, 1800); }, callBound));
    ASSERT_TRUE(killBrowserProcess());
    // The failure crosses the engine as a PrintError, thrown when the task is run to its end.
    // Reaching the line after that means the capture wrongly succeeded.
    try {
        test_support::runTask(std::move(capture), callBound);
        ADD_FAILURE() << "captured from a killed browser";
    } catch (const PrintError &e) {
        EXPECT_EQ(e.code(), "no_webview") << e.message().toStdString();
        EXPECT_EQ(PrintFailureText::of(e), L::t("prn.hostDown"));
        // Without this, the comparison above would also hold if both sides were the bare key and
        // the user saw no real sentence.
        EXPECT_NE(L::t("prn.hostDown"), "prn.hostDown");
    }
    // The same engine is used again, but the receipt has to be loaded anew because the killed
    // browser took its document with it.
    test_support::runTask(engine.load(receipt), callBound);
    const ThermalShot shot = test_support::runTask(engine.captureThermal(576, QString()), callBound);
    EXPECT_EQ(shot.width, 576);
    EXPECT_GT(shot.height, 10);
}
