// What the program itself costs, each beside a baseline measured in the same run:
//   - start to the login page painted, the first (which makes the data folder) and a later one,
//     beside a bare window of the toolkit;
//   - sign-in to the home page with the catalogue kept on the device, for the
//     demo's catalogue and for one of 100,000 items;
//   - the peak memory of the program with that catalogue loaded, beside the size
//     of the catalogue's JSON as the server sent it, and the bare window's peak;
//   - on the point of sale of 100,000 items, the longest stall of the event loop
//     while the kept data is refreshed and a search is typed meanwhile, beside the
//     same typing without a refresh; a scan to its painted cart total, beside a key
//     to its painted search box; the longest stalls of opening the checkout of 50
//     lines and of saving them, beside the loop left idle; the memory after the
//     first and the tenth refresh, once it has settled.
// Each start is a process of its own, so every iteration is one real start.
#include "fake_server/DemoCompany.h"
#include "fake_server/Server.h"
#include "runner/DayFolder.h"
#include "runner/RefreshWhileTyping.h"

#include "data/LocalDb.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

namespace {

constexpr int bigCatalogue = 100000;
constexpr int demoCatalogue = 300;

// Kilobytes of the process's peak resident set, 0 when it cannot be read.
double peakKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpressionMatch peak =
        QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
    return peak.hasMatch() ? peak.captured(1).toDouble() : 0;
}

QJsonArray companyWith(int items)
{
    return {fake::DemoCompany::build(QStringLiteral("demo"), day_steps::company,
                                     QStringLiteral("Al Waha Trading & Distribution"), items, 60)};
}

// The company's catalogue as compact JSON, in bytes.
double catalogueBytes(const QJsonArray &companies)
{
    return double(QJsonDocument(companies.at(0).toObject().value("Items").toArray()).toJson(QJsonDocument::Compact).size());
}

// The device's database file after the download, in bytes.
double databaseBytes(const DayFolder &folder)
{
    QDirIterator files(folder.path("appdata"), {LocalDb::fileName}, QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext() ? double(QFileInfo(files.next()).size()) : 0;
}

// The moment the login page's button (or the bare window) is first painted, in ms on the steady
// clock, and the process's peak memory by then.
std::optional<double> paintedAt(DayFolder &folder, bool baseline, double *peakKbNow)
{
    QList<std::pair<QString, QString>> settings;
    if (baseline)
        settings.append({QStringLiteral("QEL_PROBE_BASELINE"), QStringLiteral("1")});
    auto program = folder.start(QStringLiteral(QEL_DAY_PROBE), settings);
    const std::optional<double> painted =
        program->firstPaintedAt(baseline ? QStringLiteral("baseline") : QStringLiteral("login.btn"), 60000);
    *peakKbNow = peakKb(program->processId());
    return painted;
}

enum class Start { Baseline, First, Later };

// A first start makes the data folder and its database; a later one finds them made.
void startToLoginPainted(benchmark::State &state, Start kind)
{
    fake::Server server(companyWith(demoCatalogue));
    server.start();
    const bool baseline = kind == Start::Baseline;
    std::optional<DayFolder> kept;
    double peakNow = 0;
    if (kind == Start::Later) {
        kept.emplace();
        kept->pointAt(server.baseUrl());
        if (!paintedAt(*kept, false, &peakNow)) {
            state.SkipWithError("the window never showed");
            return;
        }
    }
    double peak = 0;
    for (auto _ : state) {
        std::optional<DayFolder> fresh;
        if (!kept) {
            fresh.emplace();
            fresh->pointAt(server.baseUrl());
        }
        const auto started = std::chrono::steady_clock::now().time_since_epoch();
        const std::optional<double> painted = paintedAt(kept ? *kept : *fresh, baseline, &peakNow);
        if (!painted) {
            state.SkipWithError("the window never showed");
            return;
        }
        state.SetIterationTime((*painted - std::chrono::duration<double, std::milli>(started).count()) / 1e3);
        peak = std::max(peak, peakNow);
    }
    state.counters["peak_rss_MB"] = peak / 1024;
}

void BM_StartToLoginPainted(benchmark::State &state) { startToLoginPainted(state, Start::First); }
void BM_LaterStartToLoginPainted(benchmark::State &state) { startToLoginPainted(state, Start::Later); }
void BM_BaselineBareWindowPainted(benchmark::State &state) { startToLoginPainted(state, Start::Baseline); }

// Sign-in to the home page on a device that already holds the catalogue.
void BM_SignInToHomeWithCachedCatalogue(benchmark::State &state)
{
    const int items = int(state.range(0));
    const QJsonArray companies = companyWith(items);
    fake::Server server(companies);
    server.start();
    DayFolder folder;
    folder.pointAt(server.baseUrl());
    {
        auto first = folder.start(QStringLiteral(QEL_DAY_PROBE));
        const QString done = QString::fromUtf8("اكتمل تنزيل");
        if (!day_steps::enterCredentials(*first) || !first->click("login.btn") || !first->waitTop("main", 120000)
            || !day_steps::loadForOffline(*first, done, 1200000)) {
            std::fprintf(stderr, "%s\n", qPrintable(first->texts()));
            state.SkipWithError("the catalogue could not be kept on the device");
            return;
        }
    }
    const double json = catalogueBytes(companies);
    const double database = databaseBytes(folder);
    double peak = 0;
    for (auto _ : state) {
        auto program = folder.start(QStringLiteral(QEL_DAY_PROBE));
        if (!day_steps::loginReady(*program) || !program->retype("login.pass", "1234")) {
            state.SkipWithError("no login page");
            return;
        }
        QElapsedTimer clock;
        clock.start();
        program->click(QStringLiteral("login.btn"));
        if (!program->waitTop(QStringLiteral("main"), 30000)) {
            std::fprintf(stderr, "%s\n", qPrintable(program->texts()));
            state.SkipWithError("the home page never showed");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        // The catalogue in memory: the stock count's pick list reads all of it.
        if (!program->click(QStringLiteral("tile.jard")) || !program->wait(QStringLiteral("jr.pickbtn"), 60000)
            || !program->click(QStringLiteral("jr.pickbtn"))) {
            state.SkipWithError("the stock count's pick list never opened");
            return;
        }
        // Time for the list to fill before the peak is read.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        peak = std::max(peak, peakKb(program->processId()));
    }
    state.counters["items"] = items;
    state.counters["peak_rss_MB"] = peak / 1024;
    state.counters["catalogue_json_MB"] = json / (1024 * 1024);
    state.counters["database_MB"] = database / (1024 * 1024);
}

// Kilobytes the process holds now.
double residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpressionMatch held =
        QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
    return held.hasMatch() ? held.captured(1).toDouble() : 0;
}

// Kilobytes the process holds once what a refresh let go of is given back: lists are freed on
// workers and in slices after the refresh has ended, so the figure is the lowest read before it
// stops falling for a second and a half.
double settledResidentKb(qint64 pid)
{
    double lowest = residentKb(pid);
    int quiet = 0;
    for (int tries = 0; tries < 40 && quiet < 6; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const double now = residentKb(pid);
        quiet = now < lowest - 1024 ? 0 : quiet + 1;
        lowest = std::min(lowest, now);
    }
    return lowest;
}

// The longest stall while the search is typed `rounds` times with nothing else running.
double typingStallMs(ProgramDriver &p, int rounds)
{
    p.watchStalls();
    for (int round = 0; round < rounds; ++round) {
        p.retype("pos.search", QString());
        for (const QChar key : QStringLiteral("it-100"))
            p.type("pos.search", QString(key));
    }
    return p.longestStallMs();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The point of sale's own stalls on a catalogue of 100,000 items, each beside its floor.
void BM_PointOfSaleStalls(benchmark::State &state)
{
    constexpr int lines = 50;
    fake::Server server(companyWith(refresh_while_typing::items));
    server.start();
    for (auto _ : state) {
        DayFolder folder;
        folder.pointAt(server.baseUrl());
        auto program = folder.start(QStringLiteral(QEL_DAY_PROBE));
        ProgramDriver &p = *program;
        const std::optional<double> refresh = refresh_while_typing::longestStallMs(p);
        if (!refresh) {
            std::fprintf(stderr, "%s\n%s\n", p.said().c_str(), qPrintable(p.texts()));
            state.SkipWithError("the refresh while typing did not run to its end");
            return;
        }
        state.counters["refreshTypingStallMs"] = *refresh;
        state.counters["typingStallMs_floor"] = typingStallMs(p, 5);
        p.retype("pos.search", QString());

        std::vector<double> scans, keys;
        for (int line = 0; line < lines; ++line) {
            keys.push_back(p.keyPainted("pos.search", "x", "pos.search"));
            p.retype("pos.search", QString());
            // The cart's total, since a line below the cart's fold is never painted.
            scans.push_back(p.burstPainted(QStringLiteral("IT-%1").arg(1001 + line), QStringLiteral("pos.net2")));
        }
        state.counters["scanToPaintedTotalMs"] = median(scans);
        state.counters["keyToPaintedBoxMs_floor"] = median(keys);

        p.watchStalls();
        p.wait(QStringLiteral("no.such.control"), 1000);
        state.counters["idleStallMs_floor"] = p.longestStallMs();

        p.watchStalls();
        if (!p.click("pos.save") || !p.wait("pos.checkout")) {
            std::fprintf(stderr, "the checkout never opened: %s\n", qPrintable(p.texts()));
            continue;
        }
        state.counters["openCheckoutStallMs"] = p.longestStallMs();
        p.watchStalls();
        if (!p.click("chk.save") || !p.wait("dlg.no", 60000)) {
            std::fprintf(stderr, "the sale was not saved: %s\n", qPrintable(p.texts()));
            continue;
        }
        state.counters["save50LinesStallMs"] = p.longestStallMs();
        // Printing, then sending by message, declined.
        p.click("dlg.no");
        if (p.wait("dlg.no", 5000))
            p.click("dlg.no");

        // The memory a refresh gives back: after the first and after the tenth.
        std::vector<double> held;
        for (int refresh = 0; refresh < 10; ++refresh) {
            // Back is refused until the save's last step has ended.
            test_support::waitUntil([&] { return p.click("back") && p.waitTop("main", 2000); }, std::chrono::seconds(60));
            if (!p.click("main.load")) {
                std::fprintf(stderr, "the refresh %d did not start: %s\n", refresh + 1, qPrintable(p.texts()));
                break;
            }
            test_support::waitUntil([&] { return !p.refreshing(); }, std::chrono::minutes(5));
            day_steps::dismissMessages(p);
            held.push_back(settledResidentKb(program->processId()) / 1024);
            if (!p.click("tile.sale.11") || !p.wait("pos.search", 60000)) {
                std::fprintf(stderr, "the point of sale did not open again: %s\n", qPrintable(p.texts()));
                break;
            }
        }
        if (held.size() == 10) {
            state.counters["rssAfterFirstRefreshMB"] = held.front();
            state.counters["rssAfterTenthRefreshMB"] = held.back();
        }
        state.counters["catalogue_json_MB"] = catalogueBytes(companyWith(refresh_while_typing::items)) / (1024 * 1024);
    }
}

BENCHMARK(BM_BaselineBareWindowPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartToLoginPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LaterStartToLoginPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SignInToHomeWithCachedCatalogue)
    ->Arg(demoCatalogue)
    ->Arg(bigCatalogue)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_PointOfSaleStalls)->Unit(benchmark::kMillisecond)->Iterations(1);

}

int main(int argc, char **argv)
{
    // Offscreen unless QEL_BENCH_PLATFORM names another (xcb, with DISPLAY at an X server): the
    // programs started inherit the platform.
    const QByteArray platform = qgetenv("QEL_BENCH_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
