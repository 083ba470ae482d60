#include "data/CatalogIndex.h"

#include "core/Slices.h"
#include "data/ItemKeys.h"
#include "data/LaterRelease.h"

#include <algorithm>

namespace {

// Ends every item's text, so that no word matches across two items.
constexpr QChar itemEnd = QChar(0x0002);

struct Held {
    // A copy keeps the array alive, so its address cannot stand for another list.
    QList<PosItem> items;
    std::shared_ptr<const CatalogIndex> index;
};

// The catalogue in memory and the one read offline: two lists are searched in turn.
constexpr int heldLists = 2;

std::vector<Held> &held()
{
    static std::vector<Held> lists;
    return lists;
}

}

CatalogIndex::CatalogIndex(const QList<PosItem> &items)
{
    starts_.reserve(size_t(items.size()) + 1);
    text_.reserve(items.size() * 64);
    for (const PosItem &item : items)
        _add(item);
    _finish();
}

void CatalogIndex::_add(const PosItem &item)
{
    starts_.push_back(text_.size());
    text_ += ItemKeys::make(item);
    text_ += itemEnd;
}

void CatalogIndex::_finish()
{
    starts_.push_back(text_.size());
    text_.squeeze();
}

QStringView CatalogIndex::_textOf(qsizetype item) const
{
    const qsizetype from = starts_[size_t(item)];
    return QStringView(text_).mid(from, starts_[size_t(item) + 1] - from - 1);
}

QList<qsizetype> CatalogIndex::find(const ItemMatcher &matcher) const
{
    QList<qsizetype> hits;
    const qsizetype count = qsizetype(starts_.size()) - 1;
    const QStringList &words = matcher.words();
    if (words.isEmpty()) {
        hits.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            hits.append(i);
        return hits;
    }
    // The longest word is the rarest: scan for it, then check the others per item.
    const auto longest = std::max_element(words.cbegin(), words.cend(),
                                          [](const QString &a, const QString &b) { return a.size() < b.size(); });
    const QStringView view(text_);
    qsizetype at = view.indexOf(*longest);
    while (at >= 0) {
        const qsizetype item = qsizetype(std::upper_bound(starts_.cbegin(), starts_.cend(), at) - starts_.cbegin()) - 1;
        if (matcher.acceptsText(_textOf(item)))
            hits.append(item);
        at = view.indexOf(*longest, starts_[size_t(item) + 1]);
    }
    return hits;
}

std::shared_ptr<const CatalogIndex> CatalogIndex::_held(const QList<PosItem> &items)
{
    for (const Held &h : held())
        if (h.items.constData() == items.constData() && h.items.size() == items.size())
            return h.index;
    return nullptr;
}

void CatalogIndex::_hold(const QList<PosItem> &items, std::shared_ptr<const CatalogIndex> index)
{
    auto &lists = held();
    if (int(lists.size()) == heldLists) {
        LaterRelease::items(std::move(lists.front().items));
        lists.erase(lists.begin());
    }
    lists.push_back(Held{items, std::move(index)});
}

std::shared_ptr<const CatalogIndex> CatalogIndex::of(const QList<PosItem> &items)
{
    if (auto index = _held(items))
        return index;
    auto index = std::make_shared<const CatalogIndex>(items);
    _hold(items, index);
    return index;
}

QCoro::Task<> CatalogIndex::prepare(QList<PosItem> items)
{
    if (_held(items))
        co_return;
    std::shared_ptr<CatalogIndex> index(new CatalogIndex());
    index->starts_.reserve(size_t(items.size()) + 1);
    index->text_.reserve(items.size() * 64);
    Slices slices;
    for (const PosItem &item : std::as_const(items)) {
        index->_add(item);
        if (slices.spent())
            co_await Slices::yield();
    }
    index->_finish();
    // Another search may have made it meanwhile.
    if (!_held(items))
        _hold(items, std::move(index));
}

void CatalogIndex::resetForTest() { held().clear(); }
