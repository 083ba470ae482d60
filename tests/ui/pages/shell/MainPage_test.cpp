/*
 * Exercises the home page end to end against a scripted fake server: its tiles, palette, sync bar,
 * heartbeat, logout, menu and auto refresh switch. A test prepares the session, makers or settings
 * first, then opens the home page, acts through clicks, queued visits or an advanced clock, and
 * waits until the asynchronous result shows up on screen or in the server's request counts. State
 * lives partly outside the page, in the session, the sync service, the local store and the theme,
 * so what is set before opening decides what the page shows. Answers are delayed where a test has
 * to look at a state that would otherwise pass too quickly.
 */
#include "HomeFixture.h"

#include "core/Crash.h"
#include "core/L.h"
#include "net/Api.h"
#include "net/LoginResponse.h"
#include "net/UserInfo.h"
#include "support/ScreenLook.h"
#include "ui/IcText.h"
#include "ui/KitButton.h"
#include "ui/KitSwitch.h"
#include "ui/LineProgress.h"
#include "ui/PageHeader.h"
#include "ui/ThemeChoice.h"
#include "ui/pages/shell/DataCard.h"
#include "ui/pages/shell/Heartbeat.h"
#include "ui/pages/shell/HomeScreens.h"
#include "ui/pages/shell/HomeTileCard.h"
#include "ui/pages/shell/SyncBar.h"
#include "ui/pages/shell/TileGrid.h"
#include "ui/pages/vouchers/TakePayPage.h"
#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/QelPalette.h"
#include "ui_kit/QelTheme.h"

#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using fake::Answer;
using test_support::runTask;

namespace {

class HomePage : public test_support::HomeFixture {
protected:
    // Collects object names in grid order, so comparing the result with a list checks the order of
    // the tiles as well as which ones exist.
    QStringList tileKeys() const
    {
        QStringList keys;
        for (QWidget *tile : home->tileGrid()->tiles())
            keys << tile->objectName();
        return keys;
    }

    // The demo representative, whose modules are closed.
    static void signInRep()
    {
        // The assertion guards the dereference below. Being fatal only inside this helper, it
        // returns from the helper and marks the test as failed, but the calling test carries on.
        const auto reply = runTask(Api::login("demo", "rep1", "1111", "77"));
        ASSERT_TRUE(reply && reply->ok());
        AppSession::signIn(*reply, "demo", "rep1", false);
    }

    // Counts requests since the server began counting, so tests that care about beats take a
    // baseline first and compare against that.
    int pings() const { return server.countOf("Mobile/Ping"); }

    // Cards move to a new palette's colours over a short animation.
    bool coloursSettled() const
    {
        for (const CoatCard *card : host.findChildren<CoatCard *>()) {
            // A look may carry no fill function; such a card is expected to show the default coat
            // colour. One card still on its way to its target makes the whole answer false, so
            // this is meant to be polled.
            const QColor target = card->look().fill ? card->look().fill() : C::coat();
            if (card->shownFill() != target)
                return false;
        }
        return true;
    }

    // Stays null until a test assigns the result of openHome(), because several tests must change
    // the session or the screen makers before the page is built.
    MainPage *home = nullptr;
};

// Shared by the eviction tests, which copy it when they need a delay so that this constant keeps
// answering at once.
const Answer evicted = Answer::json(R"({"ok":true,"Evicted":true})");

}

TEST_F(HomePage, ShowsTheUserTheTilesTheServerAllowsWithScreensNotBuiltYetFaded)
{
    // Must happen before the page opens, so that the ledger tile is built without a maker.
    HomeScreens::current().ledger = nullptr;
    home = openHome();
    EXPECT_EQ(home->header()->title(), AppSession::user().storeName());
    ASSERT_TRUE(waitFor("tile.srv")) << "the admin is a technician: the tile comes with the profile";
    // The full list is compared only after tile.srv has arrived; an earlier check could see the
    // grid without its last entry.
    EXPECT_EQ(tileKeys(), (QStringList{"tile.sale.11", "tile.sale.12", "tile.saleRet.13", "tile.order.14", "tile.take",
                                       "tile.pay", "tile.transfer", "tile.ledger", "tile.customers", "tile.matbal",
                                       "tile.jard", "tile.visits", "tile.dash", "tile.serialDash", "tile.serialRep",
                                       "tile.dailyMoves", "tile.srv"}));
    EXPECT_EQ(server.countOf("Service/TechProfile"), 1);

    auto *ledger = find<HomeTileCard>("tile.ledger");
    ASSERT_NE(ledger, nullptr);
    EXPECT_FALSE(ledger->isEnabled()) << "a screen without a maker";
    // The fade is not a property of the card but the opacity of the CardLook installed as its
    // graphics effect, hence the cast.
    EXPECT_DOUBLE_EQ(static_cast<CardLook *>(ledger->graphicsEffect())->opacity(), CoatCard::fadedOpacity);
    // A click on a disabled tile reports false, and the next check confirms that no page was
    // pushed.
    EXPECT_FALSE(click("tile.ledger"));
    EXPECT_EQ(top(), home);

    ASSERT_TRUE(click("tile.sale.12"));
    // top() is tested for null before its name is read, since the condition is polled while pages
    // are changing.
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == "pos.page"; }));
    ASSERT_TRUE(waitFor("back"));
    click("back");
    ASSERT_TRUE(waitUntil([&] { return top() == home; }));

    ASSERT_TRUE(click("tile.dash"));
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == "dash"; }));
    ASSERT_TRUE(waitFor("back"));
    click("back");
    ASSERT_TRUE(waitUntil([&] { return top() == home; }));
}

TEST_F(HomePage, StockSerialAndVisitTilesOpenTheirScreensAndComeBackHome)
{
    home = openHome();
    // Pairs each tile key with the object name of the page it must open.
    const struct {
        const char *tile;
        const char *page;
    } cases[] = {{"tile.jard", "jr.page"}, {"tile.serialDash", "sn.page"}, {"tile.serialRep", "sr.page"},
                   {"tile.visits", "vis.page"}, {"tile.srv", "srv.visits"}};
    for (const auto &c : cases) {
        ASSERT_TRUE(waitFor(c.tile));
        EXPECT_TRUE(find(c.tile)->isEnabled()) << c.tile;
        ASSERT_TRUE(click(c.tile)) << c.tile;
        ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == c.page; })) << c.tile;
        // Popping directly keeps the loop independent of how each screen offers its way back.
        widgets::pop(top());
        ASSERT_TRUE(waitUntil([&] { return top() == home; })) << c.tile;
    }
}

TEST_F(HomePage, TheReceiptAndPaymentTilesOpenTheVoucherOfTheirKind)
{
    home = openHome();
    // The number is the tp value the opened voucher must carry: 7 from tile.take and 8 from
    // tile.pay. Both tiles open the same page class, so the type alone would not tell them apart.
    for (const auto &[tile, tp] : {std::pair{"tile.take", 7}, std::pair{"tile.pay", 8}}) {
        ASSERT_TRUE(waitFor(tile));
        ASSERT_TRUE(click(tile)) << tile;
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<TakePayPage *>(top()); })) << tile;
        auto *voucher = qobject_cast<TakePayPage *>(top());
        EXPECT_EQ(voucher->state().tp, tp);
        // The voucher number arrives after the page is shown. Waiting for it proves that loading
        // got that far before the page is popped.
        ASSERT_TRUE(waitUntil([&] { return !voucher->state()._number.isEmpty(); })) << tile;
        widgets::pop(voucher);
        ASSERT_TRUE(waitUntil([&] { return top() == home; })) << tile;
    }
}

TEST_F(HomePage, OpensInTheUsersOwnPalette)
{
    // Night is chosen under the first user and teal under the representative. Signing in as admin
    // again leaves teal in force, so the later change to night can only come from opening the home
    // page.
    runTask(ThemeChoice::choose(&QelPalette::night));
    signInRep();
    runTask(ThemeChoice::choose(&QelPalette::teal));
    signInAs("admin", "1234");
    ASSERT_EQ(QelTheme::current().id, "teal") << "the last user's palette stands before the home page";
    home = openHome();
    ASSERT_TRUE(waitUntil([&] { return home->header()->isVisible(); }));
    EXPECT_EQ(QelTheme::current().id, "night");

    // White is put in force and the remembered choice reset, so night can only come back by being
    // read from the device's stored setting.
    QelTheme::use(QelPalette::white);
    ThemeChoice::resetForTest();
    runTask(ThemeChoice::loadDevice());
    EXPECT_EQ(QelTheme::current().id, "night") << "the device now starts in it too";
}

TEST_F(HomePage, ARepresentativeWhoseModulesAreClosedSeesOnlyWhatNeedsNoModule)
{
    signInRep();
    home = openHome();
    ASSERT_TRUE(waitFor("tile.srv"));
    EXPECT_EQ(tileKeys(), (QStringList{"tile.visits", "tile.dash", "tile.serialDash", "tile.serialRep", "tile.dailyMoves",
                                       "tile.srv"}));
}

TEST_F(HomePage, ColumnsFollowTheWidthOfTheWindowInBothDirections)
{
    home = openHome();
    ASSERT_TRUE(waitFor("tile.srv"));
    for (const char *lang : {"en", "ar"}) {
        useLang(lang);
        // The first pair names its type in full, which lets the other entries be bare braces.
        for (const auto &[width, columns] : {std::pair{500, 2}, {1000, 3}, {1700, 5}}) {
            host.resize(width, 720);
            const TileGrid *grid = home->tileGrid();
            // A width of 28 is lost to the side padding. Resizing takes effect through the event
            // loop, so the measurements wait until the grid has its new width.
            ASSERT_TRUE(waitUntil([&] { return grid->width() == width - 28; }))
                << lang << " " << width << ": the scroll bar stands in the side padding, not in the tiles' width";
            QCoreApplication::processEvents();
            EXPECT_EQ(grid->columns(), columns);
            // Each column gets an equal box and the tile is 10 narrower than it. At a window width
            // of 500 the grid is 472, a box is 236 and a tile 226; at 1700 a box is 334.4, which
            // is why the check allows a rounding difference of 1.
            const qreal box = qreal(width - 28) / columns;
            const QList<QWidget *> &tiles = grid->tiles();
            for (int i = 0; i < columns; ++i) {
                EXPECT_NEAR(tiles[i]->width(), box - 10, 1) << lang << " " << width;
                EXPECT_EQ(tiles[i]->y(), tiles[0]->y());
            }
            // The tile at index columns is the first one of the second row, so the grid needs more
            // tiles than columns.
            EXPECT_GT(tiles[columns]->y(), tiles[0]->y()) << "the next row starts after " << columns;
            const bool rtl = L::dir() == Qt::RightToLeft;
            // The gap is measured from the right edge in right-to-left layouts. QRect::right() is
            // the last pixel inside the rectangle, hence the extra 1: in a grid 472 wide, a first
            // tile whose right() is 466 leaves 472 - 466 - 1 = 5.
            const int startGap = rtl ? grid->width() - tiles[0]->geometry().right() - 1 : tiles[0]->x();
            EXPECT_EQ(startGap, 5) << lang << ": the first tile stands at the reading start";
        }
    }
    host.resize(1280, 720);
}

TEST_F(HomePage, SyncBarTellsPendingOfflineAndRefreshingApart)
{
    home = openHome();
    SyncBar *bar = home->syncBar();
    EXPECT_FALSE(bar->isVisible()) << "online, idle and nothing pending: no bar";

    queueVisit("one");
    ASSERT_TRUE(waitUntil([&] { return bar->isVisible(); }));
    EXPECT_EQ(bar->text(), "Transactions pending sync: 1");
    EXPECT_EQ(bar->fill(), C::amber());

    queueVisit("two");
    queueVisit("three");
    // Offline takes precedence over the plain pending text, but the count is still appended; with
    // three visits queued it is 3.
    SyncService::wentOffline();
    EXPECT_EQ(bar->text(), QString("Offline mode — transactions are saved on the device") +
                               L::f("main.pendingShort", {3}));
    EXPECT_EQ(bar->fill(), QColor::fromRgba(0xFFC2372F));
    EXPECT_TRUE(bar->chip()->isEnabled());

    // Clears the offline and pending states by hand, so that refreshing is the only reason left
    // for the bar to show.
    AppSession::setOffline(false);
    for (const PendingOp &op : runTask(LocalStore::pending(AppSession::scope())))
        runTask(LocalStore::deleteOp(op.id));
    // Holds the refresh at its stamp request long enough for the checks below, and so must be
    // scripted before the refresh starts.
    server.script("Mobile/CatalogStamp", Answer::delayed(1500));
    // Starts the refresh without waiting for its end, unlike runTask, so the test can look at the
    // page while it runs.
    Crash::run(SyncService::refreshCache(), "test");
    // The operations were deleted straight from the store, so the count has to be read again
    // before the bar can forget them.
    runTask(SyncService::refreshPending());
    ASSERT_TRUE(SyncService::refreshing());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->fill(), C::accent());
    EXPECT_EQ(bar->text(), QString("Updating offline data... %1%").arg(SyncService::warmPercent()));
    EXPECT_TRUE(home->dataCard()->progress()->isVisible());
    EXPECT_TRUE(home->dataCard()->warmLine()->source().startsWith("Downloading offline data "));
    EXPECT_EQ(home->dataCard()->warmLine()->painter().style.color, C::ink());

    ASSERT_TRUE(waitUntil([] { return !SyncService::refreshing(); }, std::chrono::seconds(60)));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(home->dataCard()->progress()->isVisible());
    // The count is of the download's steps, not of the catalogue's items.
    EXPECT_TRUE(home->dataCard()->warmLine()->source().startsWith(
        QString::fromUtf8("✓ Offline data fully downloaded (%1 steps) ").arg(SyncService::lastFullSteps())))
        << home->dataCard()->warmLine()->source().toStdString();
    EXPECT_EQ(home->dataCard()->warmLine()->painter().style.color, C::okText());
}

TEST_F(HomePage, CoveredByAnotherPageItCatchesUpWithTheSyncStateWhenShownAgain)
{
    home = openHome();
    auto *sale = new QLabel("sale");
    // The task completes only when the pushed page is popped, so it is kept here and awaited after
    // the pop.
    QCoro::Task<QVariant> covering = widgets::push(home, sale);
    ASSERT_TRUE(waitUntil([&] { return top() == sale; }));

    queueVisit("one");
    queueVisit("two");
    QCoreApplication::processEvents();
    // isHidden() looks at the bar's own flag. isVisible() would be false anyway under a covering
    // page and would prove nothing.
    EXPECT_TRUE(home->syncBar()->isHidden()) << "nothing is redrawn under the sale";

    widgets::pop(sale);
    runTask(std::move(covering));
    ASSERT_TRUE(waitUntil([&] { return top() == home; }));
    EXPECT_TRUE(home->syncBar()->isVisible());
    EXPECT_EQ(home->syncBar()->text(), "Transactions pending sync: 2");
}

TEST_F(HomePage, SyncNowShowsTheOutcomeAndIsInertWhileACycleRuns)
{
    home = openHome();
    EXPECT_EQ(home->dataCard()->warmLine()->source(), "Offline data not downloaded yet, tap Load");
    queueVisit("to send");
    // The slow ping keeps the cycle running while the bar's text and the disabled chip are
    // checked.
    server.script("Mobile/Ping", Answer::delayed(1500));
    ASSERT_TRUE(click("main.syncnow"));
    ASSERT_TRUE(waitUntil([] { return SyncService::syncing(); }));
    SyncBar *bar = home->syncBar();
    EXPECT_EQ(bar->text(), QString::fromUtf8("Syncing with the server…"));
    EXPECT_FALSE(bar->chip()->isEnabled()) << "no second cycle from the chip";

    // The outcome dialog waits for an answer, which the test gives below; the single queued visit
    // is the 1 in its text.
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    EXPECT_EQ(dialogs().asked().last().title, "Sync");
    EXPECT_EQ(dialogs().asked().last().body, L::f("svc.syncSent", {1}));
    answer();
    EXPECT_EQ(server.countOf("Mobile/VisitSave"), 1);
    ASSERT_TRUE(waitUntil([] { return !SyncService::syncing() && SyncService::pendingCount() == 0; }));
    // Syncing and refreshing are separate states: the refresh may go on after the cycle has ended,
    // and the bar hides only once both are over.
    ASSERT_TRUE(waitUntil([] { return !SyncService::refreshing(); }, std::chrono::seconds(60)))
        << "the manual synchronisation refreshes the offline data too";
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(HomePage, HeartbeatPingsOnlineEvery45SecondsAndLetsTheHourlyRefreshStart)
{
    // The automatic refresh has to be on before the first beat, or the beat would have no refresh
    // to start.
    SyncService::setAutoEnabled(true);
    home = openHome();
    // Pings sent while the page was opening are left out by counting from here.
    const int before = pings();
    advance(44);
    QCoreApplication::processEvents();
    EXPECT_EQ(pings(), before) << "nothing before the first 45 seconds";
    advance(1);
    ASSERT_TRUE(waitUntil([&] { return pings() == before + 1; }));
    ASSERT_TRUE(waitUntil([&] { return server.countOf("Mobile/CatalogStamp") == 1; }))
        << "no refresh has run in this run yet, so the beat starts one";
    ASSERT_TRUE(waitUntil([] { return !SyncService::refreshing(); }, std::chrono::seconds(60)));
    // This brings the clock to 90 seconds: a second ping is due, but the stamp count must stay at
    // 1.
    advance(45);
    ASSERT_TRUE(waitUntil([&] { return pings() == before + 2; }));
    EXPECT_EQ(server.countOf("Mobile/CatalogStamp"), 1) << "the last refresh is less than an hour old";
    EXPECT_FALSE(AppSession::offline());
}

TEST_F(HomePage, OfflineHeartbeatTriesASynchronisationAtEveryTick)
{
    home = openHome();
    queueVisit("made offline");
    SyncService::wentOffline();
    // One tick is enough to send the queued visit, with no click on the sync button.
    advance(45);
    ASSERT_TRUE(waitUntil([&] { return server.countOf("Mobile/VisitSave") == 1; }));
    ASSERT_TRUE(waitUntil([] { return !SyncService::syncing(); }));
    EXPECT_FALSE(AppSession::offline()) << "the server answered: the session is online again";
    EXPECT_EQ(SyncService::pendingCount(), 0);
    EXPECT_EQ(dialogs().asked().size(), 0) << "the beat shows no outcome";
}

TEST_F(HomePage, ANetworkFaultOfThePingMarksTheSessionOffline)
{
    home = openHome();
    // The connection is cut before any header arrives, so the ping ends in a network fault and not
    // in an answer from the server.
    server.script("Mobile/Ping", Answer::resetBeforeHeaders(), 50);
    advance(45);
    ASSERT_TRUE(waitUntil([] { return AppSession::offline(); }));
    EXPECT_TRUE(AppSession::hasSession());
    // The session can turn offline before the beat has finished, so its end is awaited before the
    // running state is checked.
    ASSERT_TRUE(waitUntil([&] { return !home->heartbeat()->isBeating(); }));
    EXPECT_TRUE(home->heartbeat()->isRunning()) << "the heartbeat goes on offline";
    EXPECT_TRUE(home->syncBar()->isVisible());
    server.clearScripts();
}

TEST_F(HomePage, ABeatThatTakesLongerThanATickSkipsTheTicksInBetween)
{
    home = openHome();
    const int before = pings();
    server.script("Mobile/Ping", Answer::delayed(1500));
    advance(45);
    ASSERT_TRUE(home->heartbeat()->isBeating());
    advance(45);
    // The clock now stands at 100 seconds. Once the slow beat ends, the count must still be one
    // above the baseline: the missed tick is dropped, not made up for afterwards. Another 35
    // seconds reach 135, showing that ticks keep their original 45-second rhythm and are not
    // counted from the end of the beat.
    advance(10);
    ASSERT_TRUE(waitUntil([&] { return !home->heartbeat()->isBeating(); }));
    EXPECT_EQ(pings(), before + 1) << "the tick at 90 s came while the first beat ran";
    advance(35);
    ASSERT_TRUE(waitUntil([&] { return pings() == before + 2; })) << "the tick at 135 s beats again";
}

TEST_F(HomePage, AnEvictionShowsOneMessageAndReturnsToLoginOnce)
{
    home = openHome();
    const int before = pings();
    // The delay lets the second tick fall while the first ping is still unanswered. The undelayed
    // eviction scripted next would meet any further ping, so a second beat could not go unnoticed.
    server.script("Mobile/Ping", Answer(evicted).withDelay(1500));
    server.script("Mobile/Ping", evicted);
    advance(45);
    advance(45);
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    EXPECT_FALSE(AppSession::hasSession()) << "the session ends before the user reads why";
    EXPECT_EQ(dialogs().asked().last().title, "Session ended");
    EXPECT_EQ(dialogs().asked().last().body, "A newer sign-in with the same user took over from another device");
    EXPECT_FALSE(home->heartbeat()->isRunning());
    // Time for two more ticks passes while the message is still open; the heartbeat has stopped,
    // so the ping count must not move.
    advance(90);
    QCoreApplication::processEvents();
    EXPECT_EQ(pings(), before + 1);
    answer();
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == "login"; }));
    // One page on the stack means that login replaced the home page and there is nothing to go
    // back to.
    EXPECT_EQ(widgets::appNav()->pages().size(), 1);
    EXPECT_EQ(dialogs().asked().size(), 1);
}

TEST_F(HomePage, AnEvictionAnsweredAfterTheHomeClosedOnlyEndsTheSession)
{
    home = openHome();
    server.script("Mobile/Ping", Answer(evicted).withDelay(800));
    advance(45);
    ASSERT_TRUE(home->heartbeat()->isBeating());
    // The home page is dropped while its ping is in flight. From here on the test must not touch
    // home and watches only the session and the dialogs.
    widgets::appNav()->resetTo(new QLabel("elsewhere"));
    ASSERT_TRUE(waitUntil([] { return !AppSession::hasSession(); }));
    QCoreApplication::processEvents();
    // The title is read only when a dialog was recorded, because last() needs a non-empty list.
    EXPECT_EQ(dialogs().asked().size(), 0) << (dialogs().asked().isEmpty() ? "" : dialogs().asked().last().title.toStdString());
}

TEST_F(HomePage, WithoutASessionTheHomeGoesBackToLoginAndStartsNoHeartbeat)
{
    // Signing out comes before opening, so the page starts without a session.
    AppSession::signOut();
    home = openHome();
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == "login"; }));
    const int before = pings();
    // Long enough for two ticks, had a heartbeat been started.
    advance(90);
    QCoreApplication::processEvents();
    EXPECT_EQ(pings(), before);
}

TEST_F(HomePage, LogoutNamesWhatStaysPendingAndSignsOutOnTheServer)
{
    home = openHome();
    queueVisit("a");
    queueVisit("b");
    ASSERT_TRUE(click("main.logout"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    EXPECT_EQ(dialogs().asked().last().kind, "ask");
    EXPECT_EQ(dialogs().asked().last().title, "Logout");
    EXPECT_EQ(dialogs().asked().last().body, "End this session?" + L::f("main.logoutPending", {2}));
    answer(false);
    // Lets the logout task take in the refusal before the page and session are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(top(), home) << "no keeps the session";
    EXPECT_TRUE(AppSession::hasSession());

    // Taken just before the confirmed logout, so the drop by one belongs to that logout alone.
    const int sessions = server.liveSessions();
    ASSERT_TRUE(click("main.logout"));
    answer(true);
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == "login"; }));
    EXPECT_EQ(server.countOf("Mobile/Logout"), 1);
    EXPECT_EQ(server.liveSessions(), sessions - 1);
    EXPECT_FALSE(AppSession::hasSession());
    // The scope is written out because nobody is signed in any more to take it from.
    EXPECT_EQ(runTask(LocalStore::pending("demo:admin")).size(), 2) << "pending operations wait for the next sign-in";
}

TEST_F(HomePage, LogoutLeavesEvenWhenTheServerCannotBeReached)
{
    home = openHome();
    server.script("Mobile/Logout", Answer::resetBeforeHeaders(), 50);
    ASSERT_TRUE(click("main.logout"));
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    // With nothing queued, the question carries no pending part.
    EXPECT_EQ(dialogs().asked().last().body, "End this session?");
    answer(true);
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == "login"; }));
    EXPECT_FALSE(AppSession::hasSession());
    server.clearScripts();
}

TEST_F(HomePage, MenuEntriesOpenTheirScreensOnceTheyExistAndAreFadedUntilThen)
{
    // Both makers are set before the page opens: one builds a stand-alone label with a name to
    // wait for, the other is null so that its menu entry has no screen.
    HomeScreens::current().themePage = [] {
        auto *page = new QLabel("theme");
        page->setObjectName("theme.page");
        return page;
    };
    HomeScreens::current().modePage = nullptr;
    home = openHome();
    ASSERT_TRUE(waitFor("main.menu"));
    ASSERT_TRUE(click("main.menu"));
    ASSERT_TRUE(waitFor("menu.theme"));
    EXPECT_FALSE(find("menu.way")->isEnabled()) << "a screen without a maker is faded";
    EXPECT_EQ(find("menu.load"), nullptr) << "the full layout has Load on the data card";
    ASSERT_TRUE(click("menu.theme"));
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == "theme.page"; }));
    EXPECT_EQ(find("menu.theme"), nullptr) << "the popup has closed";

    widgets::pop(top());
    ASSERT_TRUE(waitUntil([&] { return top() == home; }));
    // Queued before the repair, so the count of 1 expected at the end must survive it.
    queueVisit("counted after the repair");
    ASSERT_TRUE(click("main.menu"));
    ASSERT_TRUE(waitFor("menu.repair"));
    ASSERT_TRUE(click("menu.repair"));
    ASSERT_TRUE(waitFor("repair.close"));
    ASSERT_TRUE(click("repair.close"));
    // The dialog has to be gone from the widget tree before the bar is read.
    ASSERT_TRUE(waitUntil([&] { return find("repair.dialog") == nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return home->syncBar()->text() == "Transactions pending sync: 1"; }))
        << "the pending count is read again after the repair";
}

TEST_F(HomePage, TheAutoRefreshSwitchStoresTheChoiceAndStartsARefresh)
{
    home = openHome();
    EXPECT_FALSE(home->dataCard()->autoSwitch()->isChecked());
    ASSERT_TRUE(click("main.auto"));
    EXPECT_TRUE(SyncService::autoEnabled());
    ASSERT_TRUE(waitUntil([&] { return server.countOf("Mobile/CatalogStamp") == 1; }));
    // The first refresh must be over before the switch is turned off, or the last check would see
    // it still running.
    ASSERT_TRUE(waitUntil([] { return !SyncService::refreshing(); }, std::chrono::seconds(60)));
    ASSERT_TRUE(click("main.auto"));
    EXPECT_FALSE(SyncService::autoEnabled());
    QCoreApplication::processEvents();
    EXPECT_FALSE(SyncService::refreshing()) << "turning it off starts nothing";
}

TEST_F(HomePage, PicturesInThreePalettesAndTwoLanguages)
{
    for (const char *lang : {"ar", "en"}) {
        useLang(lang);
        // A new page is opened in each language, after the language has been set.
        home = openHome();
        // The queued visit outlives the first pass. Without this check the second language would
        // be pictured with two pending operations.
        if (SyncService::pendingCount() == 0)
            queueVisit("picture");
        ASSERT_TRUE(waitFor("tile.srv"));
        // The tile can exist before the grid has made room for it, and a picture taken then would
        // cut it off.
        ASSERT_TRUE(waitUntil([&] { return find("tile.srv")->geometry().bottom() < home->tileGrid()->height(); }))
            << "the grid has grown to the tile that came with the profile";
        for (const char *palette : {"teal", "white", "night"}) {
            QelTheme::use(QelTheme::byId(QString::fromLatin1(palette)));
            // Pictures wait for the colour animation, otherwise they could catch cards between two
            // palettes.
            ASSERT_TRUE(waitUntil([&] { return coloursSettled(); })) << palette;
            test_support::saveShot(&host, QStringLiteral("screen-shell-home-%1-%2").arg(lang, palette));
        }
        // Puts teal back so that the next language starts from the same palette as the first.
        QelTheme::use(QelTheme::byId("teal"));
    }
}
