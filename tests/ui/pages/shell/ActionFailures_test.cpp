/*
 * Makes the handlers of screens throw and checks what the user gets to see: a failed tap puts up a
 * NoticeBar and leaves a crash label, while a failed heartbeat leaves the label alone. Most tests
 * let the screen open first and then hand BrokenDialogs to Dialogs::use, so that the next dialog
 * the screen asks for is the one that fails. The ten seconds between notices are crossed by moving
 * the fixture's clock, not by waiting.
 */
#include "HomeFixture.h"
#include "LoginScreen.h"

#include "core/Crash.h"
#include "core/Errors.h"
#include "core/L.h"
#include "support/CrashEntries.h"
#include "ui/Dialogs.h"
#include "ui/NoticeBar.h"
#include "ui/pages/shell/HomeScreens.h"
#include "ui/pages/shell/SettingsPage.h"

#include <gtest/gtest.h>

using fake::Answer;

namespace {

// Dialogs that fail as soon as they are asked for: what a screen's handler
// does not expect, so it escapes the handler.
class BrokenDialogs : public Dialogs {
public:
    QCoro::Task<> message(QPointer<QWidget>, QString, QString) override
    {
        throw StateError("the message broke");
        // Never reached, but it makes the function a coroutine: the exception is kept in the task
        // and comes out where the caller awaits it, not from the call itself.
        co_return;
    }
    QCoro::Task<bool> ask(QPointer<QWidget>, QString, QString, QString, QString) override
    {
        throw StateError("the question broke");
        co_return false;
    }
    QCoro::Task<std::optional<QString>> chooseOne(QPointer<QWidget>, QString, QStringList) override
    {
        throw StateError("the choice broke");
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> promptText(QPointer<QWidget>, QString, QString, QString,
                                                   widgets::PromptArgs) override
    {
        throw StateError("the prompt broke");
        co_return std::nullopt;
    }
};

bool hasLabel(const QString &label) { return test_support::crashLabels().contains(label); }

class ActionFailures : public test_support::HomeFixture {
protected:
    // Null while no notice is up, so a test waits for one before reading it.
    NoticeBar *notice() const { return NoticeBar::in(root()); }

    // The notice goes up after a turn of the event loop, when it goes up at all.
    void expectNoNotice()
    {
        settle();
        EXPECT_EQ(notice(), nullptr);
    }
};

class LoginActionFailures : public test_support::LoginScreen {};

}

TEST_F(ActionFailures, APageThatCannotBeMadeWhenItsTileIsTappedShowsTheCrashNotice)
{
    // Replaced before the home page opens, so that the tap on the tile runs this factory and the
    // exception starts inside the tap's handler.
    HomeScreens::current().customers = []() -> QWidget * { throw StateError("the page could not be made"); };
    openHome();
    ASSERT_TRUE(waitFor("tile.customers"));
    ASSERT_TRUE(click("tile.customers"));
    ASSERT_TRUE(waitUntil([&] { return notice() != nullptr; }));
    EXPECT_EQ(notice()->text(), L::t("err.unexpected"));
    EXPECT_TRUE(hasLabel("Home.open"));
    EXPECT_EQ(Crash::tail(40).filter("Home.open: the page could not be made").size(), 1);
}

TEST_F(ActionFailures, ASettingsActionThatFailsShowsTheCrashNoticeOnceInTenSeconds)
{
    auto *page = new SettingsPage;
    auto opened = open(page);
    ASSERT_TRUE(waitUntil([&] { return top() == page && !page->state().loading; }));
    // Gives the page a change that is not saved, so that back has something to ask about; that
    // question is what breaks.
    ASSERT_TRUE(click("set.copies.plus"));
    Dialogs::use(std::make_shared<BrokenDialogs>());

    ASSERT_TRUE(click("back"));
    ASSERT_TRUE(waitUntil([&] { return notice() != nullptr; }));
    EXPECT_TRUE(hasLabel("settings"));
    EXPECT_EQ(top(), page) << "the page stays, with its changes";

    // A QPointer turns null once the notice is deleted, so the comparisons below never use a
    // dangling address.
    QPointer<NoticeBar> first = notice();
    advance(3);
    ASSERT_TRUE(click("back"));
    // The second label proves that the handler failed again; without it, an unchanged notice could
    // just mean that nothing had happened.
    ASSERT_TRUE(waitUntil([] { return test_support::crashLabels().count("settings") == 2; }));
    settle();
    EXPECT_EQ(notice(), first.data()) << "a second failure within ten seconds shows no second notice";

    // Fourteen seconds after the first failure and eleven after the second, so the pause is over
    // whichever of them it is counted from.
    advance(11);
    ASSERT_TRUE(click("back"));
    ASSERT_TRUE(waitUntil([&] { return notice() && notice() != first.data(); }));
}

TEST_F(ActionFailures, BackgroundWorkThatFailsIsOnlyLogged)
{
    openHome();
    Dialogs::use(std::make_shared<BrokenDialogs>());
    // The heartbeat's eviction tells the user through a message, which fails.
    server.script("Mobile/Ping", Answer::json(R"({"ok":true,"Evicted":true})"));
    advance(45);
    // The failure has to be logged before the missing notice means anything.
    ASSERT_TRUE(waitUntil([] { return hasLabel("Evicted"); }));
    expectNoNotice();
}

TEST_F(LoginActionFailures, ALoginButtonWhoseHandlerFailsShowsTheCrashNotice)
{
    openLoaded();
    Dialogs::use(std::make_shared<BrokenDialogs>());
    ASSERT_TRUE(click("login.lang"));
    ASSERT_TRUE(waitUntil([&] { return NoticeBar::in(root()) != nullptr; }));
    EXPECT_EQ(NoticeBar::in(root())->objectName(), "error.notice");
    EXPECT_TRUE(hasLabel("LoginPage"));
}
