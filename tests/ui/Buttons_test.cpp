/*
 * Renders buttons onto an opaque page and samples their pixels, clicks them, and reads back their
 * icons, names and sizes. Expected disabled colours are computed from the enabled fill and the
 * page background, so they follow the palette the fixture sets rather than being written out. The
 * drawing helpers form a chain: a button is shot inside a temporary host, one pixel of the shot is
 * read, and its channels are compared with a blend.
 */
#include "support/ScreenLook.h"
#include "support/TempDataDir.h"
#include "ui/BlueButton.h"
#include "ui/GhostButton.h"
#include "ui/GlassButton.h"
#include "ui/GlassIcon.h"
#include "ui/GlassRetry.h"
#include "ui/GreenButton.h"
#include "ui/LineButton.h"
#include "ui/PrimaryButton.h"
#include "ui/SoftButton.h"
#include "ui_kit/C.h"
#include "ui_kit/Sym.h"

#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class Buttons : public ::testing::Test {
protected:
    void SetUp() override { test_support::useLook("en", "teal"); }
    test_support::TempDataDir dir;
};

// The button drawn on a plain page background, as the user sees it.
QImage drawn(KitButton *button, bool enabled)
{
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, C::bg());
    host.setPalette(palette);
    auto *row = new QHBoxLayout(&host);
    row->setContentsMargins(0, 0, 0, 0);
    button->setParent(&host);
    row->addWidget(button);
    button->setEnabled(enabled);
    host.resize(160, button->sizeHint().height());
    host.show();
    QImage image = test_support::grabShot(&host);
    // Detached before the host goes out of scope: a QWidget deletes its children, and the caller's
    // unique_ptr would then delete the button a second time.
    button->setParent(nullptr);
    return image;
}

// A point of the fill, clear of the label and of the rounded corners.
QColor fillAt(const QImage &image) { return image.pixelColor(10, image.height() / 2); }

// Mixes one colour channel: 100 over 200 at 0.6 gives 60 + 80 = 140. At opacity 1 the top value
// comes back unchanged.
int blend(int top, int under, double opacity) { return int(std::lround(top * opacity + under * (1 - opacity))); }

}

TEST_F(Buttons, WithoutAnActionEachKindDrawsItsOwnDisabledLook)
{
    struct Case {
        const char *kind;
        std::function<KitButton *()> make;
        // A value of 1 demands that the disabled fill equals the enabled one, so ghost and soft
        // must not fade.
        double fillOpacity;
    } cases[] = {
        {"primary", [] { return new PrimaryButton("Save", "b"); }, 0.6},
        {"blue", [] { return new BlueButton("Show", "b"); }, 0.6},
        {"green", [] { return new GreenButton("Finish", "b"); }, 0.6},
        {"ghost", [] { return new GhostButton("Add", "b"); }, 1},
        {"soft", [] { return new SoftButton("Pick", "b"); }, 1},
    };
    const QColor ground = C::bg();
    for (const Case &c : cases) {
        std::unique_ptr<KitButton> on(c.make()), off(c.make());
        const QColor fill = fillAt(drawn(on.get(), true));
        const QColor faded = fillAt(drawn(off.get(), false));
        // The tolerance of 2 per channel absorbs rounding in the painting and in the blend.
        EXPECT_NEAR(faded.red(), blend(fill.red(), ground.red(), c.fillOpacity), 2) << c.kind;
        EXPECT_NEAR(faded.green(), blend(fill.green(), ground.green(), c.fillOpacity), 2) << c.kind;
        EXPECT_NEAR(faded.blue(), blend(fill.blue(), ground.blue(), c.fillOpacity), 2) << c.kind;
    }
}

TEST_F(Buttons, ADisabledButtonIgnoresPresses)
{
    QWidget host;
    auto *soft = new SoftButton("Pick", "pick", &host);
    auto *primary = new PrimaryButton("Save", "save", &host);
    host.show();
    QSignalSpy softClicks(soft, &QAbstractButton::clicked), primaryClicks(primary, &QAbstractButton::clicked);
    QTest::mouseClick(soft, Qt::LeftButton);
    // Shows that a click does arrive in this setup, so the unchanged count further down is due to
    // the disabling.
    EXPECT_EQ(softClicks.size(), 1);
    soft->setEnabled(false);
    primary->setEnabled(false);
    QTest::mouseClick(soft, Qt::LeftButton);
    QTest::mouseClick(primary, Qt::LeftButton);
    EXPECT_EQ(softClicks.size(), 1);
    EXPECT_EQ(primaryClicks.size(), 0);
}

TEST_F(Buttons, SoftButtonIconFollowsTheFontSizeWithinItsBounds)
{
    struct Case {
        qreal fontSize, icon;
    } cases[] = {{13, 18.85}, {20, 24}, {8, 16}, {14, 20.3}};
    for (const Case &c : cases)
        EXPECT_NEAR(SoftButton("", "s", SoftButton::Look{.icon = Sym::plus, .fontSize = c.fontSize}).iconSize(), c.icon, 1e-9)
            << c.fontSize;
}

TEST_F(Buttons, LabelsKeepTheirSymbolAsAnIconAndTheirIdentifier)
{
    GhostButton print(QString::fromUtf8("🖨 Print"), "prn.go");
    EXPECT_EQ(print.objectName(), "prn.go");
    EXPECT_EQ(print.lead().icon, Sym::printer);
    EXPECT_EQ(print.lead().rest, "Print");
    EXPECT_EQ(print.accessibleName(), "Print");
    EXPECT_EQ(GlassIcon(QString::fromUtf8("⚙"), "gear").shownIcon(), Sym::gear);
    EXPECT_EQ(GlassIcon("A", "letter").shownIcon(), std::nullopt);
    EXPECT_EQ(GlassRetry().objectName(), "vis.locretry");
}
