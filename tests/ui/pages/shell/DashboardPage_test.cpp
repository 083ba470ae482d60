/*
 * Checks the dashboard from both ends: the page as the user drives it, with its period, cards,
 * offline figures and failures, and the calculation of the cards on its own. The page tests
 * compare the cards with sums taken from the fake server's own documents, or with a sale put in
 * the local queue. The last two tests open no page and call DashboardState and DashCard directly
 * with fixed input.
 */
#include "HomeFixture.h"

#include "core/Fmt.h"
#include "core/L.h"
#include "ui/DateBox.h"
#include "ui/pages/shell/DashCard.h"
#include "ui/pages/shell/DashboardPage.h"
#include "ui_kit/DatePicker.h"
#include "ui_kit/PicColors.h"

#include <QCalendarWidget>
#include <QJsonArray>
#include <gtest/gtest.h>

using fake::Answer;
using test_support::runTask;

namespace {

class Dashboard : public test_support::HomeFixture {
protected:
    // Returns once the load has ended and there are cards, so it suits only loads that succeed.
    // The result of open is kept in opened_, because the page is still open when this method
    // returns.
    DashboardPage *openDashboard()
    {
        auto *page = new DashboardPage;
        opened_.emplace_back(open(page));
        EXPECT_TRUE(waitUntil([page] { return !page->state().busy && page->state().cards.size() > 0; }));
        return page;
    }

    QList<DashCard *> cards(DashboardPage *page) const
    {
        QList<DashCard *> list;
        // The cards are looked up by name, from dash.card.0 upwards, until one is missing. The
        // list is therefore in the order of the indexes, and a gap in the numbering would cut it
        // short.
        for (int i = 0; auto *card = page->findChild<DashCard *>(QStringLiteral("dash.card.%1").arg(i)); ++i)
            list << card;
        return list;
    }

    // Opens the box's picker and emits the calendar's clicked signal directly, so the day need not
    // be in the month on show. A failed ASSERT leaves only this method; the calling test goes on.
    void pick(const QString &box, const QDate &day)
    {
        ASSERT_TRUE(click(box));
        auto *dateBox = find<DateBox>(box);
        ASSERT_TRUE(waitUntil([&] { return dateBox->picker() != nullptr; }));
        emit dateBox->picker()->calendar()->clicked(day);
    }

    // What the demo company's sales invoices between the two days amount to.
    struct Sales {
        int count = 0;
        double net = 0, cash = 0, remaining = 0;
    };
    // Adds up the expected figures from the raw documents, with both end days included. The days
    // are compared as text, which gives the order of dates because they are written year first.
    Sales salesBetween(const QString &from, const QString &to)
    {
        Sales s;
        for (const auto &entry : server.companyOf("demo")->value("Documents").toArray()) {
            const QJsonObject d = entry.toObject();
            // Only the day is kept. With a time behind it, an invoice of 2026-01-15 would sort
            // after the limit "2026-01-15" and be left out.
            const QString day = d.value("GetIDate").toString().left(10);
            if (d.value("GetTp").toInt() != 22 || day < from || day > to)
                continue;
            ++s.count;
            s.net += d.value("GetTotalNet").toDouble();
            s.cash += d.value("GetPayment").toDouble();
            s.remaining += d.value("Remaining").toDouble();
        }
        return s;
    }

    std::vector<test_support::Pending<QVariant>> opened_;
};

}

TEST_F(Dashboard, OpensOnTheMonthSoFarAndShowsThePeriodThePickedDaysName)
{
    DashboardPage *page = openDashboard();
    ASSERT_EQ(server.countOf("Home/DashboardData"), 1);
    const auto first = server.requestsTo("Home/DashboardData")[0];
    EXPECT_EQ(first.field("fromDate"), "2026-03-01") << "the fake clock stands on 14 March";
    EXPECT_EQ(first.field("toDate"), "2026-03-14");
    EXPECT_EQ(server.requestsTo("Home/DailyIncomeData")[0].field("fromDate"), "2026-03-01");
    // Seven cards come from the dashboard figures and four more from the daily income.
    EXPECT_EQ(cards(page).size(), 11);

    pick("dash.from", QDate(2026, 1, 2));
    pick("dash.to", QDate(2026, 1, 15));
    // Lets whatever the two picks have queued run before the requests are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.countOf("Home/DashboardData"), 1) << "a picked day only waits for Show";
    ASSERT_TRUE(click("dash.show"));
    // Read straight after the click, while the load it started is still running.
    EXPECT_FALSE(find("dash.show")->isEnabled()) << "no second load while one runs";
    ASSERT_TRUE(waitUntil([&] { return !page->state().busy; }));
    const auto second = server.requestsTo("Home/DashboardData")[1];
    EXPECT_EQ(second.field("fromDate"), "2026-01-02");
    EXPECT_EQ(second.field("toDate"), "2026-01-15");

    const Sales sales = salesBetween("2026-01-02", "2026-01-15");
    // Without an invoice in the period, the comparisons below would only hold zero against zero.
    ASSERT_GT(sales.count, 0);
    const QList<DashCard *> shown = cards(page);
    ASSERT_EQ(shown.size(), 11);
    EXPECT_EQ(shown[0]->card().title, "Sale invoices");
    EXPECT_EQ(shown[0]->card().subtitle, L::f("dash.cntInv", {sales.count}));
    EXPECT_EQ(shown[0]->card().value, Fmt::n(sales.net));
    EXPECT_EQ(shown[1]->card().value, "0.00") << "no returns in January";
    EXPECT_EQ(shown[7]->card().title, "Net sales");
    // With no returns to take off, net sales equal the sum on the first card.
    EXPECT_EQ(shown[7]->card().value, Fmt::n(sales.net));
    EXPECT_EQ(shown[8]->card().value, Fmt::n(sales.cash));
    EXPECT_EQ(shown[10]->card().value, Fmt::n(sales.remaining));
    EXPECT_EQ(shown[0]->card().color, PicColors::base(8));
}

TEST_F(Dashboard, OfflineTheFiguresComeFromTheQueue)
{
    PendingOp sale;
    sale.scope = AppSession::scope();
    sale.kind = "invoice";
    sale.tp = 22;
    sale.total = 1150.5;
    sale.payloadJson = "{}";
    sale.createdAt = Clock::now();
    // The sale must be queued and the service offline before the page opens, since the page's
    // first load is the one checked.
    runTask(LocalStore::enqueue(sale));
    SyncService::wentOffline();
    DashboardPage *page = openDashboard();
    EXPECT_EQ(server.countOf("Home/DashboardData"), 0);
    const QList<DashCard *> shown = cards(page);
    ASSERT_EQ(shown.size(), 11);
    EXPECT_EQ(shown[0]->card().subtitle, L::f("dash.cntInv", {1}));
    EXPECT_EQ(shown[0]->card().value, "1,150.50");
    EXPECT_EQ(shown[10]->card().value, "1,150.50") << "unpaid, as nothing was collected";
}

TEST_F(Dashboard, AFailureIsShownAndLeavesTheBodyEmpty)
{
    server.script("Home/DashboardData", Answer::withStatus(500));
    // Opened by hand, because openDashboard waits for cards and this load brings none.
    auto *page = new DashboardPage;
    auto pending = open(page);
    ASSERT_TRUE(waitUntil([&] { return dialogs().waiting() == 1; }));
    EXPECT_EQ(dialogs().asked().last().title, "Error");
    EXPECT_FALSE(page->state().busy);
    EXPECT_TRUE(page->state().cards.isEmpty());
    EXPECT_TRUE(cards(page).isEmpty());
    // The error is still waiting for its answer, so it is closed before the test ends.
    answer();
}

TEST_F(Dashboard, ALostSessionReturnsToLogin)
{
    server.dropSessions();
    // With logins refused, a fresh sign-in cannot bring the session back, and the page has to give
    // it up.
    server.script("Mobile/Login", Answer::refusal("no"), 5);
    auto pending = open(new DashboardPage);
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == "login"; }));
    EXPECT_FALSE(AppSession::hasSession());
}

TEST_F(Dashboard, PicturesInBothLanguages)
{
    for (const char *lang : {"ar", "en"}) {
        useLang(lang);
        DashboardPage *page = openDashboard();
        pick("dash.from", QDate(2026, 1, 1));
        ASSERT_TRUE(click("dash.show"));
        ASSERT_TRUE(waitUntil([&] { return !page->state().busy; }));
        QCoreApplication::processEvents();
        savePicture("shell", "dashboard");
        // Taken off so that the pages of the two languages do not pile up on the stack.
        widgets::pop(page);
    }
}

TEST(DashboardCards, EveryFigureInItsCardWithTheAmountsFormattedOnce)
{
    // Comes before setLang, which stores the chosen language and so needs the temporary folder in
    // place.
    test_support::TempDataDir dir;
    test_support::runTask(L::setLang("en"));
    const DashboardMetrics documents(Js::parse(R"({"SaleCount":2,"SaleCountTot":1000.5,"RetSaleCount":1,
        "RetSaleCountTot":1500,"VReceiveCount":3,"VReceiveCountTot":-0.001,"SaleOrderCount":1,"SaleOrderCountTot":12345.678})"));
    const DailyIncomeMetrics income(Js::parse(R"({"Sale":1000.5,"SaleRet":1500,"SaleCash":250,"Remaining":750.5})"));

    const QList<DashCardData> all = DashboardState::cardsOf(documents, income);
    QStringList values;
    for (const DashCardData &card : all)
        values << card.value;
    // Net sales are 1000.5 - 1500 = -499.50, and 12345.678 rounds to 12,345.68. The receipts of
    // -0.001 must round to 0.00 without a minus sign, and figures that the JSON leaves out also
    // show as 0.00.
    EXPECT_EQ(values, (QStringList{"1,000.50", "1,500.00", "0.00", "0.00", "0.00", "0.00", "12,345.68", "-499.50",
                                   "250.00", "0.00", "750.50"}));
    EXPECT_EQ(all[4].subtitle, L::f("dash.cntVoucher", {3}));
    EXPECT_EQ(all[6].subtitle, L::f("dash.cntOrder", {1}));
    EXPECT_EQ(all[7].subtitle, "sales − returns");

    EXPECT_EQ(DashboardState::cardsOf(documents, std::nullopt).size(), 7) << "no income object: the first seven";
    // Without the dashboard figures there is a single card that says so, not an empty list.
    const QList<DashCardData> none = DashboardState::cardsOf(std::nullopt, std::nullopt);
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0].title, "No data");
    EXPECT_EQ(none[0].subtitle, "Could not load the dashboard");
    EXPECT_EQ(none[0].value, QString::fromUtf8("—"));
}

TEST(DashboardCards, ThePeriodStartsOnTheFirstOfTheMonthAtMidnight)
{
    const QDateTime now(QDate(2026, 5, 17), QTime(15, 42, 10));
    const DashboardState state(now);
    EXPECT_EQ(state.from, QDateTime(QDate(2026, 5, 1), QTime(0, 0)));
    // Only the start is moved to midnight; the end keeps its time of day, 15:42:10.
    EXPECT_EQ(state.to, now);
    // Each channel comes out at 0.68 of its value: 100 gives 68, 200 gives 136 and 50 gives 34.
    EXPECT_EQ(DashCard::darker(QColor::fromRgb(100, 200, 50)), QColor::fromRgb(68, 136, 34));
}
