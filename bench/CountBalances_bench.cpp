// The balances of a 1,500-line stock count that all moved, written back: one line at a time
// as the screen did, beside all of them in one transaction on a worker's connection. The
// figure for the worker is the time the UI thread waits, most of it free for the event loop.
// And the same count read back as the screen opens it, beside stepping its rows, the floor.
#include "data/CountStore.h"
#include "data/LocalStore.h"
#include "data/Settings.h"
#include "data/SqlStmt.h"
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

void BM_ReadingTheLines(benchmark::State &state)
{
    test_support::TempDataDir dir;
    count();
    for (auto _ : state)
        benchmark::DoNotOptimize(runTask(LocalStore::countLines("demo:admin", 1)));
    state.SetItemsProcessed(state.iterations() * lineCount);
}

void BM_SteppingTheSameRows(benchmark::State &state)
{
    test_support::TempDataDir dir;
    count();
    auto d = runTask(LocalStore::db());
    for (auto _ : state) {
        SqlStmt stmt = d->conn().prepare(R"(SELECT * FROM "CountLine" WHERE "Scope" = ? AND "Wid" = ? ORDER BY "Id")");
        stmt.bindAll({QStringLiteral("demo:admin"), qint64(1)});
        qint64 seen = 0;
        while (stmt.step())
            seen += stmt.wholeOrNone("Id").value_or(0);
        benchmark::DoNotOptimize(seen);
    }
    state.SetItemsProcessed(state.iterations() * lineCount);
}

}

BENCHMARK(BM_BalancesOneLineAtATime)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BalancesInOneTransaction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadingTheLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteppingTheSameRows)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
