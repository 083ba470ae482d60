// The process's peak memory while the transport takes a reply over loopback, beside a
// baseline measured in the same run: a reply of the cap's own size, taken whole. A reply
// that never ends, sent as fast as loopback carries it, must fail at the cap with no more
// memory than that baseline and the read buffer.
#include "net/IoTransport.h"
#include "net/NetFault.h"
#include "net/RawServer.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using test_support::RawServer;
using namespace std::chrono_literals;

// Kilobytes of one field of /proc/self/status ("VmRSS", "VmHWM"), 0 when it cannot be read.
double statusKb(const QString &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpressionMatch kb =
        QRegularExpression(field + QStringLiteral(":\\s+(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
    return kb.hasMatch() ? kb.captured(1).toDouble() : 0;
}

// The peak goes back to the resident set of now.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

void serveEndless(int socket, const std::atomic<bool> &stopping)
{
    RawServer::readHead(socket, stopping);
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
    if (!RawServer::writeAll(socket, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"))
        return;
    while (!stopping && RawServer::writeAll(socket, chunk)) {
    }
}

void serveTheCap(int socket, const std::atomic<bool> &stopping)
{
    while (!RawServer::readHead(socket, stopping).empty()) {
        const std::string length = std::to_string(IoTransport::defaultReplyLimit);
        RawServer::writeAll(socket, "HTTP/1.1 200 OK\r\nContent-Length: " + length + "\r\n\r\n");
        const std::string block(0x10000, 'x');
        for (qint64 sent = 0; sent < IoTransport::defaultReplyLimit; sent += qint64(block.size()))
            if (!RawServer::writeAll(socket, block))
                return;
    }
}

void takeReply(benchmark::State &state, const RawServer::Handler &handler)
{
    IoTransport transport;
    RawServer server(handler);
    double peakMb = 0;
    bool failed = false;
    for (auto _ : state) {
        resetPeak();
        const double start = statusKb(QStringLiteral("VmRSS"));
        try {
            const RawResponse reply =
                test_support::runTask(transport.send("GET", server.url(), std::nullopt, std::nullopt, {}, 120s), 130s);
            benchmark::DoNotOptimize(reply.body.size());
        } catch (const NetFault &) {
            failed = true;
        }
        peakMb = std::max(peakMb, (statusKb(QStringLiteral("VmHWM")) - start) / 1024);
    }
    state.counters["PeakAboveStartMB"] = peakMb;
    state.counters["FailedAtTheCap"] = failed ? 1 : 0;
}

void replyOfTheCapsSize(benchmark::State &state) { takeReply(state, serveTheCap); }
void endlessReplyAtFullSpeed(benchmark::State &state) { takeReply(state, serveEndless); }

}

BENCHMARK(replyOfTheCapsSize)->Name("Transport/Baseline/ReplyOfTheCapsSize")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(endlessReplyAtFullSpeed)->Name("Transport/EndlessReplyAtFullSpeed")->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
