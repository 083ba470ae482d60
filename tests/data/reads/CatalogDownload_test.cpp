/*
 * Checks when a paged catalogue download ends and which faults it passes on, against a source held
 * in memory. fetchFrom wraps a shared Source as the fetch function, CatalogDownload::run asks it
 * for page after page, and the test compares the request counter left in that Source with the
 * result. Ids run from 1 in order, so the last id shows gaps and repeats.
 */
#include "data/CatalogDownload.h"

#include "net/NetFault.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using test_support::runTask;

namespace {

// A catalogue source with the faults of real servers.
struct Source {
    qint64 count = 0;
    bool ignoresSkip = false;
    // Request numbers count from 0, so -1 matches no request and leaves the fault off.
    int timeoutAtRequest = -1;
    int failAtRequest = -1;
    int requests = 0;
};

// The source is taken by value so that the coroutine's own frame keeps it alive while it runs.
QCoro::Task<QList<PosItem>> servePage(std::shared_ptr<Source> source, qint64 skip, qint64 take)
{
    // Counted before the faults, so a request that throws is in the total too: a time-out at
    // request 2 leaves the counter at 3.
    const int request = source->requests++;
    if (request == source->timeoutAtRequest)
        throw NetFault("timed out", true, true);
    if (request == source->failAtRequest)
        throw NetFault("connection refused", false, false);
    QList<PosItem> page;
    const qint64 from = source->ignoresSkip ? 0 : skip;
    // With 2500 items, skip 2000 and take 1000 give ids 2001 to 2500; a skip at or past the count
    // gives an empty page.
    for (qint64 i = from; i < std::min(source->count, from + take); ++i)
        page << PosItem(Js::build({{"GetMID", 1 + i}}));
    co_return page;
}

CatalogDownload::Fetch fetchFrom(const std::shared_ptr<Source> &source)
{
    return [source](qint64 skip, qint64 take) { return servePage(source, skip, take); };
}

struct StopCase {
    const char *what;
    Source source;
    // Doubles as the id expected last, since ids start at 1.
    qint64 items;
    int requests;
    bool complete;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const StopCase &c, std::ostream *os) { *os << c.what; }

class CatalogStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(CatalogStop, EndsTheDownload)
{
    // A fresh copy, so the counter starts at 0 and the shared parameter stays as it was.
    auto source = std::make_shared<Source>(GetParam().source);
    const auto result = runTask(CatalogDownload::run(fetchFrom(source)));
    EXPECT_EQ(result.items.size(), GetParam().items) << GetParam().what;
    EXPECT_EQ(source->requests, GetParam().requests) << GetParam().what;
    EXPECT_EQ(result.complete, GetParam().complete) << GetParam().what;
    if (!result.items.isEmpty()) {
        EXPECT_EQ(result.items.last().getMID(), GetParam().items) << "in order, without repeats";
    }
}

// 150000 items would need 150 pages of 1000; the cap ends the download at 100 and the result still
// counts as complete, unlike the one cut by a time-out.
INSTANTIATE_TEST_SUITE_P(
    Rules, CatalogStop,
    ::testing::Values(StopCase{"short page", {.count = 2500}, 2500, 3, true},
                      StopCase{"empty page after a full one", {.count = 1000}, 1000, 2, true},
                      StopCase{"empty catalogue", {.count = 0}, 0, 1, true},
                      StopCase{"server ignores the skip", {.count = 2500, .ignoresSkip = true}, 1000, 2, true},
                      StopCase{"request cap", {.count = 150000}, 100000, 100, true},
                      StopCase{"time-out after the first page", {.count = 2500, .timeoutAtRequest = 2}, 2000, 3,
                               false}));

TEST(CatalogDownload, FirstPageFaultsReachTheCaller)
{
    for (bool timeout : {true, false}) {
        auto source = std::make_shared<Source>(Source{.count = 2500});
        (timeout ? source->timeoutAtRequest : source->failAtRequest) = 0;
        EXPECT_THROW(runTask(CatalogDownload::run(fetchFrom(source))), NetFault) << timeout;
    }
    auto later = std::make_shared<Source>(Source{.count = 2500, .failAtRequest = 1});
    EXPECT_THROW(runTask(CatalogDownload::run(fetchFrom(later))), NetFault) << "only a time-out is forgiven later";
}

TEST(CatalogDownload, FirstPageSignalOnlyForAFullPageAndCallbacksCannotStopIt)
{
    struct Case {
        qint64 count;
        int firstPageCalls;
    };
    // 1000 is the edge: a full page gives the signal even though the next one is empty, while 999
    // is already a short page.
    for (const Case c : {Case{2500, 1}, Case{1000, 1}, Case{999, 0}}) {
        auto source = std::make_shared<Source>(Source{.count = c.count});
        int firstCalls = 0;
        qint64 firstSize = 0;
        QList<qint64> progress;
        const auto result = runTask(CatalogDownload::run(
            fetchFrom(source),
            [&](const QList<PosItem> &page) {
                ++firstCalls;
                firstSize = page.size();
                throw std::runtime_error("the screen failed");
            },
            [&](qint64 soFar) {
                progress << soFar;
                throw std::runtime_error("the progress bar failed");
            }));
        EXPECT_EQ(result.items.size(), c.count);
        EXPECT_EQ(firstCalls, c.firstPageCalls) << c.count;
        if (firstCalls) {
            EXPECT_EQ(firstSize, 1000);
        }
        EXPECT_EQ(progress.last(), c.count);
    }
}

}
