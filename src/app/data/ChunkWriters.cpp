/*
 * Keeps a set of busy keys: take() waits for its key to leave the set, and give() removes it and
 * wakes the waiters.
 */
#include "data/ChunkWriters.h"

#include "core/NextSignal.h"


ChunkWriters &ChunkWriters::instance()
{
    static ChunkWriters writers;
    return writers;
}

QCoro::Task<> ChunkWriters::take(QString key)
{
    ChunkWriters &writers = instance();
    // The signal names no key, so each waiter checks its own again.
    while (writers.busy_.contains(key))
        co_await NextSignal(&writers, &ChunkWriters::freed);
    writers.busy_.insert(key);
}

void ChunkWriters::give(const QString &key)
{
    if (instance().busy_.remove(key))
        emit instance().freed();
}

void ChunkWriters::resetForTest() { instance().busy_.clear(); }
