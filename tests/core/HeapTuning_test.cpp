#include "core/HeapTuning.h"

#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include <mimalloc.h>

#include <memory>
#include <vector>

namespace {

constexpr size_t megabyte = 1024 * 1024;

size_t committedBytes()
{
    size_t elapsed = 0, user = 0, system = 0, rss = 0, peakRss = 0, commit = 0, peakCommit = 0, faults = 0;
    mi_process_info(&elapsed, &user, &system, &rss, &peakRss, &commit, &peakCommit, &faults);
    return commit;
}

}

// A catalogue let go of on a worker: a few hundred thousand small blocks, as its texts are.
TEST(HeapTuning, AWorkerHandsBackAtOnceThePagesAListItLetGoOfLeftFree)
{
    const size_t before = committedBytes();
    const size_t after = QtConcurrent::run([] {
                             std::vector<std::unique_ptr<char[]>> blocks;
                             for (int i = 0; i < 1'500'000; ++i)
                                 blocks.emplace_back(new char[80]);
                             blocks.clear();
                             blocks.shrink_to_fit();
                             HeapTuning::giveBack();
                             return committedBytes();
                         }).result();
    // 120 MB were taken; the allocator may keep a few segments of them at hand.
    EXPECT_LT(after, before + 60 * megabyte) << "held " << (after - before) / megabyte << " MB more";
}
