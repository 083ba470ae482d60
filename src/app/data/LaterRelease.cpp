#include "data/LaterRelease.h"

#include "core/Crash.h"
#include "core/HeapTuning.h"
#include "core/Slices.h"

namespace {

constexpr qsizetype batch = 256;

}

QList<QList<PosItem>> &LaterRelease::queue()
{
    static QList<QList<PosItem>> lists;
    return lists;
}

// A list shared with another holder costs nothing to drop: only the last holder frees it.
void LaterRelease::items(QList<PosItem> items)
{
    if (items.isEmpty() || !items.isDetached())
        return;
    queue().append(std::move(items));
    if (!draining_)
        Crash::run(_drain(), QStringLiteral("release"));
}

qsizetype LaterRelease::pending()
{
    qsizetype count = 0;
    for (const QList<PosItem> &list : std::as_const(queue()))
        count += list.size();
    return count;
}

QCoro::Task<> LaterRelease::_drain()
{
    draining_ = true;
    Slices slices;
    while (!queue().isEmpty()) {
        QList<PosItem> &last = queue().last();
        last.remove(std::max<qsizetype>(0, last.size() - batch), std::min(batch, last.size()));
        if (last.isEmpty())
            queue().removeLast();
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
