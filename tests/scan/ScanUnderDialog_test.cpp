/*
 * Plays a scan into the window of an open dialog and checks that the dialog is left as it was and
 * the page below gets the code once the dialog has closed. Keys go through the simulated keyboard
 * to the dialog's window, with the fake clock setting the gap before each one: 10 ms for the
 * scanner, 2 s for a person. The page sorts codes by whether it was current on arrival, so a code
 * handed on too early shows up in dropped.
 */
#include "core/L.h"
#include "data/Settings.h"
#include "scan/ScanTarget.h"
#include "scan/ScanTargets.h"
#include "scan/Scanner.h"
#include "support/FakeClock.h"
#include "support/Pending.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"
#include "support/Widgets.h"
#include "ui/BoxRorod.h"
#include "ui/KitDialog.h"
#include "ui/PageStack.h"
#include "ui/PromptDialog.h"
#include "ui/widgets.h"
#include "KeyboardSim.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace scan_test;
using test_support::openDialog;
using test_support::Pending;
using test_support::runTask;
using test_support::waitUntil;

namespace {

// A scan page as the real ones are: a code that arrives while a dialog
// stands over it is not for it, and it drops the code.
class ScanPage : public QWidget, public ScanTarget {
public:
    QStringList taken;
    QStringList dropped;

    // The page asks whether it is current when the code arrives, not when it was scanned, so an
    // empty dropped list proves that the code was held back until the dialog had gone.
    QCoro::Task<> onHardwareScan(QString code) override
    {
        (PageStack::isCurrent(this) ? taken : dropped) << code;
        co_return;
    }
};

const QString code = QStringLiteral("4006381333931");

class ScanUnderDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        runTask(Settings::init());
        runTask(L::setLang(QStringLiteral("en")));
        page.resize(600, 400);
        page.show();
        // Both the page here and each dialog later must be active first, since keys sent to a
        // window go on to the widget that has the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        runTask(Scanner::init());
        ScanTargets::attach(&page);
    }

    KitDialog *activeDialog() const
    {
        KitDialog *open = nullptr;
        // The dialog may open a little after the call that asks for it, so poll for it. These are
        // EXPECTs because ASSERT cannot return from a function with a result; callers check for
        // null.
        EXPECT_TRUE(waitUntil([&] { return (open = openDialog<KitDialog>()) != nullptr; }));
        EXPECT_TRUE(open && QTest::qWaitForWindowActive(open));
        return open;
    }

    // The scanner types the code fast and ends it with Enter.
    void scan(QWindow *window)
    {
        scan_test::Keyboard keyboard(window);
        // 13 digits and the Enter, 10 ms apart, so the Enter comes 130 ms after the first digit.
        for (const QChar c : code) {
            clock.advance(10ms);
            keyboard.tap(us(c));
        }
        clock.advance(10ms);
        keyboard.tap(enter);
    }

    // A person, a while later.
    void tapKey(QWindow *window, const Stroke &stroke)
    {
        clock.advance(2s);
        scan_test::Keyboard(window).tap(stroke);
    }

    test_support::TempDataDir dir;
    test_support::FakeClock clock;
    ScanPage page;
};

}

TEST_F(ScanUnderDialog, ACodeScannedOverAMessageWaitsForItAndEnterOrSpaceStillCloseIt)
{
    for (const Stroke &closing : {enter, us(u' ')}) {
        Pending<void> message(widgets::showMessage(&page, "", "Saved"));
        KitDialog *dialog = activeDialog();
        ASSERT_NE(dialog, nullptr);
        scan(dialog->windowHandle());
        // Gives a code that was not held back the chance to reach the page before the checks.
        QCoreApplication::processEvents();
        EXPECT_FALSE(message.done()) << "the scan's Enter does not press the dialog's button";
        EXPECT_TRUE(page.taken.isEmpty() && page.dropped.isEmpty()) << "the code waits while the dialog is open";

        tapKey(dialog->windowHandle(), closing);
        ASSERT_TRUE(message.wait());
        ASSERT_TRUE(waitUntil([&] { return !page.taken.isEmpty(); }, 2s));
        EXPECT_EQ(page.taken, QStringList{code});
        EXPECT_TRUE(page.dropped.isEmpty());
        page.taken.clear();
        clock.advance(1s); // the same code again is a new read
    }
}

TEST_F(ScanUnderDialog, ACodeScannedIntoAPromptIsNotTypedThereAndReachesThePageAfterIt)
{
    Pending<std::optional<QString>> asked(widgets::promptText(&page, "Note", "A note for the sale", "note"));
    KitDialog *dialog = activeDialog();
    ASSERT_NE(dialog, nullptr);
    auto *prompt = qobject_cast<PromptDialog *>(dialog);
    ASSERT_NE(prompt, nullptr);
    // Without the focus in the field the scan would not be typed there, and the check that the
    // field is put back would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == prompt->field()->editor(); }));

    scan(dialog->windowHandle());
    EXPECT_EQ(prompt->field()->text(), "") << "the field is put back as it was";
    QCoreApplication::processEvents();
    EXPECT_FALSE(asked.done()) << "the scan's Enter does not answer the prompt";

    // Typed 2 s apart, so these keys stay in the field and form the answer.
    for (const QChar c : QStringLiteral("ok"))
        tapKey(dialog->windowHandle(), us(c));
    tapKey(dialog->windowHandle(), enter);
    ASSERT_TRUE(asked.wait());
    EXPECT_EQ(asked.value(), std::optional<QString>("ok"));
    ASSERT_TRUE(waitUntil([&] { return !page.taken.isEmpty(); }, 2s));
    EXPECT_EQ(page.taken, QStringList{code});
    EXPECT_TRUE(page.dropped.isEmpty());
}
