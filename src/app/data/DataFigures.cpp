/*
 * Gives the dashboard, the daily income and the list of daily moves. Each is asked of the server
 * first; when the session is offline or a NetFault comes, it is worked out from the queued
 * operations instead. _localOps picks the queued documents of the wanted days, _Sums adds them up
 * by tp, and the builders put the sums under the JSON names the response types are made from.
 */
#include "data/Data.h"

#include "core/Fmt.h"
#include "core/L.h"
#include "core/Rounding.h"
#include "data/LocalStore.h"
#include "data/PendingOp.h"
#include "net/Api.h"
#include "net/DailyIncomeMetrics.h"
#include "net/DailyMoveRow.h"
#include "net/DashboardMetrics.h"
#include "net/HttpStatusError.h"
#include "net/NetFault.h"
#include "net/ServerRefusal.h"
#include "session/AppSession.h"

namespace {

// Only documents make figures: queued customers, visits, counts and service
// actions (whose tp is an action number, 7 among them) do not.
bool _isDocument(const PendingOp &op)
{
    return op.kind == QLatin1String("invoice") || op.kind == QLatin1String("takepay");
}

struct _Sums {
    QHash<qint64, qint64> count;
    QHash<qint64, double> total;

    explicit _Sums(const QList<PendingOp> &ops)
    {
        for (const PendingOp &op : ops) {
            count[op.tp] += 1;
            // Rounded to 2 places after each addition, so that binary remainders do not pile up:
            // 0.1 + 0.2 is kept as 0.3 and not as 0.30000000000000004.
            total[op.tp] = rounding::awayFromZero(total.value(op.tp) + op.total, 2);
        }
    }
    // A tp with no queued document gives 0.
    double of(qint64 tp) const { return total.value(tp); }
};

double _money(double x) { return rounding::awayFromZero(x, 2); }

}

QCoro::Task<QList<PendingOp>> Data::_localOps(QString from, QString to)
{
    const QList<PendingOp> ops = co_await LocalStore::pending(AppSession::scope());
    QList<PendingOp> chosen;
    for (const PendingOp &op : ops) {
        if (_isDocument(op) && inRange(op.createdAt.local(), from, to))
            chosen.append(op);
    }
    co_return chosen;
}

// Whole days are compared and both ends count: with from and to on the same day, a time of 23:59
// that day is in range. A bound that cannot be parsed leaves its side open.
bool Data::inRange(const QDateTime &time, const QString &from, const QString &to)
{
    const QDate day = time.date();
    if (const auto start = Fmt::parse(from); start && day < start->date())
        return false;
    if (const auto end = Fmt::parse(to); end && day > end->date())
        return false;
    return true;
}

DashboardMetrics Data::dashboardFromOps(const QList<PendingOp> &ops)
{
    const _Sums sums(ops);
    const std::pair<const char *, qint64> kinds[] = {{"Sale", 22},     {"RetSale", 23},  {"Purchase", 20},
                                                     {"RetPurchase", 21}, {"VReceive", 7}, {"VPayment", 8},
                                                     {"SaleOrder", 37}};
    auto object = JsonObject::create();
    for (const auto &[name, tp] : kinds) {
        // Two sales of 10.50 and 4.50 give SaleCount 2 and SaleCountTot 15.
        object->insert(QString::fromLatin1(name) + "Count", sums.count.value(tp));
        object->insert(QString::fromLatin1(name) + "CountTot", sums.of(tp));
    }
    object->insert(QStringLiteral("VEntryCount"), 0);
    // Sales less returned sales: 100 and 30 give 70. Receipts and payments do not enter into it.
    object->insert(QStringLiteral("TotalDay"), _money(sums.of(22) - sums.of(23)));
    return DashboardMetrics(Js(object));
}

DailyIncomeMetrics Data::_incomeFromOps(const QList<PendingOp> &ops)
{
    const _Sums sums(ops);
    // Sales less returns less receipts, shown as 0 when it falls below: 100 - 10 - 120 is -30, so
    // Remaining is 0.
    const double remaining = _money(sums.of(22) - sums.of(23) - sums.of(7));
    return DailyIncomeMetrics(Js::build({
        {"Sale", sums.of(22)},
        {"SaleRet", sums.of(23)},
        {"SaleCash", sums.of(7)},
        {"Visa", 0.0},
        {"Bank", 0.0},
        {"Remaining", remaining > 0 ? remaining : 0.0},
        {"Buy", sums.of(20)},
        {"BuyRet", sums.of(21)},
        {"BuyCash", 0.0},
    }));
}

// The operation is still queued, so number and branch stay empty and the row is neither posted nor
// deleted. A queued operation has one total, which fills both LTotal and Net.
DailyMoveRow Data::_toDailyRow(const PendingOp &op)
{
    return DailyMoveRow(Js::build({
        {"Id", op.id},
        {"Tp", op.tp},
        {"TypeName", tpName(op.tp)},
        {"Num", ""},
        {"Date", Fmt::dayTime(op.createdAt.local())},
        {"Doc", op.descr},
        {"LTotal", op.total},
        {"Net", op.total},
        {"IsPost", false},
        {"IsDelete", false},
        {"Branch", ""},
    }));
}

QString Data::tpName(qint64 tp)
{
    // The static table holds text keys and not texts, so each call looks the name up anew through
    // L::t.
    static const QHash<qint64, QString> keys = {
        {7, QStringLiteral("tp.take")},        {8, QStringLiteral("tp.pay")},
        {20, QStringLiteral("dash.purchase")}, {21, QStringLiteral("dash.retPurchase")},
        {22, QStringLiteral("tile.sale")},     {23, QStringLiteral("dash.retSale")},
        {31, QStringLiteral("trn.doc")},       {36, QStringLiteral("sr.t36")},
        {37, QStringLiteral("sr.t37")},        {42, QStringLiteral("sr.t42")},
        {43, QStringLiteral("sr.t43")},
    };
    const auto it = keys.constFind(tp);
    // A number outside the table is shown as its digits: 99 gives "99".
    return it == keys.constEnd() ? QString::number(tp) : L::t(*it);
}

QCoro::Task<std::optional<DashboardMetrics>> Data::dashboard(QString from, QString to, qint64 branch)
{
    if (!AppSession::offline()) {
        try {
            co_return co_await Api::dashboard(from, to, branch);
        } catch (const NetFault &) {
        }
        _fellBack();
    }
    // The same builder serves any list of operations; here it gets the queued documents of the
    // range.
    co_return dashboardFromOps(co_await _localOps(from, to));
}

QCoro::Task<std::optional<DailyIncomeMetrics>> Data::dailyIncome(QString from, QString to, qint64 branch)
{
    if (!AppSession::offline()) {
        try {
            co_return co_await Api::dailyIncome(from, to, branch);
        } catch (const NetFault &) {
        }
        _fellBack();
    }
    co_return _incomeFromOps(co_await _localOps(from, to));
}

QCoro::Task<QList<DailyMoveRow>> Data::dailyMoves(QString from, QString to, qint64 branch)
{
    if (!AppSession::offline()) {
        bool serverOld = false;
        try {
            co_return co_await Api::dailyMoves(from, to, branch);
        } catch (const HttpStatusError &) {
            // A status error means that the server did answer, so this is not treated as being
            // offline: the caller gets a ServerRefusal, and neither _fellBack() nor the local rows
            // come into play.
            serverOld = true;
        } catch (const NetFault &) {
        }
        if (serverOld)
            throw ServerRefusal(L::f(QStringLiteral("svc.serverOld"), {L::t(QStringLiteral("dm.title"))}));
        _fellBack();
    }
    QList<DailyMoveRow> rows;
    for (const PendingOp &op : co_await _localOps(from, to))
        rows.append(_toDailyRow(op));
    co_return rows;
}
