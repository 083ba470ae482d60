/*
 * Tries out the screen-test fixture itself on a small page: the signed-in start, opening and
 * clicking, scripted dialogs and saved pictures. The page's button asks a question through a
 * coroutine and closes the page with the answer. That answer comes back as the value of the
 * pending open() call, which ties the dialog, page and stack together.
 */
#include "RorodApp.h"
#include "core/Crash.h"
#include "session/AppSession.h"
#include "support/ScreenTest.h"
#include "ui/PageHeader.h"
#include "ui/PrimaryButton.h"
#include "ui/RorodPage.h"
#include "ui/widgets.h"

#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A page that asks before it closes with the answer.
class AskingPage : public RorodPage {
public:
    AskingPage()
    {
        setHeader(new PageHeader({.title = "Asking"}));
        auto *button = new PrimaryButton("Close", "ask.close");
        // The click handler cannot await, so Crash::run keeps the coroutine alive and logs a
        // failure under the page's name.
        connect(button, &QAbstractButton::clicked, this, [this] { Crash::run(closeAfterAsking(), "AskingPage"); });
        setBody(button);
    }

private:
    QCoro::Task<> closeAfterAsking()
    {
        // The page can be deleted while the question is open. The coroutine then resumes with a
        // null pointer and must not touch this.
        QPointer<AskingPage> self(this);
        const bool yes = co_await widgets::ask(this, "Close?", "Really?");
        if (self)
            widgets::pop(this, yes);
    }
};

class ScreenHarness : public test_support::ScreenTest {};

}

TEST_F(ScreenHarness, StartsSignedInOnTheRootAndDrivesAPageAndItsDialogs)
{
    EXPECT_TRUE(AppSession::hasSession());
    EXPECT_EQ(AppSession::scope(), "demo:admin");
    ASSERT_NE(root(), nullptr);
    EXPECT_EQ(top()->objectName(), "login");

    auto opened = open(new AskingPage);
    ASSERT_TRUE(waitFor("ask.close"));
    ASSERT_TRUE(click("ask.close"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    EXPECT_EQ(dialogs().asked().last().body, "Really?");
    EXPECT_EQ(dialogs().asked().last().yes, "Yes");
    answer(true);
    // The scripted true travels through ask() and pop() and ends the pending open() with that
    // value.
    ASSERT_TRUE(opened.wait());
    EXPECT_EQ(opened.value(), true);
    EXPECT_EQ(top()->objectName(), "login");
}

TEST_F(ScreenHarness, SavesPicturesNamedByAreaScreenAndLanguage)
{
    QTemporaryDir artifacts;
    // The variable belongs to the whole process, so its value is kept and put back as soon as the
    // picture is saved.
    const QByteArray kept = qgetenv("QEL_ARTIFACTS");
    qputenv("QEL_ARTIFACTS", artifacts.path().toUtf8());
    useLang("ar");
    EXPECT_EQ(root()->layoutDirection(), Qt::RightToLeft);
    const QString path = savePicture("shell", "harness");
    qputenv("QEL_ARTIFACTS", kept);
    EXPECT_EQ(QFileInfo(path).fileName(), "screen-shell-harness-ar.png");
    EXPECT_TRUE(QFileInfo(path).size() > 0);
}
