/*
 * Tests the report of serial movements, from the filter boxes through the request's JSON body to
 * the rows, totals and cell texts shown. Opening the page runs the report once by itself; after
 * that a changed date or type waits for the show button or for Return in the serial box. A fixed
 * clock makes the default period known, and that period holds no movements, so tests that need
 * rows move the start date back first. The text describing a movement is also tested alone, as it
 * depends on the row and the language only.
 */
#include "ui/pages/stock/SerialReportPage.h"

#include "support/FakeClock.h"
#include "ui/CountChip.h"
#include "ui/DateBox.h"
#include "ui/IcText.h"
#include "ui/PickBox.h"
#include "ui/pages/stock/ScreenDriver.h"
#include "ui/pages/stock/StockSession.h"

#include <QJsonArray>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

SerialReportRow reportRowOf(const char *json) { return SerialReportRow(Js::parse(QByteArray(json))); }

class SerialReportTest : public StockScreenTest {
protected:
    void openReport()
    {
        page = show(new SerialReportPage);
        ASSERT_TRUE(waitUntil([this] { return page->state().loaded && !page->state().busy; }));
    }

    void run()
    {
        // Counted before the click, so the wait below can tell this run from earlier ones.
        const int before = server.countOf("Items/SerialReportRun");
        test_support::click(control<QWidget>(page, "sr.run"));
        // busy alone could still be false before the request starts, and the count alone could be
        // reached before the answer is taken in.
        ASSERT_TRUE(waitUntil([&] { return server.countOf("Items/SerialReportRun") == before + 1 && !page->state().busy; }));
    }

    QJsonObject lastBody() { return server.requestsTo("Items/SerialReportRun").back().json(); }

    // Fixes today as 14 March 2026, so "this month" runs from 2026-03-01 to 2026-03-14. As a
    // member it is in place before any page is created.
    FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 30))};
    QPointer<SerialReportPage> page;
};

}

TEST_F(SerialReportTest, OnEntryTheReportRunsForThisMonthAllTypesAndNoSerial)
{
    openReport();
    const QJsonObject body = lastBody();
    EXPECT_EQ(body["From"].toString(), "2026-03-01");
    EXPECT_EQ(body["To"].toString(), "2026-03-14");
    EXPECT_EQ(body["Serial"].toString(), "");
    // All types are sent as an empty array, not as a list of every type.
    EXPECT_EQ(body["Types"].toArray(), QJsonArray());
    EXPECT_TRUE(page->state().rows.isEmpty());
    EXPECT_TRUE(control<QWidget>(page, "sr.none")->isVisible());
}

TEST_F(SerialReportTest, DatesAndTypeApplyOnShowAndTheRowsDescribeEachMovement)
{
    openReport();
    // Taken after the run on entry, so the comparison below sees only what the choices cause.
    const int entry = server.countOf("Items/SerialReportRun");
    emit control<DateBox>(page, "sr.from")->picked(QDate(2026, 1, 1));
    // The box's index is not the number sent: index 5 becomes type 31 in the request.
    emit control<PickBox>(page, "sr.type")->activated(5);
    EXPECT_EQ(server.countOf("Items/SerialReportRun"), entry) << "choosing alone does not refetch";
    QTest::keyClicks(control<QLineEdit>(page, "sr.serial"), "   ");
    run();
    EXPECT_EQ(lastBody()["From"].toString(), "2026-01-01");
    EXPECT_EQ(lastBody()["Types"].toArray(), QJsonArray{31});
    EXPECT_EQ(lastBody()["Serial"].toString(), "") << "blanks are no serial";
    EXPECT_EQ(page->state().rows.size(), 6) << "the units moved to the van";

    // Back to all types, else the search by serial would still be limited to type 31.
    emit control<PickBox>(page, "sr.type")->activated(0);
    auto *serial = control<QLineEdit>(page, "sr.serial");
    serial->clear();
    QTest::keyClicks(serial, "SR240037");
    QTest::keyClick(serial, Qt::Key_Return);
    // Return starts the report as the button does. The serial in the last request tells this run
    // from the one before.
    ASSERT_TRUE(waitUntil([this] { return lastBody()["Serial"].toString() == "SR240037" && !page->state().busy; }));
    ASSERT_EQ(page->state().rows.size(), 2);
    EXPECT_EQ(control<CountChip>(page, "sr.count")->text(), "2");
    EXPECT_EQ(control<IcText>(page, "sr.footcount")->source(), "Movements: 2");
    EXPECT_EQ(control<IcText>(page, "sr.foottotals")->source(), QString::fromUtf8("In: 2 · Out: 1"));
    // Cell 1 holds the item with its details as second text, cell 3 the quantity out.
    const QList<GridCell> purchase = control<GridList>(page, "sr.list")->rows().cells(0);
    EXPECT_TRUE(purchase[1].texts[1].text.startsWith("SR240037")) << "the serial leads the item's details";
    EXPECT_EQ(purchase[3].texts[0].text, "") << "an empty cell for no quantity out";
    savePicture("stock", "serialreport");
}

TEST_F(SerialReportTest, TheRouteArrowFollowsTheLanguageAndAMovementWithoutATargetShowsItsSource)
{
    // The parts are serial, route and price. A store name of blanks counts as missing, and then
    // the other name stands alone without an arrow.
    const SerialReportRow moved = reportRowOf(R"({"Serial":"S1","FromStock":"Main","ToStock":"Van","Price":"10"})");
    EXPECT_EQ(SerialReportState::detailOf(moved), "S1  ·  " + L::iso("Main") + QString::fromUtf8(" → ") + L::iso("Van") + "  ·  10");
    EXPECT_EQ(SerialReportState::detailOf(reportRowOf(R"({"FromStock":"Main","ToStock":" "})")), "Main");
    EXPECT_EQ(SerialReportState::detailOf(reportRowOf(R"({"FromStock":" ","ToStock":"Van"})")), "Van") << "no dangling arrow";
    // The row was built before the switch, so the arrow must be chosen when the text is made, not
    // when the row is read.
    runTask(L::setLang("ar"));
    EXPECT_EQ(SerialReportState::detailOf(moved), "S1  ·  " + L::iso("Main") + QString::fromUtf8(" ← ") + L::iso("Van") + "  ·  10");
}

TEST_F(SerialReportTest, OfflineTheReportFailsWithItsReasonAndKeepsItsRows)
{
    openReport();
    emit control<DateBox>(page, "sr.from")->picked(QDate(2026, 1, 1));
    run();
    const qsizetype held = page->state().rows.size();
    // With no rows at the start, the last comparison would prove nothing.
    ASSERT_GT(held, 0);
    AppSession::setOffline(true);
    // Clicked directly instead of through run(), which waits for one more request to arrive;
    // offline the report fails with a message instead.
    test_support::click(control<QWidget>(page, "sr.run"));
    const auto said = reply();
    ASSERT_TRUE(said);
    EXPECT_EQ(said->body, L::f("svc.liveOnly", {L::t("sr.title")}));
    EXPECT_EQ(page->state().rows.size(), held);
}

TEST_F(SerialReportTest, PictureInArabic)
{
    useLang("ar");
    openReport();
    // The default period has no movements, so the start is moved back to get rows into the
    // picture.
    emit control<DateBox>(page, "sr.from")->picked(QDate(2026, 1, 1));
    run();
    ASSERT_GT(page->state().rows.size(), 0);
    savePicture("stock", "serialreport");
}
