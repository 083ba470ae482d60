/*
 * Turns rows of prices, rates and stock balances into lookup maps, asking the server when online
 * and LocalStore otherwise. A fetched reply is written to LocalStore under a text key, and a
 * NetFault calls _fellBack and then reads that same key back. The two price reads also keep their
 * last map in members of Data with its key and time, so a repeated call can be answered from
 * memory before either source is tried.
 */
#include "data/Data.h"
#include "data/DataThrough.h"

#include "core/Clock.h"
#include "net/Api.h"
#include "net/ItemPriceRow.h"
#include "net/RatePriceRow.h"
#include "net/ReadShortfall.h"
#include "net/SessionLost.h"
#include "net/StockBalRow.h"

namespace {

// List 3 and branch 7 give the scope followed by |3|7. With the scope in the key, a map kept under
// one scope cannot answer for another.
QString memoryKey(qint64 list, qint64 branch) { return AppSession::scope() + u'|' + QString::number(list) + u'|' + QString::number(branch); }

QString balancesRow(qint64 store, qint64 branch)
{
    // Store 0 with branch 7 gives stockbal:0:7, while store 4 gives stockbal:4 whatever the
    // branch.
    return store < 1 ? QStringLiteral("stockbal:0:%1").arg(branch) : QStringLiteral("stockbal:%1").arg(store);
}

Data::Amounts pricesOf(const QList<ItemPriceRow> &rows)
{
    Data::Amounts map;
    map.reserve(rows.size());
    for (const ItemPriceRow &row : rows)
        map.insert(row.m(), row.p());
    return map;
}

Data::Amounts balancesOf(const QList<StockBalRow> &rows)
{
    Data::Amounts map;
    map.reserve(rows.size());
    for (const StockBalRow &row : rows)
        map.insert(row.m(), row.b());
    return map;
}

}

RatePricing::Bases Data::_rateMap(const QList<RatePriceRow> &rows)
{
    RatePricing::Bases map;
    map.reserve(rows.size());
    for (const RatePriceRow &row : rows)
        map.insert(row.m(), RatePricing::Base{row.p(), row.r()});
    return map;
}

QCoro::Task<std::optional<Data::Amounts>> Data::itemPricesMap(qint64 priceList, qint64 branch)
{
    const QString key = memoryKey(priceList, branch);
    if (_przHot && _przHotKey == key && _fresh(_przHotUtc, mapsFreshMicros))
        co_return std::as_const(_przHot);
    const QString row = QStringLiteral("itemprices:%1:%2").arg(priceList).arg(branch);
    if (!AppSession::offline()) {
        try {
            const auto rows = co_await Api::itemPrices(priceList, branch);
            // The server was reached and sent nothing: no prices, whatever the cache holds.
            if (!rows)
                co_return std::nullopt;
            Amounts made = co_await madeAside(&pricesOf, *rows);
            const JsonListPtr objects = co_await madeAside(&_objectsOf<ItemPriceRow>, *rows);
            co_await LocalStore::setChunked(k(row), objects, {}, false);
            // Map, key and time change with no co_await between them, so another coroutine on this
            // thread cannot find the new map under the old key.
            _przHot = std::move(made);
            _przHotKey = key;
            _przHotUtc = Clock::utcNow();
            co_return std::as_const(_przHot);
        } catch (const NetFault &) {
        }
        _fellBack();
    }
    const auto cached = co_await _cachedList<ItemPriceRow>(k(row));
    if (!cached)
        co_return std::nullopt;
    // Leaves _przHot alone, so the next online call asks the server again instead of reusing
    // stored rows from memory.
    co_return pricesOf(*cached);
}

// Setting fresh skips only the map in memory: if the server fails or sends nothing, the stored
// rows still answer.
QCoro::Task<std::optional<RatePricing::Bases>> Data::ratePricesMap(qint64 rateBasis, qint64 branch, bool fresh)
{
    const QString key = memoryKey(rateBasis, branch);
    if (!fresh && _rateHot && _rateHotKey == key && _fresh(_rateHotUtc, mapsFreshMicros))
        co_return std::as_const(_rateHot);
    const QString row = QStringLiteral("rateprices:%1:%2").arg(rateBasis).arg(branch);
    std::optional<QList<RatePriceRow>> rows;
    if (!AppSession::offline()) {
        bool fault = false;
        try {
            rows = co_await Api::ratePrices(rateBasis, branch);
        } catch (const NetFault &) {
            fault = true;
        }
        if (fault)
            _fellBack();
        else if (rows)
            co_await LocalStore::setChunked(k(row), _objectsOf(*rows), {}, false);
    }
    if (!rows)
        rows = co_await _cachedList<RatePriceRow>(k(row), _made<RatePriceRow>, false);
    if (!rows)
        co_return std::nullopt;
    _rateHot = _rateMap(*rows);
    _rateHotKey = key;
    // Stored rows get the current time too, so after a fallback they answer from memory until the
    // time limit passes or a caller sets fresh.
    _rateHotUtc = Clock::utcNow();
    co_return std::as_const(_rateHot);
}

QCoro::Task<std::optional<Data::Amounts>> Data::stockBalances(qint64 storeId, qint64 branch)
{
    const QString row = balancesRow(storeId, branch);
    if (!AppSession::offline()) {
        bool fault = false;
        std::optional<QList<StockBalRow>> rows;
        try {
            rows = co_await Api::stockBalances(storeId, branch);
        } catch (const NetFault &) {
            fault = true;
        } catch (const SessionLost &) {
            // Handled ahead of std::exception so that a lost session reaches the caller instead of
            // ending in a cached answer.
            throw;
        } catch (const std::exception &) {
            ReadShortfall::noteUnlessDefinite(std::current_exception());
            // Empty rows send control on to the stored copy, but without _fellBack, which is kept
            // for a NetFault.
            rows.reset();
        }
        if (fault)
            _fellBack();
        if (rows) {
            const Amounts made = co_await madeAside(&balancesOf, *rows);
            const JsonListPtr objects = co_await madeAside(&_objectsOf<StockBalRow>, *rows);
            co_await LocalStore::setChunked(k(row), objects, {}, false);
            co_return made;
        }
    }
    const auto cached = co_await _cachedList<StockBalRow>(k(row));
    if (!cached)
        co_return std::nullopt;
    co_return balancesOf(*cached);
}
