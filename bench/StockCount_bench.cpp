// The longest the event loop waits while a stock count of 2,000 lines opens on the
// real root against the fake server, and while a six-letter search is typed into it
// key by key; beside the same on an empty count, the floor of the screen itself.
#include "support/UiStallProbe.h"
#include "data/LocalStore.h"
#include "session/AppSession.h"
#include "support/CountLines.h"
#include "support/RunTask.h"
#include "support/Widgets.h"
#include "ui/pages/stock/ScreenDriver.h"
#include "ui/pages/stock/StockCountPage.h"
#include "ui/pages/stock/StockSession.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <benchmark/benchmark.h>

using test_support::runTask;

namespace {

const QString typed = QStringLiteral("basmat");

using Probe = test_support::UiStallProbe;

// The program on the fake server, signed in, for as long as one benchmark runs.
class CountScreen : public test_support::StockScreenTest {
public:
    CountScreen()
    {
        SetUp();
        quietSync();
    }
    ~CountScreen() override { TearDown(); }
    void TestBody() override {}

    void seed(int lines)
    {
        runTask(LocalStore::clearCount(AppSession::scope(), 1));
        if (lines > 0)
            test_support::seedCount(AppSession::scope(), 1, lines, 50001);
    }

    // Opens the count and waits until its lines and balances show.
    StockCountPage *openCount(int lines)
    {
        auto *page = show(new StockCountPage);
        QApplication::setActiveWindow(page->window());
        waitUntil([&] {
            const StockCountState &s = page->state();
            return s.ready && s.balWid == 1 && s.lines.size() == lines && !s.busy;
        });
        settle();
        return page;
    }

    void close(StockCountPage *page)
    {
        widgets::pop(page);
        test_support::flushDeletes();
        settle();
    }
};

void report(benchmark::State &state, QList<double> stalls)
{
    std::sort(stalls.begin(), stalls.end());
    state.counters["worstStallMs"] = stalls.isEmpty() ? 0 : stalls.last();
    state.counters["medianStallMs"] = stalls.isEmpty() ? 0 : stalls[stalls.size() / 2];
}

void BM_LongestStallOpeningACount(benchmark::State &state)
{
    const int lines = int(state.range(0));
    CountScreen screen;
    // The first screen of the run pays for the fonts and styles of every screen.
    screen.close(screen.openCount(0));
    Probe probe;
    QList<double> stalls;
    for (auto _ : state) {
        state.PauseTiming();
        screen.seed(lines);
        state.ResumeTiming();
        probe.start();
        StockCountPage *page = screen.openCount(lines);
        stalls << probe.stopMs();
        state.PauseTiming();
        screen.close(page);
        state.ResumeTiming();
    }
    report(state, stalls);
}

void BM_LongestStallTypingASearchInACount(benchmark::State &state)
{
    const int lines = int(state.range(0));
    CountScreen screen;
    screen.seed(lines);
    StockCountPage *page = screen.openCount(lines);
    auto *search = page->findChild<QLineEdit *>(QStringLiteral("jr.search"));
    test_support::typeOverInto(search, typed);
    Probe probe;
    QList<double> stalls;
    for (auto _ : state) {
        probe.start();
        test_support::typeOverInto(search, typed);
        stalls << probe.stopMs();
    }
    report(state, stalls);
    screen.close(page);
}

}

// 0 lines: the floor, the screen with nothing counted.
BENCHMARK(BM_LongestStallOpeningACount)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_LongestStallTypingASearchInACount)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(9);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
