// The fake company server as a program, so the application can be run against it:
//   fake-server --port 8099 --data DIR
// Port 0 takes a free one; the first line printed names the address in use.
#include "DemoCompany.h"
#include "Server.h"

#include <QString>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: fake-server --port N --data DIR   (N 0: any free port)\n");
    return 2;
}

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
    if (port < 0 || port > 65535 || data.isEmpty())
        return usage();

    // The server's threads inherit this mask, so only sigwait below sees the stop signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        fake::Server server(fake::DemoCompany::loadOrSeed(data));
        server.start(port);
        std::printf("fake-server listening on %s\n", qPrintable(server.baseUrl()));
        std::fflush(stdout);
        int received = 0;
        sigwait(&stopSignals, &received);
        server.stop();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "fake-server: %s\n", e.what());
        return 1;
    }
    return 0;
}
