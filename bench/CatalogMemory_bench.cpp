// What a catalogue of 100,000 items holds in memory once a refresh has downloaded it from the fake
// company server over loopback, kept it in the cache, made its search index and shown it on the point
// of sale, beside the size of the same catalogue's JSON as served; and the resident memory after the
// first and after the tenth refresh, so that what a refresh replaced is seen to be given back; then
// what the items' unit codes hold once read, beside their JSON. The server runs as a process of its
// own: in this one, the pages its threads kept of the answers they sent were counted as the catalogue's.
#include "core/Clock.h"
#include "core/HeapTuning.h"
#include "core/L.h"
#include "data/CatalogIndex.h"
#include "data/Data.h"
#include "data/LaterRelease.h"
#include "data/Settings.h"
#include "fake_server/DemoCompany.h"
#include "net/Api.h"
#include "net/LoginResponse.h"
#include "session/AppSession.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"
#include "ui/pages/sales/PosState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <mimalloc.h>

using test_support::runTask;

namespace {

constexpr int itemCount = 100000;

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const auto match =
        QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024 : 0;
}

// Turns of the event loop until the catalogues let go of are gone and the freed pages handed back.
void settle()
{
    while (LaterRelease::pending() > 0)
        QCoreApplication::processEvents();
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The fake company server started on a folder holding the companies given.
class ServerProcess {
public:
    explicit ServerProcess(const QJsonArray &companies)
    {
        if (!folder_.isValid() || !fake::DemoCompany::keep(folder_.path(), companies))
            return;
        process_.start(QStringLiteral(QEL_FAKE_SERVER), {QStringLiteral("--data"), folder_.path(),
                                                         QStringLiteral("--port"), QStringLiteral("0")});
        const QByteArray said = "fake-server listening on ";
        while (process_.waitForReadyRead(60000)) {
            if (!process_.canReadLine())
                continue;
            const QByteArray line = process_.readLine().trimmed();
            if (line.startsWith(said))
                url_ = QString::fromUtf8(line.mid(said.size()));
            return;
        }
    }

    ~ServerProcess()
    {
        process_.terminate();
        process_.waitForFinished(10000);
    }

    // Empty when the server did not start.
    QString url() const { return url_; }

private:
    QTemporaryDir folder_;
    QProcess process_;
    QString url_;
};

// The size of the items' JSON as served.
double itemsJsonMb(const QJsonArray &companies)
{
    const QJsonArray items = companies.at(0).toObject().value("Items").toArray();
    return double(QJsonDocument(items).toJson(QJsonDocument::Compact).size()) / (1024 * 1024);
}

// The size of the items' unit codes as JSON, about as served.
double unitCodesJsonMb()
{
    const auto rows = runTask(Api::unitCodes());
    auto list = JsonList::create();
    for (const UnitCodeItem &row : rows.value_or(QList<UnitCodeItem>()))
        list->push_back(JsonValue(row.toJson()));
    return double(Json::encode(JsonValue(list)).size()) / (1024 * 1024);
}

// The resident memory once every page let go of is handed back, the pages of ended workers
// taken over too: what the holders keep, not when the allocator gets round to handing back.
// The allocator's own count of committed memory is kept per thread and can read below zero.
double heldMb()
{
    settle();
    mi_collect(true);
    return residentMb();
}

void refresh(PosState &pos)
{
    runTask(Data::fetchFullCatalog(1, 1, std::nullopt));
    runTask(Data::posCatalog(QStringLiteral("x"), 0, 1, 1, false));
    pos.items = *Data::peekCatalog(1, 1);
    pos._showItems();
    settle();
}

void BM_CatalogueHeldAfterRefresh(benchmark::State &state)
{
    double jsonMb = 0;
    std::optional<ServerProcess> server;
    {
        const QJsonArray companies{fake::DemoCompany::build(QStringLiteral("demo"), QStringLiteral("d"),
                                                            QStringLiteral("d"), itemCount, 0)};
        jsonMb = itemsJsonMb(companies);
        server.emplace(companies);
    }
    // The companies were made here only to be written for the server: their pages go back.
    mi_collect(true);
    if (server->url().isEmpty()) {
        state.SkipWithError("the fake company server did not start");
        return;
    }
    test_support::TempDataDir dir;
    runTask(Settings::init());
    Api::setMode(QStringLiteral("local"));
    Api::setLocalUrl(server->url());
    runTask(L::setLang("en"));
    for (auto _ : state) {
        const auto reply = runTask(Api::login(QStringLiteral("demo"), QStringLiteral("admin"), QStringLiteral("1234"), QString()));
        if (!reply || !reply->ok()) {
            state.SkipWithError("the demo company refused the sign-in");
            return;
        }
        AppSession::signIn(LoginResponse(Js::parse(R"({"ok":true,"User":{"Uid":1}})")), QStringLiteral("demo"),
                           QStringLiteral("admin"), false);
        PosState pos(22, 11);
        pos.book = BookDefaults(Js::parse(R"({"Wid":1,"BranchId":1})"));
        const double before = heldMb();
        refresh(pos);
        state.counters["rssAfterRefresh1MB"] = residentMb();
        state.counters["catalogueHeldMB"] = heldMb() - before;
        for (int again = 2; again <= 10; ++again)
            refresh(pos);
        state.counters["rssAfterRefresh10MB"] = residentMb();
        qsizetype made = 0;
        for (qsizetype row = 0; row < pos.vms.size(); ++row)
            made += pos.vms.madeAt(row) ? 1 : 0;
        state.counters["viewsMade"] = double(made);
        const double beforeCodes = heldMb();
        runTask(Data::unitCodesMap(true));
        state.counters["unitCodesHeldMB"] = heldMb() - beforeCodes;
        state.counters["unitCodesJsonMB"] = unitCodesJsonMb();
    }
    state.counters["catalogueJsonMB"] = jsonMb;
}

}

BENCHMARK(BM_CatalogueHeldAfterRefresh)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    HeapTuning::retireIdleWorkers();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
