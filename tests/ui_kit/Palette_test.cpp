/*
 * Checks how palettes are looked up and switched, and which colours C, PicColors, Cat and HeadInk
 * return under them. QelTheme keeps the current palette and the app default as static state, so a
 * test selects a palette first and then calls colour functions that take no palette argument. Most
 * expected colours are 0xAARRGGBB literals compared exactly. The fixture resets the theme after
 * each test, because several tests rely on starting from teal.
 */
#include "ui_kit/C.h"
#include "ui_kit/Cat.h"
#include "ui_kit/HeadInk.h"
#include "ui_kit/PicColors.h"
#include "ui_kit/QelPalette.h"
#include "ui_kit/QelTheme.h"

#include <gtest/gtest.h>

namespace {

class Palette : public ::testing::Test {
protected:
    void TearDown() override { QelTheme::resetForTest(); }
    // An id that byId() doesn't know selects the app default instead of failing, so a misspelt id
    // here would test the wrong palette.
    static void use(const char *id) { QelTheme::use(QelTheme::byId(QString::fromLatin1(id))); }
};

// rgba() keeps the alpha, which the 0x80 rows need. Comparing packed values also ignores whether a
// QColor is stored as RGB or HSL, which QColor's own == does not.
QRgb argb(const QColor &c) { return c.rgba(); }

}

TEST_F(Palette, ByIdFindsEachPaletteInTheFixedOrderAndFallsBackToTheAppDefault)
{
    const char *order[] = {"teal", "navy", "blue", "white", "plum", "sand", "night"};
    // The second check compares addresses: byId() must return the very object listed in
    // palettes(), not an equal copy.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(QelTheme::palettes()[i]->id, order[i]);
        EXPECT_EQ(&QelTheme::byId(QString::fromLatin1(order[i])), QelTheme::palettes()[i]) << order[i];
    }
    // Wrong case, a null string, an unknown name and no value at all take the same fallback.
    const std::optional<QString> unknown[] = {QStringLiteral("Navy"), QString(), QStringLiteral("nope"), std::nullopt};
    for (const auto &id : unknown)
        EXPECT_EQ(&QelTheme::byId(id), &QelPalette::teal) << id.value_or("(none)").toStdString();
    QelTheme::setAppDefault(QelPalette::navy);
    for (const auto &id : unknown)
        EXPECT_EQ(&QelTheme::byId(id), &QelPalette::navy) << id.value_or("(none)").toStdString();
    // Changing the app default moves only the fallback; the current palette stays teal.
    EXPECT_EQ(&QelTheme::current(), &QelPalette::teal);
}

TEST_F(Palette, UseNotifiesOnlyWhenAnotherPaletteBecomesCurrent)
{
    QObject guard;
    QStringList heard;
    // With guard as the context object, the connection ends with the test body, before TearDown
    // resets the theme and after which the captured locals no longer exist.
    QObject::connect(QelTheme::changed(), &ThemeNotifier::changed, &guard,
                     [&](const QelPalette &p) { heard << p.id; });
    int followed = 0;
    QelTheme::follow(&guard, [&] { ++followed; });
    // Teal is already current, so this is silent; the first night notifies, the repeat doesn't,
    // and white does. That makes two, which also shows that follow() doesn't run its callback on
    // registration.
    use("teal");
    use("night");
    use("night");
    use("white");
    EXPECT_EQ(heard, QStringList({"night", "white"}));
    EXPECT_EQ(followed, 2);
}

TEST_F(Palette, MeanAndToneRecolourAsDesignedOnEveryPalette)
{
    // Expected values from an independent HSL implementation of the same rules.
    struct Case {
        const char *palette;
        // In these rows mean changes a colour only on night, while tone leaves it alone only on
        // teal, or when it is a grey on navy. Alpha survives both: 0x80C2372F on night gives
        // 0x80D5736E and 0x80C08382.
        QRgb color, mean, tone;
    } cases[] = {
        {"teal", 0xFFF3FAF8, 0xFFF3FAF8, 0xFFF3FAF8},  {"teal", 0xFF0E7C70, 0xFF0E7C70, 0xFF0E7C70},
        {"teal", 0x80C2372F, 0x80C2372F, 0x80C2372F},  {"navy", 0xFFF3FAF8, 0xFFF3FAF8, 0xFFF4F7F9},
        {"navy", 0xFF0E7C70, 0xFF0E7C70, 0xFF1E3C6C},  {"navy", 0xFF808080, 0xFF808080, 0xFF808080},
        {"navy", 0x80C2372F, 0x80C2372F, 0x80AD9644},  {"blue", 0xFF0E7C70, 0xFF0E7C70, 0xFF144376},
        {"blue", 0x80C2372F, 0x80C2372F, 0x80BA9137},  {"white", 0xFFF3FAF8, 0xFFF3FAF8, 0xFFF6F7F7},
        {"white", 0xFF0E7C70, 0xFF0E7C70, 0xFF384652}, {"plum", 0xFF0E7C70, 0xFF0E7C70, 0xFF612953},
        {"plum", 0x80C2372F, 0x80C2372F, 0x80549D71},  {"sand", 0xFFF3FAF8, 0xFFF3FAF8, 0xFFF8F6F5},
        {"sand", 0xFF0E7C70, 0xFF0E7C70, 0xFF634627},  {"night", 0xFFF3FAF8, 0xFF1C2C28, 0xFF1F2926},
        {"night", 0xFF0E7C70, 0xFFA4F0E8, 0xFFB3E1DB}, {"night", 0xFF808080, 0xFF999999, 0xFF86ABA6},
        {"night", 0x80C2372F, 0x80D5736E, 0x80C08382},
    };
    for (const Case &c : cases) {
        use(c.palette);
        const QColor color = QColor::fromRgba(c.color);
        EXPECT_EQ(argb(C::mean(color)), c.mean) << c.palette << " mean " << std::hex << c.color;
        EXPECT_EQ(argb(C::tone(color)), c.tone) << c.palette << " tone " << std::hex << c.color;
        // The same colour recurs under several palettes and is asked twice under each, so an
        // answer remembered from an earlier palette would fail here or above.
        EXPECT_EQ(argb(C::tone(color)), c.tone) << c.palette << " asked again " << std::hex << c.color;
    }
}

TEST_F(Palette, ToneOfAPaleTealOnNightIsDarkAndTurnedToTheAccentHue)
{
    use("night");
    const QColor toned = C::tone(QColor::fromRgba(0xFFF3FAF8));
    // The table above gives 0xFF1F2926 for this input, so the lightness is (0x29 + 0x1F) / 2 /
    // 255, about 0.141. The input's own is about 0.967.
    EXPECT_NEAR(toned.lightnessF(), 0.1417, 0.005);
    const QColor grey = C::tone(QColor::fromRgba(0xFF808080));
    // Grey has no hue of its own, so the hue found must come from the accent. The factor 360 turns
    // the 0 to 1 range into degrees, which makes the tolerance 3 degrees.
    EXPECT_NEAR(grey.hslHueF() * 360, QColor::fromRgba(QelPalette::night.accent).hslHueF() * 360, 3);
}

TEST_F(Palette, SemanticColoursFollowTheDarkFlag)
{
    struct Case {
        // Kept as a function pointer so that the colour is read after the palette is switched, not
        // when the table is built.
        QColor (*role)();
        const char *name;
        QRgb light, dark;
    } cases[] = {
        {&C::success, "success", 0xFF1B865B, 0xFF4CC38A},    {&C::successSoft, "successSoft", 0xFFE5F4EC, 0xFF16382A},
        {&C::danger, "danger", 0xFFC2372F, 0xFFF07A70},      {&C::dangerSoft, "dangerSoft", 0xFFFBE9E7, 0xFF3E1F1C},
        {&C::amber, "amber", 0xFFA8670F, 0xFFE5A84A},        {&C::amberSoft, "amberSoft", 0xFFFCF1DF, 0xFF3A2C14},
        {&C::okText, "okText", 0xFF16704D, 0xFF8FE0B6},      {&C::okFill, "okFill", 0xFFE3F3EB, 0xFF16382A},
        {&C::highText, "highText", 0xFF87500A, 0xFFF0C98A},  {&C::highFill, "highFill", 0xFFFBEFDC, 0xFF3D2F16},
        {&C::critText, "critText", 0xFFA3271E, 0xFFF6ABA3},
    };
    for (const QelPalette *palette : QelTheme::palettes()) {
        QelTheme::use(*palette);
        for (const Case &c : cases)
            EXPECT_EQ(argb(c.role()), palette->dark ? c.dark : c.light) << palette->id.toStdString() << " " << c.name;
        // On a light palette the toast takes that palette's ink, so it has no single light value
        // and can't be a row in the table.
        EXPECT_EQ(argb(C::toast()), palette->dark ? 0xFF2E3F3Cu : argb(C::ink())) << palette->id.toStdString();
        EXPECT_EQ(palette->lightBand(), palette == &QelPalette::white) << palette->id.toStdString();
    }
}

TEST_F(Palette, CategoryColoursAndTintsPerPalette)
{
    struct Case {
        const char *palette;
        // Category 9 still has its own colour, while -1, 10 and 42 give the colours of category 0.
        int category;
        QRgb strong, soft;
    } cases[] = {
        {"teal", 0, 0xFF0E7C70, 0xFFE4F1EF},  {"teal", -1, 0xFF0E7C70, 0xFFE4F1EF}, {"teal", 10, 0xFF0E7C70, 0xFFE4F1EF},
        {"navy", 5, 0xFFC2372F, 0xFFF8E9E8},  {"plum", 9, 0xFF4B5E59, 0xFFEBEDED},
        {"night", 0, 0xFFA4F0E8, 0xFF163532}, {"night", 5, 0xFFD5736E, 0xFF372926}, {"night", 9, 0xFFBBC7C4, 0xFF21302E},
        {"night", 42, 0xFFA4F0E8, 0xFF163532},
    };
    for (const Case &c : cases) {
        use(c.palette);
        // On night the strong colours match mean's results above: 0xFF0E7C70 becomes 0xFFA4F0E8
        // for category 0.
        EXPECT_EQ(argb(PicColors::of(c.category)), c.strong) << c.palette << " " << c.category;
        EXPECT_EQ(argb(Cat::soft(c.category)), c.soft) << c.palette << " " << c.category;
    }
}

TEST_F(Palette, HeadInkAndBarsFollowTheBandBrightness)
{
    use("teal");
    EXPECT_EQ(argb(HeadInk::green()), 0xFF8FD8B5u);
    EXPECT_EQ(argb(HeadInk::credit()), 0xFFF1A3AAu);
    EXPECT_FALSE(QelTheme::bars().statusIconsDark);
    EXPECT_FALSE(QelTheme::bars().navigationIconsLight);
    use("white");
    // On white, the one palette with a light band, the head inks are the ordinary text colours;
    // teal has separate paler ones.
    EXPECT_EQ(HeadInk::green(), C::okText());
    EXPECT_EQ(HeadInk::out(), C::critText());
    EXPECT_TRUE(QelTheme::bars().statusIconsDark);
    use("night");
    // The two icon flags are independent: white is checked for dark status icons, night for light
    // navigation icons.
    EXPECT_TRUE(QelTheme::bars().navigationIconsLight);
    EXPECT_EQ(QelTheme::bars().navigation, C::coat());
}
