#include "support/ScreenLook.h"
#include "ui/DimShade.h"
#include "ui_kit/C.h"

#include <QPainter>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class DimShadeTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::useLook("en", "teal"); }
};

// A part of the page that counts its paints.
class Counted : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;
    QColor fill = Qt::darkCyan;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), fill);
    }
};

QImage onScreen(QWidget &window)
{
    QTest::qWait(20);
    return window.screen()->grabWindow(window.winId()).toImage();
}

QColor dimmed(const QColor &under)
{
    return C::over(C::deeper(), DimShade::dimming, under);
}

void expectNear(const QColor &seen, const QColor &expected)
{
    EXPECT_NEAR(seen.red(), expected.red(), 2);
    EXPECT_NEAR(seen.green(), expected.green(), 2);
    EXPECT_NEAR(seen.blue(), expected.blue(), 2);
}

}

// The page under the shade is what the window showed, dimmed, and is not painted again to show
// it; resized, the shade lets the page show through, painted as it is then.
TEST_F(DimShadeTest, ThePageBeneathIsShownDimmedFromItsLastPictureUntilTheShadeIsResized)
{
    QWidget page;
    page.resize(300, 200);
    auto *part = new Counted(&page);
    part->setGeometry(20, 20, 120, 80);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QImage before = onScreen(page);
    const int paintsBefore = part->paints;
    ASSERT_GT(paintsBefore, 0);

    auto *shade = new DimShade(&page);
    shade->setGeometry(page.rect());
    shade->makeRoom();
    shade->show();
    const QImage covered = onScreen(page);
    EXPECT_TRUE(shade->holdsPicture());
    EXPECT_EQ(part->paints, paintsBefore) << "the page is not painted again beneath the shade";
    expectNear(covered.pixelColor(60, 60), dimmed(before.pixelColor(60, 60)));
    expectNear(covered.pixelColor(250, 150), dimmed(before.pixelColor(250, 150)));

    shade->resize(280, 200);
    const QImage through = onScreen(page);
    EXPECT_FALSE(shade->holdsPicture());
    EXPECT_GT(part->paints, paintsBefore) << "the page shows through, painted as it is";
    expectNear(through.pixelColor(60, 60), dimmed(before.pixelColor(60, 60)));

    // Each opening takes the page as it is then, into the room the last one left.
    shade->hide();
    shade->resize(page.size());
    part->fill = Qt::darkMagenta;
    part->update();
    const QImage changed = onScreen(page);
    shade->show();
    const QImage again = onScreen(page);
    EXPECT_TRUE(shade->holdsPicture());
    expectNear(again.pixelColor(60, 60), dimmed(changed.pixelColor(60, 60)));
    expectNear(again.pixelColor(250, 150), dimmed(changed.pixelColor(250, 150)));
}
