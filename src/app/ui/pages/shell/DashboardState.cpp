/*
 * Sets the default period and turns two optional sets of figures into cards in display order. Each
 * set adds its cards only when it came: 7 for the documents and 4 for the income, so 11 with both.
 * The list is never empty, as a single card stands in when both are missing.
 */
#include "ui/pages/shell/DashboardState.h"

#include "core/Fmt.h"
#include "core/L.h"
#include "ui_kit/PicColors.h"

namespace {

// The cards' colours are the categories' own, the same on every palette.
enum Tint { Teal = 0, Blue = 1, Indigo = 2, Violet = 3, Red = 5, Amber = 7, Green = 8, Slate = 9 };

// The title is a text key and is translated here, while the subtitle must arrive as finished text.
DashCardData card(const char *title, const QString &subtitle, double amount, Tint tint)
{
    return {L::t(QString::fromLatin1(title)), subtitle, Fmt::n(amount, 2), PicColors::base(tint)};
}

QString counted(const char *key, qint64 count) { return L::f(QString::fromLatin1(key), {count}); }

}

// For 17 March at 14:30 the period runs from 1 March 00:00 to 17 March 14:30.
DashboardState::DashboardState(const QDateTime &now)
    : from(QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0), now.timeSpec())), to(now)
{
}

QList<DashCardData> DashboardState::cardsOf(const std::optional<DashboardMetrics> &documents,
                                             const std::optional<DailyIncomeMetrics> &income)
{
    QList<DashCardData> cards;
    if (documents) {
        const DashboardMetrics &d = *documents;
        cards << card("dash.saleInv", counted("dash.cntInv", d.saleCount()), d.saleCountTot(), Green)
              << card("dash.retSale", counted("dash.cntInv", d.retSaleCount()), d.retSaleCountTot(), Red)
              << card("dash.purchase", counted("dash.cntInv", d.purchaseCount()), d.purchaseCountTot(), Blue)
              << card("dash.retPurchase", counted("dash.cntInv", d.retPurchaseCount()), d.retPurchaseCountTot(), Amber)
              << card("dash.takes", counted("dash.cntVoucher", d.vReceiveCount()), d.vReceiveCountTot(), Green)
              << card("dash.pays", counted("dash.cntVoucher", d.vPaymentCount()), d.vPaymentCountTot(), Red)
              << card("dash.saleOrders", counted("dash.cntOrder", d.saleOrderCount()), d.saleOrderCountTot(), Violet);
    }
    if (income) {
        const DailyIncomeMetrics &i = *income;
        // Returns are taken off the sales: 1000 sold and 150 returned show as 850.
        cards << card("dash.netSales", L::t(QStringLiteral("dash.saleMinusRet")), i.sale() - i.saleRet(), Indigo)
              << card("dash.cashTaken", L::t(QStringLiteral("dash.cashWord")), i.saleCash(), Teal)
              << card("dash.cards", L::t(QStringLiteral("dash.cardsWord")), i.visa(), Teal)
              << card("dash.credit", L::t(QStringLiteral("dash.uncollected")), i.remaining(), Amber);
    }
    // Figures that came with zero amounts still make their own cards; only absent ones lead here,
    // and the dash keeps them from reading as a zero.
    if (!documents && !income)
        cards << DashCardData{L::t(QStringLiteral("dash.noData")), L::t(QStringLiteral("dash.fetchFail")),
                              QStringLiteral("\u2014"), PicColors::base(Slate)};
    return cards;
}
