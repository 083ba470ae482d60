/*
 * Keeps an object's members in a vector, in order, and finds them by scanning while they are few,
 * or through a hash of key to position once there are more. Lookups, inserts and removals all go
 * through indexOf, so the hash has to agree with the vector: insert extends it and remove discards
 * it. Parsed members are appended without that check, so mergeRepeatedKeys has to run before the
 * object is searched.
 */
#include "net/JsonObject.h"

// Below this many keys a straight scan beats hashing.
static constexpr qsizetype kScanLimit = 12;

qsizetype JsonObject::indexOf(QStringView key) const
{
    if (size() <= kScanLimit) {
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].first == key)
                return qsizetype(i);
        }
        return -1;
    }
    // Built by the first lookup that finds 13 or more keys, then reused until dropIndex.
    if (!indexed_) {
        index_.clear();
        index_.reserve(size());
        for (size_t i = 0; i < entries_.size(); ++i)
            index_.insert(QStringView(entries_[i].first), qsizetype(i));
        indexed_ = true;
    }
    return index_.value(key, -1);
}

void JsonObject::dropIndex() const
{
    index_.clear();
    indexed_ = false;
}

JsonValue JsonObject::value(QStringView key) const
{
    const JsonValue *found = find(key);
    return found ? *found : JsonValue();
}

const JsonValue *JsonObject::find(QStringView key) const
{
    const qsizetype at = indexOf(key);
    return at < 0 ? nullptr : &entries_[size_t(at)].second;
}

JsonValue *JsonObject::find(QStringView key)
{
    const qsizetype at = indexOf(key);
    return at < 0 ? nullptr : &entries_[size_t(at)].second;
}

void JsonObject::insert(const QString &key, JsonValue value)
{
    if (JsonValue *existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    entries_.emplace_back(key, std::move(value));
    // The view is taken from the stored entry, which keeps the characters alive as long as the
    // index needs them.
    if (indexed_)
        index_.insert(QStringView(entries_.back().first), size() - 1);
}

bool JsonObject::remove(QStringView key)
{
    const qsizetype at = indexOf(key);
    if (at < 0)
        return false;
    entries_.erase(entries_.begin() + at);
    // Entries after the erased one have moved down a place, so their indexed positions no longer
    // hold.
    dropIndex();
    return true;
}

// Members a:1, b:2, a:3 become a:3, b:2: the third finds its first at 0, overwrites the value
// there and is marked to be dropped.
void JsonObject::mergeRepeatedKeys()
{
    dropIndex();
    const size_t count = entries_.size();
    if (count < 2)
        return;
    const bool small = count <= size_t(kScanLimit);
    QHash<QStringView, size_t> firstAt;
    std::vector<bool> repeat(count, false);
    bool anyRepeat = false;
    for (size_t i = 0; i < count; ++i) {
        size_t first = i;
        if (small) {
            for (size_t j = 0; j < i; ++j) {
                if (entries_[j].first == entries_[i].first) {
                    first = j;
                    break;
                }
            }
        } else {
            const QStringView key(entries_[i].first);
            const auto seen = firstAt.constFind(key);
            if (seen == firstAt.constEnd())
                firstAt.insert(key, i);
            else
                first = *seen;
        }
        if (first != i) {
            entries_[first].second = entries_[i].second;
            repeat[i] = true;
            anyRepeat = true;
        }
    }
    if (!anyRepeat)
        return;
    std::vector<Entry> merged;
    merged.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (!repeat[i])
            merged.push_back(std::move(entries_[i]));
    }
    entries_ = std::move(merged);
}
