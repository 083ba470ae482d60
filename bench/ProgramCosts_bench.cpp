// What the program itself costs, each beside a baseline measured in the same run:
//   - start to the login page painted, beside a bare window of the toolkit;
//   - sign-in to the home page with the catalogue kept on the device, for the
//     demo's catalogue and for one of 100,000 items;
//   - the peak memory of the program with that catalogue loaded, beside the size
//     of the catalogue's JSON as the server sent it, and the bare window's peak.
// Each start is a process of its own, so every iteration is one real start.
#include "fake_server/DemoCompany.h"
#include "fake_server/Server.h"
#include "runner/DayFolder.h"

#include "data/LocalDb.h"

#include <QApplication>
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

void startToLoginPainted(benchmark::State &state, bool baseline)
{
    fake::Server server(companyWith(demoCatalogue));
    server.start();
    double peak = 0;
    for (auto _ : state) {
        DayFolder folder;
        folder.pointAt(server.baseUrl());
        QList<std::pair<QString, QString>> settings;
        if (baseline)
            settings.append({QStringLiteral("QEL_PROBE_BASELINE"), QStringLiteral("1")});
        QElapsedTimer clock;
        clock.start();
        auto program = folder.start(QStringLiteral(QEL_DAY_PROBE), settings);
        if (!program->wait(baseline ? QStringLiteral("baseline") : QStringLiteral("login.btn"), 60000)) {
            state.SkipWithError("the window never showed");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        peak = std::max(peak, peakKb(program->processId()));
    }
    state.counters["peak_rss_MB"] = peak / 1024;
}

void BM_StartToLoginPainted(benchmark::State &state) { startToLoginPainted(state, false); }
void BM_BaselineBareWindowPainted(benchmark::State &state) { startToLoginPainted(state, true); }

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

BENCHMARK(BM_BaselineBareWindowPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartToLoginPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SignInToHomeWithCachedCatalogue)
    ->Arg(demoCatalogue)
    ->Arg(bigCatalogue)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
