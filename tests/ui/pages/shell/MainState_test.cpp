/*
 * Checks which tiles, squares, menu entries and greetings the home screen offers a signed-in user,
 * without building the screen itself. signIn() wraps a permission object and a book menu in a
 * login answer and hands it to the session; the MainState functions are then called without a user
 * argument, so their result reflects the latest sign-in. A test therefore signs in before it asks
 * for tiles or squares. Tests that open tiles or look at their actions first change the makers in
 * HomeScreens::current(), where a tile's action gets its widget. Expected key lists are compared
 * whole, so they fix the order as well as the content.
 */
#include "core/L.h"
#include "net/Js.h"
#include "net/LoginResponse.h"
#include "session/AppSession.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"
#include "ui/pages/shell/MainState.h"
#include "ui/pages/shell/UserAvatar.h"

#include <QLabel>
#include <gtest/gtest.h>

using test_support::runTask;
using test_support::TempDataDir;

namespace {

// Two sale books and no payment book: the sale kind has to give two tiles and the payment kind
// none. Book numbers repeat between kinds (Prop 1 is under Sale, SaleRet and Take), so a tile key
// needs the kind as well as the number.
const char *twoSaleBooksAndMore = R"({"Sale":[{"Prop":1,"Name":"Main"},{"Prop":3,"Name":"Van"}],
    "SaleRet":[{"Prop":1,"Name":"Main"}],"Orders":[{"Prop":2,"Name":"Orders"}],
    "Take":[{"Prop":1,"Name":"Cash"}],"Pay":[]})";
// One book for each of the five kinds, so a book tile or square missing under this menu is missing
// because of the permissions.
const char *everyBook = R"({"Sale":[{"Prop":1,"Name":"Main"}],"SaleRet":[{"Prop":1,"Name":"Main"}],
    "Orders":[{"Prop":2,"Name":"Orders"}],"Take":[{"Prop":1,"Name":"Cash"}],"Pay":[{"Prop":1,"Name":"Cash"}]})";

class MainStateTest : public ::testing::Test {
protected:
    // The titles expected below are English literals, so the language is fixed before each test
    // body runs.
    void SetUp() override { runTask(L::setLang("en")); }

    static void signIn(const QString &perms, const QString &menu)
    {
        // The two-string form of arg() fills both markers in one pass, so a marker-like text
        // inside perms would not be replaced by the menu.
        const QString answer = QStringLiteral(R"({"ok":true,"User":{"Uid":7,"Name":"Sam"},"Perms":%1,"Menu":%2})")
                                   .arg(perms, menu);
        AppSession::signIn(LoginResponse(Js::parse(answer.toUtf8())), "demo", "sam", false);
    }

    static QStringList keys(const QList<HomeTile> &tiles)
    {
        QStringList list;
        for (const HomeTile &tile : tiles)
            list << tile.key;
        return list;
    }

    // The result refers into the caller's list, which has to outlive it; a temporary list would
    // leave it dangling. An unknown key throws, so the test fails with the key in its message.
    static const HomeTile &tileOf(const QList<HomeTile> &tiles, const QString &key)
    {
        for (const HomeTile &tile : tiles)
            if (tile.key == key)
                return tile;
        throw std::runtime_error("no tile " + key.toStdString());
    }

    TempDataDir dir;
};

// Bits 0 to 30 set, the largest signed 32-bit value.
const QString everyBit = QString::number(0x7fffffff);

}

TEST_F(MainStateTest, TileListFollowsTheModulesTheHiddenBitsAndTheBooks)
{
    // These ten need no book: the last case signs in with an empty menu and still expects them
    // all.
    const QStringList lastTen{"tile.transfer", "tile.ledger", "tile.customers", "tile.matbal", "tile.jard",
                              "tile.visits", "tile.dash", "tile.serialDash", "tile.serialRep", "tile.dailyMoves"};
    // Opt3 and Opt5 are masks in which a set bit takes something away, so zero in both hides
    // nothing. Bits 5, 6 and 7 of Opt5 make 32 + 64 + 128 = 224 and remove the sale, return and
    // receipt tiles, while orders and payments stay. A main user is exempt, which is why the first
    // case sets all the bits and still expects a tile for each sale book.
    struct Case {
        const char *name;
        QString perms;
        const char *menu;
        bool serviceTile;
        QStringList keys;
    } cases[] = {
        {"a main user passes every bit; one tile per book, none for a kind without books",
         QString(R"({"IsMain":true,"Opt3":%1,"Opt5":%1})").arg(everyBit), twoSaleBooksAndMore, false,
         QStringList{"tile.sale.1", "tile.sale.3", "tile.saleRet.1", "tile.order.2", "tile.take"} + lastTen},
        {"modules closed as a whole (bit 1 of Opt3) leave the tiles without a module",
         R"({"Opt3":2,"Opt5":0})", everyBook, false,
         {"tile.visits", "tile.dash", "tile.serialDash", "tile.serialRep", "tile.dailyMoves"}},
        {"the same with the service profile's tile", R"({"Opt3":2,"Opt5":0})", everyBook, true,
         {"tile.visits", "tile.dash", "tile.serialDash", "tile.serialRep", "tile.dailyMoves", "tile.srv"}},
        {"bit 15 of Opt5 takes the dashboard and the daily movements together",
         QString(R"({"Opt3":2,"Opt5":%1})").arg(1 << 15), everyBook, false,
         {"tile.visits", "tile.serialDash", "tile.serialRep"}},
        {"bit 17 of Opt5 takes both serial tiles", QString(R"({"Opt3":2,"Opt5":%1})").arg(1 << 17), everyBook, false,
         {"tile.visits", "tile.dash", "tile.dailyMoves"}},
        {"sales and returns hidden, orders open: the balances stay; receipts hidden, payments shown",
         QString(R"({"Opt3":0,"Opt5":%1})").arg((1 << 5) | (1 << 6) | (1 << 7)), everyBook, false,
         QStringList{"tile.order.2", "tile.pay"} + lastTen},
        {"the sales and orders modules closed: no book tiles, no transfer, no balances",
         QString(R"({"Opt3":%1,"Opt5":0})").arg((1 << 6) | (1 << 10)), everyBook, false,
         {"tile.take", "tile.pay", "tile.ledger", "tile.customers", "tile.jard", "tile.visits", "tile.dash",
          "tile.serialDash", "tile.serialRep", "tile.dailyMoves"}},
        {"every permission but no book at all", R"({"Opt3":0,"Opt5":0})", "{}", false, lastTen},
    };
    for (const Case &c : cases) {
        signIn(c.perms, QString::fromUtf8(c.menu));
        EXPECT_EQ(keys(MainState::tiles(c.serviceTile)), c.keys) << c.name;
    }
}

TEST_F(MainStateTest, BookTilesCarryTheBookAndOpenThePointOfSaleForIt)
{
    signIn(QString(R"({"IsMain":true})"), twoSaleBooksAndMore);
    struct Opened {
        int tp, prop;
        QString title;
    };
    QList<Opened> opened;
    QList<int> vouchers;
    // The replaced makers note their arguments and return a placeholder label, so the test sees
    // what a tile asks for without building a real screen.
    HomeScreens::current().pos = [&opened](int tp, int prop, QString title) {
        opened.append({tp, prop, title});
        return new QLabel;
    };
    HomeScreens::current().takePay = [&vouchers](int tp) {
        vouchers.append(tp);
        return new QLabel;
    };
    const QList<HomeTile> tiles = MainState::tiles(false);

    const HomeTile &van = tileOf(tiles, "tile.sale.3");
    EXPECT_EQ(van.title, "Sale invoice");
    EXPECT_EQ(van.subtitle, "Van");
    for (const char *key : {"tile.sale.3", "tile.saleRet.1", "tile.order.2", "tile.take"}) {
        ASSERT_TRUE(tileOf(tiles, key).open) << key;
        // The action hands over a new widget that has no parent, so the test has to delete it.
        delete tileOf(tiles, key).open();
    }
    // Four tiles were opened but three calls arrive here, because the receipt tile goes to takePay
    // with type 7. Sales come as 22, returns as 23 and orders as 37, each titled with the tile's
    // title and the book's name.
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0].tp, 22);
    EXPECT_EQ(opened[0].prop, 3);
    EXPECT_EQ(opened[0].title, QStringLiteral("Sale invoice — Van"));
    EXPECT_EQ(opened[1].tp, 23);
    EXPECT_EQ(opened[1].title, QStringLiteral("Sale return — Main"));
    EXPECT_EQ(opened[2].tp, 37);
    EXPECT_EQ(opened[2].prop, 2);
    EXPECT_EQ(vouchers, QList<int>{7});
    EXPECT_EQ(tileOf(tiles, "tile.take").subtitle, "Collect from customers");
}

TEST_F(MainStateTest, TilesOfScreensNotBuiltStayListedWithoutAnAction)
{
    signIn(QString(R"({"IsMain":true})"), everyBook);
    HomeScreens::current().ledger = nullptr;
    const QList<HomeTile> tiles = MainState::tiles(true);
    // Five book tiles, the ten that need no book and the service tile make 16. The ledger is among
    // them: losing its maker empties its action but does not remove the tile.
    EXPECT_EQ(tiles.size(), 16);
    for (const char *built : {"tile.dash", "tile.jard", "tile.serialDash", "tile.serialRep", "tile.visits", "tile.srv",
                              "tile.sale.1", "tile.take", "tile.transfer", "tile.customers", "tile.matbal",
                              "tile.dailyMoves"})
        EXPECT_TRUE(tileOf(tiles, built).open) << built << ": the screen exists";
    EXPECT_FALSE(tileOf(tiles, "tile.ledger").open) << "a screen without a maker";
}

TEST(MainStateColumns, ColumnsFollowTheWidthBetweenTwoAndFive)
{
    // The pairs sit on both sides of each step. They fit a fixed 28 taken off the width and at
    // least 270 for each column: 838 - 28 = 810 = 3 x 270, while 837 falls one short and stays at
    // two. The count stops at five however wide the page is, and 500 still gets two columns.
    const struct {
        qreal width;
        int columns;
    } cases[] = {{500, 2}, {837, 2}, {838, 3}, {1000, 3}, {1107, 3}, {1108, 4}, {1377, 4}, {1378, 5}, {1700, 5}, {3000, 5}};
    for (const auto &c : cases)
        EXPECT_EQ(MainState::columns(c.width), c.columns) << c.width;
    // The same 28 comes off whatever the number of columns: (500 - 28) / 2 = 236, (1000 - 28) / 3
    // = 324 and (1700 - 28) / 5 = 334.4. The result is not rounded to whole pixels.
    EXPECT_DOUBLE_EQ(MainState::tileWidth(500), 236);
    EXPECT_DOUBLE_EQ(MainState::tileWidth(1000), 324);
    EXPECT_DOUBLE_EQ(MainState::tileWidth(1700), 334.4);
}

TEST_F(MainStateTest, TheOrvaneMenuAddsWhatTheFullLayoutShowsElsewhere)
{
    const auto values = [](bool orvane) {
        QStringList list;
        for (const HomeMenuEntry &entry : MainState::menu(orvane))
            list << entry.value;
        return list;
    };
    // The three entries of the short menu keep their relative order in the long one.
    EXPECT_EQ(values(false), (QStringList{"way", "theme", "repair"}));
    EXPECT_EQ(values(true), (QStringList{"way", "theme", "load", "settings", "netlog", "repair", "logout"}));
    EXPECT_EQ(MainState::menu(false).first().text, "Way of working");
}

TEST_F(MainStateTest, OrvaneSquaresFollowTheRightsAndTheBooksOfEachJob)
{
    // A job's square needs both the right and a book of its kind; the visit and "more" squares
    // need neither and appear in all the cases. Bits 5, 6, 7 and 9 of Opt5 together close selling,
    // returning, taking and ordering.
    const QStringList all{"oh.sale", "oh.take", "oh.visit", "oh.ret", "oh.order", "oh.more"};
    const struct {
        const char *name;
        QString perms;
        const char *menu;
        QStringList keys;
    } cases[] = {
        {"every right and every book", QString(R"({"IsMain":true})"), everyBook, all},
        {"no right to sell, take, return or order: visit and more",
         QString(R"({"Opt3":0,"Opt5":%1})").arg((1 << 5) | (1 << 6) | (1 << 7) | (1 << 9)), everyBook,
         {"oh.visit", "oh.more"}},
        {"the modules closed as a whole", R"({"Opt3":2,"Opt5":0})", everyBook, {"oh.visit", "oh.more"}},
        {"every right but no book", R"({"Opt3":0,"Opt5":0})", "{}", {"oh.visit", "oh.more"}},
        {"sale and return books only", R"({"Opt3":0,"Opt5":0})",
         R"({"Sale":[{"Prop":1,"Name":"Main"}],"SaleRet":[{"Prop":1,"Name":"Main"}]})",
         {"oh.sale", "oh.visit", "oh.ret", "oh.more"}},
        {"receipts hidden, orders open", QString(R"({"Opt3":0,"Opt5":%1})").arg(1 << 7), everyBook,
         {"oh.sale", "oh.visit", "oh.ret", "oh.order", "oh.more"}},
    };
    for (const auto &c : cases) {
        signIn(c.perms, QString::fromUtf8(c.menu));
        QStringList keys;
        for (const HomeSquare &square : MainState::orvaneSquares())
            keys << square.key;
        EXPECT_EQ(keys, c.keys) << c.name;
    }
}

TEST_F(MainStateTest, TheGreetingTurnsAtNoonAndTheAvatarFallsBackToAQuestionMark)
{
    // Noon itself already counts as evening and midnight as morning. The name is trimmed, and a
    // blank one leaves an empty place in the greeting.
    EXPECT_EQ(MainState::greeting(QTime(11, 59), "  Sam "), L::f("oh.morning", {"Sam"}));
    EXPECT_EQ(MainState::greeting(QTime(12, 0), "Sam"), L::f("oh.evening", {"Sam"}));
    EXPECT_EQ(MainState::greeting(QTime(23, 59), "Sam"), L::f("oh.evening", {"Sam"}));
    EXPECT_EQ(MainState::greeting(QTime(0, 0), " "), L::f("oh.morning", {""}));
    EXPECT_EQ(UserAvatar::initialOf("  sam"), "s");
    EXPECT_EQ(UserAvatar::initialOf("   "), QString::fromUtf8("؟"));
    // QString stores this letter as a surrogate pair, so taking just the first code unit would
    // leave half a character.
    EXPECT_EQ(UserAvatar::initialOf(QString::fromUtf8("\U0001D400bc")), QString::fromUtf8("\U0001D400"))
        << "a letter of two code units stays whole";
}
