/*
 * Fetches the item catalogue: pages of items, categories, unit codes, prices, balances, images and
 * tax. The request methods pass their task to a helper coroutine that unpacks the reply, with the
 * longer lists turned into models on a worker thread. They differ in how they fail: those wrapped
 * in ApiReply::quietly return nothing for a std::exception other than SessionLost, imageOf and
 * ratesOf catch for themselves, and the rest let exceptions reach the caller. The language for
 * item names is read when the request is made and travels with it as an argument.
 */
#include "net/Api.h"

#include "core/L.h"
#include "net/ApiReply.h"
#include "net/CatItem.h"
#include "net/HttpStatusError.h"
#include "net/ItemNames.h"
#include "net/ItemCatRow.h"
#include "net/ItemPriceRow.h"
#include "net/MatUnitRow.h"
#include "net/RatePriceRow.h"
#include "net/StockBalRow.h"
#include "net/UnitCodeItem.h"
#include "net/UnitScanItem.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

// Requests are built outside the coroutines: braced lists of literals in a coroutine frame
// trip the compiler.
namespace {

using Reply = QCoro::Task<std::optional<Js>>;

QCoro::Task<std::optional<QString>> stampOf(Reply request)
{
    const auto reply = co_await std::move(request);
    co_return reply ? reply->sn(u"Stamp") : std::nullopt;
}

// An absent Rows list stays nullopt instead of turning into an empty list, so a caller can tell a
// reply without rows from a catalogue that is empty.
template <typename Model>
std::optional<QList<Model>> listedRows(const Js &reply)
{
    return JsView::wrapAllN<Model>(reply.listN(u"Rows"));
}

// A large catalogue's lists run to a hundred thousand rows: they are wrapped on a worker,
// as nothing else holds the answer just parsed.
template <typename Model>
QCoro::Task<std::optional<QList<Model>>> rowsIfListOf(Reply request)
{
    const auto reply = co_await std::move(request);
    if (!reply)
        co_return std::nullopt;
    const std::optional<QList<Model>> rows = co_await QtConcurrent::run(&listedRows<Model>, *reply);
    co_return rows;
}

// Nothing stands alike for no reply, a reply not marked ok and an ok reply without an Item. The
// language is taken by value because the frame must hold it across the await.
QCoro::Task<std::optional<UnitScanItem>> scannedOf(Reply request, QString lang)
{
    const auto reply = co_await std::move(request);
    if (!reply || !reply->ok())
        co_return std::nullopt;
    const auto item = reply->oN(u"Item");
    if (!item)
        co_return std::nullopt;
    co_return UnitScanItem(Api::rawNames(*item, lang));
}

QList<ItemPriceRow> priceRows(const Js &reply) { return JsView::wrapAll<ItemPriceRow>(reply.list(u"Rows")); }

// Only a missing reply gives nothing here; the ok flag is not looked at, unlike in balancesOf.
QCoro::Task<std::optional<QList<ItemPriceRow>>> pricesOf(Reply request)
{
    const auto reply = co_await std::move(request);
    if (!reply)
        co_return std::nullopt;
    const QList<ItemPriceRow> rows = co_await QtConcurrent::run(&priceRows, *reply);
    co_return rows;
}

// A missing Rows list counts as no balances. As balancesOf has already checked the ok flag, the
// result is then an empty list and not nullopt.
QList<StockBalRow> balanceRows(const Js &reply)
{
    return JsView::wrapAll<StockBalRow>(reply.listN(u"Rows").value_or(QList<Js>()));
}

// A store's balances run to one row per item: made on a worker, as the prices are.
QCoro::Task<std::optional<QList<StockBalRow>>> balancesOf(Reply request)
{
    const auto reply = co_await std::move(request);
    if (!reply || !reply->ok())
        co_return std::nullopt;
    const QList<StockBalRow> rows = co_await QtConcurrent::run(&balanceRows, *reply);
    co_return rows;
}

// Any std::exception ends as an empty image, so itemImage needs no quietly around it, and nothing
// is noted in ReadShortfall.
QCoro::Task<QString> imageOf(Reply request)
{
    QString image;
    try {
        const auto reply = co_await std::move(request);
        if (reply)
            image = reply->s(u"Image");
    } catch (const std::exception &) {
        image.clear();
    }
    co_return image;
}

// Narrower than quietly: only an HttpStatusError counts as no answer, and other exceptions go on
// to the caller.
QCoro::Task<std::optional<QList<RatePriceRow>>> ratesOf(Reply request)
{
    std::optional<Js> reply;
    try {
        reply = co_await std::move(request);
    } catch (const HttpStatusError &) {
        // Has to stay inside the handler, because std::current_exception is null outside one.
        ReadShortfall::noteUnlessDefinite(std::current_exception());
        reply.reset();
    }
    if (!reply || !reply->b(u"Ok"))
        co_return std::nullopt;
    co_return JsView::wrapAll<RatePriceRow>(reply->list(u"Rows"));
}

QCoro::Task<std::pair<double, qint64>> taxOf(Reply request)
{
    const auto reply = co_await std::move(request);
    if (!reply || !reply->ok())
        co_return std::pair<double, qint64>(0.0, 0);
    co_return std::pair<double, qint64>(reply->d(u"Rate"), reply->i(u"AccId"));
}

// A coroutine of its own so that taxData can return a task without becoming a coroutine itself,
// which would pull its braced request fields into a frame.
QCoro::Task<std::pair<double, qint64>> noTax() { co_return std::pair<double, qint64>(0.0, 0); }

}

// namedListOf makes the models in place for fewer than 200 rows and on a worker from 200 up, so
// the page size affects where the work is done.
QCoro::Task<QList<PosItem>> Api::posCatalog(QString term, qint64 categoryId, qint64 warehouseId, qint64 branchId,
                                            bool noBalance, qint64 skip, qint64 take, OptTimeout timeout)
{
    FormFields fields{{"term", term},
                      {"cat", QString::number(categoryId)},
                      {"wid", QString::number(warehouseId)},
                      {"branch", QString::number(branchId)},
                      {"noBal", noBalance ? "1" : "0"},
                      {"skip", QString::number(skip)},
                      {"take", QString::number(take)},
                      {"noImg", "1"}};
    // The names follow the language the request was made in, even if it changes meanwhile.
    return ApiReply::namedListOf<PosItem>(postForm(QStringLiteral("Documents/PosCatalog"), fields, timeout),
                                          QStringLiteral("Items"), L::lang());
}

QCoro::Task<std::optional<QString>> Api::catalogStamp()
{
    return ApiReply::quietly(stampOf(postForm("Mobile/CatalogStamp")));
}

QCoro::Task<std::optional<QList<ItemCatRow>>> Api::itemCats()
{
    return ApiReply::quietly(rowsIfListOf<ItemCatRow>(postForm("Mobile/ItemCats")));
}

QCoro::Task<QList<CatItem>> Api::categories()
{
    return ApiReply::listOf<CatItem>(postForm("Mobile/Categories"), QStringLiteral("Cats"));
}

QCoro::Task<std::optional<QList<UnitCodeItem>>> Api::unitCodes()
{
    return ApiReply::quietly(rowsIfListOf<UnitCodeItem>(postForm("Mobile/UnitCodes")));
}

QCoro::Task<std::optional<UnitScanItem>> Api::unitCodeScan(QString code, qint64 tp, qint64 branchId)
{
    return ApiReply::quietly(scannedOf(
        postForm("Documents/UnitCodeScan",
                 {{"code", code}, {"tp", QString::number(tp)}, {"branch", QString::number(branchId)}}),
        L::lang()));
}

QCoro::Task<QList<MatUnitRow>> Api::matUnits(qint64 itemId, qint64 priceList)
{
    return ApiReply::listOf<MatUnitRow>(
        postForm("Documents/MatUnits", {{"mid", QString::number(itemId)}, {"prz", QString::number(priceList)}}),
        QStringLiteral("Units"));
}

QCoro::Task<QString> Api::itemImage(qint64 itemId)
{
    return imageOf(postForm("Mobile/ItemImage", {{"mid", QString::number(itemId)}}));
}

QCoro::Task<std::optional<QList<ItemPriceRow>>> Api::itemPrices(qint64 priceList, qint64 branchId)
{
    return ApiReply::quietly(
        pricesOf(postForm("Mobile/ItemPrices", {{"prz", QString::number(priceList)}, {"branch", QString::number(branchId)}})));
}

QCoro::Task<std::optional<QList<RatePriceRow>>> Api::ratePrices(qint64 priceList, qint64 branchId)
{
    return ratesOf(
        postForm("Mobile/RatePrices", {{"prz", QString::number(priceList)}, {"branch", QString::number(branchId)}}));
}

QCoro::Task<std::optional<QList<StockBalRow>>> Api::stockBalances(qint64 warehouseId, qint64 branchId)
{
    const Js request = Js::build({{"wid", warehouseId}, {"branch", branchId}, {"mids", nullptr}});
    return ApiReply::quietly(balancesOf(postJson(QStringLiteral("Mobile/StockBalances"), request.map())));
}

// An id of zero or below is answered with rate 0.0 and account 0, and no request is sent. taxOf
// gives the same pair without a reply or when it isn't marked ok, so the caller can't tell these
// cases apart.
QCoro::Task<std::pair<double, qint64>> Api::taxData(qint64 taxId)
{
    if (taxId <= 0)
        return noTax();
    return taxOf(postForm("Documents/GetInvTaxData", {{"id", QString::number(taxId)}}));
}

bool Api::namesArrangedFor(const Js &view, const QString &langCode)
{
    return item_names::arrangedFor(view, langCode);
}

Js Api::rawNames(Js view, const QString &langCode) { return item_names::arranged(std::move(view), langCode); }
