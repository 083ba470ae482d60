#include "core/L.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"
#include "ui/Glyph.h"
#include "ui/IcText.h"
#include "ui/widgets.h"
#include "ui_kit/Sym.h"

#include <gtest/gtest.h>

using test_support::runTask;

namespace {

class GlyphTest : public ::testing::Test {
protected:
    void lang(const char *code) { runTask(L::setLang(QString::fromLatin1(code))); }
    test_support::TempDataDir dir;
};

}

TEST_F(GlyphTest, LeadSplitsALeadingSymbolFromTheRest)
{
    lang("en");
    struct Case {
        QString text;
        std::optional<char32_t> icon;
        QString rest;
    } cases[] = {
        {QString::fromUtf8("⚠ Check the printer"), Sym::warning, "Check the printer"},
        {QString::fromUtf8("⚠\uFE0F Check the printer"), Sym::warning, "Check the printer"},
        {QString::fromUtf8("  🖨  Print  "), Sym::printer, "Print  "},
        {QString::fromUtf8("🧾Receipt"), Sym::receipt, "Receipt"},
        {QString::fromUtf8("✘ ✓"), Sym::close, QString::fromUtf8("✓")},
        {QString::fromUtf8("Check the printer ⚠"), std::nullopt, QString::fromUtf8("Check the printer ⚠")},
        {QString::fromUtf8("  ★ star"), std::nullopt, QString::fromUtf8("  ★ star")},
        {QString::fromUtf8("← back"), std::nullopt, QString::fromUtf8("← back")},
        {"   ", std::nullopt, "   "},
        {"", std::nullopt, ""},
        {QString::fromUtf8("➕"), Sym::plus, ""},
        {QString::fromUtf8("🧪 lab"), Sym::science, "lab"},
        {QString::fromUtf8("🔢 count"), Sym::calculator, "count"},
    };
    for (const Case &c : cases) {
        const GlyphLead lead = Glyph::lead(c.text);
        EXPECT_EQ(lead.icon, c.icon) << c.text.toStdString();
        EXPECT_EQ(lead.rest, c.rest) << c.text.toStdString();
        EXPECT_EQ(Glyph::plain(c.text), c.rest) << c.text.toStdString();
    }
}

TEST_F(GlyphTest, TheBackArrowPointsTheWayOfTheLanguage)
{
    const QString back = QString::fromUtf8("⬅ Back");
    for (const char *code : {"en", "fr"}) {
        lang(code);
        EXPECT_EQ(Glyph::lead(back).icon, Sym::arrowBack) << code;
        EXPECT_EQ(widgets::backIcon(), Sym::arrowBack) << code;
    }
    lang("ar");
    EXPECT_EQ(Glyph::lead(back).icon, Sym::arrowForward);
    EXPECT_EQ(widgets::backIcon(), Sym::arrowForward);
}

TEST_F(GlyphTest, IcTextDrawsTheSymbolAsAnIconAndElidesWhenLinesAreLimited)
{
    IcText plain(QString::fromUtf8("★ star"), IcText::Look{.maxLines = 2});
    EXPECT_FALSE(plain.icon().has_value());
    EXPECT_EQ(plain.text(), QString::fromUtf8("★ star"));
    EXPECT_FALSE(plain.painter().elide);

    IcText marked(QString::fromUtf8("⚠ Low paper"), IcText::Look{.maxLines = 2});
    EXPECT_EQ(marked.icon(), Sym::warning);
    EXPECT_EQ(marked.text(), "Low paper");
    EXPECT_EQ(marked.source(), QString::fromUtf8("⚠ Low paper"));
    EXPECT_TRUE(marked.painter().elide);
    EXPECT_DOUBLE_EQ(marked.painter().iconSize(), 14 * 1.2);

    IcText clipped(QString::fromUtf8("⚠ Low paper"), IcText::Look{.maxLines = 2, .ellipsis = false});
    EXPECT_FALSE(clipped.painter().elide);
}
