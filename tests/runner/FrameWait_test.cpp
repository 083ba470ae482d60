/*
 * Drives the wait for a drawn web view frame from three sides: a real page with a coloured square
 * in its corner, hand-painted images given straight to the mark check, and a bridge over a view
 * that is never shown. Results arrive through callbacks, so each asynchronous step sets a flag
 * that waitUntil watches, and the assertions read what the callback stored. The short deadlines
 * passed in are what the failing cases measure, while the long bound only ends a hang.
 */
#include "runner/DevToolsBridge.h"
#include "runner/FrameWait.h"
#include "support/RunTask.h"

#include <QJsonDocument>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gmock/gmock.h>

#include <memory>

using namespace std::chrono_literals;
using test_support::waitUntil;

namespace {

// Generous, like the host fixture's bound: only a hang should reach it.
constexpr std::chrono::seconds bound{90};

// A view of its own with a page whose bottom right corner shows a colour.
struct CornerView {
    QWebEngineView view;

    // WA_DontShowOnScreen has to be set before show(): the view then counts as visible and draws,
    // yet no window appears. With shown false the view stays hidden and produces no frame.
    explicit CornerView(bool shown)
    {
        view.resize(400, 300);
        if (shown) {
            view.setAttribute(Qt::WA_DontShowOnScreen);
            view.show();
        }
    }

    // The signal is connected before setHtml so the end of the load cannot be missed. False means
    // either that loading failed or that the bound ran out.
    bool load(const QString &html)
    {
        bool loaded = false, ok = false;
        QObject::connect(view.page(), &QWebEnginePage::loadFinished, &view, [&](bool success) {
            loaded = true;
            ok = success;
        });
        view.setHtml(html);
        return waitUntil([&] { return loaded; }, bound) && ok;
    }

    // On a 400x300 view the 10 pixel square covers x 390 to 399 and y 290 to 299, so pixel (395,
    // 295) lies in it and (10, 10) is plain background.
    static QString corner(const char *colour)
    {
        return QString("<body style=\"margin:0;background:#fff\"><div style=\"position:fixed;right:0;bottom:0;"
                       "width:10px;height:10px;background:%1\"></div></body>")
            .arg(colour);
    }
};

// done tells a callback that brought an empty error from one that never ran.
struct Outcome {
    bool done = false;
    QString error;
    QImage frame;
};

// The outcome is shared with the callback, so one that runs after the bound has passed still
// writes to live memory. Callers must check done first, as it stays false in that case.
std::shared_ptr<Outcome> await(QWebEngineView &view, QColor mark, std::chrono::milliseconds deadline)
{
    auto out = std::make_shared<Outcome>();
    auto *wait = new FrameWait(
        &view, mark, QDeadlineTimer(deadline), "late",
        [out](const QString &error, const QImage &frame) {
            out->done = true;
            out->error = error;
            out->frame = frame;
        },
        &view);
    wait->Start();
    waitUntil([&] { return out->done; }, bound);
    return out;
}

}

TEST(FrameWait, TakesOnlyAFrameCarryingTheMarkAtTheViewsCorner)
{
    CornerView shown(true);
    ASSERT_TRUE(shown.load(CornerView::corner("rgb(40,200,90)")));
    const auto marked = await(shown.view, QColor(40, 200, 90), bound);
    ASSERT_TRUE(marked->done);
    EXPECT_EQ(marked->error, "");
    EXPECT_EQ(marked->frame.size(), QSize(400, 300));
    EXPECT_EQ(marked->frame.pixelColor(395, 295), QColor(40, 200, 90));
    EXPECT_EQ(marked->frame.pixelColor(10, 10), QColor(Qt::white));

    // The same page drawn long ago still lacks another capture's mark.
    const auto other = await(shown.view, QColor(41, 100, 200), 500ms);
    // The callback must still run when the mark never shows, carrying the text await passed in and
    // a null image rather than the unmarked frame.
    ASSERT_TRUE(other->done);
    EXPECT_EQ(other->error, "late");
    EXPECT_TRUE(other->frame.isNull());
}

TEST(FrameWait, MarkSitsInTheCornerPixels)
{
    QImage frame(40, 30, QImage::Format_RGB32);
    const QColor mark(200, 60, 120);
    struct Case {
        const char *name;
        QRect painted;
        QColor colour;
        bool marked;
    } cases[] = {
        {"corner square", QRect(34, 24, 6, 6), mark, true},
        {"a shade off", QRect(34, 24, 6, 6), QColor(202, 58, 122), true},
        {"another colour", QRect(34, 24, 6, 6), QColor(60, 200, 120), false},
        {"only the last pixel", QRect(39, 29, 1, 1), mark, false},
        {"a corner away from the edge", QRect(30, 20, 6, 6), mark, false},
        {"nothing", QRect(), mark, false},
    };
    // The last column is 39 and the last row 29. A square from (34, 24) reaches both, while the
    // one from (30, 20) ends at (35, 25), four pixels short. The second case is 2 off in each
    // channel and must still match.
    for (const Case &c : cases) {
        // Wipes the square painted by the case before.
        frame.fill(Qt::white);
        // An empty QRect has its right and bottom one less than its left and top, so for "nothing"
        // the loops do not run and the frame stays white.
        for (int y = c.painted.top(); y <= c.painted.bottom(); ++y)
            for (int x = c.painted.left(); x <= c.painted.right(); ++x)
                frame.setPixelColor(x, y, c.colour);
        EXPECT_EQ(FrameWait::Marked(frame, mark), c.marked) << c.name;
    }
    EXPECT_FALSE(FrameWait::Marked(QImage(2, 2, QImage::Format_RGB32), mark)) << "too small to hold a mark";
}

// A view that draws nothing must fail the call at its deadline, never answer
// with whatever image the view holds.
TEST(FrameWait, ACallWhoseFrameNeverComesFailsAtTheDeadline)
{
    CornerView hidden(false);
    DevToolsBridge bridge(&hidden.view, hidden.view.page(), QSize(400, 300), nullptr);
    ASSERT_TRUE(hidden.load("<body style=\"margin:0\"><h1>Receipt</h1></body>"));
    // Nothing draws the hidden view, so a short deadline fails each call as a long one would.
    bridge.SetFrameDeadline(500ms);

    struct Case {
        const char *method;
        QJsonObject params;
        const char *message;
        QSize viewAfter;
    } cases[] = {
        {"Page.captureScreenshot",
         {{"format", "png"}, {"clip", QJsonObject{{"x", 0}, {"y", 0}, {"width", 100}, {"height", 50}, {"scale", 2}}}},
         "the page did not take the size 400x300 at zoom 2 within 0.5 s", QSize(400, 300)},
        {"Emulation.setDeviceMetricsOverride", {{"width", 300}, {"height", 200}},
         "the page did not take the size 300x200 at zoom 1 within 0.5 s", QSize(300, 200)},
    };
    // Both cases use the same bridge and view in turn. The 500 ms deadline appears in the message
    // as 0.5 s, and the clip's scale of 2 as zoom 2.
    for (const Case &c : cases) {
        bool answered = false, ok = true;
        QString json;
        bridge.Call(c.method, c.params, [&](bool success, const QString &text) {
            answered = true;
            ok = success;
            json = text;
        });
        ASSERT_TRUE(waitUntil([&] { return answered; }, bound)) << c.method;
        EXPECT_FALSE(ok) << c.method;
        const QJsonObject error = QJsonDocument::fromJson(json.toUtf8()).object();
        EXPECT_EQ(error.value("code").toInt(), -32000) << c.method;
        EXPECT_EQ(error.value("message").toString(), c.message) << c.method;
        // A failed screenshot leaves the view at 400x300, whereas a failed metrics override keeps
        // the 300x200 it asked for. The zoom is 1 after either, even though the first call wanted
        // 2.
        EXPECT_EQ(hidden.view.size(), c.viewAfter) << c.method;
        EXPECT_EQ(hidden.view.zoomFactor(), 1) << c.method;
    }
}
