#pragma once

#include <QString>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

// A loopback listener on threads of its own that answers each connection with whatever
// bytes its handler writes: for replies no well-behaved server library would send.
class RawServer {
public:
    // Runs once per connection; `stopping` turns true when the server goes away.
    using Handler = std::function<void(int socket, const std::atomic<bool> &stopping)>;

    explicit RawServer(Handler handler) : handler_(std::move(handler))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~RawServer()
    {
        stopping_ = true;
        acceptor_.join();
        ::close(listener_);
        const std::lock_guard<std::mutex> lock(mutex_);
        for (const int socket : sockets_)
            ::shutdown(socket, SHUT_RDWR);
        for (std::thread &t : handlers_)
            t.join();
        for (const int socket : sockets_)
            ::close(socket);
    }

    RawServer(const RawServer &) = delete;
    RawServer &operator=(const RawServer &) = delete;

    QUrl url(const QString &scheme = QStringLiteral("http")) const
    {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2/raw").arg(scheme).arg(port_));
    }
    int connections() const { return connections_; }

    // Reads up to the end of the request's headers (or until the peer or the server goes).
    static std::string readHead(int socket, const std::atomic<bool> &stopping)
    {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos && waitReadable(socket, stopping)) {
            const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            head.append(buffer, size_t(n));
        }
        return head;
    }

    // False once the peer has gone.
    static bool writeAll(int socket, const std::string &bytes)
    {
        size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::send(socket, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            at += size_t(n);
        }
        return true;
    }

    // Blocks until the socket has something to read or the server stops.
    static bool waitReadable(int socket, const std::atomic<bool> &stopping)
    {
        pollfd fd{socket, POLLIN, 0};
        while (!stopping) {
            const int ready = ::poll(&fd, 1, 50);
            if (ready != 0)
                return ready > 0;
        }
        return false;
    }

private:
    void acceptLoop()
    {
        while (waitReadable(listener_, stopping_)) {
            const int socket = ::accept(listener_, nullptr, nullptr);
            if (socket < 0)
                continue;
            ++connections_;
            const std::lock_guard<std::mutex> lock(mutex_);
            sockets_.push_back(socket);
            handlers_.emplace_back([this, socket] { handler_(socket, stopping_); });
        }
    }

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> sockets_;
    std::vector<std::thread> handlers_;
};

}
