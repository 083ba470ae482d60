// The point of sale's catalogue of 100,000 items: a search submitted from the box,
// through the model of the list view and the repaint of its visible rows, beside
// the catalogue search alone; the first paint of the list from the memory copy;
// and the longest the event loop waits while the catalogue is loaded from the
// cache, searched the first time, stored by a refresh and released.
#include "support/UiStallProbe.h"
#include "GeneratedCatalogue.h"
#include "core/Clock.h"
#include "core/L.h"
#include "data/CatalogIndex.h"
#include "data/Data.h"
#include "data/LaterRelease.h"
#include "data/LocalStore.h"
#include "net/LoginResponse.h"
#include "session/AppSession.h"
#include "support/RunTask.h"
#include "support/ScreenLook.h"
#include "support/TempDataDir.h"
#include "ui/CatalogModel.h"
#include "ui/CatalogView.h"
#include "ui/pages/sales/PosState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <benchmark/benchmark.h>

using test_support::runTask;

namespace {

const QString typed = QStringLiteral("basmat");
const QString catalogueKey = QStringLiteral("catalog:1:1:0");

void signIn(bool offline)
{
    AppSession::signIn(LoginResponse(Js::parse(R"({"ok":true,"User":{"Uid":1,"StockId":1}})")), "demo", "ali",
                       offline);
}

QList<PosItem> itemsOf(const JsonListPtr &list)
{
    QList<PosItem> items;
    items.reserve(qsizetype(list->size()));
    for (const JsonValue &value : *list)
        items.append(PosItem(Js(value.object())));
    return items;
}

// The catalogue in memory as a download leaves it, and a point of sale over it
// with its list view at the size of a counter screen.
struct Counter {
    test_support::TempDataDir dir;
    std::unique_ptr<PosState> pos;
    std::unique_ptr<CatalogView> view;
    QImage frame{QSize(560, 720), QImage::Format_ARGB32_Premultiplied};

    Counter()
    {
        test_support::useLook("en", "teal");
        signIn(false);
        Data::_keepHot(itemsOf(bench_catalogue::catalogue()));
        Data::_catalogHotKey = AppSession::scope() + "|1|1|1";
        Data::_catalogHotUtc = Clock::utcNow();
        runTask(Data::posCatalog(QStringLiteral("x"), 0, 1, 1, false));
        pos = std::make_unique<PosState>(22, 11);
        pos->book = BookDefaults(Js::parse(R"({"Wid":1,"BranchId":1})"));
        view = std::make_unique<CatalogView>("pos.items");
        view->resize(frame.size());
        view->show();
    }

    void paint()
    {
        QPainter painter(&frame);
        view->render(&painter);
    }

    void submit(const QString &text)
    {
        pos->searchC = text;
        runTask(pos->_loadItems(true));
        view->catalog()->setVms(pos->vms);
        paint();
    }
};

void BM_CatalogueSearchAlone(benchmark::State &state)
{
    Counter counter;
    const QString term = typed.left(state.range(0));
    qsizetype found = 0;
    for (auto _ : state) {
        found = runTask(Data::posCatalog(term, 0, 1, 1, true)).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
}

void BM_SearchModelAndRepaint(benchmark::State &state)
{
    Counter counter;
    const QString term = typed.left(state.range(0));
    for (auto _ : state)
        counter.submit(term);
    state.counters["found"] = double(counter.pos->vms.size());
}

void BM_FirstPaintFromMemory(benchmark::State &state)
{
    Counter counter;
    for (auto _ : state) {
        state.PauseTiming();
        counter.view->catalog()->setVms({});
        counter.pos->vms = {};
        state.ResumeTiming();
        const std::optional<Data::Items> peeked = Data::peekCatalog(1, 1);
        counter.pos->peeked = peeked;
        counter.pos->items = *peeked;
        counter.pos->_showItems();
        counter.view->catalog()->setVms(counter.pos->vms);
        counter.paint();
    }
}

using Probe = test_support::UiStallProbe;

// Waits on the event loop for work handed to later turns (memory released in slices).
void settle()
{
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 30)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Phases {
    double load = 0, search = 0, store = 0, release = 0;
};

// The road of a catalogue on a device that works offline: read from the cache, searched,
// stored again by a refresh, released by the next fresh copy.
void BM_LongestStallOfTheCatalogue(benchmark::State &state)
{
    test_support::TempDataDir dir;
    signIn(true);
    runTask(L::setLang("en"));
    const JsonListPtr fresh = bench_catalogue::catalogue();
    runTask(LocalStore::setChunked(Data::k(catalogueKey), fresh, {}, false));
    Probe probe;
    Phases worst;
    Phases total;
    for (auto _ : state) {
        state.PauseTiming();
        LocalStore::close();
        Data::resetForTest();
        runTask(LocalStore::db());
        settle();
        state.ResumeTiming();
        QElapsedTimer took;

        took.start();
        probe.start();
        benchmark::DoNotOptimize(runTask(Data::posCatalog(QString(), 0, 1, 1, false)).size());
        worst.load = std::max(worst.load, probe.stopMs());
        total.load += double(took.nsecsElapsed()) / 1e6;

        took.start();
        probe.start();
        benchmark::DoNotOptimize(runTask(Data::posCatalog(QStringLiteral("b"), 0, 1, 1, false)).size());
        worst.search = std::max(worst.search, probe.stopMs());
        total.search += double(took.nsecsElapsed()) / 1e6;

        took.start();
        probe.start();
        runTask(LocalStore::setChunked(Data::k(catalogueKey), fresh, {}, false));
        worst.store = std::max(worst.store, probe.stopMs());
        total.store += double(took.nsecsElapsed()) / 1e6;

        // A copy of its own, so that letting it go frees every item.
        state.PauseTiming();
        Data::_keepHot(itemsOf(bench_catalogue::catalogue()));
        settle();
        state.ResumeTiming();
        took.start();
        probe.start();
        Data::_keepHot({});
        while (LaterRelease::pending() > 0)
            QCoreApplication::processEvents();
        const double releaseTook = double(took.nsecsElapsed()) / 1e6;
        worst.release = std::max(worst.release, probe.stopMs());
        total.release += releaseTook;
    }
    const double n = double(state.iterations());
    state.counters["loadStallMs"] = worst.load;
    state.counters["searchStallMs"] = worst.search;
    state.counters["storeStallMs"] = worst.store;
    state.counters["releaseStallMs"] = worst.release;
    state.counters["loadMs"] = total.load / n;
    state.counters["searchMs"] = total.search / n;
    state.counters["storeMs"] = total.store / n;
    state.counters["releaseMs"] = total.release / n;
}

}

BENCHMARK(BM_CatalogueSearchAlone)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchModelAndRepaint)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPaintFromMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongestStallOfTheCatalogue)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
