#include "data/CatalogIndex.h"

#include "core/HeapTuning.h"
#include "core/Slices.h"
#include "data/ItemKeys.h"
#include "data/LaterRelease.h"

#include <QCoro/QCoroFuture>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// Ends every item's text, so that no word matches across two items.
constexpr char itemEnd = '\x02';

// About an item's search text in UTF-8 (two names, a code and a barcode), so that an index is
// mostly made without growing.
constexpr qsizetype bytesPerItem = 96;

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

// An index being made: its list, and what a second caller for the same list waits on.
struct Making {
    QList<PosItem> items;
    QFuture<void> done;
};

std::vector<Making> &making()
{
    static std::vector<Making> lists;
    return lists;
}

bool sameList(const QList<PosItem> &a, const QList<PosItem> &b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

std::vector<Making>::iterator makingOf(const QList<PosItem> &items)
{
    return std::ranges::find_if(making(), [&](const Making &m) { return sameList(m.items, items); });
}

}

CatalogIndex::CatalogIndex(const QList<PosItem> &items)
{
    starts_.reserve(size_t(items.size()) + 1);
    text_.reserve(items.size() * bytesPerItem);
    for (const PosItem &item : items)
        _add(ItemKeys::make(item));
    _finish();
}

void CatalogIndex::_add(const QString &text)
{
    starts_.push_back(text_.size());
    text_ += text.toUtf8();
    text_ += itemEnd;
}

void CatalogIndex::_finish()
{
    starts_.push_back(text_.size());
    text_.squeeze();
}

QByteArrayView CatalogIndex::_textOf(qsizetype item) const
{
    const qsizetype from = starts_[size_t(item)];
    return QByteArrayView(text_).sliced(from, starts_[size_t(item) + 1] - from - 1);
}

QList<qsizetype> CatalogIndex::find(const ItemMatcher &matcher) const
{
    QList<qsizetype> hits;
    const qsizetype count = qsizetype(starts_.size()) - 1;
    const QByteArrayList &words = matcher.wordsUtf8();
    if (words.isEmpty()) {
        hits.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            hits.append(i);
        return hits;
    }
    // The longest word is the rarest: scan for it, then check the others per item.
    const auto longest = std::max_element(words.cbegin(), words.cend(),
                                          [](const QByteArray &a, const QByteArray &b) { return a.size() < b.size(); });
    const QByteArrayView view(text_);
    qsizetype at = view.indexOf(*longest);
    while (at >= 0) {
        const qsizetype item = qsizetype(std::upper_bound(starts_.cbegin(), starts_.cend(), at) - starts_.cbegin()) - 1;
        if (matcher.acceptsUtf8(_textOf(item)))
            hits.append(item);
        at = view.indexOf(*longest, starts_[size_t(item) + 1]);
    }
    return hits;
}

std::shared_ptr<const CatalogIndex> CatalogIndex::_held(const QList<PosItem> &items)
{
    for (const Held &h : held())
        if (sameList(h.items, items))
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

std::shared_ptr<const CatalogIndex> CatalogIndex::_made(const std::vector<ItemKeys::Fields> &fields)
{
    std::shared_ptr<CatalogIndex> index(new CatalogIndex());
    index->starts_.reserve(fields.size() + 1);
    index->text_.reserve(qsizetype(fields.size()) * bytesPerItem);
    for (const ItemKeys::Fields &item : fields)
        index->_add(ItemKeys::make(item));
    index->_finish();
    HeapTuning::giveBack();
    return index;
}

QCoro::Task<> CatalogIndex::prepare(QList<PosItem> items)
{
    if (_held(items))
        co_return;
    if (const auto running = makingOf(items); running != making().end()) {
        QFuture<void> done = running->done;
        co_await done;
        co_return;
    }
    QPromise<void> promise;
    promise.start();
    making().push_back(Making{items, promise.future()});
    // The items stay on this thread: the worker gets copies of the fields it reads. The copying
    // starts on a turn of its own, as a catalogue just come is being put in place meanwhile.
    co_await Slices::yield();
    std::vector<ItemKeys::Fields> fields;
    fields.reserve(size_t(items.size()));
    Slices slices;
    for (const PosItem &item : std::as_const(items)) {
        fields.push_back(ItemKeys::fieldsOf(item));
        if (slices.spent())
            co_await Slices::yield();
    }
    std::shared_ptr<const CatalogIndex> index = co_await QtConcurrent::run(&CatalogIndex::_made, std::cref(fields));
    LaterRelease::fields(std::move(fields));
    // A list forgotten meanwhile is not held; another search may have made its index meanwhile.
    if (const auto mine = makingOf(items); mine != making().end()) {
        making().erase(mine);
        if (!_held(items))
            _hold(items, std::move(index));
    }
    promise.finish();
}

void CatalogIndex::forget(const QList<PosItem> &items)
{
    std::erase_if(held(), [&](const Held &h) { return sameList(h.items, items); });
    if (const auto running = makingOf(items); running != making().end())
        making().erase(running);
}

void CatalogIndex::resetForTest()
{
    held().clear();
    making().clear();
}
