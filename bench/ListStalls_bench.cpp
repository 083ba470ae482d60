// The longest UI-thread stall while each long list opens, and while a six-letter
// search is typed into the lists that have one, beside the same list with a
// handful of rows and the event loop turning idle, all in the same run. And the
// point of sale's checkout with a cart of 50 lines, opened and its sale saved,
// beside the same with one line.
#include "support/CheckoutStallScene.h"
#include "support/ListStallScene.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <gmock/gmock.h>

using test_support::CheckoutStallScene;
using test_support::ListStallScene;
using List = ListStallScene::List;

namespace {

constexpr int fewRows = 20;
constexpr int manyRows = 2000;
constexpr int fewLines = 1;
constexpr int manyLines = 50;

// The fixture a test would have, started by hand for each benchmark.
class Scene : public ListStallScene {
public:
    bool started()
    {
        begin();
        return !::testing::Test::HasFailure();
    }
};

class Checkout : public CheckoutStallScene {
public:
    bool started()
    {
        begin();
        return !::testing::Test::HasFailure();
    }
};

void report(benchmark::State &state, double longest, double &worst)
{
    if (longest < 0) {
        state.SkipWithError("the list never showed its rows");
        return;
    }
    worst = std::max(worst, longest);
    state.SetIterationTime(longest / 1000);
}

void BM_IdleLoopStall(benchmark::State &state)
{
    Scene scene;
    if (!scene.started()) {
        state.SkipWithError("no signed-in root");
        return;
    }
    double worst = 0;
    for (auto _ : state)
        report(state, scene.idleStall(), worst);
    state.counters["worst_ms"] = worst;
    scene.end();
}

void BM_OpenListStall(benchmark::State &state)
{
    const auto list = List(state.range(0));
    const int rows = int(state.range(1));
    Scene scene;
    if (!scene.started()) {
        state.SkipWithError("no signed-in root");
        return;
    }
    scene.fill(list, rows);
    double worst = 0;
    for (auto _ : state) {
        report(state, scene.openStall(list), worst);
        scene.close();
    }
    state.SetLabel(ListStallScene::nameOf(list).toStdString());
    state.counters["worst_ms"] = worst;
    scene.end();
}

void BM_SearchListStall(benchmark::State &state)
{
    const auto list = List(state.range(0));
    const int rows = int(state.range(1));
    Scene scene;
    if (!scene.started()) {
        state.SkipWithError("no signed-in root");
        return;
    }
    scene.fill(list, rows);
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool opened = scene.openStall(list) >= 0;
        state.ResumeTiming();
        if (!opened) {
            state.SkipWithError("the list never showed its rows");
            break;
        }
        report(state, scene.searchStall(list), worst);
        scene.close();
    }
    state.SetLabel(ListStallScene::nameOf(list).toStdString());
    state.counters["worst_ms"] = worst;
    scene.end();
}

// Each iteration fills a fresh cart and opens its checkout; when `saving`, it also
// saves the sale and reports that step's stall in place of the opening's.
void checkoutStalls(benchmark::State &state, bool saving)
{
    const int lines = int(state.range(0));
    Checkout scene;
    if (!scene.started()) {
        state.SkipWithError("no signed-in root");
        return;
    }
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool filled = scene.fillCart(lines);
        state.ResumeTiming();
        if (!filled) {
            state.SkipWithError("the cart never filled");
            break;
        }
        const double opened = scene.openCheckoutStall();
        if (!saving || opened < 0) {
            report(state, opened, worst);
            scene.close();
            continue;
        }
        report(state, scene.saveStall(), worst);
        scene.close();
    }
    state.counters["lines"] = lines;
    state.counters["worst_ms"] = worst;
    scene.end();
}

void BM_OpenCheckoutStall(benchmark::State &state) { checkoutStalls(state, false); }
void BM_SaveSaleStall(benchmark::State &state) { checkoutStalls(state, true); }

void lists(benchmark::internal::Benchmark *bench)
{
    for (const List list : {List::Pending, List::Visits, List::Customers})
        for (const int rows : {fewRows, manyRows})
            bench->Args({int(list), rows});
}

BENCHMARK(BM_IdleLoopStall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenListStall)->Apply(lists)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SearchListStall)
    ->Args({int(List::Customers), fewRows})
    ->Args({int(List::Customers), manyRows})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_OpenCheckoutStall)
    ->Arg(fewLines)
    ->Arg(manyLines)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_SaveSaleStall)->Arg(fewLines)->Arg(manyLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
