/*
 * Checks the kit's cards, icon, band, mark and expandable text by building real widgets and
 * reading the pixels or properties they end up with. Content painted solid in the ink colour goes
 * into a card, so a pixel that is or is not ink tells where the card clipped or faded it. Pictures
 * are taken both as a grab of the widget and as a copy of the shown window, and several tests hold
 * the two against each other. Palette and language are shared state: the fixture sets them before
 * each test, and a test wanting another palette switches it before building its widget.
 */
#include "support/RunTask.h"
#include "support/ScreenLook.h"
#include "support/TempDataDir.h"
#include "ui_kit/C.h"
#include "ui_kit/CatIcon.h"
#include "ui_kit/CoatCard.h"
#include "ui_kit/DeepBand.h"
#include "ui_kit/MoreText.h"
#include "ui_kit/QelMarkPainter.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/Sym.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class DashKit : public ::testing::Test {
protected:
    // Runs before each test, so a palette one test switches to, such as night, does not carry over
    // into the next. `dir` is a member and therefore exists before this runs and until the test
    // has ended.
    void SetUp() override { test_support::useLook("en", "teal"); }
    test_support::TempDataDir dir;
};

// A child that paints its whole rectangle in the ink, up to the card's edges.
class Fill : public QWidget {
protected:
    // The painter is a temporary that ends with this statement, so painting on the widget is
    // finished before the handler returns.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), C::ink()); }
};

// Shows `host` with a card of radius 16 whose `content` reaches its edges.
CoatCard *edgeToEdgeCard(QWidget &host, QWidget *content)
{
    // The margins of 20 keep a ring of ground around the card: a host of 200 by 120 leaves it 160
    // by 80, starting at (20, 20). Tests compare against that ground.
    auto *column = new QVBoxLayout(&host);
    column->setContentsMargins(20, 20, 20, 20);
    auto *card = new CoatCard({.padding = QMargins(0, 0, 0, 0), .radius = 16});
    // Padding and layout margins must both be zero. With a gap from either one, the corner pixel
    // would show the card's fill instead of ink, and the clipping tests would pass without any
    // clipping.
    card->content()->setContentsMargins(0, 0, 0, 0);
    card->content()->addWidget(content);
    column->addWidget(card);
    host.resize(200, 120);
    host.show();
    return card;
}

// The column of a host on the page's ground, whose cards' shadows show around them.
QVBoxLayout *groundedColumn(QWidget &host)
{
    host.setPalette(QPalette(C::bg()));
    host.setAutoFillBackground(true);
    auto *column = new QVBoxLayout(&host);
    column->setContentsMargins(30, 30, 30, 30);
    return column;
}

}

TEST_F(DashKit, ContentIsClippedToTheCardsRoundedShape)
{
    QWidget host;
    CoatCard *card = edgeToEdgeCard(host, new Fill);
    const QImage shot = test_support::grabShot(&host);
    // With a radius of 16 the corner's arc is centred 16 px in from both sides. The pixel one step
    // in lies about 20 px from that centre, so it is outside the shape.
    const QPoint corner = card->geometry().topLeft() + QPoint(1, 1);
    EXPECT_NE(shot.pixelColor(corner), C::ink()) << "the corner lies outside the rounded shape";
    EXPECT_EQ(shot.pixelColor(card->geometry().center()), C::ink());
}

TEST_F(DashKit, ContentHeldInABareContainerIsClippedToo)
{
    // The card's direct child here paints nothing itself; the ink comes from a grandchild.
    // Clipping that reached direct children alone would leave ink in the corners.
    auto *container = new QWidget;
    auto *inside = new QVBoxLayout(container);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(new Fill);
    QWidget host;
    CoatCard *card = edgeToEdgeCard(host, container);
    const QImage shot = test_support::grabShot(&host);
    EXPECT_NE(shot.pixelColor(card->geometry().topLeft() + QPoint(1, 1)), C::ink());
    // bottomRight() is the last pixel inside the rectangle, so one step back mirrors the top left
    // sample.
    EXPECT_NE(shot.pixelColor(card->geometry().bottomRight() - QPoint(1, 1)), C::ink());
    EXPECT_EQ(shot.pixelColor(card->geometry().center()), C::ink());
}

// What the window itself shows: a card paints into it otherwise than into a grab.
QImage windowPicture(QWidget &window)
{
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    // repaint() paints at once instead of queueing, so the copy taken next holds a complete,
    // current drawing of the window.
    window.repaint();
    return window.screen()->grabWindow(window.winId()).toImage();
}

TEST_F(DashKit, TheWindowShowsTheCornersCutWhereAChildDrawsIntoThem)
{
    QWidget host;
    CoatCard *card = edgeToEdgeCard(host, new Fill);
    const QImage shot = windowPicture(host);
    // The size must match before pixels are compared: the corner samples and the loop below rely
    // on both pictures having the same layout.
    ASSERT_EQ(shot.size(), host.size() * host.devicePixelRatio());
    const QRect box = card->geometry();
    for (const QPoint corner : {box.topLeft() + QPoint(1, 1), box.topRight() + QPoint(-1, 1),
                                box.bottomLeft() + QPoint(1, -1), box.bottomRight() - QPoint(1, 1)})
        EXPECT_EQ(shot.pixelColor(corner), shot.pixelColor(5, 5)) << "the ground shows at the corner";
    EXPECT_EQ(shot.pixelColor(box.center()), C::ink());
    // 16 px along the top edge the corner's arc has ended and the straight side begins, so ink
    // must reach this close to the edge. It catches a cut that is larger than the radius.
    EXPECT_EQ(shot.pixelColor(box.left() + 16, box.top() + 1), C::ink()) << "the side is not cut";
    // Both pictures go to the same opaque format, so that the raw channel values can be compared
    // pixel by pixel.
    const QImage grabbed = test_support::grabShot(&host).convertToFormat(QImage::Format_RGB32);
    const QImage shown = shot.convertToFormat(QImage::Format_RGB32);
    int farthest = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y), b = grabbed.pixel(x, y);
            // Keeps the worst difference of a single channel over the whole picture, so one wrong
            // pixel is enough to fail and is not averaged away.
            farthest = std::max({farthest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                 std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(farthest, 2) << "the window and a grab show one card, to the rounding of its edge";
}

TEST_F(DashKit, AFadedCardLooksTheSameInTheWindowAfterOnlyAPartOfItIsRepainted)
{
    QWidget host;
    QVBoxLayout *column = groundedColumn(host);
    auto *card = new CoatCard({.shadow = true});
    auto *inner = new Fill;
    // Fill gives no size hint of its own, so a fixed size guarantees that it has an area to paint
    // and to sample.
    inner->setFixedSize(40, 20);
    card->content()->addWidget(inner);
    card->setFixedSize(200, 90);
    column->addWidget(card);
    // Disabling comes before show(), so the first picture already has the faded look.
    card->setEnabled(false);
    host.show();
    const QImage before = windowPicture(host);
    inner->repaint();
    // Copied directly and not through windowPicture(), which repaints the whole window and would
    // wipe out the result of the partial repaint. Fading the content a second time over its own
    // old pixels would change its colour and break the equality.
    const QImage after = host.screen()->grabWindow(host.winId()).toImage();
    EXPECT_EQ(after, before) << "what was repainted is faded once, over the ground alone";
    EXPECT_NE(before.pixelColor(inner->mapTo(&host, inner->rect().center())), C::ink()) << "the content is faded";
}

TEST_F(DashKit, ACardHeldInACardShowsInTheWindowWhetherTheOuterIsFadedOrNot)
{
    for (const bool faded : {false, true}) {
        QWidget host;
        QVBoxLayout *column = groundedColumn(host);
        auto *outer = new CoatCard({.padding = QMargins(20, 20, 20, 20), .shadow = true});
        auto *inner = new CoatCard({.padding = QMargins(0, 0, 0, 0), .radius = 8});
        auto *ink = new Fill;
        ink->setFixedSize(60, 30);
        inner->content()->addWidget(ink);
        outer->content()->addWidget(inner);
        column->addWidget(outer);
        outer->setEnabled(!faded);
        host.show();
        const QImage shown = windowPicture(host);
        const QImage grabbed = test_support::grabShot(&host);
        const QPoint middle = ink->mapTo(&host, ink->rect().center());
        EXPECT_EQ(shown.pixelColor(middle), grabbed.pixelColor(middle)) << "faded: " << faded;
        // The point (10, 10) lies within the outer card's padding of 20, where no inner content
        // reaches. If the inner card were lost, the middle would show the same fill as this point.
        EXPECT_NE(shown.pixelColor(middle), shown.pixelColor(outer->mapTo(&host, QPoint(10, 10))))
            << "the inner card's content is drawn; faded: " << faded;
    }
}

// Counts its paints.
class Counted : public Fill {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // Counts first and then paints as Fill does, so the colour check at the end of the test
        // still finds ink.
        ++paints;
        Fill::paintEvent(event);
    }
};

TEST_F(DashKit, AChangeInsideACardRepaintsThatWidgetAloneAndNotItsNeighbours)
{
    // A card of its own, and the same card held in an outer one as the cart holds its lines.
    for (const bool held : {false, true}) {
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        column->setContentsMargins(60, 60, 60, 60);
        auto *card = new CoatCard({.padding = QMargins(16, 16, 16, 16), .radius = 16, .shadow = true});
        auto *changed = new Counted, *neighbour = new Counted;
        card->content()->addWidget(changed);
        card->content()->addWidget(neighbour);
        auto *outer = new CoatCard({.padding = QMargins(12, 12, 12, 12), .radius = 16});
        if (held)
            outer->content()->addWidget(card);
        column->addWidget(held ? outer : card);
        host.resize(360, 320);
        host.show();
        // The first paint shows that the window is up. The short wait after it lets further paints
        // caused by showing run out, so the counters are reset in a quiet state.
        ASSERT_TRUE(test_support::waitUntil([&] { return neighbour->paints > 0; }));
        QTest::qWait(50);
        changed->paints = neighbour->paints = 0;
        // update() only queues a paint, so the test has to run the event loop until it arrives.
        changed->update();
        ASSERT_TRUE(test_support::waitUntil([&] { return changed->paints > 0; }));
        // Gives a paint of the neighbour that comes late the time to be counted; without it the
        // zero below could be read too early.
        QTest::qWait(50);
        EXPECT_EQ(neighbour->paints, 0) << "a card repainted whole at every change of what it holds; held: " << held;
        const QImage shot = test_support::grabShot(&host);
        EXPECT_EQ(shot.pixelColor(changed->mapTo(&host, changed->rect().center())), C::ink()) << "held: " << held;
        // 6 px below the card's bottom edge. When the card is held, this still falls inside the
        // outer card's padding of 12.
        const QPoint below = card->mapTo(&host, QPoint(card->width() / 2, card->height() + 6));
        EXPECT_NE(shot.pixelColor(below), shot.pixelColor(2, 2)) << "the card's shadow is drawn below it; held: " << held;
    }
}

TEST_F(DashKit, OnlyATappableCardReactsToATap)
{
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    auto *still = new CoatCard({.id = "still"});
    auto *tile = new CoatCard({.id = "tile", .tappable = true});
    column->addWidget(still);
    column->addWidget(tile);
    host.resize(200, 200);
    host.show();
    QSignalSpy stillTaps(still, &CoatCard::tapped), tileTaps(tile, &CoatCard::tapped);
    const QImage before = test_support::grabShot(&host);
    // The button stays down while the picture is taken, because a ripple would show during the
    // press. An identical picture proves that the card did not react at all.
    QTest::mousePress(still, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(test_support::grabShot(&host), before) << "no ripple on a card without a tap action";
    QTest::mouseRelease(still, Qt::LeftButton, {}, QPoint(20, 20));
    // Without a position the click lands in the middle of the widget.
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_EQ(stillTaps.size(), 0);
    EXPECT_EQ(tileTaps.size(), 1);
    // Takes the pointer off the tile before the next press, after the click has left it there.
    QTest::mouseMove(still);
    QTest::mousePress(tile, Qt::LeftButton, {}, QPoint(20, 20));
    // A ripple grows over time, so the picture is taken again and again until it differs from the
    // resting one, with the button still held.
    EXPECT_TRUE(test_support::waitUntil([&] { return test_support::grabShot(&host) != before; }))
        << "the press ripples";
    QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(20, 20));
}

TEST_F(DashKit, ADisabledCardTakesNoTapAndShowsFadedOverItsOwnShadow)
{
    QWidget host;
    QVBoxLayout *column = groundedColumn(host);
    auto *tile = new CoatCard({.id = "tile", .tappable = true, .shadow = true});
    tile->setFixedSize(200, 90);
    column->addWidget(tile);
    host.show();
    QSignalSpy taps(tile, &CoatCard::tapped);
    tile->setEnabled(false);
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_EQ(taps.size(), 0);
    // The expected colour is the card's fill blended at the faded opacity over the plain ground. A
    // shadow showing through would darken the sample and push it beyond the tolerance of 2. The
    // centre row of a 90 px card is 44, so the point below sits at row 74, 15 rows above the last.
    const QColor expected = C::over(C::coat(), CoatCard::fadedOpacity, C::bg());
    // Low in the card, where the far shadow lies under it: the card's own fill still hides it.
    const QPoint low = tile->geometry().center() + QPoint(0, 30);
    // With the pointer resting on it, as a mouse user leaves it: the card shows no hover, and is
    // drawn again as a card, not as its shadow alone.
    QTest::mouseMove(tile, tile->rect().center());
    // The pointer's arrival is handled by the event loop, so the pictures wait until the tile
    // knows that it is under the mouse.
    ASSERT_TRUE(test_support::waitUntil([&] { return tile->underMouse(); }));
    for (const QImage &shot : {test_support::grabShot(&host), windowPicture(host)}) {
        const QColor seen = shot.pixelColor(low);
        EXPECT_NEAR(seen.red(), expected.red(), 2);
        EXPECT_NEAR(seen.green(), expected.green(), 2);
        EXPECT_NEAR(seen.blue(), expected.blue(), 2);
    }
    tile->setEnabled(true);
    // The same spy goes from 0 to 1, which shows that the earlier click was refused because of the
    // disabled state and was not kept for later.
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_EQ(taps.size(), 1);
}

TEST_F(DashKit, CatIconSizesItsSymbolFromTheBox)
{
    // Without a size of its own the symbol takes 0.56 of the box: 40 * 0.56 = 22.4. A given
    // iconSize replaces that share and leaves the box alone.
    EXPECT_DOUBLE_EQ(CatIcon(Sym::house, 3, {.size = 40}).iconSize(), 22.4);
    EXPECT_DOUBLE_EQ(CatIcon(Sym::house, 3, {.size = 40, .iconSize = 24}).iconSize(), 24);
    EXPECT_EQ(CatIcon(Sym::house, 3, {.size = 40}).size(), QSize(40, 40));
}

TEST_F(DashKit, TheBandMirrorsItsGradientAndMarkAndDrawsItsLineOnlyWhenVisible)
{
    struct Case {
        const char *palette;
        Qt::LayoutDirection direction;
        double opacity;
        bool line;
    } cases[] = {
        {"teal", Qt::LeftToRight, 0.075, false}, {"navy", Qt::RightToLeft, 0.075, false},
        {"blue", Qt::LeftToRight, 0.075, false}, {"white", Qt::RightToLeft, 0.05, true},
    };
    for (const Case &c : cases) {
        QelTheme::use(QelTheme::byId(QString::fromLatin1(c.palette)));
        // The three numbers place the mark: 120 high, 30 in from the reading end and 24 above the
        // band's top. From left to right in a band 600 wide, its right side is at 600 - 30 = 570;
        // mirrored, its left side is at 30.
        DeepBand band(QMargins(12, 10, 12, 12), {120, 30, -24});
        band.setLayoutDirection(c.direction);
        band.resize(600, 100);
        const QImage shot = test_support::grabShot(&band);
        EXPECT_DOUBLE_EQ(band.markOpacity(), c.opacity) << c.palette;
        const QRectF mark = band.markBox();
        // The mark keeps its proportions of 594 to 517, so a height of 120 gives a width of about
        // 137.9.
        EXPECT_NEAR(mark.width(), 594.0 * 120 / 517, 1e-9);
        EXPECT_EQ(mark.top(), -24);
        if (c.direction == Qt::RightToLeft)
            EXPECT_EQ(mark.left(), 30) << c.palette;
        else
            EXPECT_EQ(mark.right(), 570) << c.palette;
        // The gradient starts at the top corner of the reading start.
        const QPoint start = c.direction == Qt::RightToLeft ? QPoint(598, 1) : QPoint(1, 1);
        // The mark ends at -24 + 120 = 96, so row 97 is clear of it, and also of the line, which
        // is looked for in the last row, 99.
        const QPoint end = c.direction == Qt::RightToLeft ? QPoint(1, 97) : QPoint(598, 97);
        EXPECT_LE(std::abs(shot.pixelColor(start).lightness() - C::deep().lightness()), 3) << c.palette;
        EXPECT_LE(std::abs(shot.pixelColor(end).lightness() - C::deeper().lightness()), 3) << c.palette;
        EXPECT_EQ(shot.pixelColor(300, 99) == C::bandLine(), c.line) << c.palette;
    }
}

TEST_F(DashKit, TheMarkIsOneEvenOddPathInItsDesignBox)
{
    // Both outlines run in the same direction, so a winding fill would count 2 at (5, 5) and fill
    // it. The even-odd rule counts two crossings, an even number, and leaves a hole.
    const QPainterPath square = QelMarkPainter::parse({"M0 0 L10 0 L10 10 L0 10 Z", "M2 2 L8 2 L8 8 L2 8 Z"});
    EXPECT_TRUE(square.contains(QPointF(1, 5)));
    EXPECT_FALSE(square.contains(QPointF(5, 5))) << "the inner outline cuts a hole";
    const QRectF bounds = QelMarkPainter::path().boundingRect();
    EXPECT_GE(bounds.left(), 0);
    EXPECT_GE(bounds.top(), 0);
    EXPECT_LE(bounds.right(), QelMarkPainter::designWidth);
    EXPECT_LE(bounds.bottom(), QelMarkPainter::designHeight);
    // Equal addresses show that path() hands out one stored object and does not parse the outlines
    // again at each call.
    EXPECT_EQ(&QelMarkPainter::path(), &QelMarkPainter::path());
    EXPECT_FALSE(QelMarkPainter(0.05, C::onDeep()).differsFrom(QelMarkPainter(0.05, C::onDeep())));
    EXPECT_TRUE(QelMarkPainter(0.05, C::onDeep()).differsFrom(QelMarkPainter(0.075, C::onDeep())));
}

TEST_F(DashKit, MoreTextRevealsTheLongWordingOnlyWhenThereIsOne)
{
    // Three ways of having nothing more to say: no long wording, a blank one, and one equal to the
    // short wording. In each the toggle is not created at all, rather than merely hidden.
    for (const std::optional<QString> &none : {std::optional<QString>(), std::optional<QString>("   "),
                                                std::optional<QString>("Can't reach the server")}) {
        MoreText text("Can't reach the server", none, "Details");
        EXPECT_FALSE(text.hasToggle());
        EXPECT_EQ(text.findChild<QWidget *>("moreTextToggle"), nullptr);
    }
    MoreText text("Can't reach the server", QString("Could not reach the server. Check the connection."), "Details");
    // isVisible() is false while a parent is hidden, so the text must be shown before the long
    // box's state means anything.
    text.show();
    auto *toggle = text.findChild<QAbstractButton *>("moreTextToggle");
    auto *longBox = text.findChild<QWidget *>("moreTextLong");
    ASSERT_NE(toggle, nullptr);
    ASSERT_NE(longBox, nullptr);
    EXPECT_FALSE(longBox->isVisible());
    EXPECT_EQ(text.toggleIcon(), Sym::help);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(longBox->isVisible());
    EXPECT_EQ(text.toggleIcon(), Sym::chevronUp);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(longBox->isVisible());
    EXPECT_EQ(text.toggleIcon(), Sym::help);
}

TEST_F(DashKit, TheNightBandsGradientIsDitheredNotBanded)
{
    QelTheme::use(QelTheme::byId("night"));
    DeepBand band(QMargins(12, 10, 12, 12), {120, 30, -24});
    band.resize(1200, 100);
    const QImage shot = test_support::grabShot(&band);
    // Below the mark: the gradient alone. Undithered, its close dark colours stand in runs of ~90 px.
    const int y = 98;
    int longest = 0;
    int run = 0;
    for (int x = 1; x < shot.width(); ++x) {
        // Counts steps without change, so n equal pixels in a row give n - 1: a stretch of 16
        // gives 15 and still passes, one of 17 fails.
        run = shot.pixel(x, y) == shot.pixel(x - 1, y) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LT(longest, 16);
    // Guards against dithering that breaks the runs by shifting the colours: both ends must stay
    // within 3 steps of lightness.
    EXPECT_LE(std::abs(shot.pixelColor(1, y).lightness() - C::deep().lightness()), 3) << "the colours stay the palette's";
    EXPECT_LE(std::abs(shot.pixelColor(1198, y).lightness() - C::deeper().lightness()), 3);
}
