/*
 * Checks the customer balances, colours, job looks and page titles that OrvaneJobs supplies. The
 * balance tests run signed in and compare what a job reads with the figure the fake server holds
 * for customer 12001. One of them reads the lists online, goes offline, queues a receipt through
 * the voucher page's own save, and expects the cached balances to move until the session is online
 * again. The colour and job look tests need neither server nor session.
 */
#include "core/L.h"
#include "data/Picked.h"
#include "net/BookItem.h"
#include "net/Js.h"
#include "session/AppSession.h"
#include "DemoBalance.h"
#include "support/FakeServerTest.h"
#include "support/RunTask.h"
#include "ui/pages/orvane/OrvaneJobs.h"
#include "ui/pages/vouchers/TakePayPageState.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using test_support::runTask;

class OrvaneJobsTest : public test_support::FakeServerTest {
protected:
    void SetUp() override
    {
        FakeServerTest::SetUp();
        signIn();
    }

    double serverBalance(qint64 aid) { return test_support::demoBalance(server, aid); }

    // A receipt of the amount from the customer, queued while offline.
    void queueReceipt(qint64 aid, double amount)
    {
        TakePayPageState s(7, QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
        s._cash = Picked{1101, 0, QStringLiteral("1101 — Box"), std::nullopt, std::nullopt, 0};
        TakePayPageState::Line &line = s._lines.first();
        line.acc = Picked{aid, 0, QStringLiteral("customer"), std::nullopt, std::nullopt, 0};
        line.amountCtrl = QString::number(amount);
        // No widget drives this line, so the handler for an edited amount is called by hand before
        // the save.
        TakePayPageState::_amountChanged(line);
        const auto outcome = runTask(s._saveCore());
        // A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_EQ(outcome.kind, TakePayPageState::SaveOutcome::Kind::Queued) << outcome.text.toStdString();
    }
};

TEST_F(OrvaneJobsTest, EachJobReadsTheBalancesOfItsOwnList)
{
    for (const OJob job : {OJob::sale, OJob::take, OJob::visit}) {
        const QMap<qint64, double> balances = runTask(OrvaneJobs::balances(job));
        ASSERT_TRUE(balances.contains(12001)) << int(job);
        EXPECT_DOUBLE_EQ(balances.value(12001), serverBalance(12001)) << int(job);
        EXPECT_FALSE(balances.contains(1101)) << "the chart's accounts are not customers";
    }
    // Three jobs were read but this endpoint was asked once, so the take and visit lists come from
    // elsewhere.
    EXPECT_EQ(server.countOf("Documents/AccountList"), 1) << "the sale job reads the sales customer directory";
}

TEST_F(OrvaneJobsTest, OfflineTheQueuedDocumentsMoveTheCachedBalances)
{
    const double before = serverBalance(12001);
    // Both lists are read online first, so that each has a cached copy for the offline reads
    // below.
    for (const OJob job : {OJob::sale, OJob::take})
        runTask(OrvaneJobs::balances(job));
    AppSession::setOffline(true);
    queueReceipt(12001, 60);

    for (const OJob job : {OJob::take, OJob::sale}) {
        const QMap<qint64, double> balances = runTask(OrvaneJobs::balances(job));
        // A receipt lowers the balance: -1500 with 60 received becomes -1560.
        EXPECT_DOUBLE_EQ(balances.value(12001), before - 60) << int(job);
        EXPECT_FALSE(balances.contains(1101)) << "an effect on an account outside the list is dropped";
    }
    AppSession::setOffline(false);
    EXPECT_DOUBLE_EQ(runTask(OrvaneJobs::balances(OJob::take)).value(12001), before)
        << "online the server's own figure stands";
}

}

TEST(OrvaneJobsLook, EveryCustomerKeepsOneColourDeviceCustomersToo)
{
    const struct {
        qint64 aid;
        int category;
    } cases[] = {{8, 8}, {9, 6}, {-900001, 6}, {0, 8}, {15, 7}, {-2, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(OrvaneJobs::custCat(c.aid), c.category) << c.aid;
}

TEST(OrvaneJobsLook, ARecentJobTextPicksItsLookAndAnyOtherReadsAsASale)
{
    const struct {
        const char *job;
        QelJob look;
    } cases[] = {{"take", OrvaneJobs::takeLook},   {"visit", OrvaneJobs::visitLook}, {"ret", OrvaneJobs::returnLook},
                 {"order", OrvaneJobs::orderLook}, {"sale", OrvaneJobs::saleLook},   {"transfer", OrvaneJobs::saleLook}};
    for (const auto &c : cases) {
        EXPECT_EQ(OrvaneJobs::lookOf(c.job).glyph, c.look.glyph) << c.job;
        EXPECT_EQ(OrvaneJobs::lookOf(c.job).category, c.look.category) << c.job;
    }
}

TEST_F(OrvaneJobsTest, TheSalesPageTitleNamesTheKindAndTheBook)
{
    // Titles are translated, so the language is fixed before they are compared with English text.
    runTask(L::setLang("en"));
    const BookItem book(Js::parse(R"({"Prop":13,"Name":"Van"})"));
    EXPECT_EQ(OrvaneJobs::saleTitle(23, book), "Sale return — Van");
    EXPECT_EQ(OrvaneJobs::saleTitle(37, book), "Order — Van");
    EXPECT_EQ(OrvaneJobs::saleTitle(22, book), "Sale invoice — Van");
}
