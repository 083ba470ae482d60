/*
 * Tests that a widget whose building throws is replaced by a warning row while the rest of the
 * screen goes on working. safeBuild guards a single part; buildBody guards the body of a page and
 * also switches off the foot and the header actions that could reach for the missing body. Each
 * failure tested here gives one call of Crash::notice and one crash entry labelled "Framework".
 * The way back, and the actions named to buildBody, stay on.
 */
#include "core/Crash.h"
#include "core/L.h"
#include "support/CrashEntries.h"
#include "support/RunTask.h"
#include "support/ScreenLook.h"
#include "support/TempDataDir.h"
#include "support/Widgets.h"
#include "ui/GlassIcon.h"
#include "ui/PageHeader.h"
#include "ui/PrimaryButton.h"
#include "ui/RorodPage.h"
#include "ui/safety_net.h"
#include "ui_kit/Sym.h"
#include "ui_kit/TextBlock.h"

#include <QListWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(SafetyNet, APartThatThrowsWhileBuiltIsReplacedByTheWarningRowAndTheRestWorks)
{
    test_support::TempDataDir dir;
    test_support::useLook("ar", "teal");
    int notices = 0;
    Crash::notice = [&](std::exception_ptr) { ++notices; };
    QWidget screen;
    auto *column = new QVBoxLayout(&screen);
    // The return type is written out because the body only throws, and the lambda's type would
    // otherwise be deduced as void.
    column->addWidget(safety_net::safeBuild([]() -> QWidget * { throw std::runtime_error("no rows"); }));
    auto *button = new PrimaryButton("Save", "save");
    int saves = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++saves; });
    // A builder that does not throw gets its own widget back, so the button works beside the
    // warning row.
    column->addWidget(safety_net::safeBuild([button] { return button; }));
    screen.resize(500, 300);
    screen.show();

    QWidget *part = test_support::shown("safe.error");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->layoutDirection(), Qt::RightToLeft);
    // The row may hold several text blocks, so it is enough that one of them has the translated
    // message.
    bool worded = false;
    for (const TextBlock *text : part->findChildren<TextBlock *>())
        worded = worded || text->text() == L::t("err.part");
    EXPECT_TRUE(worded);
    EXPECT_FALSE(part->findChild<TextBlock *>()->text().contains("no rows")) << "no details in the row";
    EXPECT_EQ(test_support::crashLabels(), QStringList({"Framework"}));
    EXPECT_EQ(notices, 1);
    ASSERT_TRUE(test_support::click("save"));
    EXPECT_EQ(saves, 1);
}

namespace {

// A page whose body cannot be built, with an action that works on the body.
class BrokenBodyPage : public RorodPage {
public:
    explicit BrokenBodyPage(bool breaks)
    {
        auto *refresh = new GlassIcon(QString(), "refresh", GlassIcon::Look{.icon = Sym::refresh});
        // list_ is null when the body fails, so this action is only usable while the body exists;
        // buildBody switches it off otherwise.
        connect(refresh, &QAbstractButton::clicked, this, [this] { list_->clear(); });
        auto *close = new GlassIcon(QString(), "close", GlassIcon::Look{.icon = Sym::close});
        connect(close, &QAbstractButton::clicked, this, [this] { ++backs; });
        auto *header = new PageHeader({.title = "Items", .back = true, .actions = {refresh, close}});
        connect(header, &PageHeader::backClicked, this, [this] { ++backs; });
        // The header and foot are set before buildBody runs, so they are already there to be
        // switched off when the body fails.
        setHeader(header);
        // A foot set first works on the body too.
        setFoot(new PrimaryButton("Save", "save"));
        // "close" is listed as an action to keep: it only counts and never touches the list.
        built = safety_net::buildBody(
            this,
            [this, breaks]() -> QWidget * {
                // Throws before list_ is set, so the pointer stays null as it would after a real
                // failure.
                if (breaks)
                    throw std::runtime_error("the rows could not be read");
                list_ = new QListWidget;
                return list_;
            },
            {"close"});
    }
    bool built = false;
    // Raised by both the back control and the close action, so using one and then the other gives
    // 2.
    int backs = 0;

private:
    QListWidget *list_ = nullptr;
};

}

TEST(SafetyNet, APageWhoseBodyThrowsShowsTheWarningRowAndKeepsItsWayBack)
{
    test_support::TempDataDir dir;
    test_support::useLook("en", "teal");
    int notices = 0;
    Crash::notice = [&](std::exception_ptr) { ++notices; };
    BrokenBodyPage page(true);
    page.resize(600, 400);
    page.show();

    EXPECT_FALSE(page.built);
    ASSERT_NE(page.body(), nullptr);
    EXPECT_EQ(page.body()->objectName(), "safe.error");
    EXPECT_NE(test_support::shown("safe.error"), nullptr);
    EXPECT_EQ(test_support::crashLabels(), QStringList({"Framework"}));
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(test_support::shown("refresh")->isEnabled()) << "an action on the missing body is off";
    EXPECT_FALSE(test_support::shown("save")->isEnabled()) << "so is the foot";
    ASSERT_TRUE(test_support::click("back"));
    EXPECT_EQ(page.backs, 1);
    ASSERT_TRUE(test_support::click("close")) << "a close stays on";
    EXPECT_EQ(page.backs, 2);

    // The counterpart: with a body that builds, nothing is replaced and the foot stays enabled.
    BrokenBodyPage whole(false);
    EXPECT_TRUE(whole.built);
    EXPECT_NE(whole.body()->objectName(), "safe.error");
    EXPECT_TRUE(whole.foot()->isEnabled());
}
