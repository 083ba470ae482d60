/*
 * Builds the form and JSON posts for accounts, customers, open invoices, ledgers and dashboard
 * figures, and turns each pending reply into models. The Api methods here are plain functions:
 * they build the request, hand its task to a coroutine from ApiReply or the unnamed namespace, and
 * return that coroutine's task. What a missing reply means depends on the coroutine chosen: listOf
 * and accountIdsOf give an empty list, viewOf and childOf give nothing, and movesOf throws.
 * Exceptions from the request pass through to the awaiting caller, as none of the coroutines used
 * here catches them.
 */
#include "net/Api.h"

#include "net/AccInfo.h"
#include "net/AddCustomerResponse.h"
#include "net/ApiReply.h"
#include "net/CustRow.h"
#include "net/DailyIncomeMetrics.h"
#include "net/DailyMoveRow.h"
#include "net/DashboardMetrics.h"
#include "net/EntryAccountRow.h"
#include "net/LedgerResponse.h"
#include "net/OpenInvoicesResult.h"
#include "net/PartyRow.h"
#include "net/ResetAccounts.h"

// Requests are built outside the coroutines: braced lists of literals in a coroutine frame
// trip the compiler.
namespace {

using Reply = QCoro::Task<std::optional<Js>>;

// Fields shared by dailyIncome and dailyMoves. The dates go out exactly as given, so the caller
// must already have them in the form the server expects.
FormFields period(const QString &from, const QString &to, qint64 branchId)
{
    return {{"fromDate", from}, {"toDate", to}, {"branch", QString::number(branchId)}};
}

// Hands over the optional itself, so ofReply decides what a missing reply becomes.
QCoro::Task<OpenInvoicesResult> openInvoicesOf(Reply request)
{
    co_return OpenInvoicesResult::ofReply(co_await std::move(request));
}

// Without a reply the list is empty, so a caller can't tell that from an account that expands to
// nothing.
QCoro::Task<QList<qint64>> accountIdsOf(Reply request)
{
    const auto reply = co_await std::move(request);
    QList<qint64> ids;
    // Ids of zero or below are dropped and the rest keep the reply's order: Aid values 12, 0, -3,
    // 7 give 12, 7.
    if (reply)
        for (const Js &item : reply->list(u"Items"))
            if (const qint64 id = item.i(u"Aid"); id > 0)
                ids.append(id);
    co_return ids;
}

// Unlike accountIdsOf, this goes through okOrRefuse, so a missing or refused reply throws
// ServerRefusal and an empty list comes only from a reply marked ok.
QCoro::Task<QList<DailyMoveRow>> movesOf(Reply request)
{
    const auto reply = co_await std::move(request);
    co_return JsView::wrapAll<DailyMoveRow>(ApiReply::okOrRefuse(reply).list(u"Rows"));
}

}

QCoro::Task<QList<EntryAccountRow>> Api::entryAccountList(QString term, qint64 option)
{
    return ApiReply::listOf<EntryAccountRow>(
        postForm("Documents/EntryAccountList",
                 {{"term", term}, {"exact", "0"}, {"opt", QString::number(option)}, {"fav", "0"}}),
        QStringLiteral("Items"));
}

QCoro::Task<QList<CustRow>> Api::accountList(qint64 tp, QString term)
{
    return ApiReply::listOf<CustRow>(postForm("Documents/AccountList", {{"tp", QString::number(tp)}, {"term", term}}),
                                     QStringLiteral("Items"));
}

QCoro::Task<QList<PartyRow>> Api::customers()
{
    return ApiReply::listOf<PartyRow>(
        postForm("Accounts/CustSuppList", {{"mtype", "1"}, {"showMarket", "false"}, {"delegateScope", "true"}}),
        QStringLiteral("Rows"));
}

QCoro::Task<std::optional<AddCustomerResponse>> Api::addCustomer(QString name, QString phone, QString mobile,
                                                                 QString taxNumber, QString address, QString city,
                                                                 QString note)
{
    // viewOf doesn't look at the ok flag, so getting a response back doesn't prove the customer
    // was added; the caller has to read it.
    return ApiReply::viewOf<AddCustomerResponse>(postForm("Mobile/AddCustomer", {{"name", name},
                                                                              {"phone", phone},
                                                                              {"mobile", mobile},
                                                                              {"taxNum", taxNumber},
                                                                              {"address", address},
                                                                              {"city", city},
                                                                              {"note", note}}));
}

QCoro::Task<std::optional<AccInfo>> Api::stockAccount(qint64 warehouseId)
{
    return ApiReply::childOf<AccInfo>(postForm("Documents/StockAccount", {{"wid", QString::number(warehouseId)}}),
                                      QStringLiteral("Account"));
}

QCoro::Task<std::optional<ResetAccounts>> Api::resetAccounts(qint64 tp, qint64 prop)
{
    return ApiReply::childOf<ResetAccounts>(
        postForm("Documents/ResetAccounts", {{"tp", QString::number(tp)}, {"prop", QString::number(prop)}}),
        QStringLiteral("Accounts"));
}

QCoro::Task<OpenInvoicesResult> Api::takePayInvoices(qint64 accountId, qint64 tp, qint64 prop)
{
    return openInvoicesOf(
        postForm("Documents/TakePayInvoiceList",
                 {{"aid", QString::number(accountId)}, {"tp", QString::number(tp)}, {"prop", QString::number(prop)}}));
}

// Makes the body for both ledgerPayload and ledgerRows, so the text and the post can't drift
// apart. Only the ids, the dates and the previous balance flag vary; an option added here reaches
// both.
JsonObjectPtr Api::_ledgerRequest(const QList<qint64> &accountIds, const QString &from, const QString &to,
                                  bool previousBalance)
{
    // Order and duplicates are kept: ids 5, 5, 9 go out as three numbers, and an empty list as an
    // empty Aids array.
    auto ids = JsonList::create();
    for (const qint64 id : accountIds)
        ids->push_back(id);
    return Js::build({{"Aids", ids},
                      {"OppositeAccount", 0},
                      {"FromDate", from},
                      {"ToDate", to},
                      {"Cid", 0},
                      {"CurrencyMode", 1},
                      {"Branch", 0},
                      {"Delegate", 0},
                      {"AllTrans", true},
                      {"PrevBalance", previousBalance},
                      {"MonthlyTotals", false},
                      {"Merge", false},
                      {"LedgerTotal", false},
                      {"Unposted", false},
                      {"InvDetails", false}})
        .map();
}

QString Api::ledgerPayload(const QList<qint64> &accountIds, const QString &from, const QString &to,
                           bool previousBalance)
{
    // Encodes the body without sending it; the encoder's bytes are read back as UTF-8 to get text.
    return QString::fromUtf8(Json::encode(JsonValue(_ledgerRequest(accountIds, from, to, previousBalance))));
}

QCoro::Task<std::optional<LedgerResponse>> Api::ledgerRows(QList<qint64> accountIds, QString from, QString to,
                                                           bool previousBalance)
{
    return ApiReply::viewOf<LedgerResponse>(postJson(QStringLiteral("Accounts/LedgerRows"),
                                                     _ledgerRequest(accountIds, from, to, previousBalance)));
}

QCoro::Task<QList<qint64>> Api::ledgerExpand(qint64 accountId)
{
    return accountIdsOf(postForm("Accounts/LedgerExpandAccount", {{"aid", QString::number(accountId)}}));
}

QCoro::Task<std::optional<DashboardMetrics>> Api::dashboard(QString from, QString to, qint64 branchId)
{
    // Spelled out instead of using period(), because this call also carries a year field.
    return ApiReply::childOf<DashboardMetrics>(
        postForm("Home/DashboardData",
                 {{"fromDate", from}, {"toDate", to}, {"year", "0"}, {"branch", QString::number(branchId)}}),
        QStringLiteral("Metrics"));
}

QCoro::Task<std::optional<DailyIncomeMetrics>> Api::dailyIncome(QString from, QString to, qint64 branchId)
{
    return ApiReply::childOf<DailyIncomeMetrics>(postForm("Home/DailyIncomeData", period(from, to, branchId)),
                                                 QStringLiteral("Metrics"));
}

QCoro::Task<QList<DailyMoveRow>> Api::dailyMoves(QString from, QString to, qint64 branchId)
{
    return movesOf(postForm("Home/DailyMoves", period(from, to, branchId)));
}
