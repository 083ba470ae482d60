// The fake company server as a program, so the application can be run against it:
//   fake-server --data DIR [--port N]
// The program keeps its companies in DIR/company.json (seeded on the first start), so a
// restart finds what was saved before, and writes one line per request to DIR/requests.log.
// Without --port it listens on the port DIR keeps in DIR/port (a free one the first time);
// port 0 takes any free one. The first line printed names the address in use.
#include "DemoCompany.h"
#include "Server.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QString>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pthread.h>

namespace {

// How often the companies are looked at for changes to write back.
constexpr long keepEveryMs = 250;

int usage()
{
    std::fprintf(stderr, "usage: fake-server --data DIR [--port N]   (N 0: any free port; none: DIR's own)\n");
    return 2;
}

QString portFile(const QString &data) { return data + "/port"; }

// The port the folder kept from an earlier start; 0 when it has none.
int keptPort(const QString &data)
{
    QFile file(portFile(data));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const int port = file.readAll().trimmed().toInt();
    return port > 0 && port <= 65535 ? port : 0;
}

void keepPort(const QString &data, int port)
{
    QFile file(portFile(data));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(QByteArray::number(port) + '\n') < 0)
        std::fprintf(stderr, "fake-server: cannot keep the port in %s\n", qPrintable(portFile(data)));
}

// The companies written back when a request changed them, and the requests logged.
class Keeper {
public:
    Keeper(fake::Server &server, const QString &data) : server_(server), data_(data), kept_(server.companies())
    {
        log_.setFileName(data + "/requests.log");
        if (!log_.open(QIODevice::WriteOnly | QIODevice::Append))
            std::fprintf(stderr, "fake-server: cannot write %s\n", qPrintable(log_.fileName()));
    }

    void keep()
    {
        logRequests();
        const QJsonArray now = server_.companies();
        if (now == kept_)
            return;
        if (fake::DemoCompany::keep(data_, now))
            kept_ = now;
        else
            std::fprintf(stderr, "fake-server: cannot write %s/company.json\n", qPrintable(data_));
    }

private:
    // Method, address and body size only: bodies carry passwords.
    void logRequests()
    {
        const std::vector<fake::Request> requests = server_.requests();
        for (; logged_ < requests.size(); ++logged_) {
            const fake::Request &r = requests[logged_];
            log_.write(QStringLiteral("%1 %2 %3 %4 bytes\n")
                           .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), QString::fromStdString(r.method),
                                QString::fromStdString(r.target))
                           .arg(r.body.size())
                           .toUtf8());
        }
        log_.flush();
    }

    fake::Server &server_;
    QString data_;
    QJsonArray kept_;
    QFile log_;
    std::size_t logged_ = 0;
};

}

int main(int argc, char **argv)
{
    int port = -1;
    QString data;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--port") && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--data") && i + 1 < argc)
            data = QString::fromLocal8Bit(argv[++i]);
        else
            return usage();
    }
    if (port < -1 || port > 65535 || data.isEmpty())
        return usage();

    // The server's threads inherit this mask, so only the wait below sees the stop signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        fake::Server server(fake::DemoCompany::loadOrSeed(data));
        const bool ownPort = port < 0;
        const int wanted = ownPort ? keptPort(data) : port;
        try {
            server.start(wanted);
        } catch (const std::exception &) {
            std::fprintf(stderr,
                         "fake-server: port %d on 127.0.0.1 is held by another program.%s\n", wanted,
                         ownPort ? qPrintable(QStringLiteral(" It is the port %1 keeps for this folder: stop that "
                                                             "program, or delete that file to take another port.")
                                                  .arg(portFile(data)))
                                 : "");
            return 1;
        }
        if (ownPort)
            keepPort(data, server.port());
        std::printf("fake-server listening on %s\n", qPrintable(server.baseUrl()));
        std::fflush(stdout);
        Keeper keeper(server, data);
        const timespec every{0, keepEveryMs * 1000000};
        while (sigtimedwait(&stopSignals, nullptr, &every) < 0)
            keeper.keep();
        server.stop();
        keeper.keep();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "fake-server: %s\n", e.what());
        return 1;
    }
    return 0;
}
