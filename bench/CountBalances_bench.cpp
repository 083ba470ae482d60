// The balances of a 1,500-line stock count that all moved, written back: one line at a time
// as the screen did, beside all of them in one transaction on a worker's connection. The
// figure for the worker is the time the UI thread waits, most of it free for the event loop.
#include "data/CountStore.h"
#include "data/LocalStore.h"
#include "data/Settings.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using test_support::runTask;

namespace {

constexpr int lineCount = 1500;

QList<CountLine> count()
{
    runTask(Settings::init());
    runTask(LocalStore::db())->conn().exec(R"(DELETE FROM "CountLine")");
    QList<CountLine> lines;
    for (int i = 0; i < lineCount; ++i) {
        CountLine line;
        line.scope = "demo:admin";
        line.wid = 1;
        line.mid = 1000 + i;
        line.name = QString("صنف %1").arg(i);
        line.qty = 1 + i % 7;
        lines << runTask(LocalStore::saveCountLine(line));
    }
    return lines;
}

// Every balance moves by one, so every line is written.
void moveBalances(QList<CountLine> &lines)
{
    for (CountLine &line : lines)
        line.balance += 1;
}

void BM_BalancesOneLineAtATime(benchmark::State &state)
{
    test_support::TempDataDir dir;
    QList<CountLine> lines = count();
    for (auto _ : state) {
        moveBalances(lines);
        for (const CountLine &line : lines)
            runTask(LocalStore::saveCountLine(line));
    }
    state.SetItemsProcessed(state.iterations() * lineCount);
}

void BM_BalancesInOneTransaction(benchmark::State &state)
{
    test_support::TempDataDir dir;
    QList<CountLine> lines = count();
    for (auto _ : state) {
        moveBalances(lines);
        runTask(CountStore::saveBalances(lines));
    }
    state.SetItemsProcessed(state.iterations() * lineCount);
}

}

BENCHMARK(BM_BalancesOneLineAtATime)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BalancesInOneTransaction)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
