/*
 * Drives the home page in its squares layout: the greeting, the job squares, the today and recent
 * cards, and the sheets and screens that open from them. The fixture turns the mode on before a
 * test opens the page. Tests then write to OrvaneStore and wait for the cards to follow, or tap
 * through to a voucher page and come back. A voucher closes with a text as its result, which
 * passes through the hub or sheet beneath it and ends as a notice on the home.
 */
#include "HomeFixture.h"

#include "core/L.h"
#include "data/OrvaneStore.h"
#include "net/BookItem.h"
#include "net/MenuInfo.h"
#include "net/UserInfo.h"
#include "ui/PageHeader.h"
#include "ui/BottomSheet.h"
#include "ui/NoticeBar.h"
#include "ui/OrvaneMode.h"
#include "net/Api.h"
#include "net/LoginResponse.h"
#include "ui/pages/orvane/OSquare.h"
#include "ui/pages/orvane/RecentCard.h"
#include "ui/pages/orvane/SquareGrid.h"
#include "ui/pages/orvane/TodayCard.h"
#include "support/TempDataDir.h"
#include "ui/pages/sales/LedgerPage.h"
#include "ui/pages/shell/HomeScreens.h"
#include "ui/widgets.h"
#include "ui/pages/shell/MainState.h"
#include "ui/pages/shell/MainOrvaneBand.h"
#include "ui/pages/shell/MainOrvaneHome.h"
#include "ui_kit/TextBlock.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using test_support::runTask;

namespace {

class OrvaneHomePage : public test_support::HomeFixture {
protected:
    void SetUp() override
    {
        // The mode is set after the base set-up and before a test opens the home, so the page is
        // built in this layout from the start.
        HomeFixture::SetUp();
        runTask(OrvaneMode::set(true));
    }

    // The home asks for the service profile as it opens; an answer still due
    // would land on the next test's server. Every demo user is a technician.
    void TearDown() override
    {
        // The pointer clears itself when the page is deleted, so the wait ends with either the
        // profile's arrival or the page's end. It has to run before the base tear-down.
        if (home)
            waitUntil([this] { return !home || home->state().serviceTile; });
        HomeFixture::TearDown();
    }

    // Keeps the grid's own order, so comparing with a list checks the sequence as well as the
    // choice of squares.
    QStringList squareKeys() const
    {
        QStringList keys;
        for (QWidget *square : home->orvaneHome()->squares()->squares())
            keys << square->objectName();
        return keys;
    }

    // The marker tells a missing block from one with an empty text, and lets a wait poll before
    // the block exists.
    QString textOf(const QString &name) const
    {
        const auto *block = find<TextBlock>(name);
        return block ? block->text() : QStringLiteral("<none>");
    }

    // Opens the receipt hub from its square and picks the customer there.
    void startReceiptFor(qint64 aid)
    {
        ASSERT_TRUE(click("oh.take"));
        // The hub and the voucher page are waited for by object name, because a tap returns before
        // the next page is on top. The customer's number is part of the row's name: 12001 gives
        // "pick.row.12001".
        ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == "oc.page"; }));
        ASSERT_TRUE(click("oc.search"));
        const QString row = QStringLiteral("pick.row.%1").arg(aid);
        ASSERT_TRUE(waitFor(row));
        ASSERT_TRUE(click(row));
        ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == "tp.page"; }));
    }

    // What the voucher's save does: it records the receipt, then closes with its text.
    void saveReceipt(qint64 aid, double amount, const QString &message)
    {
        // Two records are needed: addTake feeds the count and sum of the today card, and touch
        // puts the customer on the recent card. Both are finished before the page closes, so the
        // home finds them when it comes back.
        runTask(OrvaneStore::addTake(amount));
        runTask(OrvaneStore::touch({aid, 0, QStringLiteral("Customer %1").arg(aid), std::nullopt, std::nullopt, 0},
                                   "take"));
        widgets::pop(top(), message);
    }

    // Set by each test that opens the home; the tear-down relies on it turning null if the page
    // goes first.
    QPointer<MainPage> home;
};

}

TEST_F(OrvaneHomePage, TheModeShowsTheSquaresOfTheUsersJobsInsteadOfTheTiles)
{
    home = openHome();
    ASSERT_TRUE(waitFor("oh.home"));
    EXPECT_FALSE(home->header()->isVisible()) << "the greeting band stands in for the full header";
    EXPECT_EQ(squareKeys(), (QStringList{"oh.sale", "oh.take", "oh.visit", "oh.ret", "oh.order", "oh.more"}));
    EXPECT_TRUE(find<OSquare>("oh.ret")->isEnabled()) << "the return opens the point of sale";
    EXPECT_TRUE(find<OSquare>("oh.visit")->isEnabled());
    EXPECT_FALSE(find("oh.recent")) << "no recent customer yet: the card takes no room";

    // The mode changes while the page is open, so the full header has to return without the home
    // being opened again.
    runTask(OrvaneMode::set(false));
    ASSERT_TRUE(waitUntil([&] { return home->header()->isVisible(); }));
    EXPECT_FALSE(find("oh.home"));
}

TEST_F(OrvaneHomePage, TheGreetingTurnsAtNoonOnTheClockAtTheNextRedraw)
{
    // One minute before noon; 12:00 itself already counts as evening.
    clock.set(QDateTime(QDate(2026, 3, 14), QTime(11, 59)));
    home = openHome();
    ASSERT_TRUE(waitFor("oh.hello"));
    const QString name = AppSession::user().name().trimmed();
    EXPECT_EQ(textOf("oh.hello"), L::f("oh.morning", {name}));
    clock.set(QDateTime(QDate(2026, 3, 14), QTime(12, 0)));
    // Moving the clock redraws nothing by itself, so the page is refreshed before the greeting is
    // read.
    home->refresh();
    EXPECT_EQ(textOf("oh.hello"), L::f("oh.evening", {name}));
}

TEST_F(OrvaneHomePage, ColumnsOfTheSquaresFollowTheWidth)
{
    home = openHome();
    ASSERT_TRUE(waitFor("oh.more"));
    // The pairs lie on both sides of the limits at 600 and 900, where a column is added.
    for (const auto &[width, columns] : {std::pair{599, 2}, {600, 3}, {899, 3}, {900, 4}}) {
        host.resize(width, 720);
        // The new width reaches the grid through events, which must run before the columns are
        // counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(home->orvaneHome()->squares()->columns(), columns) << width;
    }
    host.resize(1280, 720);
}

TEST_F(OrvaneHomePage, TheMoreSheetListsTheFullLayoutsTilesAndOpensTheChosenOne)
{
    home = openHome();
    ASSERT_TRUE(waitFor("oh.more"));
    ASSERT_TRUE(click("oh.more"));
    ASSERT_TRUE(waitFor("oh.moreSheet"));
    // Built from the same tile list as the full layout and with the page's present service flag,
    // so the check holds whether or not the profile has arrived.
    QStringList expected;
    for (const HomeTile &tile : MainState::tiles(home->state().serviceTile))
        expected << "more." + tile.key;
    QStringList rows;
    for (const auto *row : find("oh.moreSheet")->findChildren<CoatCard *>())
        if (row->objectName().startsWith("more."))
            rows << row->objectName();
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(rows.contains("more.tile.sale.11") && rows.contains("more.tile.sale.12"))
        << "one row per sale book";

    ASSERT_TRUE(click("more.tile.dash"));
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == "dash"; }));
    EXPECT_FALSE(find("oh.moreSheet")) << "the sheet closes before the screen opens";
}

TEST_F(OrvaneHomePage, TheReturnSquareOpensThePointOfSaleOfTheOnlyReturnBook)
{
    struct Opened {
        int tp, prop;
        QString title;
    };
    QList<Opened> opened;
    HomeScreens::current().pos = [&opened](int tp, int prop, QString title) {
        opened.append({tp, prop, title});
        auto *page = new QLabel;
        page->setObjectName("pos.stand-in");
        return page;
    };
    home = openHome();
    ASSERT_TRUE(waitFor("oh.ret"));
    ASSERT_TRUE(click("oh.ret"));
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == "pos.stand-in"; }));
    EXPECT_TRUE(dialogs().asked().isEmpty()) << "the demo company has one return book";
    ASSERT_EQ(opened.size(), 1);
    // The book's two numbers must arrive unchanged, and the title joins the tile's name with the
    // book's.
    EXPECT_EQ(opened[0].tp, 23);
    EXPECT_EQ(opened[0].prop, 13);
    EXPECT_EQ(opened[0].title, L::t("tile.saleRet") + " — " + AppSession::menu().saleRet().first().name());
    HomeScreens::resetForTest();
}

TEST_F(OrvaneHomePage, AReceiptFromTheHubShowsItsMessageAndTheCardsFollowAtOnceOfflineToo)
{
    home = openHome();
    ASSERT_TRUE(waitFor("oh.today"));
    // The starting count, so that the 1 seen later comes from this receipt.
    EXPECT_EQ(textOf("oh.t.take.n"), "0");

    startReceiptFor(12001);
    saveReceipt(12001, 60, "Receipt saved");
    ASSERT_TRUE(waitUntil([&] { return top() == home; })) << "the hub closes with the voucher's text";
    ASSERT_TRUE(waitFor("oh.toast"));
    EXPECT_EQ(NoticeBar::in(home->window())->text(), "Receipt saved");
    // The card follows the store by itself: nothing here refreshes the page after the receipt.
    ASSERT_TRUE(waitUntil([&] { return textOf("oh.t.take.n") == "1"; }));
    EXPECT_EQ(textOf("oh.t.take.sum"), "60.00");
    EXPECT_EQ(textOf("oh.t.visit.sum"), " ") << "the visit tile keeps a blank sum line";
    ASSERT_TRUE(waitFor("oh.rc.12001"));

    // With the session offline, new records must still reach the cards from the local store: a
    // sale of 250 shows as count 1 and "250.00".
    AppSession::setOffline(true);
    runTask(OrvaneStore::addSale(250));
    runTask(OrvaneStore::touch({12002, 0, "Second", std::nullopt, std::nullopt, 10}, "sale"));
    ASSERT_TRUE(waitUntil([&] { return textOf("oh.t.sale.n") == "1"; }));
    EXPECT_EQ(textOf("oh.t.sale.sum"), "250.00");
    ASSERT_TRUE(waitFor("oh.rc.12002"));
    // The offline flag belongs to the session and not to this page, so it is put back.
    AppSession::setOffline(false);
}

TEST_F(OrvaneHomePage, AHubLeftWithoutASaveShowsNoMessage)
{
    home = openHome();
    ASSERT_TRUE(waitFor("oh.visit"));
    ASSERT_TRUE(click("oh.visit"));
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == "oc.page"; }));
    ASSERT_TRUE(click("back"));
    ASSERT_TRUE(waitUntil([&] { return top() == home; }));
    // Gives a notice that was on its way the chance to appear before its absence is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(NoticeBar::in(home->window()), nullptr);
}

TEST_F(OrvaneHomePage, PendingOperationsRideOnTheSyncButtonAndTheTodayCard)
{
    home = openHome();
    ASSERT_TRUE(waitFor("oh.sync"));
    // Both marks are missing while nothing is queued, so their later arrival is due to the one
    // visit queued below.
    EXPECT_FALSE(find("oh.sync.count"));
    EXPECT_FALSE(find("oh.pending"));
    queueVisit("one");
    ASSERT_TRUE(waitFor("oh.sync.count"));
    // The count is read from the accessible name of the mark on the button.
    EXPECT_EQ(find("oh.sync.count")->accessibleName(), "1");
    ASSERT_TRUE(waitFor("oh.pending"));
    ASSERT_TRUE(waitFor("oh.syncnow"));
}

TEST_F(OrvaneHomePage, Pictures)
{
    // A fixed time keeps the greeting in the picture the same from run to run.
    clock.set(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
    runTask(OrvaneStore::addSale(1250.5));
    runTask(OrvaneStore::addTake(300));
    runTask(OrvaneStore::addVisit());
    runTask(OrvaneStore::touch({12001, 0, QString::fromUtf8("بقالة النور"), std::nullopt, std::nullopt, 1520.75},
                               "take"));
    runTask(OrvaneStore::touch({12002, 0, QString::fromUtf8("تموينات الفجر"), std::nullopt, std::nullopt, 0}, "visit"));
    // Tall enough for both cards under the squares.
    host.resize(900, 1040);
    home = openHome();
    queueVisit("one");
    ASSERT_TRUE(waitFor("oh.rc.12002"));
    for (const char *lang : {"en", "ar"}) {
        useLang(lang);
        // Redraws the open page in the language just chosen before its picture is taken.
        home->refresh();
        savePicture("orvane", "home");
    }
    host.resize(1280, 720);
}

TEST_F(OrvaneHomePage, SheetPictures)
{
    runTask(OrvaneStore::touch({12001, 0, QString::fromUtf8("بقالة النور"), std::nullopt, std::nullopt, 1520.75},
                               "take"));
    home = openHome();
    for (const char *lang : {"en", "ar"}) {
        useLang(lang);
        home->refresh();
        // The refresh may rebuild the recent card, so its row is waited for again before the tap.
        ASSERT_TRUE(waitFor("oh.rc.12001"));
        ASSERT_TRUE(click("oh.rc.12001"));
        ASSERT_TRUE(waitFor("os.sheet"));
        savePicture("orvane", "sheet");
        QTest::keyClick(find("os.sheet"), Qt::Key_Escape);
        // The sheet has to be gone before the next round taps the row beneath it.
        ASSERT_TRUE(waitUntil([&] { return !find("os.sheet"); }));
    }
}

TEST_F(OrvaneHomePage, TheRecentCardListsTheFiveNewestAndTheirSheetStartsAJob)
{
    // The customers are touched in rising order, which makes 12006 the newest and 12001 the
    // oldest. With room for five, 12002 is the last one kept.
    for (qint64 aid = 12001; aid <= 12006; ++aid)
        runTask(OrvaneStore::touch({aid, 0, QStringLiteral("Customer %1").arg(aid), std::nullopt, std::nullopt, 0},
                                   aid == 12006 ? "visit" : "sale"));
    home = openHome();
    ASSERT_TRUE(waitFor("oh.rc.12006"));
    EXPECT_TRUE(find("oh.rc.12002"));
    EXPECT_FALSE(find("oh.rc.12001")) << "the oldest of six is left out";

    ASSERT_TRUE(click("oh.rc.12006"));
    ASSERT_TRUE(waitFor("os.sheet"));
    QStringList squares;
    for (const auto *square : find("os.sheet")->findChildren<OSquare *>())
        squares << square->objectName();
    EXPECT_EQ(squares, (QStringList{"os.sale", "os.take", "os.visit", "os.ret", "os.order", "os.ledger"}));
    EXPECT_TRUE(find<OSquare>("os.ledger")->isEnabled()) << "the statement opens for the customer";

    ASSERT_TRUE(click("os.take"));
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == "tp.page"; }));
    // Closing the voucher with its text must also close the sheet beneath it and carry the text to
    // the home, as the next waits check.
    saveReceipt(12006, 40, "Receipt saved");
    ASSERT_TRUE(waitUntil([&] { return top() == home && !find("os.sheet"); }));
    ASSERT_TRUE(waitFor("oh.toast"));
    EXPECT_EQ(NoticeBar::in(home->window())->text(), "Receipt saved");
}

TEST_F(OrvaneHomePage, ARepresentativeWithoutRightsSeesOnlyTheVisitInTheSheet)
{
    // Signs in through the client directly, without the login page, to get a real reply for a user
    // with few rights.
    const auto reply = runTask(Api::login("demo", "rep1", "1111", "77"));
    ASSERT_TRUE(reply && reply->ok());
    AppSession::signIn(*reply, "demo", "rep1", false);
    // The mode is kept for each user, so the choice made in the set-up does not count for this one
    // and is made again.
    runTask(OrvaneMode::set(true));
    runTask(OrvaneStore::touch({12001, 0, "Customer", std::nullopt, std::nullopt, 0}, "sale"));
    home = openHome();
    ASSERT_TRUE(waitFor("oh.rc.12001"));
    // The "more" square stays even when the rights leave a single job.
    EXPECT_EQ(squareKeys(), (QStringList{"oh.visit", "oh.more"}));
    ASSERT_TRUE(click("oh.rc.12001"));
    ASSERT_TRUE(waitFor("os.sheet"));
    QStringList squares;
    for (const auto *square : find("os.sheet")->findChildren<OSquare *>())
        squares << square->objectName();
    EXPECT_EQ(squares, QStringList{"os.visit"});
    QTest::keyClick(find("os.sheet"), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !find("os.sheet"); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(NoticeBar::in(home->window()), nullptr) << "a sheet closed without a job shows nothing";
}

// Needs no home page: RecentCard::when gets both the moment and the present time as arguments, so
// the result does not hang on the real clock.
class RecentCardWhen : public ::testing::Test {
protected:
    test_support::TempDataDir dir;
};

TEST_F(RecentCardWhen, TodayShowsTheTimeYesterdayItsWordAndOlderTheDate)
{
    runTask(L::setLang("en"));
    const QDateTime now(QDate(2026, 3, 14), QTime(9, 30));
    // Calendar days decide, not hours gone by. Midnight of the 13th lies 33 and a half hours back
    // and still reads as yesterday, while one minute earlier shows the date. A time later than now
    // on the same day, 11:00 against 09:30, is shown as a time.
    const struct {
        QDateTime at;
        QString shown;
    } cases[] = {
        {QDateTime(QDate(2026, 3, 14), QTime(8, 5)), L::ltr("08:05")},
        {QDateTime(QDate(2026, 3, 14), QTime(0, 0)), L::ltr("00:00")},
        {QDateTime(QDate(2026, 3, 14), QTime(11, 0)), L::ltr("11:00")},
        {QDateTime(QDate(2026, 3, 13), QTime(23, 59)), L::t("oh.yesterday")},
        {QDateTime(QDate(2026, 3, 13), QTime(0, 0)), L::t("oh.yesterday")},
        {QDateTime(QDate(2026, 3, 12), QTime(23, 59)), L::ltr("2026-03-12")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RecentCard::when(c.at, now), c.shown) << c.at.toString().toStdString();
}

TEST_F(OrvaneHomePage, TheSheetsStatementOpensTheCustomersLedgerAndClosesTheSheet)
{
    runTask(OrvaneStore::touch({12003, 0, QStringLiteral("Customer 12003"), QStringLiteral("0550000003"), std::nullopt, 0},
                               "sale"));
    home = openHome();
    ASSERT_TRUE(waitFor("oh.rc.12003"));
    ASSERT_TRUE(click("oh.rc.12003"));
    ASSERT_TRUE(waitFor("os.ledger"));
    ASSERT_TRUE(click("os.ledger"));
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == "led.page"; }));
    // The cast makes sure that this is the real ledger page before its state is read; the
    // customer's number must have come along from the sheet.
    const auto *ledger = qobject_cast<LedgerPage *>(top());
    ASSERT_TRUE(ledger);
    EXPECT_EQ(ledger->state().aid, 12003);
    // Closed without a text, unlike a saved voucher, and the sheet must still close behind it.
    widgets::pop(top());
    ASSERT_TRUE(waitUntil([&] { return top() == home && !find("os.sheet"); })) << "the sheet closes with nothing to say";
}
