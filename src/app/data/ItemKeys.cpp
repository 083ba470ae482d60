/*
 * Builds a lower-case text from an item's names, code and number and remembers it per item object.
 * of looks the text up by the object's address in a shared map and makes it on first use; entries
 * of dead objects are replaced when met or swept out as the map grows.
 */
#include "data/ItemKeys.h"

namespace {

qsizetype &liveAfterSweep()
{
    static qsizetype count = 0;
    return count;
}

void appendField(QString &out, const JsonValue &value)
{
    if (!value.isNull())
        out += Js::textOf(value);
}

}

std::unordered_map<const void *, ItemKeys::Entry> &ItemKeys::entries()
{
    static std::unordered_map<const void *, Entry> map;
    return map;
}

ItemKeys::Fields ItemKeys::fieldsOf(const PosItem &item)
{
    return {JsonValue(item.getANa()), JsonValue(item.getENa()), JsonValue(item.getCode()), JsonValue(item.getNum())};
}

QString ItemKeys::make(const Fields &fields)
{
    QString text;
    for (size_t i = 0; i < fields.size(); ++i) {
        // The separator is added even around null fields, so neighbouring fields do not run
        // together and each keeps its place.
        if (i > 0)
            text += separator;
        appendField(text, fields[i]);
    }
    return text.toLower();
}

QString ItemKeys::make(const PosItem &item) { return make(fieldsOf(item)); }

const QString &ItemKeys::of(const PosItem &item)
{
    const void *object = item.identity();
    auto &map = entries();
    auto found = map.find(object);
    // An address is only reused after its object died, which expires the entry.
    if (found != map.end()) {
        if (!found->second.owner.expired())
            return found->second.text;
        found->second = Entry{item.owner(), make(item)};
        return found->second.text;
    }
    // The limit follows the survivors of the last sweep, so sweeps stay rare: 1024 entries at
    // first, 7024 after a sweep that left 3000.
    if (qsizetype(map.size()) >= 2 * liveAfterSweep() + 1024)
        _dropDead();
    return map.emplace(object, Entry{item.owner(), make(item)}).first->second.text;
}

void ItemKeys::_dropDead()
{
    auto &map = entries();
    // erase returns the next valid position, as the erased iterator cannot be advanced.
    for (auto it = map.begin(); it != map.end();)
        it = it->second.owner.expired() ? map.erase(it) : std::next(it);
    liveAfterSweep() = qsizetype(map.size());
}

qsizetype ItemKeys::sizeForTest() { return qsizetype(entries().size()); }

void ItemKeys::resetForTest()
{
    entries().clear();
    liveAfterSweep() = 0;
}
