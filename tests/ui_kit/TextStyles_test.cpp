/*
 * Checks that text styles carry the right colour, size and font, and that the kit's own font files
 * supply the glyphs. A style only names a font, so the tests ask QFontInfo or QRawFont what that
 * request resolved to. KitFonts::pin() has to succeed before those answers mean anything. The last
 * test compares rendered buttons instead.
 */
#include "ui/GhostButton.h"
#include "ui_kit/C.h"
#include "ui_kit/KitFonts.h"
#include "ui_kit/QelPalette.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"
#include "support/ScreenLook.h"
#include "support/TempDataDir.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QRawFont>
#include <gtest/gtest.h>

namespace {

class TextStyles : public ::testing::Test {
protected:
    // A fatal failure in SetUp skips the test body, so no test goes on to measure a substitute
    // font.
    void SetUp() override { ASSERT_TRUE(KitFonts::pin()); }
    void TearDown() override { QelTheme::resetForTest(); }
};

}

TEST_F(TextStyles, StylesTakeThePaletteColourAtTheMomentTheyAreMade)
{
    const TextStyle reg = T::reg(14);
    const TextStyle bold = T::bold(14);
    // A style stores its colour when made: the two above keep teal's ink, and only a style made
    // after the switch gets night's.
    QelTheme::use(QelPalette::night);
    EXPECT_EQ(reg.color, QColor::fromRgba(QelPalette::teal.ink));
    EXPECT_EQ(bold.color, QColor::fromRgba(QelPalette::teal.ink));
    EXPECT_EQ(T::reg(14).color, QColor::fromRgba(QelPalette::night.ink));
    EXPECT_EQ(T::muted().color, C::muted());
    EXPECT_EQ(T::muted().size, 12.5);
    const TextStyle semi = T::semi(C::danger(), 13.5);
    EXPECT_EQ(semi.color, C::danger());
    EXPECT_EQ(semi.size, 13.5);
    EXPECT_FALSE(reg.height.has_value());
}

TEST_F(TextStyles, EveryWeightResolvesToTheKitFamilyNotAMachineFont)
{
    struct Case {
        TextStyle style;
        int weight;
    } cases[] = {{T::reg(14), 400}, {T::semi(C::ink(), 14), 600}, {T::bold(14), 700}};
    for (const Case &c : cases) {
        // QFontInfo reports the font actually matched, whereas style.font.family() merely repeats
        // the name asked for.
        const QFontInfo info(c.style.font);
        EXPECT_EQ(info.family(), KitFonts::textFamily()) << c.weight;
        EXPECT_EQ(info.weight(), c.weight);
        EXPECT_EQ(c.style.font.family(), "Plex");
    }
    EXPECT_EQ(QFontInfo(QGuiApplication::font()).family(), KitFonts::textFamily());
    EXPECT_EQ(QFontInfo(T::symbol(20, C::ink()).font).family(), "QelSymbols");
}

// The start reads the fonts on a worker while it checks the data folder; the texts drawn after
// resolve to the kit's files exactly as when this thread reads them.
TEST(KitFontsAhead, FontsReadOnAWorkerResolveToTheKitFamilyInEveryWeight)
{
    // This test doesn't use the fixture, whose SetUp would call pin() before loadAhead(). The
    // second loadAhead() checks that a late call leaves the pinned fonts working.
    KitFonts::loadAhead();
    ASSERT_TRUE(KitFonts::pin());
    KitFonts::loadAhead();
    // The first entry spells out std::pair so that the list's element type can be deduced; the
    // bare braces after it rely on that.
    for (const auto &[style, weight] : {std::pair{T::reg(14), 400}, {T::semi(C::ink(), 14), 600}, {T::bold(14), 700}}) {
        const QFontInfo info(style.font);
        EXPECT_EQ(info.family(), KitFonts::textFamily()) << weight;
        EXPECT_EQ(info.weight(), weight);
    }
    EXPECT_EQ(QFontInfo(QGuiApplication::font()).family(), KitFonts::textFamily());
    EXPECT_EQ(QFontInfo(T::symbol(20, C::ink()).font).family(), "QelSymbols");
}

TEST_F(TextStyles, SizesAreLogicalPixels)
{
    // pixelSize() is a whole number, so 10.5 can be off by 0.5. A size taken as points would miss
    // clearly: 14 points at 96 dpi is about 19 pixels.
    for (const qreal size : {10.5, 14.0, 26.0})
        EXPECT_NEAR(QFontInfo(T::reg(size).font).pixelSize(), size, 0.5) << size;
}

TEST_F(TextStyles, TheTextFamilyCoversArabicAndLatin)
{
    // QRawFont is a single font without fallback, so the one chosen for Arabic must itself hold
    // the Latin letters, digits and punctuation.
    const QRawFont raw = QRawFont::fromFont(T::reg(14).font, QFontDatabase::Arabic);
    for (const char16_t c : {u'A', u'z', u'0', u'\u0627', u'\u0628', u'\u0661', u'\u2014', u'\u2022', u'\u00B7'})
        EXPECT_TRUE(raw.supportsCharacter(QChar(c))) << int(c);
}

TEST_F(TextStyles, EverySymbolTheProgramDrawsHasAGlyphInTheIconFont)
{
    const QRawFont raw = QRawFont::fromFont(T::symbol(24, C::ink()).font);
    // Stops here if the font didn't load, rather than reporting every symbol as missing.
    ASSERT_TRUE(raw.isValid());
    for (const char32_t code : Sym::all)
        EXPECT_TRUE(raw.supportsCharacter(uint(code))) << std::hex << uint(code);
}

// The back labels ("‹ Back to items") keep their "‹": a right-to-left label mirrors it.
TEST(TextMarks, AMirroredMarkInARightToLeftLabelPointsTheReadingWay)
{
    test_support::TempDataDir dir;
    test_support::useLook("ar", "teal");
    const auto shot = [](const char *text, Qt::LayoutDirection direction) {
        QWidget host;
        // Set on the host before the button exists; the child inherits the direction from its
        // parent.
        host.setLayoutDirection(direction);
        auto *button = new GhostButton(QString::fromUtf8(text), "mark", &host);
        button->resize(200, 38);
        host.resize(200, 38);
        host.show();
        return test_support::grabShot(button);
    };
    EXPECT_EQ(shot("‹", Qt::RightToLeft), shot("›", Qt::LeftToRight));
    // Guards the check above, which blank or direction-blind pictures would also pass.
    EXPECT_NE(shot("‹", Qt::RightToLeft), shot("‹", Qt::LeftToRight));
}
