#include "data/UnitCodeTable.h"

UnitCodeTable::UnitCodeTable(const QList<UnitCodeItem> &rows)
{
    items_.reserve(rows.size());
    for (const UnitCodeItem &row : rows) {
        const qint64 id = row.m();
        if (!items_.contains(id))
            order_ << id;
        items_.insert(id, row);
    }
    _index();
}

std::optional<UnitCodeItem> UnitCodeTable::entryOf(qint64 itemId) const
{
    const auto found = items_.constFind(itemId);
    return found == items_.cend() ? std::nullopt : std::optional<UnitCodeItem>(*found);
}

QString UnitCodeTable::matchedPart(const UnitCodeRow &unit)
{
    QString code = unit.c().value_or(QString()).trimmed().toUpper();
    const qint64 counted = unit.k();
    if (counted > 0 && counted < code.size())
        code.truncate(counted);
    return code;
}

void UnitCodeTable::_index()
{
    for (qint64 id : order_) {
        const UnitCodeItem &entry = *items_.constFind(id);
        for (const UnitCodeRow &unit : entry.x()) {
            const QString code = matchedPart(unit);
            if (!code.isEmpty())
                byCode_[code].append(Candidate{id, unit.n(), unit});
        }
    }
}

std::optional<UnitCodeTable::Match> UnitCodeTable::match(const QString &code, const QSet<qint64> &itemIds) const
{
    const QString text = code.trimmed().toUpper();
    if (text.isEmpty())
        return std::nullopt;
    const auto found = byCode_.constFind(text);
    if (found == byCode_.cend())
        return std::nullopt;
    const Candidate *best = nullptr;
    for (const Candidate &c : *found) {
        if (!itemIds.contains(c.item))
            continue;
        if (!best || c.number < best->number || (c.number == best->number && c.item < best->item))
            best = &c;
    }
    if (!best)
        return std::nullopt;
    return Match{*items_.constFind(best->item), best->unit};
}
