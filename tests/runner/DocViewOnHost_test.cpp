/*
 * Shows generated documents in the real preview widget and checks the pictures it takes through
 * the print engine. The tests cover how resizing leads to new pictures, how a long document fits
 * the pixel budget, and what appears when the engine is gone. Pictures arrive asynchronously, so
 * the tests wait on the view's counters, and drain the engine before claiming that nothing more
 * was taken.
 */
#include "HostFixture.h"

#include "print/DocPrinter.h"
#include "core/L.h"
#include "support/CrashEntries.h"
#include "ui/IcText.h"
#include "ui/pages/sales/DocView.h"
#include "ui/pages/sales/SheetPicture.h"

using namespace std::chrono_literals;
using test_support::runTask;
using test_support::waitUntil;

namespace {

// The size must be a width and a height with one space between: "80mm 120mm" sets the page to
// both, and each sheet's box to 80mm by 120mm. The border counts inside the box, so a sheet does
// not grow past its page.
QString sheets(int count, const QString &size)
{
    QString body;
    for (int i = 1; i <= count; ++i)
        body += QStringLiteral("<div class=\"s\"><h1>Sheet %1</h1></div>").arg(i);
    const QString css = QStringLiteral("@page{size:%1;margin:0} body{margin:0;background:#fff}"
                                       " .s{width:%2;height:%3;box-sizing:border-box;border:2px solid #000;"
                                       "break-after:page}")
                            .arg(size, size.section(' ', 0, 0), size.section(' ', 1, 1));
    return QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><style>") + css +
           QStringLiteral("</style></head><body>") + body + QStringLiteral("</body></html>");
}

// The view on a plain parent without a layout, so only the test sets its width.
class DocViewOnHost : public HostFixture {
protected:
    DocView *place(const QString &html, int width)
    {
        // The parent is shown without appearing on screen, so its children count as visible; the
        // isVisible() checks below depend on that. It also owns the view, which the tests never
        // delete.
        parent.setGeometry(0, 0, 1400, 900);
        parent.setAttribute(Qt::WA_DontShowOnScreen);
        parent.show();
        auto *view = new DocView(html, [this] { ++told; }, &parent);
        view->setGeometry(0, 0, width, 800);
        view->show();
        return view;
    }

    // Waits until every job queued in the engine so far has run.
    void drainEngine() { runTask(DocPrinter::engine().measure(), 90s); }

    QWidget parent;
    int told = 0;
};

}

TEST_F(DocViewOnHost, ResizesCloseTogetherTakeOnePictureAndTellTheOwnerOnlyOnce)
{
    DocView *view = place(sheets(1, "80mm 120mm"), 700);
    ASSERT_TRUE(waitUntil([&] { return view->capturesTaken() == 1; }, 90s));
    EXPECT_EQ(told, 1);
    auto *picture = view->findChild<SheetPicture *>();
    ASSERT_NE(picture, nullptr);
    EXPECT_LT(picture->width(), 400) << "a roll is shown at about its own width, not the view's";
    EXPECT_EQ(view->pictureSize().width(), 2 * picture->width()) << "taken at scale 2 on a screen of ratio 1";

    // The widths run 701, 740, 780, 820, 860, 900 with no event loop between them, so only 900
    // should be pictured.
    view->resize(701, 800);
    for (int step = 1; step <= 5; ++step)
        view->resize(700 + 40 * step, 800);
    ASSERT_TRUE(waitUntil([&] { return view->capturesTaken() == 2; }, 90s));
    // Two pictures taken does not prove that no third is on its way. Letting the engine finish its
    // queue and then delivering pending events gives a surplus one time to be counted.
    drainEngine();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->capturesAsked(), 2) << "one picture for the last width, none for the steps before it";
    EXPECT_EQ(view->capturesTaken(), 2);
    EXPECT_EQ(told, 1);

    // From 900 to 960 is a real change and takes the third picture, which the step to 961 must not
    // follow with a fourth.
    view->resize(960, 800);
    drainEngine();
    EXPECT_TRUE(waitUntil([&] { return view->capturesTaken() == 3; }, 90s));
    view->resize(961, 800);
    QCoreApplication::processEvents();
    drainEngine();
    EXPECT_EQ(view->capturesAsked(), 3) << "a change of one pixel takes no new picture";
}

TEST_F(DocViewOnHost, ALongDocumentIsPicturedWholeWithinTheMemoryBudget)
{
    // Ten A4 sheets at scale 2 would be half as much again as the budget.
    DocView *view = place(sheets(10, "210mm 297mm"), 1000);
    auto *failure = view->findChild<IcText *>("prn.viewFail");
    // Ends on a failure as well, so a broken capture is reported at once with its text and not
    // after four minutes.
    ASSERT_TRUE(waitUntil([&] { return view->capturesTaken() == 1 || failure->isVisible(); }, 240s));
    ASSERT_EQ(view->capturesTaken(), 1) << failure->source().toStdString();
    const QSize size = view->pictureSize();
    // Multiplied as double, so a large picture cannot overflow int.
    const double pixels = double(size.width()) * size.height();
    EXPECT_LE(pixels, DocView::pixelBudget);
    EXPECT_GE(pixels, DocView::pixelBudget * 0.8) << "no sharper picture than the budget allows is given away";
    // The captured width holds the sheet and the engine's margin beside it.
    const double sheetPx = 297 / 25.4 * 96, widthPx = 210 / 25.4 * 96 + 48;
    // A sheet is about 1122.5 px high and the captured width about 841.7, a ratio of 1.33. Ten
    // sheets give about 13.3 and nine about 12.0, so the limit of 12.7 fails if one is missing.
    // The picture's scale cancels out.
    EXPECT_GT(double(size.height()) / size.width(), 9.5 * sheetPx / widthPx) << "all ten sheets are shown";
}

TEST_F(DocViewOnHost, APageTheEngineCannotShowIsTextInsideTheViewAndNeverTold)
{
    // The host goes before the view is made, so the very first picture already has no engine to
    // take it.
    host.reset();
    DocView *view = place(sheets(1, "80mm 120mm"), 700);
    auto *failure = view->findChild<IcText *>("prn.viewFail");
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(waitUntil([&] { return failure->isVisible(); }, 30s));
    // In the user's words; the channel's own text is for the crash log.
    EXPECT_EQ(failure->source(), L::t("prn.loadFail") + L::t("prn.hostDown"));
    EXPECT_TRUE(test_support::crashLabels().contains("DocView.Preview")) << test_support::crashLabels().join(", ").toStdString();
    // The owner's callback stands for a picture that arrived: it came once in the first test and
    // must not come for a failure.
    EXPECT_EQ(told, 0);
    EXPECT_EQ(view->capturesTaken(), 0);
}
