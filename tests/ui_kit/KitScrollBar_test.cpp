/*
 * Checks where a page's scroll bar stands and how the kit's style draws it, once in Arabic and
 * once in English. The test parameter is the language, which the fixture applies before widgets
 * are built, so the reading direction follows from it. One test builds a long page, finds its
 * visible vertical bar and moves the column through it. The other takes a plain Qt list and asks
 * the style for the rectangles of the bar's parts.
 */
#include "support/ScreenLook.h"
#include "support/TempDataDir.h"
#include "ui/EdgeBar.h"
#include "ui/PageHeader.h"
#include "ui/RorodPage.h"
#include "ui_kit/KitStyle.h"
#include "ui_kit/TextBlock.h"

#include <QApplication>
#include <QListView>
#include <QScrollArea>
#include <QStringListModel>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

constexpr int windowWidth = 1280;
// The bar must lie wholly within this many pixels of the window's edge: columns 0 to 11 in Arabic,
// 1268 to 1279 in English.
constexpr int edgeBand = 12;

class KitScrollBar : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override { test_support::useLook(GetParam(), "teal"); }
    test_support::TempDataDir dir;
};

// A page as the screens build theirs: a box above a scrolled column too long for the window.
std::unique_ptr<RorodPage> longPage()
{
    auto page = std::make_unique<RorodPage>();
    page->setHeader(new PageHeader({.title = QStringLiteral("Title"), .back = true}));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(12, 12, 12, 0);
    column->addWidget(new TextBlock(QStringLiteral("Above the list")));
    auto *rows = new QWidget;
    auto *rowsColumn = new QVBoxLayout(rows);
    for (int i = 0; i < 60; ++i)
        rowsColumn->addWidget(new TextBlock(QStringLiteral("Row %1").arg(i)));
    auto *scroll = new QScrollArea;
    // The test finds the scroll area again by this name, so the two must stay the same.
    scroll->setObjectName(QStringLiteral("kit.list"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(rows);
    // The stretch of 1 gives the scroll area the height left under the text. 60 rows do not fit
    // there, so there is something to scroll.
    column->addWidget(scroll, 1);
    page->setBody(body);
    page->resize(windowWidth, 700);
    page->show();
    test_support::grabShot(page.get());
    return page;
}

QList<QScrollBar *> shownBars(QWidget *root)
{
    QList<QScrollBar *> shown;
    // isVisibleTo() asks about the bar's state below the root, so a bar hidden by its own scroll
    // area is left out. Horizontal bars are not counted.
    for (QScrollBar *bar : root->findChildren<QScrollBar *>())
        if (bar->isVisibleTo(root) && bar->orientation() == Qt::Vertical)
            shown << bar;
    return shown;
}

}

TEST_P(KitScrollBar, ThePagesOneBarStandsAtTheWindowsEdgeOnTheReadingSidesEnd)
{
    const auto page = longPage();
    const QList<QScrollBar *> bars = shownBars(page.get());
    ASSERT_EQ(bars.size(), 1) << "the column's own bar gives way to the page's";
    // A widget's own position is relative to its parent, so it is mapped into the page before
    // being compared with the window's edges.
    const QRect bar(bars[0]->mapTo(page.get(), QPoint(0, 0)), bars[0]->size());
    if (QString::fromLatin1(GetParam()) == u"ar") {
        EXPECT_GE(bar.left(), 0);
        EXPECT_LT(bar.right(), edgeBand) << "left in Arabic";
    } else {
        EXPECT_GE(bar.left(), windowWidth - edgeBand) << "right in English";
        EXPECT_LT(bar.right(), windowWidth);
    }
    EXPECT_EQ(bar.width(), KitStyle::barWidth);
    EXPECT_GE(bar.top(), page->header()->geometry().bottom()) << "beside the body, not the header";

    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("kit.list"));
    // Moves the one visible bar to its end and reads the column's own bar, which still holds the
    // scroll position although it is not shown.
    bars[0]->setValue(bars[0]->maximum());
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum()) << "it moves the column";
    test_support::saveShot(page.get(), QStringLiteral("kit-scrollbar-%1").arg(GetParam()));
}

TEST_P(KitScrollBar, EveryBarIsTheKitsThinOneWithoutArrowButtons)
{
    QListView list;
    QStringListModel rows;
    QStringList texts;
    for (int i = 0; i < 200; ++i)
        texts << QStringLiteral("Row %1").arg(i);
    rows.setStringList(texts);
    list.setModel(&rows);
    list.resize(300, 200);
    list.show();
    test_support::grabShot(&list);
    QScrollBar *bar = list.verticalScrollBar();
    ASSERT_TRUE(bar->isVisibleTo(&list));
    EXPECT_EQ(bar->width(), KitStyle::barWidth) << "a list of Qt's own gets it too";

    // The option is filled by hand because QScrollBar keeps its own method for this protected. The
    // style computes the handle from these values alone, so range, page step and position must all
    // match the bar.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.pageStep = bar->pageStep();
    option.sliderPosition = bar->value();
    option.rect = bar->rect();
    for (const QStyle::SubControl button : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine,
                                            QStyle::SC_ScrollBarFirst, QStyle::SC_ScrollBarLast})
        EXPECT_TRUE(bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, button, bar).isEmpty()) << button;
    const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    EXPECT_EQ(handle.top(), 0) << "the handle starts at the very top: no arrow above it";
    bar->setValue(bar->maximum());
    // The option is a copy and does not follow the bar, so the new position has to be carried over
    // before the style is asked again.
    option.sliderPosition = bar->value();
    // bottom() is the last row inside the rectangle, hence height - 1: row 199 for a bar 200 high.
    EXPECT_EQ(bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar).bottom(),
              bar->height() - 1)
        << "and ends at the very bottom";
}

INSTANTIATE_TEST_SUITE_P(Directions, KitScrollBar, ::testing::Values("ar", "en"));
