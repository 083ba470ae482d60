/*
 * Drives PrintEngine against FakePrintHost, which records the calls it receives and answers them
 * from the handlers a test puts into devTools and methods. The engine is not handed the host, so a
 * test creates the host first and keeps it alive while runTask() runs the job. The two static
 * functions, prepare and sheetFromPdf, are checked on plain text. The other tests look at both the
 * result and the recorded calls, because a job must undo the media or device settings it made even
 * when it fails. The last group checks that jobs on one engine run one after another.
 */
#include "print/PrintEngine.h"

#include "print/FakePrintHost.h"
#include "support/RunTask.h"

#include <gmock/gmock.h>

using namespace std::chrono_literals;
using test_support::FakePrintHost;
using test_support::runTask;
using testing::ElementsAre;

namespace {

// Must match, character for character, the style that PrintEngine::prepare inserts.
const QString fit = "<style>@media print{body{zoom:1 !important}} img.el[src=\"\"]{visibility:hidden}</style>";

// CSS counts 96 pixels to the inch and an inch is 25.4 mm, so 80 mm are about 302.36 px.
constexpr double enginePxPerMm = 96 / 25.4;

// Tells the measuring script from the others by a piece of its source. If that script is reworded
// in the engine, this text has to follow, or the fake answers it with the plain 1 meant for other
// scripts.
bool isPageBox(const FakePrintHost::Call &call)
{
    return call.params().value("expression").toString().contains("return {w:r.width,h:r.height}");
}

// A host whose page holds one element of class "page" of the given size in millimetres.
void givePage(FakePrintHost &host, double widthMm, double heightMm)
{
    // The handler runs after this function has returned, so the sizes are captured by value.
    host.devTools["Runtime.evaluate"] = [=](const FakePrintHost::Call &call) {
        if (isPageBox(call))
            return FakePrintHost::value(QJsonObject{{"w", widthMm * enginePxPerMm}, {"h", heightMm * enginePxPerMm}});
        return FakePrintHost::value(1);
    };
}

// A call without a media parameter also gives "", so a test that needs the parameter to be present
// has to ask for it separately.
QString mediaOf(const FakePrintHost::Call &call) { return call.params().value("media").toString(); }

// The "@page" rule the engine put into the page's "__odpage" style, or empty.
QString sentPageRule(const FakePrintHost &host)
{
    QString rule;
    for (const auto &call : host.named("Runtime.evaluate")) {
        const QString expression = call.params().value("expression").toString();
        // The rule is the quoted argument of a script that ends in })("..."): the text after the
        // opening quote is taken, and the closing quote and bracket are cut off. If several such
        // scripts were sent, the last one counts.
        if (expression.contains("__odpage"))
            rule = expression.section("})(\"", 1).chopped(2);
    }
    return rule;
}

}

// The page goes to the host as it is, its head given the print style; no script is added,
// the host running none of the page's own.
TEST(PrintEnginePrepare, AddsThePrintStyleOnlyWhereTheHeadEnds)
{
    // The style goes in directly before the first </head>, whatever the case of the tags. Without
    // a complete head the page must come back unchanged.
    struct Case {
        const char *name;
        QString html;
        QString expected;
    } cases[] = {
        {"head and its end", "<html><head><title>t</title></head><body></body></html>",
         "<html><head><title>t</title>" + fit + "</head><body></body></html>"},
        {"upper case with attributes", "<HTML><HEAD lang=\"ar\"></HEAD></HTML>", "<HTML><HEAD lang=\"ar\">" + fit + "</HEAD></HTML>"},
        {"no head at all", "<body><p>x</p></body>", "<body><p>x</p></body>"},
        {"head without its end", "<head><title>t</title><body>x</body>", "<head><title>t</title><body>x</body>"},
        {"only the first head", "<head></head><head></head>", "<head>" + fit + "</head><head></head>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PrintEngine::prepare(c.html), c.expected) << c.name;
}

TEST(PrintEngineSheet, ReadsTheFirstMediaBoxInMillimetres)
{
    // A PDF point is 1/72 inch, so 595.28 points are 595.28 / 72 * 25.4 = 210.0 mm. When there are
    // several boxes the first one wins, and the spacing inside the brackets is free.
    struct Case {
        QByteArray pdf;
        QString text;
    } cases[] = {
        {"%PDF-1.4 /Type /Page /MediaBox [0 0 595.28 841.89] /MediaBox [0 0 10 10]", "210.0x297.0mm"},
        {"/MediaBox[0 0 226.77 340.16]", "80.0x120.0mm"},
        {"/MediaBox [ 0  0  612  792 ]", "215.9x279.4mm"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PrintEngine::sheetFromPdf(c.pdf).text(), c.text) << c.pdf.constData();

    // Besides a missing box, one that does not start at 0 and a key in lower case are reported
    // with the same message.
    for (const QByteArray &pdf : {QByteArray("%PDF-1.4 no box"), QByteArray("/MediaBox [10 0 595 842]"),
                                 QByteArray("/mediabox [0 0 595 842]")}) {
        try {
            PrintEngine::sheetFromPdf(pdf);
            ADD_FAILURE() << pdf.constData();
        } catch (const PrintError &e) {
            EXPECT_EQ(e.message(), "no MediaBox");
        }
    }
}

TEST(PrintEngineMeasure, MeasuresThePageElementUnderPrintMediaAndResetsTheMedia)
{
    FakePrintHost host;
    givePage(host, 80, 120.5);
    PrintEngine engine;

    const Sheet sheet = runTask(engine.measure());

    EXPECT_EQ(sheet.text(), "80.0x120.5mm");
    // The size is only right under print media, so the switch comes before the script; the second
    // switch puts the page back for the jobs that follow.
    EXPECT_THAT(host.devToolsTrail(),
                ElementsAre("Emulation.setEmulatedMedia", "Runtime.evaluate", "Emulation.setEmulatedMedia"));
    EXPECT_EQ(mediaOf(host.calls.front()), "print");
    EXPECT_EQ(mediaOf(host.calls.back()), "");
    // mediaOf() gives "" for a missing parameter too. The reset has to send the empty media
    // explicitly.
    EXPECT_TRUE(host.calls.back().params().contains("media"));
    const QJsonObject eval = host.calls[1].params();
    EXPECT_EQ(eval.value("awaitPromise"), true);
    // Returned by value, the width and height arrive as JSON in the reply instead of as a handle
    // to an object in the page.
    EXPECT_EQ(eval.value("returnByValue"), true);
}

TEST(PrintEngineMeasure, APageWithoutPageElementIsMeasuredThroughItsPdf)
{
    FakePrintHost host;
    // A null result stands for a page without the page element. The engine then prints to a PDF
    // and reads the sheet from its MediaBox.
    host.devTools["Runtime.evaluate"] = [](const FakePrintHost::Call &) { return FakePrintHost::value(QJsonValue()); };
    host.devTools["Page.printToPDF"] = [](const FakePrintHost::Call &) {
        return FakePrintHost::json({{"data", QString::fromLatin1(QByteArray("%PDF /MediaBox [0 0 595.28 841.89]").toBase64())}});
    };
    PrintEngine engine;

    EXPECT_EQ(runTask(engine.measure()).text(), "210.0x297.0mm");

    // The media is already reset when the PDF is asked for.
    EXPECT_THAT(host.devToolsTrail(), ElementsAre("Emulation.setEmulatedMedia", "Runtime.evaluate",
                                                  "Emulation.setEmulatedMedia", "Page.printToPDF"));
    // Zero margins and preferCSSPageSize let the page's own size decide the MediaBox; the whole
    // object is compared, so an extra parameter fails the test as well.
    const QJsonObject expected{{"printBackground", true}, {"preferCSSPageSize", true}, {"displayHeaderFooter", false},
                               {"marginTop", 0},          {"marginBottom", 0},         {"marginLeft", 0},
                               {"marginRight", 0}};
    EXPECT_EQ(host.calls.back().params(), expected);
}

TEST(PrintEngineMeasure, AThrowingScriptFailsTheJobButStillResetsTheMedia)
{
    FakePrintHost host;
    // The DevTools call itself succeeds here; the failure of the script shows only in
    // exceptionDetails beside the result.
    host.devTools["Runtime.evaluate"] = [](const FakePrintHost::Call &) {
        return FakePrintHost::json({{"result", QJsonObject{{"type", "object"}}},
                                    {"exceptionDetails", QJsonObject{{"text", "Uncaught"}}}});
    };
    PrintEngine engine;

    try {
        runTask(engine.measure());
        FAIL() << "measured";
    } catch (const PrintError &e) {
        EXPECT_EQ(e.code(), "script");
        EXPECT_EQ(e.message(), "script: {\"text\":\"Uncaught\"}");
    }
    // Set, evaluate, reset and nothing more: a script that throws must not lead to the PDF road
    // that a null result takes.
    ASSERT_EQ(host.calls.size(), 3u);
    EXPECT_EQ(mediaOf(host.calls.back()), "");
}

// A failing reset reports itself only when the job went well: otherwise the job's own failure is the one told.
TEST(PrintEngineMeasure, AFailingResetNeverHidesTheJobsOwnFailure)
{
    for (const bool scriptThrows : {true, false}) {
        FakePrintHost host;
        givePage(host, 210, 297);
        if (scriptThrows)
            host.devTools["Runtime.evaluate"] = [](const FakePrintHost::Call &) {
                return FakePrintHost::json({{"result", QJsonObject{{"type", "object"}}},
                                            {"exceptionDetails", QJsonObject{{"text", "Uncaught"}}}});
            };
        // Only the reset, recognised by its empty media, fails. Setting the print media still
        // works, so the job gets as far as its script.
        host.devTools["Emulation.setEmulatedMedia"] = [](const FakePrintHost::Call &call) {
            return mediaOf(call).isEmpty() ? MethodResult::error("cdp_failed", "reset")
                                           : FakePrintHost::json({});
        };
        PrintEngine engine;
        try {
            runTask(engine.measure());
            FAIL() << "measured";
        } catch (const PrintError &e) {
            // With a script that throws, the error told is "script"; with a good script the failed
            // reset alone is enough to fail the job.
            EXPECT_EQ(e.code(), scriptThrows ? "script" : "cdp_failed");
        }
    }
}

TEST(PrintEngineMeasure, AMissingDevToolsReplyCountsAsAnEmptyObject)
{
    FakePrintHost host;
    host.devTools["Emulation.setEmulatedMedia"] = [](const FakePrintHost::Call &) {
        return MethodResult::success(QVariant());
    };
    givePage(host, 210, 297);
    PrintEngine engine;
    EXPECT_EQ(runTask(engine.measure()).text(), "210.0x297.0mm");
}

TEST(PrintEnginePreview, SizesTheViewToTheSheetAndClipsBelowTheLowestElement)
{
    // The sheet is 80 mm or 302.36 px wide, and with 48 px added the view is limited to 350; a
    // requested 300.4 stays below that and becomes 300. The clip ends 16 px below the lowest
    // element, 200 + 16 = 216, but not beyond the content height: 500 + 16 is cut back to 500.
    struct Case {
        double width;
        double bottom;
        int viewWidth;
        double clipHeight;
    } cases[] = {
        {2000, 200, 350, 216},  // wider than the sheet plus 48 px: the sheet plus 48 px
        {300.4, 200, 300, 216},
        {2000, 500, 350, 500},  // the lowest element at the content's end: the content height
        {2000, 640, 350, 500},
    };
    for (const Case &c : cases) {
        FakePrintHost host;
        host.devTools["Runtime.evaluate"] = [&](const FakePrintHost::Call &call) {
            if (isPageBox(call))
                return FakePrintHost::value(QJsonObject{{"w", 80 * enginePxPerMm}, {"h", 120 * enginePxPerMm}});
            if (call.params().value("expression").toString().contains("b+window.scrollY"))
                return FakePrintHost::value(c.bottom);
            return FakePrintHost::value(1);
        };
        host.devTools["Page.getLayoutMetrics"] = [](const FakePrintHost::Call &) {
            return FakePrintHost::json({{"cssContentSize", QJsonObject{{"width", 333.5}, {"height", 500}}}});
        };
        host.devTools["Page.captureScreenshot"] = [](const FakePrintHost::Call &) {
            return FakePrintHost::json({{"data", QString::fromLatin1(QByteArray("PNGBYTES").toBase64())}});
        };
        PrintEngine engine;

        const PreviewShot shot = runTask(engine.preview(c.width, 2));

        EXPECT_EQ(shot.png, "PNGBYTES");
        EXPECT_EQ(shot.width, 333.5);
        const QJsonObject metrics = host.named("Emulation.setDeviceMetricsOverride").at(0).params();
        // The height is the sheet's 120 mm, 453.54 px rounded to 454. The scale factor stays at 1
        // here, as the requested scale of 2 is passed on in the clip below.
        EXPECT_EQ(metrics, (QJsonObject{{"width", c.viewWidth}, {"height", 454}, {"deviceScaleFactor", 1},
                                        {"mobile", false}}))
            << c.width;
        const QJsonObject capture = host.named("Page.captureScreenshot").at(0).params();
        const QJsonObject clip{{"x", 0}, {"y", 0}, {"width", 333.5}, {"height", c.clipHeight}, {"scale", 2}};
        EXPECT_EQ(capture, (QJsonObject{{"format", "png"}, {"captureBeyondViewport", true}, {"fromSurface", true},
                                        {"clip", clip}}))
            << c.bottom;
        EXPECT_EQ(host.devToolsTrail().back(), "Emulation.clearDeviceMetricsOverride");
    }
}

// About five metres of paper; one pixel more would take the browser gigabytes to capture.
TEST(PrintEnginePreview, ADocumentTooLongToCaptureFailsAsAPrintErrorBeforeAnyCapture)
{
    // Five metres are about 18898 px. 18800 plus the 16 px below it still fits, while 200000 + 16
    // px come to 52.9 m. The content height of 300000 is large enough not to shorten either clip.
    for (const double bottom : {18800.0, 200000.0}) {
        FakePrintHost host;
        host.devTools["Runtime.evaluate"] = [&](const FakePrintHost::Call &call) {
            if (isPageBox(call))
                return FakePrintHost::value(QJsonObject{{"w", 80 * enginePxPerMm}, {"h", 120 * enginePxPerMm}});
            if (call.params().value("expression").toString().contains("b+window.scrollY"))
                return FakePrintHost::value(bottom);
            return FakePrintHost::value(1);
        };
        host.devTools["Page.getLayoutMetrics"] = [](const FakePrintHost::Call &) {
            return FakePrintHost::json({{"cssContentSize", QJsonObject{{"width", 333.5}, {"height", 300000}}}});
        };
        host.devTools["Page.captureScreenshot"] = [](const FakePrintHost::Call &) {
            return FakePrintHost::json({{"data", QString::fromLatin1(QByteArray("PNGBYTES").toBase64())}});
        };
        PrintEngine engine;
        if (bottom < 18898) {
            EXPECT_EQ(runTask(engine.preview(500, 2)).png, "PNGBYTES");
            continue;
        }
        try {
            runTask(engine.preview(500, 2));
            FAIL() << "captured";
        } catch (const PrintError &e) {
            EXPECT_EQ(e.code(), "capture");
            EXPECT_EQ(e.message(), "the document is 52.9 m long; a capture may be at most 5 m");
        }
        // The length is checked before the browser is asked for an image, but after the device
        // metrics were changed, so they still have to be cleared.
        EXPECT_TRUE(host.named("Page.captureScreenshot").empty());
        EXPECT_EQ(host.devToolsTrail().back(), "Emulation.clearDeviceMetricsOverride");
    }
}

TEST(PrintEnginePreview, AFailedCaptureStillClearsTheDeviceMetrics)
{
    FakePrintHost host;
    givePage(host, 80, 120);
    host.devTools["Page.captureScreenshot"] = [](const FakePrintHost::Call &) {
        return MethodResult::error("cdp_failed", "0x80004005 {}");
    };
    PrintEngine engine;

    try {
        runTask(engine.preview(500, 1));
        FAIL() << "captured";
    } catch (const PrintError &e) {
        EXPECT_EQ(e.code(), "cdp_failed");
    }
    EXPECT_EQ(host.devToolsTrail().back(), "Emulation.clearDeviceMetricsOverride");
    // Counted as well, so that an error path which clears the metrics a second time is noticed.
    EXPECT_EQ(host.named("Emulation.clearDeviceMetricsOverride").size(), 1u);
}

TEST(PrintEnginePreview, AFailingClearNeverHidesTheCapturesOwnFailure)
{
    FakePrintHost host;
    givePage(host, 80, 120);
    // Capture and clean-up both fail, with different codes, so the code that arrives shows which
    // failure was passed on.
    host.devTools["Page.captureScreenshot"] = [](const FakePrintHost::Call &) {
        return MethodResult::error("capture_failed", "0x80004005 {}");
    };
    host.devTools["Emulation.clearDeviceMetricsOverride"] = [](const FakePrintHost::Call &) {
        return MethodResult::error("cdp_failed", "clear");
    };
    PrintEngine engine;
    try {
        runTask(engine.preview(500, 1));
        FAIL() << "captured";
    } catch (const PrintError &e) {
        EXPECT_EQ(e.code(), "capture_failed");
    }
}

// Rolls (up to 82 mm wide) get the 2 mm the dialog road gives them, so that
// their last line does not spill onto a blank second page; sheets print as measured.
TEST(PrintEnginePrintSilent, SendsTheShorterSideAsWidthAndTurnsTheAnswerIntoAFailureText)
{
    // The 2 mm go onto the measured height before the sides are sorted: 82 x 40 becomes 82 x 42
    // and is sent as 42 wide, 82 high and landscape. 100 x 50 is no roll, so its sides are merely
    // swapped. The answer "ok" gives no result, another text is returned as the failure, and an
    // error gives its message, or its code when the message is empty.
    struct Case {
        double width, height;
        MethodResult answer;
        std::optional<QString> result;
        double widthMm, heightMm;
        bool landscape;
    } cases[] = {
        {100, 50, MethodResult::success("ok"), std::nullopt, 50, 100, true},
        {80, 120, MethodResult::success("unavailable"), QString("unavailable"), 80, 122, false},
        {80, 381, MethodResult::success("ok"), std::nullopt, 80, 383, false},
        {82, 40, MethodResult::success("ok"), std::nullopt, 42, 82, true},
        {82.01, 120, MethodResult::success("ok"), std::nullopt, 82.01, 120, false},
        {80, 120, MethodResult::error("print_failed", "0x80004005"), QString("0x80004005"), 80, 122, false},
        {80, 120, MethodResult::error("too_old", ""), QString("too_old"), 80, 122, false},
    };
    for (const Case &c : cases) {
        FakePrintHost host;
        givePage(host, c.width, c.height);
        host.methods["print"] = [&](const FakePrintHost::Call &) { return c.answer; };
        PrintEngine engine;

        EXPECT_EQ(runTask(engine.printSilent("Office")), c.result);

        const QVariantMap args = host.named("print").at(0).arguments;
        EXPECT_EQ(args.value("printer").toString(), "Office");
        // The host is given inches, while the cases are in millimetres.
        EXPECT_DOUBLE_EQ(args.value("widthIn").toDouble(), c.widthMm / 25.4) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(args.value("heightIn").toDouble(), c.heightMm / 25.4) << c.width << "x" << c.height;
        EXPECT_EQ(args.value("widthIn").typeId(), QMetaType::Double);
        EXPECT_EQ(args.value("landscape"), QVariant(c.landscape));
        // The page rule keeps the measured orientation, so an 82 x 40 roll gets "82.00mm 42.00mm"
        // although the host is sent the shorter side as width. Wider sheets get no rule.
        const QString rule = c.width <= 82 ? QString("@page{size:%1mm %2mm;margin:0}")
                                                 .arg(QString::number(c.width, 'f', 2), QString::number(c.height + 2, 'f', 2))
                                           : QString();
        EXPECT_EQ(sentPageRule(host), rule) << c.width << "x" << c.height;
    }
}

// The dialog's print keeps a roll's page: the host is told its size.
TEST(PrintEngineDialog, GivesRollsUpTo82mmAPageRuleAndTheirPageSizeBeforeOpeningTheDialog)
{
    // For the dialog a short roll grows by more than 2 mm: 116.44 is 1.42 times its width of 82,
    // where adding 2 would give 102. The 58 x 400 roll is long enough and simply becomes 402. One
    // hundredth over 82 mm counts as a sheet, with no rule and no page size.
    struct Case {
        double width, height;
        QString rule;
        double pageHeight;  // 0: no page size sent
    } cases[] = {
        {82, 100, "@page{size:82.00mm 116.44mm;margin:0}", 116.44},
        {58, 400, "@page{size:58.00mm 402.00mm;margin:0}", 402},
        {82.01, 100, "", 0},
        {210, 297, "", 0},
    };
    for (const Case &c : cases) {
        FakePrintHost host;
        givePage(host, c.width, c.height);
        PrintEngine engine;

        runTask(engine.showDialog());

        EXPECT_EQ(sentPageRule(host), c.rule) << c.width;
        // Opening the dialog must be the last call, with the page rule already in place by then.
        ASSERT_EQ(host.calls.back().method, "dialog");
        const QVariantMap sent = host.calls.back().arguments;
        if (c.pageHeight == 0) {
            EXPECT_TRUE(sent.isEmpty()) << c.width;
            continue;
        }
        EXPECT_NEAR(sent.value("widthIn").toDouble() * 25.4, c.width, 0.01);
        EXPECT_NEAR(sent.value("heightIn").toDouble() * 25.4, c.pageHeight, 0.01);
        EXPECT_EQ(sent.value("landscape"), false);
        // The printer is left for the user to choose in the dialog.
        EXPECT_FALSE(sent.contains("printer"));
    }
}

TEST(PrintEngineDialog, AnErrorAnswerFailsTheJob)
{
    FakePrintHost host;
    givePage(host, 210, 297);
    // Unlike printSilent, which returns a host's error as text, showDialog throws it with the code
    // and message unchanged.
    host.methods["dialog"] = [](const FakePrintHost::Call &) { return MethodResult::error("no_webview", "gone"); };
    PrintEngine engine;
    try {
        runTask(engine.showDialog());
        FAIL() << "opened";
    } catch (const PrintError &e) {
        EXPECT_EQ(e.code(), "no_webview");
        EXPECT_EQ(e.message(), "gone");
    }
}

TEST(PrintEngineLoad, LoadsThePreparedPageThenWaitsForFontsAndImages)
{
    FakePrintHost host;
    PrintEngine engine;

    runTask(engine.load("<head></head><body>x</body>"));

    // The page is loaded first, because both scripts act on the new document: one fits it and
    // repeats that on resize, the other waits.
    ASSERT_THAT(host.devToolsTrail(), ElementsAre("load", "Runtime.evaluate", "Runtime.evaluate"));
    EXPECT_EQ(host.calls[0].arguments.value("html").toString(), PrintEngine::prepare("<head></head><body>x</body>"));
    EXPECT_THAT(host.calls[1].params().value("expression").toString().toStdString(),
                testing::HasSubstr("f();window.addEventListener('resize',f)"));
    // Reading offsetHeight forces a layout, which starts the loading of the fonts the page uses,
    // so document.fonts.ready has something to wait for. An image settles on error as well as on
    // load; otherwise one broken picture would hold up the job until its deadline.
    EXPECT_EQ(host.calls[2].params().value("expression").toString(),
              "(document.body?document.body.offsetHeight:0,Promise.all([document.fonts.ready].concat("
              "Array.from(document.images).map(function(i){return i.complete?0:new Promise(function(r)"
              "{i.onload=i.onerror=r;});}))).then(function(){return 1;}))");
}

TEST(PrintEngineChain, JobsRunInCallOrderAndAStuckOneFailsAtItsDeadlineWithoutBlockingTheNext)
{
    FakePrintHost host;
    host.methods["load"] = [](const FakePrintHost::Call &) { return MethodResult::notImplemented(); };  // never answers
    givePage(host, 80, 120);
    PrintEngine engine;
    engine.setCallDeadline(300ms);

    // Three jobs are queued before any is waited for. The first gets no answer and can end only by
    // the deadline of 300 ms.
    auto stuck = engine.load("<p>stuck</p>");
    auto measured = engine.measure();
    auto untexted = engine.printSilent("x");  // this host answers "print" without a text

    try {
        runTask(std::move(stuck), 10s);
        FAIL() << "loaded";
    } catch (const PrintError &e) {
        EXPECT_EQ(e.code(), "timeout");
        EXPECT_THAT(e.message().toStdString(), testing::HasSubstr("\"load\""));
    }
    // A single recorded call shows that measure() was still waiting while load() held the chain.
    EXPECT_EQ(host.calls.size(), 1u) << "the next job started before the stuck one ended";
    EXPECT_EQ(runTask(std::move(measured), 10s).text(), "80.0x120.0mm");
    // An empty text is still a failure result, different from the std::nullopt that "ok" gives.
    EXPECT_EQ(runTask(std::move(untexted), 10s), QString(""));
    EXPECT_EQ(host.calls.front().method, "load");
    // One load, three calls for measure (media, script, reset), then four for printSilent (the
    // same three and the page rule) and its print: nine calls.
    EXPECT_EQ(host.calls.size(), 1u + 3 + 4 + 1);  // the roll's page rule before its print
}

TEST(PrintEngineChain, AFailedJobLeavesTheChainUsable)
{
    FakePrintHost host;
    host.methods["load"] = [](const FakePrintHost::Call &) { return MethodResult::error("busy", "a document is already loading"); };
    givePage(host, 80, 120);
    PrintEngine engine;

    // Both jobs are started before the first has failed, so the second is already in the queue
    // when the error is thrown.
    auto first = engine.load("<p>a</p>");
    auto second = engine.measure();
    EXPECT_THROW(runTask(std::move(first)), PrintError);
    EXPECT_EQ(runTask(std::move(second)).text(), "80.0x120.0mm");
}

TEST(PrintEngineChain, NoHostAnswersNoHandler)
{
    // No FakePrintHost exists in this test. The job has to fail with an error of its own rather
    // than wait for an answer that cannot come.
    PrintEngine engine;
    try {
        runTask(engine.measure());
        FAIL() << "measured";
    } catch (const PrintError &e) {
        EXPECT_EQ(e.code(), "no_handler");
    }
}
