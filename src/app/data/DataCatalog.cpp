/*
 * Serves the item catalogue of one store and branch, whole, by category or by search term.
 * Data::posCatalog is the main way in: online it takes the list from _catalogHotGet, which tries
 * the list in memory, then the stored chunks if the server's stamp still matches, then a full
 * download; after a NetFault or when offline it reads the local store alone. The hot list, its
 * key, stamp, load time and name mark are shared state and must change together. Searches run over
 * an index that CatalogIndex holds for a particular list.
 */
#include "data/Data.h"
#include "data/DataThrough.h"

#include "core/Clock.h"
#include "core/Crash.h"
#include "data/CatalogIndex.h"
#include "core/Slices.h"
#include "data/ItemKeys.h"
#include "data/LaterRelease.h"
#include "net/Api.h"
#include "net/ItemCatRow.h"
#include "net/ReadShortfall.h"

namespace {

// A server search asks for one page from row 0 and no more, so matches past this many rows are not
// returned.
constexpr qint64 serverSearchTake = 500;

// Category 0 stands for the full catalogue: store 5, branch 2 and category 0 give "catalog:5:2:0".
// Callers pass the result through k(), which adds the session scope.
QString catalogRow(qint64 store, qint64 branch, qint64 category)
{
    return QStringLiteral("catalog:%1:%2:%3").arg(store).arg(branch).arg(category);
}

QString stampRow(qint64 store, qint64 branch) { return QStringLiteral("catstamp:%1:%2").arg(store).arg(branch); }

// The scope is part of the key because the hot list stays in memory when the session changes.
// Scope "s", store 5, branch 2 and flag 1 give "s|5|2|1".
QString hotKeyOf(qint64 store, qint64 branch, qint64 noBal)
{
    return AppSession::scope() + u'|' + QString::number(store) + u'|' + QString::number(branch) + u'|' + QString::number(noBal);
}

QCoro::Task<QList<PosItem>> catalogPage(qint64 store, qint64 branch, bool noBalance, qint64 skip, qint64 take)
{
    return Api::posCatalog(QString(), 0, store, branch, noBalance, skip, take, Data::_catalogPageLimit);
}

CatalogDownload::Fetch pagesOf(qint64 store, qint64 branch, bool noBalance)
{
    // Captured by value: the download calls this for page after page, when the parameters of
    // pagesOf are long gone.
    return [store, branch, noBalance](qint64 skip, qint64 take) {
        return catalogPage(store, branch, noBalance, skip, take);
    };
}

// The stored chunks of a full catalogue, without the pictures: those come one by one later.
// Each chunk's objects are let go of once it is written out, so a hundred thousand items never
// stand as objects all at once; they are walked with turns of the event loop between slices.
QCoro::Task<QList<QByteArray>> keptChunksOf(QList<PosItem> items)
{
    QList<QByteArray> texts;
    Slices slices;
    for (qsizetype start = 0; start < items.size(); start += LocalStore::chunkSize) {
        auto chunk = JsonList::create();
        // The last chunk may be shorter: were chunkSize 1000, 2500 items would give chunks of
        // 1000, 1000 and 500.
        const qsizetype end = std::min(items.size(), start + LocalStore::chunkSize);
        chunk->reserve(size_t(end - start));
        for (qsizetype at = start; at < end; ++at) {
            const PosItem &item = items[at];
            // The picture has to go before toJson() on the next step, or it would be written into
            // the chunk's text.
            if (!item.getFoto().value_or(QString()).isEmpty())
                item.dropFoto();
            chunk->push_back(JsonValue(item.toJson()));
        }
        texts << Json::encode(JsonValue(std::move(chunk)));
        if (slices.spent())
            co_await Slices::yield();
    }
    co_return texts;
}

// A catalogue just loaded gets its search index made aside, before anyone types.
void prepareSearch(const QList<PosItem> &items)
{
    // Nothing waits for this task. A search that comes before it is done awaits
    // CatalogIndex::prepare itself, in searched().
    if (!items.isEmpty())
        Crash::run(CatalogIndex::prepare(items), QStringLiteral("CatalogIndex"));
}

// Stored objects keep the name order of the language they were fetched in: a list that is
// kept is put in order through its own mark when handed out, one read once through freshItemsOf.
// A long list is wrapped with turns of the event loop between slices.
QCoro::Task<QList<PosItem>> itemsSliced(JsonListPtr list)
{
    QList<PosItem> items;
    if (!list)
        co_return items;
    items.reserve(qsizetype(list->size()));
    Slices slices;
    for (const JsonValue &value : std::as_const(*list)) {
        // Values that are not objects are passed over, so the result can be shorter than the
        // stored list.
        if (value.isObject())
            items.append(PosItem(Js(value.object())));
        if (slices.spent())
            co_await Slices::yield();
    }
    co_return items;
}

QCoro::Task<QList<PosItem>> freshItemsOf(JsonListPtr list)
{
    const QList<PosItem> items = co_await itemsSliced(list);
    // The mark lives for this call only, so nothing is remembered about the order and every read
    // fits the names again.
    CatalogNames::Mark once;
    co_await CatalogNames::fitSliced(items, &once);
    co_return items;
}

// The same stored list read again gives the same items, so its search index is reused.
QCoro::Task<QList<PosItem>> storedItemsOf(JsonListPtr list)
{
    // A weak pointer is enough to recognise the same list again without keeping its JSON alive.
    // Once the list is gone, lock() gives null and the next read wraps its list anew.
    static std::weak_ptr<JsonList> lastList;
    static QList<PosItem> lastItems;
    static CatalogNames::Mark lastNames;
    if (!list)
        co_return QList<PosItem>();
    if (lastList.lock() != list) {
        // Built in a local first: this step can suspend, and until it ends the static list stays
        // whole for other callers.
        QList<PosItem> made = co_await itemsSliced(list);
        CatalogIndex::forget(lastItems);
        LaterRelease::items(std::exchange(lastItems, std::move(made)));
        lastList = list;
        // The old mark tells about the old list; the new one has not been put in order yet.
        lastNames = {};
        prepareSearch(lastItems);
    }
    co_await CatalogNames::fitSliced(lastItems, &lastNames);
    const QList<PosItem> items = lastItems;
    co_return items;
}

QList<PosItem> filtered(const QList<PosItem> &items, const ItemMatcher &matcher, qint64 category,
                        const std::optional<Data::ItemCats> &cats)
{
    const auto inCategory = [&](const PosItem &item) {
        // An item that is missing from the map gets value 0, which never equals a wanted category,
        // so it is left out. Without a map every item passes, so callers that need the category
        // kept must check for the map first.
        return category == 0 || !cats || cats->value(item.getMID()) == category;
    };
    QList<PosItem> out;
    // An empty term needs no index; a plain walk keeps the order of the list.
    if (matcher.acceptsAll()) {
        for (const PosItem &item : items)
            if (inCategory(item))
                out.append(item);
        return out;
    }
    // The hits are positions in this very list, so the index must be that of the list passed in
    // and not of a changed copy.
    const QList<qsizetype> hits = CatalogIndex::of(items)->find(matcher);
    out.reserve(hits.size());
    for (qsizetype hit : hits)
        if (inCategory(items[hit]))
            out.append(items[hit]);
    return out;
}

// The first search of a list makes its index between turns of the event loop.
QCoro::Task<QList<PosItem>> searched(QList<PosItem> items, ItemMatcher matcher, qint64 category,
                                     std::optional<Data::ItemCats> cats)
{
    // Prepared here so that filtered(), which cannot suspend, does not have to build the index in
    // one go.
    if (!matcher.acceptsAll())
        co_await CatalogIndex::prepare(items);
    co_return filtered(items, matcher, category, cats);
}

Data::ItemCats categoriesOf(const QList<ItemCatRow> &rows)
{
    Data::ItemCats map;
    map.reserve(rows.size());
    // When two rows carry the same m(), the later one wins.
    for (const ItemCatRow &row : rows)
        map.insert(row.m(), row.c());
    return map;
}

QSet<qint64> idsOf(const QList<PosItem> &items)
{
    QSet<qint64> ids;
    ids.reserve(items.size());
    for (const PosItem &item : items)
        ids.insert(item.getMID());
    return ids;
}

// posCatalog has a bool parameter of the same name, which is why it calls this one as
// ::serverSearch.
QCoro::Task<QList<PosItem>> serverSearch(QString term, qint64 category, qint64 store, qint64 branch, bool noBalance)
{
    return Api::posCatalog(term, category, store, branch, noBalance, 0, serverSearchTake);
}

}

// Gives 1, meaning that the server is asked with its noBalance argument set, only when the caller
// did not ask for withBal and neither session setting is on. The result is also part of the hot
// key, so lists fetched with different flags are not taken for each other.
qint64 Data::noBal(bool withBal)
{
    if (withBal || AppSession::hideNoBalance() || AppSession::blockOverBalance())
        return 0;
    return 1;
}

ItemMatcher Data::itemMatcher(const QString &term) { return ItemMatcher(term); }

const QString &Data::_itemKey(const PosItem &item) { return ItemKeys::of(item); }

// Replaces the list and its name mark only. Callers set the key, stamp and time right after it
// without suspending in between, so no reader meets the new list under the old key.
void Data::_keepHot(Items items)
{
    if (_catalogHot) {
        // The index goes first, while the list it belongs to is still there.
        CatalogIndex::forget(*_catalogHot);
        LaterRelease::items(std::exchange(*_catalogHot, std::move(items)));
    } else {
        _catalogHot = std::move(items);
    }
    _catalogHotNames = {};
    prepareSearch(*_catalogHot);
}

// Callers must have made sure that _catalogHot holds a list. The names are fitted on the way out,
// so a list loaded earlier still follows the present name order.
const Data::Items &Data::_hotItems()
{
    CatalogNames::fit(*_catalogHot, _catalogHotNames);
    return *_catalogHot;
}

// Answers at once from memory, without network or store. A list of another scope, store, branch or
// flag, or one past its freshness limit, gives nullopt.
std::optional<Data::Items> Data::peekCatalog(qint64 storeId, qint64 branch)
{
    if (_catalogHot && _catalogHotKey == hotKeyOf(storeId, branch, noBal(false))
        && _fresh(_catalogHotUtc, catalogFreshMicros))
        return _hotItems();
    return std::nullopt;
}

QCoro::Task<std::optional<Data::Items>> Data::_cachedCatalog(qint64 storeId, qint64 branch)
{
    // The flag is left off, so a hot list of either flag will do, at any age. The closing bar
    // matters: "s|5|1|" does not match "s|5|12|1", so branch 1 is not mistaken for branch 12.
    const QString prefix = AppSession::scope() + u'|' + QString::number(storeId) + u'|' + QString::number(branch) + u'|';
    if (_catalogHot && _catalogHotKey && _catalogHotKey->startsWith(prefix))
        co_return _hotItems();
    const JsonListPtr cached = co_await LocalStore::getList(k(catalogRow(storeId, branch, 0)));
    if (!cached)
        co_return std::nullopt;
    co_return co_await freshItemsOf(cached);
}

QCoro::Task<Data::Items> Data::fetchFullCatalog(qint64 storeId, qint64 branch, std::optional<QString> stamp,
                                                CatalogDownload::FirstPage firstPage, CatalogDownload::OnPage onPage,
                                                bool withBal)
{
    const qint64 flag = noBal(withBal);
    // Asked before the first page: if the stamp moves during the download, the list is kept under
    // the older one and the next comparison fails, which brings a new download.
    if (!stamp && flag == 1)
        stamp = co_await Api::catalogStamp();
    CatalogDownload::Result got = co_await CatalogDownload::run(pagesOf(storeId, branch, flag == 1),
                                                                std::move(firstPage), std::move(onPage));
    // An incomplete list is answered but never kept: the next read downloads again.
    if (!got.complete) {
        ReadShortfall::note();
        co_return got.items;
    }
    QList<QByteArray> kept = co_await keptChunksOf(got.items);
    const bool withStamp = flag == 1 && stamp && !stamp->isEmpty();
    LocalStore::Rows also;
    // The stamp is handed over in the same call as the chunks it describes.
    if (withStamp)
        also.append({k(stampRow(storeId, branch)), JsonValue(*stamp)});
    co_await LocalStore::setChunkedTexts(k(catalogRow(storeId, branch, 0)), std::move(kept), also);
    _keepHot(got.items);
    _catalogHotKey = hotKeyOf(storeId, branch, flag);
    _catalogHotUtc = Clock::utcNow();
    // An empty stamp never passes the check in _catalogHotGet, which wants a stamp that is not
    // empty.
    _catalogHotStamp = withStamp ? *stamp : QString();
    // Cleared only once a complete list is kept; after an incomplete download the flag stays as it
    // was.
    _catalogStale = false;
    co_return got.items;
}

// Goes from the cheapest source to the dearest: memory, then the stored chunks under an unchanged
// stamp, then the full download. With anyAge the list in memory is taken however old it is.
QCoro::Task<Data::Items> Data::_catalogHotGet(qint64 storeId, qint64 branch, bool withBal, bool anyAge,
                                              CatalogDownload::FirstPage firstPage)
{
    const qint64 flag = noBal(withBal);
    const QString key = hotKeyOf(storeId, branch, flag);
    if (_catalogHot && _catalogHotKey == key && (anyAge || _fresh(_catalogHotUtc, catalogFreshMicros)))
        co_return _hotItems();
    std::optional<QString> stamp;
    // A catalogue marked stale skips the stamp comparison and goes straight to the download.
    if (flag == 1 && !_catalogStale) {
        stamp = co_await Api::catalogStamp();
        const std::optional<QString> cachedStamp = co_await LocalStore::getString(k(stampRow(storeId, branch)));
        if (stamp && !stamp->isEmpty() && stamp == cachedStamp) {
            if (_catalogHot && !_catalogHot->isEmpty() && _catalogHotKey == key && _catalogHotStamp == *stamp) {
                // The server has just confirmed the stamp, so the age starts again and reads
                // within the freshness limit ask nothing.
                _catalogHotUtc = Clock::utcNow();
                co_return _hotItems();
            }
            const JsonListPtr cached = co_await LocalStore::getList(k(catalogRow(storeId, branch, 0)));
            // An empty stored list is not trusted to be the catalogue; it leads to a download.
            if (cached && !cached->empty()) {
                const Items stored = co_await itemsSliced(cached);
                co_await CatalogNames::fitSliced(stored, &_catalogHotNames);
                _keepHot(stored);
                _catalogHotKey = key;
                _catalogHotStamp = *stamp;
                _catalogHotUtc = Clock::utcNow();
                co_return _hotItems();
            }
        }
    }
    // The stamp already asked for is passed on, which spares a second request.
    co_return co_await fetchFullCatalog(storeId, branch, stamp, std::move(firstPage), {}, withBal);
}

QCoro::Task<Data::Items> Data::posCatalog(QString term, qint64 category, qint64 storeId, qint64 branch,
                                          bool serverSearch, CatalogDownload::FirstPage firstPage, bool withBal)
{
    term = term.trimmed();
    const qint64 flag = noBal(withBal);
    if (!AppSession::offline()) {
        try {
            // The first page is a piece of the whole catalogue, so it must not be shown to a
            // caller who asked for a term or a category.
            if (!term.isEmpty() || category != 0)
                firstPage = {};
            // A typed search that must stay local takes the list in memory at any age, so typing
            // does not set off a download once a list with the right key is loaded.
            const bool anyAge = !serverSearch && !term.isEmpty();
            const Items items = co_await _catalogHotGet(storeId, branch, withBal, anyAge, std::move(firstPage));
            std::optional<ItemCats> cats;
            if (category != 0)
                cats = co_await itemCatsMap();
            if (!term.isEmpty()) {
                // With a category but no map, filtered() would let every category through, so the
                // local search is skipped.
                if (category == 0 || cats) {
                    Items found = co_await searched(items, itemMatcher(term), category, cats);
                    if (!found.isEmpty())
                        co_return found;
                }
                if (!serverSearch)
                    co_return Items();
                co_return co_await ::serverSearch(term, category, storeId, branch, flag == 1);
            }
            if (category == 0)
                co_return items;
            if (!cats)
                co_return co_await ::serverSearch(QString(), category, storeId, branch, flag == 1);
            co_return filtered(items, itemMatcher(QString()), category, cats);
        } catch (const NetFault &) {
        }
        // Reached only after a NetFault, since every other path of the try block returns or
        // throws.
        _fellBack();
    }

    std::optional<Items> rows;
    if (const JsonListPtr cached = co_await LocalStore::getList(k(catalogRow(storeId, branch, 0))))
        rows = co_await storedItemsOf(cached);
    // The full list is narrowed through the map when there is one; without it, only a list stored
    // for this category can answer.
    if (rows && category != 0) {
        const std::optional<ItemCats> cats = co_await itemCatsMap();
        if (cats)
            rows = filtered(*rows, itemMatcher(QString()), category, cats);
        else if (const JsonListPtr perCategory = co_await LocalStore::getList(k(catalogRow(storeId, branch, category))))
            rows = co_await freshItemsOf(perCategory);
        else
            rows.reset();
    }
    if (!rows) {
        if (const JsonListPtr perCategory = co_await LocalStore::getList(k(catalogRow(storeId, branch, category))))
            rows = co_await freshItemsOf(perCategory);
    }
    // Nothing stored is an error, while a stored list that is empty is a valid answer.
    if (!rows)
        throw OfflineDataMissing(L::t(QStringLiteral("svc.items")));
    if (term.isEmpty())
        co_return *rows;
    // The rows are already narrowed to the category, so the search runs with category 0 and no
    // map.
    Items found = co_await searched(*rows, itemMatcher(term), 0, std::nullopt);
    if (!found.isEmpty())
        co_return found;
    const UnitCodes table = co_await unitCodesMap();
    if (!table || table->isEmpty())
        co_return Items();
    // Last resort for a term that no item matched: it may be a unit code. The ids keep the match
    // to items within these rows.
    const auto match = matchUnitCode(table, term, idsOf(*rows));
    if (match)
        for (const PosItem &item : *rows)
            if (item.getMID() == match->entry.m())
                co_return Items{item};
    co_return Items();
}

QCoro::Task<std::optional<Data::ItemCats>> Data::itemCatsMap()
{
    // The scope is compared as well as the age, so a map loaded in one session scope is not used
    // in another.
    if (_itemCats && _itemCatsScope == AppSession::scope() && _fresh(_catsHotUtc, mapsFreshMicros))
        co_return std::as_const(_itemCats);
    if (!AppSession::offline()) {
        try {
            const std::optional<QList<ItemCatRow>> rows = co_await Api::itemCats();
            // No rows from the server means no map; the stored copy is not read in its place.
            if (!rows)
                co_return std::nullopt;
            ItemCats made = co_await madeAside(&categoriesOf, *rows);
            const JsonListPtr objects = co_await madeAside(&_objectsOf<ItemCatRow>, *rows);
            co_await LocalStore::setChunked(k(QStringLiteral("itemcats")), objects, {}, false);
            _itemCats = std::move(made);
            _itemCatsScope = AppSession::scope();
            _catsHotUtc = Clock::utcNow();
            co_return std::as_const(_itemCats);
        } catch (const NetFault &) {
        }
        _fellBack();
    }
    // The stored map is not put into _itemCats, so each call without the server reads it again and
    // the first successful request replaces it.
    const std::optional<QList<ItemCatRow>> cached = co_await _cachedList<ItemCatRow>(k(QStringLiteral("itemcats")));
    if (!cached)
        co_return std::nullopt;
    co_return categoriesOf(*cached);
}
