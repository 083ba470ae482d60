/*
 * Checks that a picked palette or mode takes effect at once and is stored for both the user and
 * the device, and that the palette grid and previews are laid out and coloured as expected. The
 * page tests go through the fixture's root and settle before they compare pictures or selections.
 * The last two tests draw widgets without a page, so they make their own data folder and set their
 * own look. The current palette is shared state, which the tests compare by address.
 */
#include "core/L.h"
#include "core/PrefStore.h"
#include "support/ScreenLook.h"
#include "support/ScreenTest.h"
#include "ui/NoticeBar.h"
#include "session/AppSession.h"
#include "ui/OrvaneMode.h"
#include "ui/PageHeader.h"
#include "ui/ThemeChoice.h"
#include "ui/pages/shell/ModePage.h"
#include "ui/pages/shell/PendingOpsPage.h"
#include "ui/pages/shell/ThemePage.h"
#include "ui/widgets.h"
#include "ui_kit/PaletteCard.h"
#include "ui_kit/QelModeCard.h"
#include "ui_kit/QelPalette.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/QelThemeGrid.h"
#include "ui_kit/ThemePreview.h"

#include <QSet>
#include <gtest/gtest.h>

using test_support::grabShot;

namespace {

// Copies the value out, so the result does not depend on the store's pointer staying valid. A
// missing key gives nullopt, which equals no stored value.
std::optional<PrefValue> stored(const QString &key)
{
    const PrefValue *value = PrefStore::find(key);
    return value ? std::optional<PrefValue>(*value) : std::nullopt;
}

// The keys under which the look preferences keep the signed-in user's choice and the device's.
QString userTheme() { return "qel.theme.u." + AppSession::scope(); }
// The device keys name no user and can be constants; the user keys are functions because the scope
// depends on who is signed in when they are called.
const QString deviceTheme = QStringLiteral("qel.theme.device");
QString userMode() { return "qel.mode.u." + AppSession::scope(); }
const QString deviceMode = QStringLiteral("qel.mode.device");

// Gives the page a fixed size first, so that headers of different pages can be compared pixel by
// pixel.
QImage headerOf(RorodPage *page)
{
    page->resize(1280, 720);
    return grabShot(page->header());
}

class LookScreen : public test_support::ScreenTest {
protected:
    // Looks the card up anew on each call, so callers keep no pointer across a redraw; the result
    // may be null while the grid has no such card.
    PaletteCard *card(const QelPalette &palette) const
    {
        return find<PaletteCard>(QStringLiteral("theme-") + palette.id);
    }
};

}

TEST_F(LookScreen, APickIsCurrentAtOnceKeptForTheUserAndTheDeviceAndRecoloursThePageBelow)
{
    // The navy picture and the selection checks below rest on this starting palette, so the test
    // stops here if it is another one.
    ASSERT_EQ(&QelTheme::current(), &QelPalette::navy);
    auto *below = new PendingOpsPage;
    auto openedBelow = open(below);
    settle();
    const QImage navyHeader = headerOf(below);
    auto theme = open(new ThemePage);
    ASSERT_TRUE(waitFor("theme-plum"));
    EXPECT_TRUE(card(QelPalette::navy)->isSelected());
    EXPECT_NE(card(QelPalette::navy)->badge(), nullptr);
    EXPECT_FALSE(card(QelPalette::navy)->isTappable()) << "the current palette's card does not react";
    for (const QelPalette *palette : QelTheme::palettes()) {
        SCOPED_TRACE(palette->id.toStdString());
        const QString tag = palette == &QelPalette::navy ? "Original" : palette == &QelPalette::night ? "Dark" : "";
        EXPECT_EQ(card(*palette)->tag(), tag);
    }

    ASSERT_TRUE(click("theme-plum"));
    ASSERT_TRUE(waitUntil([&] { return card(QelPalette::plum) && card(QelPalette::plum)->isSelected(); }));
    EXPECT_EQ(&QelTheme::current(), &QelPalette::plum);
    EXPECT_EQ(stored(userTheme()), PrefValue(QStringLiteral("plum")));
    EXPECT_EQ(stored(deviceTheme), PrefValue(QStringLiteral("plum")));
    EXPECT_FALSE(card(QelPalette::navy)->isSelected());
    EXPECT_EQ(card(QelPalette::navy)->badge(), nullptr);

    ASSERT_TRUE(click("back"));
    ASSERT_TRUE(theme.wait());
    ASSERT_EQ(top(), below);
    settle();
    // A page made after the pick serves as the reference: the old page must match it and differ
    // from its own navy picture. It was not handed to the root, so it is deleted here.
    auto *fresh = new PendingOpsPage;
    const QImage plumHeader = headerOf(fresh);
    delete fresh;
    EXPECT_EQ(headerOf(below), plumHeader) << "the page below is drawn as a page made in plum";
    EXPECT_NE(headerOf(below), navyHeader);
}

TEST_F(LookScreen, ARandomPickNeverLandsOnTheCurrentPaletteAndTellsWhereItLanded)
{
    auto theme = open(new ThemePage);
    ASSERT_TRUE(waitFor("theme.shuffleBtn"));
    QSet<QString> landed;
    for (int round = 0; round < 24; ++round) {
        const QelPalette *before = &QelTheme::current();
        // Even rounds tap the shuffle card and odd rounds the button, so both ways to a random
        // pick are covered.
        ASSERT_TRUE(click(round % 2 ? "theme.shuffleBtn" : "theme-shuffle"));
        // A pick that landed on the current palette would leave the address unchanged, and this
        // wait would run out.
        ASSERT_TRUE(waitUntil([&] { return &QelTheme::current() != before; })) << "round " << round;
        const QelPalette &now = QelTheme::current();
        landed.insert(now.id);
        ASSERT_TRUE(waitUntil([&] { return find<NoticeBar>("theme.notice") != nullptr; }));
        EXPECT_EQ(find<NoticeBar>("theme.notice")->text(), L::f(QStringLiteral("theme.now"), {ThemeChoice::name(now)}));
        // The comparison above uses the same text lookup as the page, so this one pins the English
        // wording itself.
        EXPECT_TRUE(find<NoticeBar>("theme.notice")->text().startsWith("Appearance: "));
        EXPECT_EQ(stored(userTheme()), PrefValue(now.id));
        settle();
        EXPECT_TRUE(card(now)->isSelected());
    }
    // A pick that merely swapped between two palettes would pass each round but fail here.
    EXPECT_GT(landed.size(), 2);
}

TEST_F(LookScreen, PicturesOfThePaletteGrid)
{
    for (const QString lang : {"ar", "en"}) {
        useLang(lang);
        auto *page = new ThemePage;
        auto theme = open(page);
        ASSERT_TRUE(waitFor("theme-shuffle"));
        EXPECT_EQ(page->grid()->columns(), 4);
        savePicture("shell", "palettes");
        // The page is closed so that the next round builds a new one in the other language.
        widgets::pop(page);
        ASSERT_TRUE(theme.wait());
    }
}

TEST_F(LookScreen, TheModeCardsWearTheirModeForTheUserAndATapOnTheWornOneStoresNothing)
{
    auto mode = open(new ModePage);
    ASSERT_TRUE(waitFor("modeFull"));
    settle();
    EXPECT_TRUE(find<QelModeCard>("modeFull")->isSelected());
    EXPECT_FALSE(find<QelModeCard>("modeOrvane")->isSelected());
    EXPECT_EQ(find<QelModeCard>("modeOrvane")->picture()->shown().size(), 4);
    // Later checks compare with this starting count, so changes made before the test do not
    // matter.
    const int changes = OrvaneMode::changed()->value();

    ASSERT_TRUE(click("modeOrvane"));
    ASSERT_TRUE(waitUntil([&] { return find<QelModeCard>("modeOrvane") && find<QelModeCard>("modeOrvane")->isSelected(); }));
    EXPECT_TRUE(OrvaneMode::on());
    EXPECT_EQ(OrvaneMode::changed()->value(), changes + 1);
    EXPECT_EQ(stored(userMode()), PrefValue(true));
    EXPECT_EQ(stored(deviceMode), PrefValue(true));
    EXPECT_NE(find("modeOrvane.check"), nullptr);

    ASSERT_TRUE(click("modeOrvane"));
    // A tap that should do nothing gives no sign to wait for, so settling gives a wrong change
    // time to show.
    settle();
    EXPECT_EQ(OrvaneMode::changed()->value(), changes + 1) << "the worn mode is not stored again";

    ASSERT_TRUE(click("modeFull"));
    ASSERT_TRUE(waitUntil([&] { return !OrvaneMode::on(); }));
    EXPECT_EQ(stored(userMode()), PrefValue(false));
}

TEST(ThemeGridLayout, ColumnsFollowTheWindowAndEveryCellIs184High)
{
    test_support::TempDataDir dir;
    test_support::useLook("en", "teal");
    const struct {
        int window;
        int columns;
    } cases[] = {{599, 2}, {600, 3}, {999, 3}, {1000, 4}};
    // The widths lie on both sides of the limits at 600 and 1000, where a column is added.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        QelThemeGrid grid({.shuffleLabel = "Pick for me"});
        grid.resize(c.window, 1);
        grid.resize(c.window, grid.heightForWidth(c.window));
        grabShot(&grid);
        EXPECT_EQ(grid.columns(), c.columns);
        // Direct children only, so a card nested inside a cell would not be counted.
        const QList<CoatCard *> cells = grid.findChildren<CoatCard *>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(cells.size(), 8);
        // Rounds up: 8 cells in 3 columns give (8 + 2) / 3 = 3 rows, and a height of 3 * 184 + 2 *
        // 10 = 572.
        const int rows = (8 + c.columns - 1) / c.columns;
        EXPECT_EQ(grid.height(), rows * 184 + (rows - 1) * 10);
        for (const CoatCard *cell : cells)
            EXPECT_EQ(cell->height(), 184);
        EXPECT_EQ(cells[c.columns]->y(), 184 + 10) << "the next row starts after a gap of 10";
    }
}

TEST(ThemePreviewLook, APreviewKeepsItsPalettesColoursWhateverIsCurrent)
{
    test_support::TempDataDir dir;
    test_support::useLook("en", "teal");
    ThemePreview sand(QelPalette::sand), white(QelPalette::white), teal(QelPalette::teal);
    for (ThemePreview *preview : {&sand, &white, &teal})
        preview->resize(200, 120);
    // Taken while teal is current; the same preview must look alike after the switch to night.
    const QImage sandOnTeal = grabShot(&sand);
    QelTheme::use(QelPalette::night);
    EXPECT_EQ(grabShot(&sand), sandOnTeal);

    const QImage whiteShot = grabShot(&white), tealShot = grabShot(&teal);
    const qreal ratio = whiteShot.devicePixelRatio();
    // The picture is in device pixels, so the logical point is scaled. The half keeps it inside
    // the one-pixel line: 31.5 becomes row 31 at ratio 1 and row 63 at ratio 2.
    const QPoint bandLine(int(100 * ratio), int(31.5 * ratio));
    EXPECT_EQ(whiteShot.pixelColor(bandLine), QColor::fromRgba(QelPalette::white.bandLine));
    EXPECT_NE(tealShot.pixelColor(bandLine), QColor::fromRgba(QelPalette::white.bandLine));
    EXPECT_NE(tealShot.pixelColor(bandLine), QColor::fromRgba(QelPalette::teal.bg)) << "teal's band has no line";
}
