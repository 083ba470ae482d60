/*
 * Runs Attempt::on, which awaits a task for a page and turns its end into an outcome: a value, a
 * failure or a lost session. The fixture puts a named page on a page stack, scripts the dialogs
 * and notes the settle and redraw steps as they run. Tests vary how the work ends and whether the
 * page or its answer is still wanted, then look at the steps, the dialogs, the top page and the
 * session. The last test covers Attempt::orNothing, which needs no page.
 */
#include "net/Js.h"
#include "net/LoginResponse.h"
#include "net/SessionLost.h"
#include "session/AppSession.h"
#include "support/Pending.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDataDir.h"
#include "support/Widgets.h"
#include "ui/Attempt.h"
#include "ui/PageStack.h"

#include <QCoro/QCoroTimer>
#include <QPointer>
#include <gtest/gtest.h>
#include <stdexcept>

using test_support::namedPage;
using test_support::Pending;

namespace {

// Lost and Broken both throw, but only Broken counts as an ordinary failure; a lost session takes
// a path of its own.
enum class Ends { Value, Lost, Broken };

// Work that yields to the event loop once, so that a test may close the page meanwhile.
QCoro::Task<int> work(Ends ends)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (ends == Ends::Lost)
        throw SessionLost();
    if (ends == Ends::Broken)
        throw std::runtime_error("the server said no");
    co_return 7;
}

class AttemptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        stack.makeRoot();
        // A lost session leads to whatever page this factory builds, and the object name is how
        // top() recognises it.
        PageStack::loginPage = [] { return namedPage("login"); };
        Dialogs::use(dialogs);
        AppSession::signIn(LoginResponse(Js::parse(R"({"ok":true})")), "demo", "ali", true);
        screen = namedPage("screen");
        stack.push(screen);
        stack.show();
    }

    // The steps, each noting itself when run.
    Attempt::Steps noted()
    {
        // Both steps write to the fixture's one list, so ran shows their order as well as whether
        // they ran.
        Attempt::Steps steps;
        steps.settle = [this](const Attempt &) { ran << "settle"; };
        steps.redraw = [this](const Attempt &) { ran << "redraw"; };
        return steps;
    }

    QString top() const { return stack.currentWidget() ? stack.currentWidget()->objectName() : QString(); }

    test_support::TempDataDir dir;
    std::shared_ptr<test_support::ScriptedDialogs> dialogs = std::make_shared<test_support::ScriptedDialogs>();
    PageStack stack;
    // Turns null by itself if the stack deletes the page, as a plain pointer would not.
    QPointer<QWidget> screen;
    QStringList ran;
};

}

TEST_F(AttemptTest, AValueComesBackThroughTheStepsWithNothingShown)
{
    Pending<Attempted<int>> done(Attempt::on(screen.data(), work(Ends::Value), noted()));
    ASSERT_TRUE(done.wait());
    EXPECT_TRUE(done.value().ok());
    EXPECT_EQ(done.value().value, 7);
    EXPECT_EQ(ran, QStringList({"settle", "redraw"}));
    EXPECT_TRUE(dialogs->asked().isEmpty());
}

TEST_F(AttemptTest, ALostSessionSettlesThePageAndGoesToTheLoginPageWithoutAMessage)
{
    Pending<Attempted<int>> done(Attempt::on(screen.data(), work(Ends::Lost), noted()));
    ASSERT_TRUE(done.wait());
    EXPECT_TRUE(done.value().lost);
    EXPECT_FALSE(done.value().shown);
    // No redraw here: the page is settled and then gives way to the login page.
    EXPECT_EQ(ran, QStringList({"settle"}));
    EXPECT_EQ(top(), "login");
    EXPECT_FALSE(AppSession::hasSession());
    EXPECT_TRUE(dialogs->asked().isEmpty());
}

TEST_F(AttemptTest, AnotherFailureIsShownUnderItsTitleAfterTheRedraw)
{
    Attempt::Steps steps = noted();
    steps.title = "Sending";
    Pending<Attempted<int>> done(Attempt::on(screen.data(), work(Ends::Broken), steps));
    // Waits for the dialog, not for the attempt. The dialog is still unanswered at the checks
    // below, so they prove that both steps ran before the user had to respond.
    ASSERT_TRUE(test_support::waitUntil([&] { return dialogs->waiting() == 1; }));
    EXPECT_EQ(ran, QStringList({"settle", "redraw"}));
    EXPECT_EQ(dialogs->asked().last().title, "Sending");
    EXPECT_EQ(dialogs->asked().last().body, "the server said no");
    dialogs->answer();
    ASSERT_TRUE(done.wait());
    EXPECT_TRUE(done.value().shown);
    EXPECT_FALSE(done.value().ok());
    EXPECT_TRUE(AppSession::hasSession());
}

TEST_F(AttemptTest, AScreenCanKeepTheFailureToItselfOrRaiseItOn)
{
    Attempt::Steps kept = noted();
    // The failure is then left in the outcome for the screen to deal with, and no dialog opens.
    kept.showsFailure = false;
    Pending<Attempted<int>> quiet(Attempt::on(screen.data(), work(Ends::Broken), kept));
    ASSERT_TRUE(quiet.wait());
    EXPECT_TRUE(quiet.value().failure);
    EXPECT_TRUE(dialogs->asked().isEmpty());

    const Attempt::Steps raised{.raisesFailure = true};
    Pending<Attempted<int>> loud(Attempt::on(screen.data(), work(Ends::Broken), raised));
    ASSERT_TRUE(loud.wait());
    // The exception comes out when the value is taken, not while waiting, so wait() succeeds even
    // for an attempt that raises.
    EXPECT_THROW(loud.value(), std::runtime_error);
    Pending<Attempted<int>> lost(Attempt::on(screen.data(), work(Ends::Lost), raised));
    ASSERT_TRUE(lost.wait());
    EXPECT_TRUE(lost.value().lost) << "the lost session is still taken on the page";
    EXPECT_EQ(top(), "login");
}

TEST_F(AttemptTest, APageClosedMeanwhileTakesNoStepAndOnlyAskedForSignsOut)
{
    const struct {
        const char *name;
        bool signOut;
        bool sessionAfter;
    } cases[] = {{"stays signed in", false, true}, {"signs out", true, false}};
    for (const auto &c : cases) {
        // Signs in anew for each case, so that the state one case leaves behind can't decide the
        // next.
        AppSession::signIn(LoginResponse(Js::parse(R"({"ok":true})")), "demo", "ali", true);
        QWidget *closing = namedPage("closing");
        stack.push(closing);
        Attempt::Steps steps = noted();
        steps.signOutWhenClosed = c.signOut;
        Pending<Attempted<int>> done(Attempt::on(closing, work(Ends::Lost), steps));
        // The work is still held at its timer, which needs the event loop to run, so the page is
        // gone before SessionLost is thrown.
        delete closing;
        ASSERT_TRUE(done.wait()) << c.name;
        EXPECT_FALSE(done.value().shown) << c.name;
        EXPECT_TRUE(ran.isEmpty()) << c.name;
        EXPECT_EQ(AppSession::hasSession(), c.sessionAfter) << c.name;
        // Deleting the page took it off the stack. The login page must not appear, even in the
        // case that signs out.
        EXPECT_EQ(top(), "screen") << c.name;
    }
}

TEST_F(AttemptTest, AnAnswerNoLongerWantedTakesNoStep)
{
    Attempt::Steps steps = noted();
    // The page is still open here, but its answer is no longer wanted, so even a failure passes
    // without a step or a dialog.
    steps.current = [] { return false; };
    Pending<Attempted<int>> done(Attempt::on(screen.data(), work(Ends::Broken), steps));
    ASSERT_TRUE(done.wait());
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(dialogs->asked().isEmpty());
}

TEST_F(AttemptTest, AQuietReadGivesNothingOnAFailureButRaisesALostSession)
{
    // An ordinary failure becomes an empty optional, which doesn't tell the caller why. A lost
    // session is still thrown, so it can't be mistaken for missing data.
    Pending<std::optional<int>> read(Attempt::orNothing(work(Ends::Value)));
    Pending<std::optional<int>> broken(Attempt::orNothing(work(Ends::Broken)));
    Pending<std::optional<int>> lost(Attempt::orNothing(work(Ends::Lost)));
    ASSERT_TRUE(read.wait() && broken.wait() && lost.wait());
    EXPECT_EQ(read.value(), 7);
    EXPECT_EQ(broken.value(), std::nullopt);
    EXPECT_THROW(lost.value(), SessionLost);
}
