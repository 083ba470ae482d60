#include "data/CatalogIndex.h"

#include "data/ItemKeys.h"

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
    for (const PosItem &item : items) {
        starts_.push_back(text_.size());
        text_ += ItemKeys::make(item);
        text_ += itemEnd;
    }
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

std::shared_ptr<const CatalogIndex> CatalogIndex::of(const QList<PosItem> &items)
{
    auto &lists = held();
    for (const Held &h : lists)
        if (h.items.constData() == items.constData() && h.items.size() == items.size())
            return h.index;
    auto index = std::make_shared<const CatalogIndex>(items);
    if (int(lists.size()) == heldLists)
        lists.erase(lists.begin());
    lists.push_back(Held{items, index});
    return index;
}

void CatalogIndex::resetForTest() { held().clear(); }
