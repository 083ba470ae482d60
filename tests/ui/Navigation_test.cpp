/*
 * Tests how pages are opened, closed and answered on a PageStack. widgets::push puts a page on the
 * opener's stack and gives a result that Pending waits for; a pop, a deletion or a return to the
 * login page settles it. An opener whose page closes without a value gets an invalid QVariant, so
 * it is never left waiting. The return to login also ends the AppSession, even when the stack
 * itself is left alone.
 */
#include "net/Js.h"
#include "net/LoginResponse.h"
#include "session/AppSession.h"
#include "support/Pending.h"
#include "support/TempDataDir.h"
#include "support/Widgets.h"
#include "ui/PageStack.h"
#include "ui/grid_ui.h"
#include "ui/widgets.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

using test_support::namedPage;
using test_support::Pending;

namespace {

class Navigation : public ::testing::Test {
protected:
    void SetUp() override
    {
        stack.makeRoot();
        // The factory is static and can outlive this fixture, so it captures nothing from it.
        PageStack::loginPage = [] { return namedPage("login"); };
        stack.resize(400, 300);
        stack.show();
    }

    // The bottom page comes first: pushing home, then picker, gives {"home", "picker"}.
    QStringList names() const
    {
        QStringList list;
        for (QWidget *w : stack.pages())
            list << w->objectName();
        return list;
    }

    // Declared before the stack, so it is destroyed after it and the pages go while the directory
    // object still exists.
    test_support::TempDataDir dir;
    PageStack stack;
};

void signIn() { AppSession::signIn(LoginResponse(Js::parse(R"({"ok":true})")), "demo", "ali", true); }

}

TEST_F(Navigation, APushedPageIsShownAtOnceAndGivesItsOpenerTheValueItClosesWith)
{
    QWidget *home = namedPage("home");
    stack.push(home);
    QWidget *picker = namedPage("picker");
    Pending<QVariant> picked(widgets::push(home, picker));
    EXPECT_EQ(stack.currentWidget(), picker) << "no transition";
    // A plain child of the page, not a page itself, so push has to find the stack from inside
    // picker.
    QWidget *inner = new QWidget(picker);
    Pending<QVariant> deeper(widgets::push(inner, namedPage("deeper")));
    EXPECT_EQ(names(), QStringList({"home", "picker", "deeper"})) << "a control inside a page opens on its stack";

    widgets::pop(stack.currentWidget(), 42);
    EXPECT_EQ(stack.currentWidget(), picker) << "removed at once";
    ASSERT_TRUE(deeper.wait());
    EXPECT_EQ(deeper.value(), 42);
    // Taken before the pop, because a QPointer turns null by itself once its widget is deleted.
    QPointer<QWidget> gone(picker);
    widgets::pop(picker);
    ASSERT_TRUE(picked.wait());
    EXPECT_FALSE(picked.value().isValid()) << "closed without a value";
    EXPECT_EQ(names(), QStringList({"home"}));
    // A widget given to deleteLater goes only when its DeferredDelete event is delivered, so the
    // event is sent by hand here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull()) << "a closed page is deleted";
}

// The first pop settles the result. The later ones must neither replace "first" nor take home off
// in place of a page that is not there.
TEST_F(Navigation, ClosingAPageTwiceOrOneNotOnTheStackChangesNothing)
{
    QWidget *home = namedPage("home");
    stack.push(home);
    QWidget *top = namedPage("top");
    Pending<QVariant> opened(widgets::push(home, top));
    widgets::pop(top, "first");
    widgets::pop(top, "second");
    QWidget stray;
    widgets::pop(&stray, "stray");
    ASSERT_TRUE(opened.wait());
    EXPECT_EQ(opened.value(), "first");
    EXPECT_EQ(names(), QStringList({"home"}));
}

TEST_F(Navigation, APushWithoutAnyStackDropsThePage)
{
    // Drops the root made in SetUp. With a null opener as well, push has no stack to use, so it
    // deletes the page and answers with an invalid value.
    PageStack::resetForTest();
    QPointer<QWidget> orphan(namedPage("orphan"));
    Pending<QVariant> opened(widgets::push(nullptr, orphan));
    ASSERT_TRUE(opened.wait());
    EXPECT_FALSE(opened.value().isValid());
    EXPECT_TRUE(orphan.isNull());
}

// Two results are open at different depths, home waiting for sale and sale waiting for picker;
// both must be settled although neither page was popped by itself.
TEST_F(Navigation, ReturnToLoginLeavesOnlyTheLoginPageAndAnswersEveryOpener)
{
    signIn();
    QWidget *home = namedPage("home");
    stack.push(home);
    QWidget *sale = namedPage("sale");
    Pending<QVariant> opened(widgets::push(home, sale));
    Pending<QVariant> picker(widgets::push(sale, namedPage("picker")));

    grid_ui::goLogin(stack.currentWidget());
    EXPECT_FALSE(AppSession::current().has_value());
    EXPECT_FALSE(AppSession::offline());
    EXPECT_EQ(names(), QStringList({"login"}));
    ASSERT_TRUE(opened.wait());
    ASSERT_TRUE(picker.wait());
    EXPECT_FALSE(opened.value().isValid());
}

TEST_F(Navigation, ReturnToLoginFromAClosedScreenOnlyClearsTheSession)
{
    signIn();
    stack.push(namedPage("home"));
    QWidget *sale = namedPage("sale");
    stack.push(sale);
    // Takes sale off first, so goLogin is called from a widget that is no longer on the stack and
    // must leave home where it is.
    widgets::pop(sale);
    grid_ui::goLogin(sale);
    EXPECT_FALSE(AppSession::hasSession());
    EXPECT_EQ(names(), QStringList({"home"}));
    // The session is already cleared, so without a new sign-in the check after goLogin(nullptr)
    // would prove nothing.
    signIn();
    grid_ui::goLogin(nullptr);
    EXPECT_FALSE(AppSession::hasSession());
    EXPECT_EQ(names(), QStringList({"home"}));
}

// Here no pop is called: the deletion alone has to take the page off the stack and settle the
// result.
TEST_F(Navigation, APageDeletedByItsOwnerStillAnswersItsOpener)
{
    QWidget *home = namedPage("home");
    stack.push(home);
    QWidget *top = namedPage("top");
    Pending<QVariant> opened(widgets::push(home, top));
    delete top;
    ASSERT_TRUE(opened.wait());
    EXPECT_FALSE(opened.value().isValid());
    EXPECT_EQ(names(), QStringList({"home"}));
}
