/*
 * Answers two questions about item units: which units an item has, and which item and unit a
 * scanned code means. Both ask the server first and can be answered from cached data instead.
 * unitCodeScan falls back to unitCodeScanLocal, which joins the unit code table with the cached
 * catalogue; matUnits falls back to _unitsFromCache, which finds the item in a catalogue and
 * rebuilds its units from the same table.
 */
#include "data/Data.h"
#include "data/DataThrough.h"

#include "net/Api.h"
#include "net/MatUnitRow.h"
#include "net/SessionLost.h"
#include "net/UnitScanItem.h"

namespace {

constexpr qint64 purchaseInvoice = 20;
constexpr qint64 salesReturn = 23;
constexpr qint64 unitPriceList = 4;

// A price of zero or less counts as unset and gives way to the sale price.
double basePriceOf(const PosItem &item) { return item.getPrice() > 0 ? item.getPrice() : item.getSalePrice(); }

std::optional<PosItem> findIn(const QList<PosItem> &items, qint64 itemId)
{
    for (const PosItem &item : items)
        if (item.getMID() == itemId)
            return item;
    return std::nullopt;
}

// Decodes entries one by one and stops at the first match, so a large stored catalogue is not
// turned into items as a whole. A null list gives nothing.
std::optional<PosItem> findIn(const JsonListPtr &list, qint64 itemId)
{
    if (!list)
        return std::nullopt;
    for (const JsonValue &value : *list)
        if (value.isObject()) {
            const PosItem item{Js(value.object())};
            if (item.getMID() == itemId)
                return item;
        }
    return std::nullopt;
}

// The item's own unit comes first with factor 1, so the list is not empty even without a table
// entry. With a base price of 2.5, a second unit of factor 12 is priced 30.
QList<MatUnitRow> unitsOf(const PosItem &item, const std::optional<UnitCodeItem> &entry, qint64 priceList)
{
    const double base = basePriceOf(item);
    QList<MatUnitRow> units{MatUnitRow::from(item.getUID(), item.getUnitName(), 1, base)};
    if (!entry)
        return units;
    if (entry->u2() > 0)
        units << MatUnitRow::from(entry->u2(), entry->u2N(), entry->c2(), entry->c2() * base);
    QList<UnitCodeRow> coded;
    for (const UnitCodeRow &unit : entry->x())
        if (unit.n() >= 2 && unit.n() <= 9 && unit.u() >= 1)
            coded << unit;
    // Stable, so rows that share a number keep the order they had in the entry.
    std::stable_sort(coded.begin(), coded.end(),
                     [](const UnitCodeRow &a, const UnitCodeRow &b) { return a.n() < b.n(); });
    for (const UnitCodeRow &unit : coded) {
        const double factor = unit.js.d(u"R");
        // Under this one price list the row's own price is taken as it stands; elsewhere the price
        // follows from the factor.
        units << MatUnitRow::from(unit.u(), unit.uN(), factor, priceList == unitPriceList ? unit.p() : factor * base);
    }
    return units;
}

}

UnitScanItem Data::toScanItem(const PosItem &item, const UnitCodeRow &unit, qint64 tp)
{
    const double given = unit.js.d(u"R");
    // A missing, zero or negative factor becomes 1, so the price below is not multiplied down to
    // nothing.
    const double factor = given > 0 ? given : 1.0;
    const Js out(item.toJson());
    out.set(u"GetFoto", JsonValue());
    if (unit.u() > 0) {
        out.set(u"GetUID", unit.u());
        out.set(u"GetUnitName", unit.uN());
        out.set(u"GetCu", factor);
        out.set(u"GetUnit", factor != 1.0 ? 2 : 1);
    }
    // With a base price of 5, factor 12 and a unit price of 50, a sale gets 50, while a purchase
    // invoice or sales return gets 60. A unit price of 0 gives 60 for both.
    const bool ownPrice = tp != purchaseInvoice && tp != salesReturn && unit.p() > 0;
    out.set(u"GetPrice", ownPrice ? unit.p() : basePriceOf(item) * factor);
    out.set(u"GetQuant", unit.q());
    return UnitScanItem(out);
}

QCoro::Task<std::optional<UnitScanItem>> Data::unitCodeScanLocal(QString code, qint64 tp, qint64 storeId,
                                                                 qint64 branch)
{
    const UnitCodes table = co_await unitCodesMap();
    if (!table || table->isEmpty())
        co_return std::nullopt;
    const std::optional<Items> items = co_await _cachedCatalog(storeId, branch);
    if (!items || items->isEmpty())
        co_return std::nullopt;
    // Maps an item id to its position in the catalogue; if an id occurs twice, the later position
    // wins.
    QHash<qint64, qsizetype> byId;
    byId.reserve(items->size());
    for (qsizetype i = 0; i < items->size(); ++i)
        byId.insert(items->at(i).getMID(), i);
    QSet<qint64> ids;
    ids.reserve(byId.size());
    for (auto it = byId.cbegin(); it != byId.cend(); ++it)
        ids.insert(it.key());
    const auto match = matchUnitCode(table, code, ids);
    if (!match)
        co_return std::nullopt;
    co_return toScanItem(items->at(byId.value(match->entry.m())), match->unit, tp);
}

QCoro::Task<std::optional<UnitScanItem>> Data::unitCodeScan(QString code, qint64 tp, qint64 branch, qint64 storeId,
                                                            qint64 catBranch)
{
    if (!AppSession::offline()) {
        bool fault = false;
        try {
            // An empty answer is no fault: it goes on to the local lookup without calling
            // _fellBack.
            std::optional<UnitScanItem> found = co_await Api::unitCodeScan(code, tp, branch);
            if (found)
                co_return found;
        } catch (const NetFault &) {
            fault = true;
        }
        if (fault)
            _fellBack();
    }
    // A negative catBranch means the catalogue of the scan's own branch.
    co_return co_await unitCodeScanLocal(code, tp, storeId, catBranch >= 0 ? catBranch : branch);
}

QCoro::Task<std::optional<QList<MatUnitRow>>> Data::_unitsFromCache(qint64 itemId, qint64 priceList)
{
    const UnitCodes table = co_await unitCodesMap();
    std::optional<PosItem> item;
    // Whatever it was loaded for: a unit is the same in every store.
    if (_catalogHot)
        item = findIn(*_catalogHot, itemId);
    if (!item) {
        const QString prefix = k(QStringLiteral("catalog:"));
        for (const QString &key : co_await LocalStore::keys(prefix)) {
            if (!key.endsWith(QLatin1String(":0")))
                continue;
            item = findIn(co_await LocalStore::getList(key, false), itemId);
            if (item)
                break;
        }
    }
    if (!item)
        co_return std::nullopt;
    // A missing table still gives the item's own unit; only a missing item gives nothing.
    co_return unitsOf(*item, table ? table->entryOf(itemId) : std::nullopt, priceList);
}

QCoro::Task<QList<MatUnitRow>> Data::matUnits(qint64 itemId, qint64 priceList)
{
    const QString key = QStringLiteral("matunits:") + QString::number(itemId) + u':' + QString::number(priceList);
    // Kept past the handler because co_await is not allowed inside one, and thrown again below if
    // the rebuild finds no item.
    std::optional<OfflineDataMissing> missing;
    try {
        co_return co_await _throughArr<MatUnitRow>(
            key, [itemId, priceList] { return Api::matUnits(itemId, priceList); }, QStringLiteral("svc.units"));
    } catch (const OfflineDataMissing &error) {
        missing = error;
    }
    std::optional<QList<MatUnitRow>> rebuilt = co_await _unitsFromCache(itemId, priceList);
    if (!rebuilt)
        throw *missing;
    co_return *rebuilt;
}
