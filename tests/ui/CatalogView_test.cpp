/*
 * Drives the catalogue view in its tile and row modes: where taps count, how tiles share the
 * width, which items ask for pictures, and how little is built for very long lists. Helpers turn a
 * small product table into items, then into view models, then into a shown view. Tiles and rows
 * are painted rather than being widgets, so tests find them by identifier through rectOf and click
 * on the viewport. The language must be set before items are built, because their unit text is
 * chosen at that moment.
 */
#include "core/L.h"
#include "support/ImageBytes.h"
#include "support/RunTask.h"
#include "support/ScreenLook.h"
#include "support/TempDataDir.h"
#include "ui/CatChip.h"
#include "ui/CatalogModel.h"
#include "ui/CatalogUi.h"
#include "ui/CatalogView.h"
#include "ui/ItemTile.h"
#include "ui_kit/C.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using test_support::runTask;
using test_support::waitUntil;

namespace {

struct Product {
    const char *ar, *en, *unit, *unitEn, *code;
    double price, balance;
};

// The mix covers values that are laid out differently: a zero, a fractional and a negative
// balance, an empty code, and long and short names.
const Product products[] = {
    {"أرز بسمتي الواحة 5 كغ", "Al Waha Basmati Rice 5 kg", "كيس", "Bag", "IT-1001", 42.5, 18},
    {"سكر ناعم", "Fine Sugar", "كيس", "Bag", "IT-1002", 12, 0},
    {"زيت دوار الشمس النخيل 1.8 لتر", "Palm Sunflower Oil 1.8 l", "علبة", "Box", "IT-1003", 23.75, 6.5},
    {"شاي أسود", "Black Tea", "علبة", "Box", "", 9.5, 40},
    {"قهوة عربية بالهيل", "Arabic Coffee with Cardamom", "كيس", "Bag", "IT-1005", 31, -2},
    {"حليب مجفف كامل الدسم", "Full Cream Powdered Milk", "علبة", "Box", "IT-1006", 27, 12},
    {"معكرونة", "Pasta", "كيس", "Bag", "IT-1007", 4.25, 120},
    {"تمر سكري", "Sukkari Dates", "كرتون", "Carton", "IT-1008", 65, 3},
};

// Ids run from 1001 and the products repeat after eight, so index 8 has id 1009 and the name of
// index 0. Tests rely on this mapping, as in index 99999 having id 101000.
PosItem itemOf(int i)
{
    const Product &p = products[i % std::size(products)];
    auto item = Js::build({{"GetMID", qint64(1001 + i)},
                           {"GetANa", QString::fromUtf8(p.ar)},
                           {"GetENa", QString::fromUtf8(p.en)},
                           {"GetUnitName", QString::fromUtf8(L::lang() == "ar" ? p.unit : p.unitEn)},
                           {"GetCode", QString::fromUtf8(p.code)},
                           {"GetPrice", p.price},
                           {"GetMatBalance", p.balance}});
    return PosItem(item);
}

// A picture of a product: a few shapes in a tint of the palette's category colours.
QByteArray productPicture(int i)
{
    // At 320x240 the picture is larger than a thumbnail may be, so it really passes through the
    // shrinking, to 144x108. The hue moves 47 degrees per item and wraps: index 8 gives 376, so
    // 16.
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((i * 47) % 360, 60, 240));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromHsv((i * 47) % 360, 160, 200));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(90, 40, 140, 170), 24, 24);
    // The opposite hue keeps the circle visible on the shape behind it; index 1 gives 47 + 180 =
    // 227.
    p.setBrush(QColor::fromHsv((i * 47 + 180) % 360, 120, 250));
    p.drawEllipse(QPointF(160, 110), 40, 40);
    return test_support::imageBytes(image);
}

// Odd indexes get the alternate flag. Badges are set on indexes 0 and 2, so count must be at least
// 3.
QList<PosItemVmPtr> vmsOf(int count, bool withPictures)
{
    QList<PosItemVmPtr> vms;
    for (int i = 0; i < count; ++i) {
        auto vm = PosItemVm::make(itemOf(i), i % 2 == 1);
        // Indexes 3, 7, 11 and so on stay without a picture, so a screen shows tiles of both
        // sorts. The request flag is set along with the picture, which marks the item as already
        // served.
        if (withPictures && i % 4 != 3) {
            vm->setImageRequested(true);
            vm->setImg(runTask(CatalogUi::thumb(productPicture(i))));
        }
        vms.append(vm);
    }
    vms[0]->setBadgeText("2");
    vms[2]->setBadgeText("1.5");
    return vms;
}

class CatalogViewTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::useLook("en", "teal"); }

    // Replaces the previous view, so a pointer from an earlier call is dead after the next one.
    // The shot makes the view lay itself out and paint, which gives rectOf real geometry to answer
    // from.
    CatalogView *shownView(bool list, ItemVms vms, QSize size = {640, 480})
    {
        view = std::make_unique<CatalogView>("pos.items");
        view->setListMode(list);
        view->catalog()->setVms(std::move(vms));
        view->resize(size);
        view->show();
        test_support::grabShot(view.get());
        return view.get();
    }

    test_support::TempDataDir dir;
    std::unique_ptr<CatalogView> view;
};

// Builds a screen with category chips above a tile view and a row view that share the same view
// models. The caller owns the returned widget, and through it everything laid out inside.
QWidget *catalogueScreen(const QList<PosItemVmPtr> &vms)
{
    auto *screen = new QWidget;
    screen->setAutoFillBackground(true);
    QPalette look = screen->palette();
    look.setColor(QPalette::Window, C::bg());
    screen->setPalette(look);
    auto *column = new QVBoxLayout(screen);
    column->setContentsMargins(12, 12, 12, 12);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    const bool arabic = L::lang() == "ar";
    const QStringList cats = {L::t("pos.all"), arabic ? "مواد غذائية" : "Groceries", arabic ? "مشروبات" : "Drinks",
                              arabic ? "منظفات" : "Cleaning"};
    for (int i = 0; i < cats.size(); ++i)
        chips->addWidget(new CatChip(cats[i], i == 1, QStringLiteral("pos.cat.%1").arg(i)));
    chips->addStretch();
    column->addLayout(chips);
    auto *views = new QHBoxLayout;
    auto *grid = new CatalogView("pos.grid");
    grid->setListMode(false);
    grid->catalog()->setVms(vms);
    auto *list = new CatalogView("pos.list");
    list->catalog()->setVms(vms);
    // The stretch factors split the width 3 to 2 between tiles and rows.
    views->addWidget(grid, 3);
    views->addWidget(list, 2);
    column->addLayout(views);
    screen->resize(1180, 720);
    return screen;
}

}

TEST_F(CatalogViewTest, ATapOnATileAddsItsItem)
{
    CatalogView *grid = shownView(false, vmsOf(8, false));
    QSignalSpy taps(grid, &CatalogView::tapped);
    // The rectangle is in viewport coordinates, so its centre can be clicked directly. An
    // identifier that isn't there gives an empty rectangle, which the add button check below uses.
    const QRect tile = grid->rectOf("pos.tile.1003");
    ASSERT_FALSE(tile.isEmpty());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, tile.center());
    ASSERT_EQ(taps.size(), 1);
    EXPECT_EQ(taps[0][0].value<PosItemVmPtr>()->mid(), 1003);
    EXPECT_TRUE(grid->rectOf("pos.add.1003").isEmpty()) << "tiles have no add button";
}

TEST_F(CatalogViewTest, ARowTakesTapsOnItsAddButtonOnly)
{
    for (const char *lang : {"en", "ar"}) {
        // Has to come before vmsOf, which picks the unit names by language.
        test_support::useLook(lang, "teal");
        CatalogView *list = shownView(true, vmsOf(8, false));
        list->setLayoutDirection(L::dir());
        // The direction changed after the first shot, so the rows are laid out again before their
        // rectangles are read.
        test_support::grabShot(list);
        QSignalSpy taps(list, &CatalogView::tapped);
        const QRect add = list->rectOf("pos.add.1002");
        ASSERT_FALSE(add.isEmpty());
        const QRect row = list->visualRect(list->catalog()->indexOfMid(1002));
        // Comparing two truth values covers both directions: the button must be right of the row's
        // centre in English and left of it in Arabic.
        EXPECT_EQ(add.center().x() > row.center().x(), L::dir() == Qt::LeftToRight) << "at the reading end, " << lang;
        // The row's centre lies outside the add button, so this tap must go unreported.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        EXPECT_EQ(taps.size(), 0) << lang;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, add.center());
        ASSERT_EQ(taps.size(), 1) << lang;
        EXPECT_EQ(taps[0][0].value<PosItemVmPtr>()->mid(), 1002);
    }
}

// One column per 125 pixels of width, never fewer than 2, rows 180 high: a wider
// window gains larger tiles, not an empty band.
TEST_F(CatalogViewTest, TheGridSharesItsWidthOutInColumnsOfTilesThatGrowWithIt)
{
    const struct {
        int width, columns, cellWidth;
    } cases[] = {
        {180, 2, 90}, {250, 2, 125}, {374, 2, 187}, {375, 3, 125}, {640, 5, 128}, {1180, 9, 131},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(CatalogView::columnsFor(c.width), c.columns);
        EXPECT_EQ(CatalogView::cellFor(c.width), QSize(c.cellWidth, 180));
    }
    // Views of several widths: their tiles fill the width the grid shares out, no band left.
    for (const int width : {200, 400, 640, 1180}) {
        SCOPED_TRACE(width);
        CatalogView *grid = shownView(false, vmsOf(24, false), {width, 400});
        // Taken from the view's own grid width, which is smaller than the window by the room for
        // the scroll bar.
        const int columns = CatalogView::columnsFor(grid->gridWidth());
        const QSize cell = CatalogView::cellFor(grid->gridWidth());
        EXPECT_GT(grid->gridWidth(), width - 30) << "only the scroll bar's room is kept";
        const int firstRow = grid->rectOf("pos.tile.1001").top();
        int onFirstRow = 0;
        for (int i = 0; i < 24; ++i) {
            const QRect tile = grid->rectOf(QStringLiteral("pos.tile.%1").arg(1001 + i));
            EXPECT_EQ(tile.size(), cell - QSize(ItemTile::gap, ItemTile::gap)) << i;
            // Tiles level with the first one are counted. With 24 items and at most 9 columns, the
            // first row is sure to be full.
            onFirstRow += tile.top() == firstRow ? 1 : 0;
        }
        EXPECT_EQ(onFirstRow, columns);
    }

    CatalogView *grid = shownView(false, vmsOf(8, false), {400, 400});
    const int narrow = grid->rectOf("pos.tile.1001").width();
    // 480 stays below 500, where a fourth column would begin, so the added width has to go into
    // the three existing tiles.
    grid->resize(480, 400);
    test_support::grabShot(grid);
    EXPECT_EQ(grid->rectOf("pos.tile.1001").width(), CatalogView::cellFor(grid->gridWidth()).width() - ItemTile::gap);
    EXPECT_GT(grid->rectOf("pos.tile.1001").width(), narrow) << "the window widened: larger tiles";
    EXPECT_EQ(grid->rectOf("pos.tile.1003").top(), grid->rectOf("pos.tile.1001").top()) << "the same 3 columns";
}

TEST_F(CatalogViewTest, ShownTilesAskForTheirPicturesAndRowsNever)
{
    const QList<PosItemVmPtr> vms = vmsOf(400, false);
    shownView(true, vms);
    QCoreApplication::processEvents();
    EXPECT_TRUE(std::none_of(vms.begin(), vms.end(), [](const auto &vm) { return vm->imageRequested(); }));

    // Entries without a picture are stored beforehand, so the tiles' requests are answered from
    // the cache and no download starts.
    for (const auto &vm : vms)
        CatalogUi::_keep(vm->mid(), std::nullopt);
    shownView(false, vms);
    ASSERT_TRUE(waitUntil([&] { return vms[0]->imageRequested(); }));
    // Rows are 180 high and the view 480, so a few rows fit and the last of 400 items lies far
    // below them.
    EXPECT_FALSE(vms[399]->imageRequested()) << "a tile never shown asks for nothing";
}

TEST_F(CatalogViewTest, ALongCatalogueIsPaintedWithoutAWidgetPerItem)
{
    QList<PosItemVmPtr> vms;
    for (int i = 0; i < 100000; ++i)
        vms.append(PosItemVm::make(itemOf(i), i % 2 == 1));
    CatalogView *list = shownView(true, vms);
    // The bound leaves room for the view's own parts, such as viewport and scroll bars, but not
    // for a widget per row.
    EXPECT_LT(list->findChildren<QWidget *>().size(), 20);
    list->scrollToBottom();
    test_support::grabShot(list);
    EXPECT_FALSE(list->rectOf("pos.add.101000").isEmpty());
}

TEST_F(CatalogViewTest, ALongCatalogueMakesTheViewsOfTheRowsItShowsOnly)
{
    QList<PosItem> items;
    for (int i = 0; i < 100000; ++i)
        items.append(itemOf(i));
    int made = 0;
    // The list calls this factory when a row's view model is first needed, so the counter tells
    // how many were made.
    const ItemVms vms(items, [&made](const PosItem &item, qsizetype row) {
        ++made;
        return PosItemVm::make(item, row % 2 == 1);
    });
    CatalogView *list = shownView(true, vms);
    EXPECT_GT(made, 0);
    EXPECT_LT(made, 100) << "a screenful of rows";
    list->scrollToBottom();
    test_support::grabShot(list);
    EXPECT_FALSE(list->rectOf("pos.add.101000").isEmpty());
    EXPECT_LT(made, 200) << "the rows scrolled past are not all made";
    // The factory receives the true row number: 99999 is odd, so the flag is set.
    EXPECT_TRUE(vms[99999]->alternate());
    // A view made after the list was set is listened to as the first ones are.
    QSignalSpy changed(list->catalog(), &QAbstractItemModel::dataChanged);
    // The view received a copy of the list, yet a change made through this one reaches its model,
    // so both hand out the same view model.
    vms[99999]->setBadgeText("3");
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 99999);
}

TEST_F(CatalogViewTest, APictureOrABadgeThatArrivesRepaintsItsRow)
{
    const QList<PosItemVmPtr> vms = vmsOf(8, false);
    CatalogView *grid = shownView(false, vms);
    QSignalSpy changed(grid->catalog(), &QAbstractItemModel::dataChanged);
    vms[5]->setBadgeText("4");
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 5);
    // The local list keeps the old view models alive, so vms[5] can still signal a change; the
    // count stays at 1 because the model has let go of them.
    grid->catalog()->setVms(vmsOf(3, false));
    vms[5]->setBadgeText("5");
    EXPECT_EQ(changed.size(), 1) << "a dropped list is no longer listened to";
}

TEST_F(CatalogViewTest, PicturesOfTheCatalogue)
{
    for (const char *lang : {"ar", "en"}) {
        test_support::useLook(lang, "teal");
        std::unique_ptr<QWidget> screen(catalogueScreen(vmsOf(12, true)));
        screen->setLayoutDirection(L::dir());
        screen->show();
        // Saves the screen for viewing in both languages; no expectation is made about its pixels.
        test_support::saveShot(screen.get(), QStringLiteral("screen-sales-catalogue-%1").arg(lang));
    }
}
