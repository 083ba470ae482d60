#pragma once

#include "Answer.h"
#include "Request.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace fake {

// A server session, kept in the "ASP.NET_SessionId" and ".ASPXAUTH" cookies.
struct Session {
    std::string id, auth, slug, user;
    bool evicted = false;
};

class Server;

// What a route sees of one request. Routes run one at a time on the server's threads.
struct Call {
    const Request &request;
    Server &server;
    Session *session = nullptr;        // the caller's live session
    const Session *evicted = nullptr;  // a session a newer sign-in of its user took over
    QJsonObject &company() const;      // the session's company
};

enum class Access { Open, Session };
using Route = std::function<Answer(Call &)>;

// The company server of the tests: loopback HTTP on its own thread, sessions in cookies,
// every request recorded, and answers scriptable per path for the next N requests.
// Paths are matched without regard to case or leading "/".
class Server {
public:
    explicit Server(QJsonArray companies);
    Server();
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Port 0 picks a free one. Destroy the client's network manager before stop():
    // a kept-alive connection holds a server thread until it closes.
    void start(int port = 0);
    void stop();
    int port() const { return port_; }
    QString baseUrl() const;

    void route(const std::string &path, Access access, Route route);
    void script(const std::string &path, Answer answer, int times = 1);
    // The request that arrives `index` requests from now (0: the next one), whatever its path.
    void scriptNth(int index, Answer answer);
    void clearScripts();

    std::vector<Request> requests() const;
    std::vector<Request> requestsTo(const std::string &path) const;
    int countOf(const std::string &path) const;
    void clearRequests();

    // Sign-in bookkeeping; a newer session of the same user evicts the older ones.
    Session &openSession(const std::string &slug, const std::string &user);
    void closeSession(const std::string &id);
    // As after a restart of the server: every session is gone.
    void dropSessions();
    int liveSessions() const;

    QJsonObject *companyOf(const std::string &slug);
    QJsonArray companies() const;

    static std::string key(const std::string &path);

private:
    struct Script {
        Answer answer;
        int left = 0;
    };
    struct Routed {
        Access access;
        Route route;
    };

    void handle(const httplib::Request &in, httplib::Response &out, std::string body);
    Answer pick(const Request &request);
    void write(const httplib::Request &in, httplib::Response &out, const Answer &answer);
    bool pause(int ms);
    void cutConnection(int remotePort) const;

    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    std::atomic<bool> listenEnded_{false};
    int port_ = 0;

    mutable std::recursive_mutex mu_;
    std::vector<Request> requests_;
    std::map<std::string, std::deque<Script>> scripts_;
    std::map<long, Answer> nth_; // by the arrival number of the request
    long arrivals_ = 0;
    std::map<std::string, Routed> routes_;
    std::map<std::string, Session> sessions_;
    std::vector<QJsonObject> companies_;

    std::mutex waitMu_;
    std::condition_variable waitCv_;
    bool stopping_ = false;
};

}
