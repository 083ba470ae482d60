#include "data/LaterRelease.h"

#include "core/Crash.h"
#include "core/HeapTuning.h"
#include "core/Slices.h"

#include <algorithm>

// One list waiting to be let go of, from its end.
class LaterRelease::Held {
public:
    virtual ~Held() = default;
    virtual qsizetype left() const = 0;
    virtual void dropLast(qsizetype count) = 0;
};

namespace {

// Small: the frees of a batch can hand emptied pages back to the system, each a costly call,
// and batches of 256 objects overran a slice's budget by several milliseconds.
constexpr qsizetype batch = 32;

template <class List>
class HeldList final : public LaterRelease::Held {
public:
    explicit HeldList(List values) : values_(std::move(values)) {}
    qsizetype left() const override { return qsizetype(values_.size()); }
    void dropLast(qsizetype count) override { values_.erase(values_.end() - count, values_.end()); }

private:
    List values_;
};

}

std::vector<std::unique_ptr<LaterRelease::Held>> &LaterRelease::queue()
{
    static std::vector<std::unique_ptr<Held>> lists;
    return lists;
}

// A list shared with another holder costs nothing to drop: only the last holder frees it.
void LaterRelease::items(QList<PosItem> items)
{
    if (!items.isEmpty() && items.isDetached())
        _queue(std::make_unique<HeldList<QList<PosItem>>>(std::move(items)));
}

void LaterRelease::objects(JsonListPtr objects)
{
    if (objects && objects.use_count() == 1 && !objects->empty())
        _queue(std::make_unique<HeldList<JsonList>>(std::move(*objects)));
}

void LaterRelease::fields(std::vector<ItemKeys::Fields> fields)
{
    if (!fields.empty())
        _queue(std::make_unique<HeldList<std::vector<ItemKeys::Fields>>>(std::move(fields)));
}

void LaterRelease::_queue(std::unique_ptr<Held> held)
{
    queue().push_back(std::move(held));
    if (!draining_)
        Crash::run(_drain(), QStringLiteral("release"));
}

qsizetype LaterRelease::pending()
{
    qsizetype count = 0;
    for (const std::unique_ptr<Held> &held : std::as_const(queue()))
        count += held->left();
    return count;
}

// Starts on a turn of its own: whoever lets go of a list is often in the middle of a slice of
// other work, and the two back to back held the window past a frame.
QCoro::Task<> LaterRelease::_drain()
{
    draining_ = true;
    co_await Slices::yield();
    Slices slices;
    while (!queue().empty()) {
        Held &last = *queue().back();
        last.dropLast(std::min(batch, last.left()));
        if (last.left() == 0)
            queue().pop_back();
        if (slices.spent())
            co_await Slices::yield();
    }
    draining_ = false;
    HeapTuning::giveBack();
}

void LaterRelease::resetForTest()
{
    queue().clear();
    draining_ = false;
}
