/*
 * Packs the items into two flat buffers with sorted indexes, so lookups are binary searches. The
 * constructor picks the rows to keep, _keep appends their JSON to texts_ and their matched codes
 * to codes_, and then both indexes are sorted. match finds the run of codes equal to the scanned
 * one, chooses among the given items and decodes just the winner.
 */
#include "data/UnitCodeTable.h"

#include <QHash>
#include <algorithm>

UnitCodeTable::UnitCodeTable(const QList<UnitCodeItem> &rows)
{
    // Maps an item id to the index of its last row: ids 7, 9, 7 give 7 at 2 and 9 at 1, so row 0
    // is skipped below.
    QHash<qint64, qsizetype> latest;
    latest.reserve(rows.size());
    for (qsizetype at = 0; at < rows.size(); ++at)
        latest.insert(rows[at].m(), at);
    items_.reserve(latest.size());
    for (qsizetype at = 0; at < rows.size(); ++at)
        if (latest.value(rows[at].m()) == at)
            _keep(rows[at]);
    texts_.squeeze();
    codes_.squeeze();
    byCode_.shrink_to_fit();
    std::sort(items_.begin(), items_.end(), [](const Item &a, const Item &b) { return a.id < b.id; });
    // Stable, because match settles a full tie by the order in which the units were found.
    std::stable_sort(byCode_.begin(), byCode_.end(),
                     [this](const Code &a, const Code &b) { return _codeOf(a) < _codeOf(b); });
}

void UnitCodeTable::_keep(const UnitCodeItem &row)
{
    const QByteArray text = Json::encode(JsonValue(row.toJson()));
    items_.push_back(Item{row.m(), texts_.size(), text.size()});
    texts_ += text;
    const QList<UnitCodeRow> units = row.x();
    for (qsizetype place = 0; place < units.size(); ++place) {
        const QString code = matchedPart(units[place]);
        if (code.isEmpty())
            continue;
        // place counts units without a code too, so match can use it directly as an index into
        // x().
        byCode_.push_back(Code{row.m(), units[place].n(), quint32(codes_.size()), quint32(code.size()), quint32(place)});
        codes_ += code;
    }
}

const UnitCodeTable::Item *UnitCodeTable::_itemOf(qint64 itemId) const
{
    const auto found = std::lower_bound(items_.begin(), items_.end(), itemId,
                                        [](const Item &item, qint64 id) { return item.id < id; });
    return found != items_.end() && found->id == itemId ? &*found : nullptr;
}

UnitCodeItem UnitCodeTable::_decoded(const Item &item) const
{
    return UnitCodeItem(Js::parse(QByteArrayView(texts_).sliced(item.at, item.length)));
}

std::optional<UnitCodeItem> UnitCodeTable::entryOf(qint64 itemId) const
{
    const Item *item = _itemOf(itemId);
    return item ? std::optional<UnitCodeItem>(_decoded(*item)) : std::nullopt;
}

QString UnitCodeTable::matchedPart(const UnitCodeRow &unit)
{
    QString code = unit.c().value_or(QString()).trimmed().toUpper();
    // "AB123" with a count of 2 becomes "AB"; a count of 0 or of 9 leaves it whole.
    const qint64 counted = unit.k();
    if (counted > 0 && counted < code.size())
        code.truncate(counted);
    return code;
}

std::optional<UnitCodeTable::Match> UnitCodeTable::match(const QString &code, const QSet<qint64> &itemIds) const
{
    const QString text = code.trimmed().toUpper();
    if (text.isEmpty())
        return std::nullopt;
    const auto first = std::lower_bound(byCode_.begin(), byCode_.end(), text,
                                        [this](const Code &c, const QString &t) { return _codeOf(c) < t; });
    const auto last = std::upper_bound(first, byCode_.end(), text,
                                       [this](const QString &t, const Code &c) { return t < _codeOf(c); });
    const Code *best = nullptr;
    for (auto c = first; c != last; ++c) {
        if (!itemIds.contains(c->item))
            continue;
        if (!best || c->number < best->number || (c->number == best->number && c->item < best->item))
            best = &*c;
    }
    if (!best)
        return std::nullopt;
    // _itemOf finds the item here, as _keep adds an item before its codes.
    const UnitCodeItem entry = _decoded(*_itemOf(best->item));
    return Match{entry, entry.x().at(best->unit)};
}
