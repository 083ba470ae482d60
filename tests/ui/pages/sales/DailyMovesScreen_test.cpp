/*
 * Shows the daily moves page with the clock set to 5 January 2026 and checks its groups, totals,
 * empty note and error message. The page loads by itself when opened; after that a picked date
 * changes nothing until the dm.run button is clicked. Scripted answers are set before opening to
 * shape the first load, or after it to affect only the next one.
 */
#include "ui/pages/sales/DailyMovesPage.h"

#include "fake_server/Answer.h"
#include "support/FakeClock.h"
#include "ui/BlueButton.h"
#include "ui/CountChip.h"
#include "ui/DateBox.h"
#include "ui/IcText.h"
#include "ui/pages/stock/ScreenDriver.h"
#include "ui/pages/stock/StockSession.h"

#include <gtest/gtest.h>

using namespace test_support;

namespace {

class DailyMovesScreen : public StockScreenTest {
protected:
    void openPage()
    {
        page = show(new DailyMovesPage);
        // Both conditions are needed: a page that has not begun to read is not busy either, but it
        // has not loaded.
        ASSERT_TRUE(waitUntil([this] { return page->state().loaded && !page->state().busy; }));
    }
    void run()
    {
        test_support::click(control<QWidget>(page, "dm.run"));
        ASSERT_TRUE(waitUntil([this] { return !page->state().busy; }));
    }

    // As a member, the clock is in place before a test builds its page, so the page opens on this
    // day.
    FakeClock clock{QDateTime(QDate(2026, 1, 5), QTime(16, 45))};
    QPointer<DailyMovesPage> page;
};

}

TEST_F(DailyMovesScreen, TheDaysDocumentsGroupedWithTheirTotals)
{
    // The answer is scripted twice because the page is opened twice, once for each picture.
    server.script("Home/DailyMoves", fake::Answer::json(R"({"ok":true,"Rows":[
        {"Tp":22,"TypeName":"فاتورة مبيعات","Num":"1001","Date":"2026-01-05","Doc":"بقالة محمد","Branch":"الفرع الرئيسي","Net":1250.75},
        {"Tp":7,"TypeName":"سند قبض","Num":"77","Date":"2026-01-05","Doc":"بقالة محمد","Net":400},
        {"Tp":22,"TypeName":"فاتورة مبيعات","Num":"1002","Date":"2026-01-05","Doc":"نقدي","Net":88.5},
        {"Tp":23,"TypeName":"مرتجع مبيعات","Num":"12","Date":"2026-01-05","Net":-60},
        {"Tp":8,"TypeName":"سند صرف","Num":"5","Date":"2026-01-05","Doc":"كهرباء","Net":300,"IsDelete":true}]})"), 2);
    openPage();
    EXPECT_EQ(control<CountChip>(page, "dm.count")->text(), "4");
    EXPECT_EQ(control<IcText>(page, "dm.footcount")->source(), L::f("dm.count", {4}));
    // 1250.75 + 400 + 88.5 - 60 = 1679.25. The return counts as a negative amount, and the deleted
    // voucher of 300 is left out.
    EXPECT_EQ(control<IcText>(page, "dm.foottotal")->source(), L::f("dm.total", {"1,679.25"}));
    auto *list = control<GridList>(page, "dm.list");
    EXPECT_EQ(list->rowOfKey("dm.group.22"), 0);
    // Group 22 takes row 0 for its title and rows 1 and 2 for its sales, though a receipt came
    // between them, so the next title is at row 3.
    EXPECT_EQ(list->rowOfKey("dm.group.7"), 3);
    EXPECT_EQ(list->rowOfKey("dm.group.8"), -1) << "the deleted voucher is not listed";
    const QList<GridCell> group = list->rows().cells(0);
    EXPECT_EQ(group[1].texts[0].text, "1,339.25");
    EXPECT_EQ(list->rows().cells(1)[0].texts[1].text,
              QString::fromUtf8("2026-01-05  ·  بقالة محمد  ·  الفرع الرئيسي"));
    savePicture("sales", "moves");
    useLang("ar");
    widgets::pop(page);
    flushDeletes();
    openPage();
    savePicture("sales", "moves");
}

TEST_F(DailyMovesScreen, TheNoteShowsOnlyAfterALoadAndDatesApplyOnShow)
{
    // The delay keeps the first load open long enough to check that the empty note is still
    // hidden.
    server.script("Home/DailyMoves", fake::Answer::delayed(300));
    page = show(new DailyMovesPage);
    EXPECT_FALSE(control<QWidget>(page, "dm.none")->isVisible()) << "nothing before the first load";
    ASSERT_TRUE(waitUntil([this] { return page->state().loaded && !page->state().busy; }));
    EXPECT_FALSE(control<QWidget>(page, "dm.none")->isVisible()) << "two sales on the 5th";

    // The box's signal is sent directly, as if a day had been picked, without opening a calendar.
    emit control<DateBox>(page, "dm.from")->picked(QDate(2026, 2, 1));
    emit control<DateBox>(page, "dm.to")->picked(QDate(2026, 2, 3));
    EXPECT_FALSE(page->state().busy) << "a date alone loads nothing";
    EXPECT_EQ(server.countOf("Home/DailyMoves"), 1);
    run();
    EXPECT_EQ(server.requestsTo("Home/DailyMoves").back().field("fromDate"), "2026-02-01");
    settle();
    EXPECT_TRUE(control<QWidget>(page, "dm.none")->isVisible());
    EXPECT_EQ(control<CountChip>(page, "dm.count")->text(), "0");
}

TEST_F(DailyMovesScreen, AServerTooOldIsNamedAndTheListStays)
{
    openPage();
    // Set after the first load, so the page already has two rows to keep. A 404 is reported as a
    // server too old for this page.
    server.script("Home/DailyMoves", fake::Answer::withStatus(404));
    test_support::click(control<QWidget>(page, "dm.run"));
    const auto said = reply();
    ASSERT_TRUE(said);
    EXPECT_EQ(said->body, L::f("svc.serverOld", {L::t("dm.title")}));
    EXPECT_EQ(page->state().moves.size(), 2);
}
