/*
 * Runs the app's start sequence against a temporary data folder and checks which root ends up in a
 * plain host window: the app with its login page, or the start-failure screen. Main::main is
 * handed a callback that puts a root into the host, so the tests read the outcome from
 * host.root(). Failures are provoked by a file lying where a folder has to be made, and a retry
 * succeeds once that file is gone. Main::quit, SyncService::connectivitySource and the dialogs in
 * use are shared by the whole process, so a test that replaces them with lambdas over its own
 * locals has to see them put back.
 */
#include "Main.h"
#include "RorodApp.h"
#include "StartFailedApp.h"
#include "core/AppPaths.h"
#include "core/Crash.h"
#include "core/L.h"
#include "core/PrefStore.h"
#include "net/Api.h"
#include "net/NetLog.h"
#include "support/CrashEntries.h"
#include "support/RootHost.h"
#include "support/RunTask.h"
#include "support/ScreenLook.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDataDir.h"
#include "support/Widgets.h"
#include "sync/ConnectivitySource.h"
#include "sync/SyncService.h"
#include "sync/SyncTrace.h"
#include "ui/DataRepairDialog.h"
#include "ui/DetailsBox.h"
#include "ui/Dialogs.h"
#include "ui/PageStack.h"
#include "ui/widgets.h"
#include "ui/RorodPage.h"
#include "ui_kit/QelPalette.h"
#include "ui_kit/QelTheme.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <gtest/gtest.h>

using test_support::runTask;

namespace {

// Its start() does nothing, so the sync service hears no link changes from the machine the tests
// run on.
class QuietLinks : public ConnectivitySource {
public:
    void start() override {}
};

// Counts the paints of widgets shown on screen.
class PaintCount : public QObject {
public:
    int shownPaints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sits on the application object and sees events of non-widgets too, so
        // isWidgetType() has to be tested before the cast.
        if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget *>(watched)->isVisible())
            ++shownPaints;
        // False lets the event travel on to its receiver; true would swallow the paint.
        return false;
    }
};

// The start sequence with the window it hands its root to.
class StartTest : public ::testing::Test {
protected:
    // The login page is a bare page known by its object name, which the tests look for on the
    // stack. The host is shown before any start, so a root placed in it can paint.
    void SetUp() override
    {
        RorodApp::loginPage = [] {
            auto *page = new RorodPage;
            page->setObjectName("login");
            return page;
        };
        SyncService::connectivitySource = [] { return std::make_unique<QuietLinks>(); };
        host.show();
    }
    // The source is shared by the process, and the link-order test sets one that captures its
    // locals by reference; left in place, it would refer to variables that are gone.
    void TearDown() override { SyncService::connectivitySource = nullptr; }

    // Serves starts that need no answer from the user on the way. The second-program test holds
    // the task itself, because it has to answer a dialog before the task can end.
    void startApp() { runTask(Main::main([this](QWidget *root) { host.setRoot(root); })); }

    // Where the data folder would go; a file there stops the first step.
    QString vendorFolder() const { return dir.root() + "/Orvane Soft"; }
    // Leaves an empty file at the path, so a folder of that name cannot be created there. A failed
    // ASSERT returns from this helper and not from the calling test.
    void block(const QString &path) const
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Null whenever the host holds another root, the app included; this and app() are how the
    // tests tell the two outcomes apart.
    StartFailedPage *failedPage() const
    {
        auto *failed = qobject_cast<StartFailedApp *>(host.root());
        return failed ? failed->page() : nullptr;
    }
    // Empty when there is no failure screen or no details box, so a contains() check on it fails
    // instead of reading through null.
    QString shownError() const
    {
        auto *details = failedPage() ? failedPage()->findChild<DetailsBox *>("start.details") : nullptr;
        return details ? details->text() : QString();
    }
    RorodApp *app() const { return qobject_cast<RorodApp *>(host.root()); }

    // Declared before host and therefore destroyed after it: the window goes while dir still
    // stands.
    test_support::TempDataDir dir;
    test_support::RootHost host;
};

}

TEST_F(StartTest, AStartBringsTheServicesUpAsTheDeviceWasLeftAndShowsTheLoginPage)
{
    // The preferences are written and PrefStore is reset before the start, so the language, theme
    // and mode checked below come from what was stored earlier.
    QDir().mkpath(dir.dataFolder());
    PrefStore::write("AppLang", QString("en"));
    PrefStore::write("qel.theme.device", QString("plum"));
    PrefStore::write("qel.mode.device", true);
    PrefStore::resetForTest();

    startApp();
    ASSERT_NE(app(), nullptr) << Crash::tail(6).join('\n').toStdString();
    EXPECT_EQ(app()->stack()->currentWidget()->objectName(), "login");
    EXPECT_EQ(widgets::appNav(), app()->stack());
    EXPECT_EQ(L::lang(), "en");
    EXPECT_EQ(app()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(QelTheme::current().id, "plum");
    EXPECT_TRUE(L::orvaneMode());
    EXPECT_FALSE(Api::buildNumber.isEmpty());
    EXPECT_EQ(NetLog::base(), "cloud");
    EXPECT_TRUE(Crash::notice && SyncService::messageHook);
    EXPECT_TRUE(test_support::crashLabels().isEmpty()) << test_support::crashLabels().join(',').toStdString();
    ASSERT_EQ(SyncTrace::lines().size(), 1);
    EXPECT_TRUE(SyncTrace::lines()[0].contains(QString::fromUtf8("استيراد بيانات تطبيق MAUI: none")));

    QPointer<QWidget> first = host.root();
    // Main::startApp() takes no callback, yet the new root must reach the host: the one given to
    // Main::main stays in use for later attempts.
    runTask(Main::startApp());
    // Objects given to deleteLater() go when their DeferredDelete event is delivered. Sending
    // those events now lets the QPointer show at once whether the old root was released.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "a new attempt puts a new root in place";
    ASSERT_NE(app(), nullptr);
    EXPECT_EQ(SyncTrace::lines().size(), 1) << "a finished import is not reported again";
}

TEST_F(StartTest, AStepThatThrowsShowsTheStartFailureScreenAndARetryAfterTheCauseIsGoneReachesTheLoginPage)
{
    // With a file named "Orvane Soft" in place, "Orvane Soft/Didov" cannot be created, so the
    // start fails at the data folder.
    block(vendorFolder());
    startApp();
    ASSERT_NE(failedPage(), nullptr);
    EXPECT_TRUE(test_support::shown("start.failed"));
    EXPECT_EQ(test_support::crashLabels(), QStringList({"Start"}));
    EXPECT_TRUE(shownError().contains("cannot create the data folder")) << shownError().toStdString();
    EXPECT_EQ(failedPage()->layoutDirection(), Qt::RightToLeft) << "it failed before the language was read: Arabic";
    EXPECT_EQ(widgets::appNav(), nullptr) << "no root page stack while it is up";

    ASSERT_TRUE(test_support::click("start.repair"));
    DataRepairDialog *repair = test_support::openDialog<DataRepairDialog>();
    ASSERT_NE(repair, nullptr);
    EXPECT_TRUE(repair->findChild<QWidget *>("repair.cause")->isVisible()) << "whatever kind of error stopped the start";
    EXPECT_EQ(repair->findChild<DetailsBox *>("repair.details")->text(), shownError());
    repair->close();

    QPointer<QWidget> failedRoot = host.root();
    ASSERT_TRUE(QFile::remove(vendorFolder()));
    ASSERT_TRUE(test_support::click("start.retry"));
    ASSERT_TRUE(test_support::waitUntil([&] { return app() != nullptr; }));
    EXPECT_EQ(app()->stack()->currentWidget()->objectName(), "login");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(failedRoot.isNull()) << "the start-failure screen is gone";
    // Still the single entry of the first attempt: the retry that succeeded added none.
    EXPECT_EQ(test_support::crashLabels(), QStringList({"Start"}));
}

TEST_F(StartTest, EachFailedRetryLeavesItsOwnEntryAndTheScreenShowsTheLatestError)
{
    block(vendorFolder());
    startApp();
    ASSERT_TRUE(test_support::click("start.retry"));
    ASSERT_NE(failedPage(), nullptr);
    ASSERT_TRUE(QFile::remove(vendorFolder()));
    ASSERT_TRUE(QDir().mkpath(vendorFolder()));
    // The obstacle moves one level down: the parent is now a real folder and a file takes the
    // place of the data folder itself. The third attempt therefore fails on another obstacle than
    // the first two.
    block(vendorFolder() + "/Didov");
    ASSERT_TRUE(test_support::click("start.retry"));
    ASSERT_NE(failedPage(), nullptr);
    EXPECT_EQ(test_support::crashLabels(), QStringList({"Start", "Start", "Start"}));
    EXPECT_TRUE(shownError().contains("Didov")) << shownError().toStdString();
    EXPECT_FALSE(failedPage()->busy()) << "the buttons are enabled again";
}

// Two programs on one data folder would each replace what the other writes: while another
// holds it, the start tells the user the data is in use and ends, having written nothing.
TEST_F(StartTest, ASecondProgramOnTheDataFolderSaysTheDataIsInUseAndEnds)
{
    QDir().mkpath(dir.dataFolder());
    PrefStore::write("AppLang", QString("en"));
    PrefStore::resetForTest();
    QProcess holder;
    holder.start(FOLDER_HOLDER, {});
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    // The helper process reports "held" once it has the folder. Starting before that line arrives
    // would be a race that either program could win.
    ASSERT_EQ(holder.readLine().trimmed(), "held");
    auto dialogs = std::make_shared<test_support::ScriptedDialogs>();
    Dialogs::use(dialogs);
    bool ended = false;
    // Records the request to quit instead of ending the test process.
    Main::quit = [&ended] { ended = true; };

    // The task is kept, not run to its end, because it stays suspended on the dialog until the
    // test answers it; runTask() below then takes it over by move.
    QCoro::Task<> start = Main::main([this](QWidget *root) { host.setRoot(root); });
    ASSERT_TRUE(test_support::waitUntil([&] { return dialogs->waiting() == 1; }));
    EXPECT_EQ(dialogs->asked().last().body, L::t("data.inUse"));
    EXPECT_EQ(app(), nullptr);
    EXPECT_FALSE(ended) << "the user reads it first";
    dialogs->answer();
    runTask(std::move(start));
    EXPECT_TRUE(ended);
    EXPECT_TRUE(SyncTrace::lines().isEmpty()) << "nothing ran past the folder's lock (the import tells of itself)";
    // End of input is the holder's signal to finish. Waiting for its exit keeps the folder from
    // being held beyond this test.
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(30000));
    // Main::quit still refers to the local flag, which is about to go out of scope.
    Main::resetForTest();
}

// Loading the platform's network information takes longer than the login page's first frame.
TEST_F(StartTest, TheSyncServiceFollowsTheLinksOnlyOnceTheRootHasPaintedOnScreen)
{
    // The value -1 means never reached. The passing value of linkedWhenHosted is 0, so starting it
    // at 0 would hide a callback that never ran.
    int linked = 0, linkedWhenHosted = -1, paintsWhenLinked = -1;
    PaintCount paints;
    // A filter on the application object sees the events of the other objects in its thread, so
    // paints count whichever widget gets them.
    QCoreApplication::instance()->installEventFilter(&paints);
    SyncService::connectivitySource = [&] {
        ++linked;
        paintsWhenLinked = paints.shownPaints;
        return std::make_unique<QuietLinks>();
    };
    runTask(Main::main([&](QWidget *root) {
        linkedWhenHosted = linked;
        host.setRoot(root);
    }));
    QCoreApplication::instance()->removeEventFilter(&paints);
    ASSERT_NE(app(), nullptr);
    // Together these fix the order: no source had been asked for when the root arrived, one was by
    // the end, and at least one paint on screen came before it.
    EXPECT_EQ(linkedWhenHosted, 0);
    EXPECT_EQ(linked, 1);
    EXPECT_GT(paintsWhenLinked, 0);
}

TEST_F(StartTest, SyncMessagesShowOverTheRootStackAndAreDroppedWithoutOne)
{
    startApp();
    ASSERT_NE(app(), nullptr);
    auto dialogs = std::make_shared<test_support::ScriptedDialogs>();
    Dialogs::use(dialogs);
    SyncService::messageHook("Warning", "Connection lost");
    ASSERT_TRUE(test_support::waitUntil([&] { return dialogs->waiting() == 1; }));
    EXPECT_EQ(dialogs->asked().last().title, "Warning");
    EXPECT_EQ(dialogs->asked().last().body, "Connection lost");
    dialogs->answer();

    // A plain widget replaces the app and the deferred delete takes the page stack with it, so the
    // next message has nowhere to show.
    host.setRoot(new QWidget);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NO_THROW(SyncService::messageHook("Warning", "again"));
    // Gives a wrongly queued dialog the chance to appear before the count is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs->asked().size(), 1);
}

TEST_F(StartTest, PicturesOfTheStartFailureScreenInArabicAndEnglish)
{
    for (const QString lang : {"ar", "en"}) {
        runTask(L::setLang(lang));
        // block() opens a file at this path for writing, which fails while a folder stands there.
        QDir(vendorFolder()).removeRecursively();
        // AppPaths remembers the data folder it has found. Without the reset a start could use the
        // remembered path and never meet the blocking file.
        AppPaths::resetForTest();
        block(vendorFolder());
        startApp();
        ASSERT_NE(failedPage(), nullptr);
        EXPECT_EQ(failedPage()->layoutDirection(), L::dir());
        ASSERT_TRUE(test_support::click("start.details.toggle"));
        // Lets the layout and paint events caused by opening the details run before the picture is
        // taken.
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
        test_support::saveShot(&host, "screen-shell-startfailed-" + lang);
        ASSERT_TRUE(QFile::remove(vendorFolder()));
    }
}
