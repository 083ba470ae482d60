#include "data/Data.h"
#include "data/dataservice/DataSession.h"
#include "net/DailyIncomeMetrics.h"
#include "net/DailyMoveRow.h"
#include "net/DashboardMetrics.h"
#include "support/FakeClock.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace test_support;

namespace {

class DataFiguresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        signInLocally(true);
        runTask(L::setLang("en"));
    }
    QList<PendingOp> ops(const QString &from = "2026-03-14", const QString &to = "2026-03-14")
    {
        return runTask(Data::_localOps(from, to));
    }

    TempDataDir dir;
    FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(8, 0))};
};

}

TEST_F(DataFiguresTest, FiguresOfADayFromTheQueue)
{
    queue("invoice", 22, "{}", 100, "Sale A");
    queue("invoice", 22, "{}", 50);
    queue("invoice", 23, "{}", 30);
    queue("takepay", 7, "{}", 40);
    queue("takepay", 8, "{}", 5.25);
    queue("invoice", 37, "{}", 12);
    const QList<PendingOp> day = ops();

    const DailyIncomeMetrics income = Data::_incomeFromOps(day);
    EXPECT_EQ(income.js.encode(), R"({"Sale":150.0,"SaleRet":30.0,"SaleCash":40.0,"Visa":0.0,"Bank":0.0,)"
                                  R"("Remaining":80.0,"Buy":0.0,"BuyRet":0.0,"BuyCash":0.0})");

    const DashboardMetrics dash = Data::dashboardFromOps(day);
    EXPECT_EQ(dash.js.encode(),
              R"({"SaleCount":2,"SaleCountTot":150.0,"RetSaleCount":1,"RetSaleCountTot":30.0,"PurchaseCount":0,)"
              R"("PurchaseCountTot":0.0,"RetPurchaseCount":0,"RetPurchaseCountTot":0.0,"VReceiveCount":1,)"
              R"("VReceiveCountTot":40.0,"VPaymentCount":1,"VPaymentCountTot":5.25,"SaleOrderCount":1,)"
              R"("SaleOrderCountTot":12.0,"VEntryCount":0,"TotalDay":120.0})");

    const DailyMoveRow row = Data::_toDailyRow(day[0]);
    EXPECT_EQ(row.js.encode(), QStringLiteral(R"({"Id":%1,"Tp":22,"TypeName":"Sale invoice","Num":"",)"
                                              R"("Date":"2026-03-14 08:00","Doc":"Sale A","LTotal":100.0,)"
                                              R"("Net":100.0,"IsPost":false,"IsDelete":false,"Branch":""})")
                                   .arg(day[0].id)
                                   .toUtf8());
}

TEST_F(DataFiguresTest, MoneyIsRoundedAndRemainingNeverNegative)
{
    queue("invoice", 22, "{}", 0.1);
    queue("invoice", 22, "{}", 0.2);
    queue("takepay", 7, "{}", 40);
    const DailyIncomeMetrics income = Data::_incomeFromOps(ops());
    EXPECT_EQ(income.sale(), 0.3);
    EXPECT_EQ(income.remaining(), 0);
}

TEST_F(DataFiguresTest, OnlyDocumentsOfThePeriodCount)
{
    clock.set(QDateTime(QDate(2026, 3, 13), QTime(23, 59, 59)));
    queue("invoice", 22, "{}", 1, "before");
    clock.set(QDateTime(QDate(2026, 3, 14), QTime(0, 0)));
    queue("invoice", 22, "{}", 2, "first minute");
    queue("customer", 0, R"({"name":"New"})", 0, "customer");
    queue("visit", 0, "{}", 0, "visit");
    queue("stockcount", 0, "{}", 9, "count");
    queue("srv", 7, R"({"vp":3})", 0, "part removed");
    clock.set(QDateTime(QDate(2026, 3, 14), QTime(23, 59)));
    queue("takepay", 8, "{}", 3, "last minute");
    clock.set(QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
    queue("invoice", 22, "{}", 4, "next day");

    const auto descrs = [](const QList<PendingOp> &list) {
        QStringList out;
        for (const PendingOp &op : list)
            out << op.descr;
        return out.join(", ").toStdString();
    };
    EXPECT_EQ(descrs(ops()), "first minute, last minute");
    EXPECT_EQ(descrs(ops("", "2026-03-14")), "before, first minute, last minute") << "an empty start is open";
    EXPECT_EQ(descrs(ops("2026/03/14", "no date")), "first minute, last minute, next day");
    EXPECT_EQ(Data::dashboardFromOps(ops()).vReceiveCount(), 0) << "a service action numbered 7 is no receipt voucher";
}

TEST_F(DataFiguresTest, TypeNamesInTheCurrentLanguage)
{
    const std::pair<qint64, const char *> names[] = {
        {7, "Receipt voucher"}, {8, "Payment voucher"}, {20, "Purchase invoices"}, {21, "Purchase returns"},
        {22, "Sale invoice"},   {23, "Sales returns"},  {31, "Transfer"},          {36, "Purchase orders"},
        {37, "Sale orders"},    {42, "Receive orders"}, {43, "Deliver orders"},    {0, "0"},
        {99, "99"},
    };
    for (const auto &[tp, name] : names)
        EXPECT_EQ(Data::tpName(tp), name) << tp;
    runTask(L::setLang("ar"));
    EXPECT_EQ(Data::tpName(7), "سند قبض");
}
