#include "net/JsonObject.h"

#include <cstring>

// Below this many keys a straight scan beats hashing.
static constexpr qsizetype kScanLimit = 24;

namespace {

bool sameKey(const QString &stored, QStringView key)
{
    const qsizetype size = key.size();
    return stored.size() == size
        && (size == 0
            || (stored.front() == key.front()
                && std::memcmp(stored.constData(), key.data(), size_t(size) * sizeof(QChar)) == 0));
}

}

qsizetype JsonObject::indexOf(QStringView key) const
{
    const size_t count = entries_.size();
    if (count <= size_t(kScanLimit)) {
        // Readers mostly ask for the keys in the order the server wrote
        // them, so the scan starts after the last key found.
        const size_t start = hint_ < count ? hint_ : 0;
        for (size_t step = 0; step < count; ++step) {
            const size_t i = start + step < count ? start + step : start + step - count;
            if (sameKey(entries_[i].first, key)) {
                hint_ = i + 1;
                return qsizetype(i);
            }
        }
        return -1;
    }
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
    if (indexed_)
        index_.insert(QStringView(entries_.back().first), size() - 1);
}

bool JsonObject::remove(QStringView key)
{
    const qsizetype at = indexOf(key);
    if (at < 0)
        return false;
    entries_.erase(entries_.begin() + at);
    dropIndex();
    return true;
}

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
