/*
 * Tests where a page puts its header, body and foot, and how the header handles its back control,
 * actions, subtitle and badge. Most tests build a widget, give it a size, show it and take a shot
 * before they read any geometry, so that the layout has been worked out by then. Sizes are
 * compared in whole pixels, where a QRect's right and bottom are the last pixel inside it. The
 * badge test also drives the shared NetState and AppSession and pings SyncService before it reads
 * the text.
 */
#include "net/NetState.h"
#include "session/AppSession.h"
#include "support/ScreenLook.h"
#include "support/TempDataDir.h"
#include "sync/SyncService.h"
#include "ui/FitRow.h"
#include "ui/GlassButton.h"
#include "ui/GlassIcon.h"
#include "ui/NetBadge.h"
#include "ui/PageHeader.h"
#include "ui/RorodPage.h"
#include "ui_kit/Sym.h"
#include "ui_kit/TextBlock.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PageFrame : public ::testing::Test {
protected:
    // The language is fixed because the badge test compares English words, and text widths depend
    // on it too.
    void SetUp() override { test_support::useLook("en", "teal"); }
    test_support::TempDataDir dir;
};

// A page shown at a width, laid out as on screen.
std::unique_ptr<RorodPage> pageAt(int width, bool raw)
{
    auto page = std::make_unique<RorodPage>();
    page->setHeader(new PageHeader({.title = "Title"}));
    page->setBody(new QLabel("body"));
    page->setRaw(raw);
    page->resize(width, 600);
    page->show();
    test_support::grabShot(page.get());
    return page;
}

}

// From 980 on, the body is 900 wide and the rest is split evenly: (980 - 900) / 2 = 40 and (1280 -
// 900) / 2 = 190. One pixel less, at 979, it still fills the page. A raw page fills its width at
// both 600 and 1280.
TEST_F(PageFrame, TheBodyIsCentredAt900FromAWidthOf980UnlessThePageIsRaw)
{
    struct Case {
        int width;
        bool raw;
        int bodyX, bodyWidth;
    } cases[] = {
        {979, false, 0, 979}, {980, false, 40, 900}, {1280, false, 190, 900}, {1280, true, 0, 1280}, {600, true, 0, 600},
    };
    for (const Case &c : cases) {
        // The rule is checked twice, first as plain arithmetic in bodyRect and then on a real
        // page, so that the layout cannot drift from it.
        const QRect placed = RorodPage::bodyRect({0, 0, c.width, 10}, c.raw);
        EXPECT_EQ(placed.x(), c.bodyX) << c.width << " raw " << c.raw;
        EXPECT_EQ(placed.width(), c.bodyWidth) << c.width << " raw " << c.raw;
        const auto page = pageAt(c.width, c.raw);
        EXPECT_EQ(page->body()->geometry().x(), c.bodyX) << "on screen, " << c.width;
        EXPECT_EQ(page->body()->width(), c.bodyWidth) << "on screen, " << c.width;
    }
}

TEST_F(PageFrame, TheBodyTakesTheHeightBetweenHeaderAndFoot)
{
    RorodPage page;
    page.setHeader(new PageHeader({.title = "Title"}));
    page.setBody(new QLabel("body"));
    auto *foot = new QLabel("foot");
    foot->setFixedHeight(50);
    page.setFoot(foot);
    page.resize(700, 600);
    page.show();
    test_support::grabShot(&page);
    // The body's corner is mapped into the page's coordinates, so the comparison holds even if the
    // body sits inside another widget.
    const QRect body(page.body()->mapTo(&page, QPoint(0, 0)), page.body()->size());
    // bottom() is top + height - 1, so the next part starts one pixel further on; for the same
    // reason a page 600 high ends at 599.
    EXPECT_EQ(body.top(), page.header()->geometry().bottom() + 1);
    EXPECT_EQ(body.bottom() + 1, foot->geometry().top());
    EXPECT_EQ(foot->geometry().bottom(), 599);
}

// Both kinds of back control have the object name "back", so the type given to findChild tells
// them apart. A header built without .back has neither.
TEST_F(PageFrame, BackControlIsTheArrowOrTheLabelledButtonAndEmitsBack)
{
    PageHeader arrow({.title = "T", .back = true});
    auto *icon = arrow.findChild<GlassIcon *>("back");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->shownIcon(), Sym::arrowBack);
    QSignalSpy backs(&arrow, &PageHeader::backClicked);
    arrow.show();
    QTest::mouseClick(icon, Qt::LeftButton);
    EXPECT_EQ(backs.size(), 1);

    PageHeader labelled({.title = "T", .back = true, .backLabel = QString::fromUtf8("‹ Back")});
    auto *button = labelled.findChild<GlassButton *>("back");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString::fromUtf8("‹ Back"));
    EXPECT_EQ(labelled.findChild<GlassIcon *>("back"), nullptr);

    PageHeader none({.title = "T"});
    EXPECT_EQ(none.findChild<QWidget *>("back"), nullptr);
}

TEST_F(PageFrame, ActionsTooWideForTheirShareAreScaledDownAsAWholeNeverUp)
{
    QList<QWidget *> actions;
    for (int i = 0; i < 6; ++i)
        actions << new GlassButton(QStringLiteral("Action number %1").arg(i), QStringLiteral("act.%1").arg(i));
    PageHeader header({.title = "Title", .actions = actions});
    header.resize(500, 120);
    header.show();
    test_support::grabShot(&header);
    FitRow *row = header.actions();
    // The actions may take at most their share of the header's 500 pixels; six long labels need
    // more, which forces the scaling.
    ASSERT_LE(row->width(), int(500 * PageHeader::actionsShare));
    EXPECT_LT(row->scale(), 1.0);
    // The scale is the given width divided by the natural width. The tolerance allows for the
    // width being a whole number of pixels.
    EXPECT_NEAR(row->scale(), row->width() / row->naturalWidth(), 0.01);
    const auto *last = static_cast<GlassButton *>(actions.last());
    // The buttons share the row's one scale instead of shrinking one by one; the last one stands
    // for them here.
    EXPECT_DOUBLE_EQ(last->fitScale(), row->scale());
    EXPECT_EQ(last->geometry().right(), row->width() - 1) << "aligned to the end";

    // With room to spare the scale stops at 1.0, and the row takes its natural width rounded up to
    // a whole pixel instead of filling its share.
    header.resize(1600, 120);
    test_support::grabShot(&header);
    EXPECT_DOUBLE_EQ(row->scale(), 1.0);
    EXPECT_EQ(row->width(), int(std::ceil(row->naturalWidth())));
}

// A subtitle that arrives later (an invoice number) moves nothing below a header that keeps
// its room; a header without one stays as short as its title while the subtitle is empty.
TEST_F(PageFrame, AHeaderThatKeepsTheSubtitlesRoomKeepsItsHeightWhenTheSubtitleComes)
{
    // heightKept is what the comparison of the two heights must give: equal when the room is
    // reserved, different when it is not.
    struct Case {
        bool room;
        bool heightKept;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        PageHeader header({.title = "Title", .subtitleRoom = c.room, .back = true});
        // The height is fixed from the hint before the subtitle arrives, so later checks look at
        // sizeHint() and not at the widget's own height.
        header.resize(500, header.sizeHint().height());
        header.show();
        test_support::grabShot(&header);
        const int before = header.sizeHint().height();
        header.setSubtitle(QStringLiteral("No 1021 · 2026-12-17 · VAT 15%"));
        test_support::grabShot(&header);
        EXPECT_EQ(header.sizeHint().height() == before, c.heightKept) << "room kept: " << c.room;
        // Clearing the subtitle must bring back the first height in both cases, so a header
        // without reserved room shrinks again.
        header.setSubtitle(QString());
        test_support::grabShot(&header);
        EXPECT_EQ(header.sizeHint().height(), before) << "room kept: " << c.room;
    }
}

TEST_F(PageFrame, NetBadgeShowsTheReplyAndTheSessionKind)
{
    PageHeader header({.title = "T", .badge = true});
    header.show();
    NetBadge *badge = header.findChild<NetBadge *>("net.badge");
    ASSERT_NE(badge, nullptr);
    test_support::grabShot(&header);
    EXPECT_FALSE(badge->isVisible()) << "nothing until the first exchange";
    // Measured while the badge is hidden and compared at the end, to show that its appearance does
    // not push the title row down.
    const int rowTop = header.findChild<TextBlock *>()->geometry().top();

    // The text joins two states, the net reply and the session kind, so both are set before the
    // ping and the badge is read after it.
    NetState::set(false);
    AppSession::setOffline(true);
    SyncService::changed().ping();
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->shownText(), QString::fromUtf8("Offline · Offline"));

    NetState::set(true);
    AppSession::setOffline(false);
    SyncService::changed().ping();
    EXPECT_EQ(badge->shownText(), QString::fromUtf8("Online · Online"));
    test_support::grabShot(&header);
    EXPECT_EQ(header.findChild<TextBlock *>()->geometry().top(), rowTop) << "the row keeps its place";
}
