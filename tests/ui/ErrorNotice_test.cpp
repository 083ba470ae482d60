#include "core/L.h"
#include "data/SqliteError.h"
#include "support/FakeClock.h"
#include "support/Pending.h"
#include "support/ScreenLook.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDataDir.h"
#include "support/Widgets.h"
#include "ui/DataRepairDialog.h"
#include "ui/ErrorNotice.h"
#include "ui/NoticeBar.h"
#include "ui/PageStack.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

std::exception_ptr unexpected(const char *text) { return std::make_exception_ptr(std::logic_error(text)); }

// A window with a root page stack, as the application root has.
class ErrorNoticeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::useLook("en", "teal");
        Dialogs::use(dialogs);
        window.resize(800, 600);
        new QVBoxLayout(&window);
        window.show();
    }

    // Kept out of SetUp so that a test can report an error while the window has no root stack yet.
    void makeStack()
    {
        auto *stack = new PageStack(&window);
        window.layout()->addWidget(stack);
        stack->makeRoot();
    }

    // Reports the error and lets the bar go up; the bar shown after it, or null.
    NoticeBar *report(std::exception_ptr error)
    {
        ErrorNotice::show(error);
        QCoreApplication::processEvents();
        // processEvents() does not carry out deleteLater() requests made at this level, so they
        // are delivered by hand. Only then does a QPointer to a replaced bar read null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return NoticeBar::in(&window);
    }

    test_support::TempDataDir dir;
    test_support::FakeClock clock;
    std::shared_ptr<test_support::ScriptedDialogs> dialogs = std::make_shared<test_support::ScriptedDialogs>();
    QWidget window;
};

}

TEST_F(ErrorNoticeTest, AtMostOneNoticeEveryTenSecondsOfTheMonotonicClock)
{
    makeStack();
    QPointer<NoticeBar> first = report(unexpected("one"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->objectName(), "error.notice");
    EXPECT_EQ(first->text(), L::t("err.unexpected"));

    clock.advance(3s);
    EXPECT_EQ(report(unexpected("two")), first) << "3 s later: held back";

    // Only the wall clock goes back. Measured by it, the third error would come 3589 s before the
    // first and be held back; the monotonic clock counts 3 + 8 = 11 s.
    clock.set(clock.now().addSecs(-3600));
    clock.advance(8s);
    NoticeBar *second = report(unexpected("three"));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.data()) << "11 s after the first, even with the wall clock set back an hour";
    EXPECT_TRUE(first.isNull()) << "the newer bar takes the older one's place";
}

TEST_F(ErrorNoticeTest, WithoutARootStackNothingShowsAndTheNextErrorMayTryAtOnce)
{
    // An error that could not be shown must not start the ten-second wait, so one second later the
    // next one gets its bar.
    EXPECT_EQ(report(unexpected("during the start-failure screen")), nullptr);
    clock.advance(1s);
    makeStack();
    EXPECT_NE(report(unexpected("a second later")), nullptr);
}

TEST_F(ErrorNoticeTest, TheActionShowsTheDetailsOrOpensTheRepairForADatabaseError)
{
    makeStack();
    ASSERT_NE(report(unexpected("bad index")), nullptr);
    ASSERT_TRUE(test_support::click("error.notice.action"));
    ASSERT_TRUE(test_support::waitUntil([&] { return dialogs->waiting() == 1; }));
    EXPECT_EQ(dialogs->asked().last().title, "Error");
    EXPECT_EQ(dialogs->asked().last().body, "std::logic_error: bad index");
    dialogs->answer();

    // Ten seconds is exactly enough for the next notice to be let through.
    clock.advance(10s);
    NoticeBar *bar = report(std::make_exception_ptr(SqliteError(11, "malformed")));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), L::t("rep.cant"));
    EXPECT_EQ(bar->findChild<QAbstractButton *>("error.notice.action")->text(), L::t("rep.title"));
    ASSERT_TRUE(test_support::click("error.notice.action"));
    DataRepairDialog *repair = nullptr;
    ASSERT_TRUE(test_support::waitUntil([&] { return (repair = test_support::openDialog<DataRepairDialog>()); }));
    auto *cause = repair->findChild<QWidget *>("repair.cause");
    EXPECT_TRUE(cause && cause->isVisible());
    repair->close();
}

TEST_F(ErrorNoticeTest, TheBarStaysUntilDismissed)
{
    makeStack();
    QPointer<NoticeBar> bar = report(unexpected("x"));
    ASSERT_TRUE(bar);
    clock.advance(60s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar && bar->isVisible());
    ASSERT_TRUE(test_support::click("error.notice.close"));
    // The closed bar is removed by a deferred delete, which has to be delivered before the pointer
    // can read null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bar.isNull());
}
