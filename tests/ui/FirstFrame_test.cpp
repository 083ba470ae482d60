/*
 * Checks what ends the wait for a widget's first frame: a paint on screen or the widget's
 * deletion, and otherwise a time bound, but not a render into a picture while hidden.
 */
#include "support/Pending.h"
#include "ui/FirstFrame.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using test_support::Pending;

namespace {

// Counts the paints a widget gets, on screen or into a picture.
class PaintCount : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

}

TEST(FirstFrame, APictureOfTheHiddenWidgetIsNoFrameAndAPaintOnScreenOfAWidgetInsideIs)
{
    QWidget window;
    window.resize(320, 200);
    auto *inside = new QLabel(QStringLiteral("text"), &window);
    PaintCount count;
    inside->installEventFilter(&count);
    Pending<void> frame(FirstFrame::of(&window));

    QImage picture(window.size(), QImage::Format_ARGB32_Premultiplied);
    window.render(&picture);
    ASSERT_GT(count.paints, 0);
    EXPECT_FALSE(frame.wait(300ms)) << "drawn while hidden";

    // The render above already counted paints, so the count restarts to cover only those on
    // screen.
    count.paints = 0;
    window.show();
    ASSERT_TRUE(frame.wait());
    EXPECT_GT(count.paints, 0) << "it ends after the paint, not before";
}

TEST(FirstFrame, AWidgetGoneEndsTheWaitAndOneNeverDrawnHoldsItOnlyUntilTheBound)
{
    auto *gone = new QWidget;
    Pending<void> afterGone(FirstFrame::of(gone));
    delete gone;
    // Half the bound is too short for the bound itself to end the wait, so a pass means that the
    // deletion did.
    EXPECT_TRUE(afterGone.wait(FirstFrame::bound / 2));

    QWidget hidden;
    Pending<void> afterHidden(FirstFrame::of(&hidden));
    EXPECT_FALSE(afterHidden.wait(FirstFrame::bound / 2));
    // Only the end of the wait is checked here, with ample time, not its exact moment.
    EXPECT_TRUE(afterHidden.wait(FirstFrame::bound * 10));
}
