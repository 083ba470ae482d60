/*
 * Checks how a symbol at the front of a text becomes an icon, and how the text widget draws and
 * refreshes the two parts. The first tests compare the splitter's icon and remainder with expected
 * values; the next one builds widgets from such strings and reads back what they will paint. The
 * last one counts layout requests and paints through an event filter. The language is shared state
 * that steers the back arrow, so the tests of the splitter set it first.
 */
#include "core/L.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"
#include "ui/Glyph.h"
#include "ui/IcText.h"
#include "ui/widgets.h"
#include "ui_kit/Sym.h"

#include <QTest>
#include <QVBoxLayout>
#include <functional>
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
    // Spaces before the symbol and between it and the words are dropped, but trailing ones stay,
    // as in "Print  ". The variation selector after the warning sign goes too. Only the first
    // symbol is taken, so the tick after the cross remains text. Where no known symbol leads, the
    // text comes back untouched, even its leading spaces.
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
    // The text is the same in each language; only the language set before the call decides which
    // arrow comes out.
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
    // Both looks limit the lines to 2 and leave the ellipsis unset, yet only the text with an icon
    // elides. An explicit false, as in the last case, overrides that.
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

namespace {

// Delivers what is waiting: layout requests, then the paints they lead to.
void flush()
{
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::sendPostedEvents();
}

// Counts the layout requests its watched widget sends up and the paints it gets.
class Requests : public QObject {
public:
    int layouts = 0;
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Each comparison adds 0 or 1, and returning false lets the event go on to its widget.
        layouts += event->type() == QEvent::LayoutRequest;
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

}

// A refresh sets every text again; one that already shows what it is given must
// not lay out and repaint the whole column of rows it stands in.
TEST_F(GlyphTest, ATextSetAgainToWhatItShowsAsksForNoLayoutAndNoPaint)
{
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    auto *marked = new IcText(QString::fromUtf8("⚠ Low paper"), IcText::Look{.maxLines = 2});
    auto *plain = new IcText(QStringLiteral("Paper"), IcText::Look{.maxLines = 1, .ellipsis = true});
    column->addWidget(marked);
    column->addWidget(plain);
    host.resize(240, 120);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Each entry sets values the text already has. The last one relies on the direction and
    // alignment an IcText starts with, as none were given when it was built.
    const std::pair<const char *, std::function<void()>> unchanged[] = {
        {"the same text with its symbol", [&] { marked->setSource(QString::fromUtf8("⚠ Low paper")); }},
        {"the same plain text", [&] { plain->setSource(QStringLiteral("Paper")); }},
        {"the same lines and ellipsis", [&] {
             plain->setMaxLines(1);
             plain->setElide(true);
         }},
        {"the same direction and alignment", [&] {
             marked->setTextDirection(std::nullopt);
             marked->setAlignment(Qt::AlignLeading | Qt::AlignTop);
         }},
    };
    Requests seen;
    // One counter watches the host and both texts, so a request is seen wherever it arrives.
    host.installEventFilter(&seen);
    marked->installEventFilter(&seen);
    plain->installEventFilter(&seen);
    for (const auto &[what, set] : unchanged) {
        // Leftovers of the previous step are delivered before the counters are cleared, so they
        // are not blamed on this one.
        flush();
        seen.layouts = seen.paints = 0;
        set();
        flush();
        EXPECT_EQ(seen.layouts, 0) << what;
        EXPECT_EQ(seen.paints, 0) << what;
    }
    // A real change must be counted, which shows that the zeros above do not come from a filter
    // that sees nothing.
    marked->setSource(QStringLiteral("Paper low"));
    EXPECT_TRUE(test_support::waitUntil([&] { return seen.layouts > 0 && seen.paints > 0; })) << "a new text is laid out";
}
