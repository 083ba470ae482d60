#pragma once

#include "support/FakeServerTest.h"
#include "support/Pending.h"
#include "support/RootHost.h"
#include "support/ScriptedDialogs.h"
#include "support/Widgets.h"

#include <QPointer>
#include <QStringList>
#include <memory>

class RorodApp;

namespace test_support {

// The whole program for a screen test, in one fixture:
//   - a fresh data folder and the fake company server over loopback, the
//     connection pointed at it (local mode);
//   - the texts in English, and the real start sequence (Main::main: the
//     kit's fonts, the error routes, the crash notice, every service) showing
//     the real root (RorodApp) in a window of the program's size, offscreen;
//     its first page is a stand-in login page ("login"), so a screen's test
//     sees no request of the login page's own (its tests open the real one);
//   - signed in online as the demo company's "admin" through the services
//     (the session set as the login page sets it);
//   - the standard dialogs scripted: widgets::ask and the others are recorded
//     in dialogs() and wait for answer();
//   - the network links a stand-in that only linksChanged() moves.
// The palette is the device's ("navy" on a fresh folder); QelTheme::use
// changes it. An exception out of an event handler reaches the crash log only
// in a test program whose main makes a RorodApplication (tests/app does).
//
//   class PosScreen : public test_support::ScreenTest {};
//   TEST_F(PosScreen, SavesASale) {
//       auto opened = open(new PosPage(22, 1));
//       ASSERT_TRUE(waitFor("pos.search"));
//       type("pos.search", "rice");
//       click("pos.save");
//       answer(true);                        // the confirmation
//       EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), 1);
//       savePicture("sales", "pos");         // screen-sales-pos-en.png
//   }
class ScreenTest : public FakeServerTest {
protected:
    // How long a scene of thousands of rows waits for what it drives to show, on a loaded machine.
    static constexpr std::chrono::seconds sceneBound{60};

    void SetUp() override;
    void TearDown() override;

    // Signs in again (online) as another demo user; fails the test when refused.
    void signInAs(const QString &user, const QString &password);
    // Texts and direction in "ar", "en" or "fr"; the root and the open pages turn with them.
    void useLang(const QString &lang);
    // Fires a change of the network links as the platform would ("wifi", "none").
    void linksChanged(const QStringList &kinds);

    // Opens the page over the top page, as a screen opens another; the handle
    // tells when it closed and with what value.
    Pending<QVariant> open(QWidget *page);
    RorodApp *root() const;
    // The page on top of the root stack.
    QWidget *top() const;

    // Controls by objectName, in the window and in every dialog over it.
    template <typename W = QWidget>
    W *find(const QString &name) const
    {
        return shown<W>(name);
    }
    // Waits with a bound until the control is shown; false when it never was.
    bool waitFor(const QString &name, std::chrono::milliseconds bound = std::chrono::seconds(10)) const;
    bool click(const QString &name) const { return test_support::click(name); }
    bool type(const QString &name, const QString &text) const { return test_support::type(name, text); }
    bool waitUntil(const std::function<bool()> &condition,
                   std::chrono::milliseconds bound = std::chrono::seconds(10)) const
    {
        return test_support::waitUntil(condition, bound);
    }

    // The scripted dialogs: what was asked, and the answers.
    ScriptedDialogs &dialogs() const { return *dialogs_; }
    // Answers the dialog waiting now, or the next one asked.
    void answer(const QVariant &value = {}) const { dialogs_->answer(value); }

    // Lets pending layout and paint work run, as the event loop would before the next frame.
    void settle() const;
    // Waits with a bound for the condition, then settles; false when it never held.
    bool settleUntil(const std::function<bool()> &done, std::chrono::milliseconds bound = std::chrono::seconds(10)) const
    {
        if (!waitUntil(done, bound))
            return false;
        settle();
        return true;
    }
    // Saves the window (or the widget given, a dialog say), settled, as
    // screen-<area>-<name>-<lang>.png under $QEL_ARTIFACTS; the path, or empty.
    QString savePicture(const QString &area, const QString &name, QWidget *widget = nullptr) const;

    RootHost host;

private:
    class Links;
    // Every listener made so far (the sync service's, a login page's); gone ones drop out.
    QList<QPointer<Links>> links_;
    std::shared_ptr<ScriptedDialogs> dialogs_;
};

}
