/*
 * Tests the list of serial units, first through its state alone and then through the page. The
 * state holds all rows of the chosen store and derives the shown ones from the state filter and
 * the search, while choosing a store asks the server again. The page tests therefore count the
 * requests: a store choice or a save in a unit's card adds one, a filter, a search or a plain
 * return from the card adds none. Each page test waits for the first load to end before it relies
 * on the rows.
 */
#include "ui/pages/stock/SerialDashboardPage.h"

#include "ui/CountChip.h"
#include "ui/IcText.h"
#include "ui/PickBox.h"
#include "ui/pages/stock/ScreenDriver.h"
#include "ui/pages/stock/SerialFormPage.h"
#include "ui/pages/stock/StockSession.h"

#include <QCheckBox>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

SerialDashRow rowOf(const char *json) { return SerialDashRow(Js::parse(QByteArray(json))); }

// Keeps the rows' order, so comparing the ids checks the order too.
QList<qint64> idsOf(const QList<SerialDashRow> &rows)
{
    QList<qint64> ids;
    for (const SerialDashRow &row : rows)
        ids << row.id();
    return ids;
}

class SerialDashboardTest : public StockScreenTest {
protected:
    void openDashboard()
    {
        page = show(new SerialDashboardPage);
        // Both conditions are needed: loaded tells that a first answer has come, busy that no load
        // is still running.
        ASSERT_TRUE(waitUntil([this] { return page->state().loaded && !page->state().busy; }));
    }

    // Null while another kind of page is on top, which lets the tests wait for the card to appear.
    SerialFormPage *card() { return qobject_cast<SerialFormPage *>(top()); }

    void pick(const char *id, int index)
    {
        // Emits the box's own signal instead of opening its list. A store choice starts a load and
        // a state choice does not; waiting for busy to end serves both.
        emit control<PickBox>(page, id)->activated(index);
        waitUntil([this] { return !page->state().busy; });
    }

    QString footCount() { return control<IcText>(page, "sn.footcount")->source(); }
    // Reads the last recorded request, so at least one load must have been sent before.
    QString lastStoreSent() { return server.requestsTo("Mobile/SerialDash").back().field("wid"); }

    QPointer<SerialDashboardPage> page;
};

}

// The four rows are the four combinations of reserved and hidden. Filter 3 shows hidden rows
// whether reserved or not; the other values tried leave them out, and 7 gives the same rows as 0.
TEST_F(SerialDashboardTest, TheStateFilterKeepsHiddenRowsApartFromEveryOtherChoice)
{
    const QList<SerialDashRow> rows{
        rowOf(R"({"Id":1,"IsBlocked":0,"IsHide":0})"), rowOf(R"({"Id":2,"IsBlocked":1,"IsHide":0})"),
        rowOf(R"({"Id":3,"IsBlocked":0,"IsHide":1})"), rowOf(R"({"Id":4,"IsBlocked":1,"IsHide":1})"),
    };
    struct Case {
        int filter;
        QList<qint64> ids;
    } cases[] = {{0, {1, 2}}, {1, {1}}, {2, {2}}, {3, {3, 4}}, {7, {1, 2}}};
    for (const Case &c : cases) {
        SerialDashState s;
        s.all = rows;
        s.stateFilter = c.filter;
        s._apply(QString());
        EXPECT_EQ(idsOf(s.shown), c.ids) << "filter " << c.filter;
        // Rows 2 and 4 are the reserved ones, so the expected count is how many of them passed:
        // filter 3 keeps 3 and 4, which makes 1.
        EXPECT_EQ(s.shownBlocked(), c.ids.count(2) + c.ids.count(4)) << "filter " << c.filter;
    }
}

// The words may be spread over both fields, in any letter case: "phone 77a" finds row 1 by its
// name and its serial. "sn-88 galaxy" finds nothing, as its words belong to different rows. A
// query of blanks keeps every row, and row 3 has no serial at all.
TEST_F(SerialDashboardTest, ASearchKeepsRowsHavingEveryWordInTheSerialOrTheName)
{
    SerialDashState s;
    s.all = {rowOf(R"({"Id":1,"Name":"Phone Galaxy","Serial":"SN-77A"})"),
             rowOf(R"({"Id":2,"Name":"Phone Nova","Serial":"SN-88"})"), rowOf(R"({"Id":3,"Name":"Tablet"})")};
    struct Case {
        const char *query;
        QList<qint64> ids;
    } cases[] = {{"phone 77a", {1}}, {"PHONE", {1, 2}}, {"   ", {1, 2, 3}}, {"sn-88 galaxy", {}}, {"\ttab", {3}}};
    for (const Case &c : cases) {
        // The same state is searched again and again, so each call must start from all rows:
        // "phone 77a" leaves one row, yet "PHONE" must then find two.
        s._apply(QString::fromUtf8(c.query));
        EXPECT_EQ(idsOf(s.shown), c.ids) << c.query;
    }
}

TEST_F(SerialDashboardTest, TheUsersStoreIsPreselectedUnlessItIsNotOffered)
{
    const auto storesFor = [](const char *user) {
        // The sign-in comes first because _takeStores reads the user's store from the session.
        AppSession::signIn(LoginResponse(Js::parse(QByteArray(user))), "demo", "u", false);
        SerialDashState s;
        s._takeStores(EssentialsInfo(Js::parse(R"({"Stocks":[{"Id":"1","Name":"Main"},{"Id":"4","Name":"Van"}]})")));
        return s;
    };
    const SerialDashState own = storesFor(R"({"User":{"StockId":4}})");
    // The entry for all warehouses stands in front, so a store's index is not its id: Van is at
    // index 2 and sends 4. The ids arrive as text and are matched with the user's number.
    EXPECT_EQ(own.storeNames, (QStringList{"All warehouses", "Main", "Van"}));
    EXPECT_EQ(own.storeIdSent(), 4);
    // A store that is not offered (9) and no store (0) both fall back to all warehouses, sent as
    // 0.
    EXPECT_EQ(storesFor(R"({"User":{"StockId":9}})").storeIdSent(), 0);
    EXPECT_EQ(storesFor(R"({"User":{"StockId":0}})").storeIdSent(), 0);
}

TEST_F(SerialDashboardTest, StoresReloadFromTheServerAndFiltersAndTheSearchActOnTheRowsHeld)
{
    openDashboard();
    EXPECT_EQ(lastStoreSent(), "1") << "the admin's own store";
    EXPECT_EQ(page->state().shown.size(), 6);
    pick("sn.store", 0);
    EXPECT_EQ(lastStoreSent(), "0");
    EXPECT_EQ(page->state().shown.size(), 11) << "the hidden unit is left out";
    // Taken after the last store choice, so any later growth would come from the filters or the
    // search.
    const int requests = server.countOf("Mobile/SerialDash");

    pick("sn.state", 2);
    EXPECT_EQ(idsOf(page->state().shown), (QList<qint64>{6002, 6006, 6010}));
    EXPECT_EQ(control<IcText>(page, "sn.footblocked")->source(), "Reserved: 3");
    pick("sn.state", 3);
    EXPECT_EQ(idsOf(page->state().shown), QList<qint64>{6012});
    // Lifts the state filter so that the search below starts from all 11 rows again.
    pick("sn.state", 0);

    QTest::keyClicks(control<QLineEdit>(page, "sn.search"), "sr240037");
    EXPECT_EQ(page->state().shown.size(), 11) << "nothing happens before the pause";
    ASSERT_TRUE(waitUntil([this] { return page->state().shown.size() == 1; }));
    EXPECT_EQ(page->state().shown[0].id(), 6002);
    EXPECT_EQ(control<CountChip>(page, "sn.count")->text(), "1");
    EXPECT_EQ(footCount(), "Serials: 1");
    EXPECT_EQ(server.countOf("Mobile/SerialDash"), requests) << "filters and the search ask the server nothing";
}

TEST_F(SerialDashboardTest, TheEmptyNoteShowsOnlyAfterALoadThatFoundNothing)
{
    // The delay keeps the first load running long enough for the note to be checked during it.
    server.script("Mobile/SerialDash", fake::Answer::delayed(400));
    page = show(new SerialDashboardPage);
    ASSERT_TRUE(waitUntil([this] { return page->state().busy; }));
    EXPECT_FALSE(control<QWidget>(page, "sn.none")->isVisible()) << "an empty body while the first load runs";
    ASSERT_TRUE(waitUntil([this] { return page->state().loaded && !page->state().busy; }));
    // Scripted after the first load, so the empty answer meets the reload that the store choice
    // starts.
    server.script("Mobile/SerialDash", fake::Answer::json(R"({"ok":true,"Rows":[]})"));
    pick("sn.store", 2);
    ASSERT_TRUE(waitUntil([this] { return page->state().shown.isEmpty() && !page->state().busy; }));
    EXPECT_TRUE(control<QWidget>(page, "sn.none")->isVisible());
}

TEST_F(SerialDashboardTest, OfflineTheLoadFailsWithItsReasonAndTheRowsStay)
{
    openDashboard();
    // Set after the first load so that there are rows to keep. The 6 below are the own store's
    // rows; a successful load of all warehouses would have given 11.
    AppSession::setOffline(true);
    pick("sn.store", 0);
    const auto said = reply();
    ASSERT_TRUE(said);
    EXPECT_EQ(said->title, "Error");
    EXPECT_EQ(said->body, L::f("svc.liveOnly", {L::t("sn.title")}));
    EXPECT_EQ(page->state().shown.size(), 6);
}

TEST_F(SerialDashboardTest, ARowOpensItsCardAndOnlyASaveThereReloads)
{
    openDashboard();
    auto *list = control<GridList>(page, "sn.list");
    ASSERT_TRUE(tapRow(list, "sn.row.6003"));
    ASSERT_TRUE(waitUntil([this] { return card() != nullptr; }));
    EXPECT_EQ(card()->state().it.id(), 6003);
    ASSERT_TRUE(waitUntil([this] { return card()->state().pictureAsked; }));
    // Taken before the card is left, and used for both visits: the first must add no request, the
    // second exactly one.
    const int requests = server.countOf("Mobile/SerialDash");
    test_support::click(control<QWidget>(card(), "back"));
    ASSERT_TRUE(waitUntil([this] { return top() == page.data(); }));
    EXPECT_EQ(server.countOf("Mobile/SerialDash"), requests);

    ASSERT_TRUE(tapRow(list, "sn.row.6003"));
    ASSERT_TRUE(waitUntil([this] { return card() != nullptr; }));
    ASSERT_TRUE(waitUntil([this] { return card()->state().pictureAsked; }));
    control<QCheckBox>(card(), "sn.hidebox")->setChecked(true);
    test_support::click(control<QWidget>(card(), "sn.save"));
    ASSERT_TRUE(reply(true));
    const auto saved = reply();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->body, "Serial card saved");
    // The count shows that the reload was sent, the busy flag that its answer has been taken in.
    ASSERT_TRUE(waitUntil([&] { return server.countOf("Mobile/SerialDash") == requests + 1 && !page->state().busy; }));
    // The saved change hid the unit, and without a state filter hidden rows are left out.
    EXPECT_FALSE(idsOf(page->state().shown).contains(6003)) << "the saved change shows after the reload";
}

TEST_F(SerialDashboardTest, PictureInArabic)
{
    useLang("ar");
    openDashboard();
    pick("sn.store", 0);
    savePicture("stock", "serials");
}

TEST_F(SerialDashboardTest, PictureInEnglish)
{
    openDashboard();
    // All warehouses, so the picture holds the longer list.
    pick("sn.store", 0);
    savePicture("stock", "serials");
}
