/*
 * Runs an HTTP server on the loopback address that answers from in-memory companies, routes and
 * scripted answers. A request passes through handle, which turns the library's request into a
 * Request, then pick, which records it and chooses the answer, then write, which sends it with the
 * delays or cuts it asks for. pick holds mu_ throughout, so routes run one at a time; write runs
 * without it, so a slow answer does not hold up the others. Waits go through pause, which stop()
 * interrupts, so that shutting down need not sit out a long delay.
 */
#include "Server.h"

#include "DemoCompany.h"
#include "Routes.h"

#include <httplib.h>

#include <QRandomGenerator>
#include <arpa/inet.h>
#include <csignal>
#include <dirent.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace fake {

namespace {

std::string lower(std::string s)
{
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string randomToken(int bytes)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        const quint32 v = QRandomGenerator::global()->bounded(256u);
        out += hex[v >> 4];
        out += hex[v & 15];
    }
    return out;
}

std::string gzip(const std::string &data)
{
    z_stream z{};
    // Adding 16 to the window bits asks zlib for a gzip header and trailer, which
    // "Content-Encoding: gzip" calls for, rather than its own wrapper.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound leaves room for the whole result, so one deflate call with Z_FINISH must reach
    // the end of the stream; anything else is an error.
    std::string out(deflateBound(&z, uLong(data.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    out.resize(z.total_out);
    return out;
}

int portOf(const sockaddr_storage &addr)
{
    if (addr.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(addr).sin_port);
    if (addr.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(addr).sin6_port);
    return -1;
}

}

// The reference leads into the server's own data, so what a route changes here is seen by later
// requests. Without a session it refers to one empty object shared by such calls, which routes
// should only read.
QJsonObject &Call::company() const
{
    static QJsonObject none;
    QJsonObject *c = session ? server.companyOf(session->slug) : nullptr;
    return c ? *c : none;
}

Server::Server(QJsonArray companies)
{
    for (const auto &c : companies)
        companies_.push_back(c.toObject());
    installRoutes(*this);
}

Server::Server() : Server(DemoCompany::all()) {}

Server::~Server() { stop(); }

// "/Mobile/Login?x=1" becomes "mobile/login"; a path of slashes alone becomes the empty key.
std::string Server::key(const std::string &path)
{
    std::string p = path.substr(0, path.find('?'));
    const auto first = p.find_first_not_of('/');
    return lower(first == std::string::npos ? std::string() : p.substr(first));
}

void Server::start(int port)
{
    if (http_)
        throw std::logic_error("fake server already started");
    // A client that hangs up mid-answer must not end the process with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    http_ = std::make_unique<httplib::Server>();
    http_->set_keep_alive_timeout(2);
    // Without it a kept-alive answer waits on the client's delayed acknowledgement: tens of ms a request.
    http_->set_tcp_nodelay(true);
    // The library's default also shares the port with any other listener that asks; a port held
    // by another program must refuse this one.
    http_->set_socket_options([](int socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    const auto plain = [this](const httplib::Request &in, httplib::Response &out) { handle(in, out, in.body); };
    const auto withBody = [this](const httplib::Request &in, httplib::Response &out,
                                 const httplib::ContentReader &reader) {
        // Read here rather than by the library, which caps form bodies at 8 KB.
        std::string body;
        reader([&](const char *data, size_t n) {
            body.append(data, n);
            return true;
        });
        handle(in, out, std::move(body));
    };
    http_->Get(".*", plain);
    http_->Post(".*", withBody);
    http_->Put(".*", withBody);
    http_->Delete(".*", withBody);
    {
        std::lock_guard lock(waitMu_);
        stopping_ = false;
    }
    // bind_to_port only reports success, so the requested port is filled in here; a failed bind
    // ends up as -1 either way. Dropping http_ then lets start() be called again.
    port_ = port ? (http_->bind_to_port("127.0.0.1", port) ? port : -1) : http_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        http_.reset();
        throw std::runtime_error("fake server cannot listen on port " + std::to_string(port));
    }
    // Bound means listening: connections made before the thread runs wait in the backlog.
    listenEnded_ = false;
    thread_ = std::thread([this] {
        http_->listen_after_bind();
        listenEnded_ = true;
    });
    // The library's stop() does nothing before its loop runs: a stop straight after the start
    // would leave the thread listening for ever, and its join waiting.
    while (!http_->is_running() && !listenEnded_)
        std::this_thread::yield();
}

// Does nothing when the server is not running, so the destructor may follow an explicit stop().
// Sleeping handlers are woken first, because the listening thread can be joined only once its
// workers have finished; http_ goes last, as that thread uses it.
void Server::stop()
{
    if (!http_)
        return;
    {
        std::lock_guard lock(waitMu_);
        stopping_ = true;
    }
    waitCv_.notify_all();
    http_->stop();
    if (thread_.joinable())
        thread_.join();
    http_.reset();
}

QString Server::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

void Server::route(const std::string &path, Access access, Route r)
{
    std::lock_guard lock(mu_);
    routes_[key(path)] = {access, std::move(r)};
}

void Server::script(const std::string &path, Answer answer, int times)
{
    std::lock_guard lock(mu_);
    scripts_[key(path)].push_back({std::move(answer), times});
}

void Server::scriptNth(int index, Answer answer)
{
    std::lock_guard lock(mu_);
    // arrivals_ is the number the next request will get: after five requests it is 5, and index 0
    // scripts the sixth one. clearRequests leaves the count alone, so pending entries keep their
    // place.
    nth_[arrivals_ + index] = std::move(answer);
}

void Server::clearScripts()
{
    std::lock_guard lock(mu_);
    scripts_.clear();
    nth_.clear();
}

std::vector<Request> Server::requests() const
{
    std::lock_guard lock(mu_);
    return requests_;
}

std::vector<Request> Server::requestsTo(const std::string &path) const
{
    std::lock_guard lock(mu_);
    std::vector<Request> out;
    for (const Request &r : requests_)
        if (key(r.path) == key(path))
            out.push_back(r);
    return out;
}

int Server::countOf(const std::string &path) const { return int(requestsTo(path).size()); }

void Server::clearRequests()
{
    std::lock_guard lock(mu_);
    requests_.clear();
}

// Older sessions are marked and kept, which lets ping tell an evicted caller from an unknown one.
// The returned reference points into the map and holds until that session is erased.
Session &Server::openSession(const std::string &slug, const std::string &user)
{
    std::lock_guard lock(mu_);
    for (auto &[id, s] : sessions_)
        if (s.slug == slug && lower(s.user) == lower(user))
            s.evicted = true;
    Session s{randomToken(12), randomToken(24), slug, user, false};
    return sessions_[s.id] = s;
}

void Server::closeSession(const std::string &id)
{
    std::lock_guard lock(mu_);
    sessions_.erase(id);
}

void Server::dropSessions()
{
    std::lock_guard lock(mu_);
    sessions_.clear();
}

int Server::liveSessions() const
{
    std::lock_guard lock(mu_);
    int n = 0;
    for (const auto &[id, s] : sessions_)
        n += s.evicted ? 0 : 1;
    return n;
}

// The pointer stays valid after the lock is released, since companies_ is filled in the
// constructor and never resized later.
QJsonObject *Server::companyOf(const std::string &slug)
{
    std::lock_guard lock(mu_);
    for (QJsonObject &c : companies_)
        if (lower(c.value("Slug").toString().toStdString()) == lower(slug))
            return &c;
    return nullptr;
}

QJsonArray Server::companies() const
{
    std::lock_guard lock(mu_);
    QJsonArray out;
    for (const QJsonObject &c : companies_)
        out.append(c);
    return out;
}

// Locks mu_ for the whole choice, route included. Routes call back into companyOf or openSession,
// which lock it again, hence the recursive mutex.
Answer Server::pick(const Request &request)
{
    std::lock_guard lock(mu_);
    requests_.push_back(request);
    const std::string k = key(request.path);
    Answer scripted;
    bool haveScript = false;
    // A script for this arrival number goes before one for the path, which then stays queued for a
    // later request. The counter advances for every request, scripted or not.
    if (auto it = nth_.find(arrivals_++); it != nth_.end()) {
        scripted = it->second;
        haveScript = true;
        nth_.erase(it);
    } else if (auto it = scripts_.find(k); it != scripts_.end() && !it->second.empty()) {
        Script &front = it->second.front();
        scripted = front.answer;
        haveScript = true;
        // With times 2, left goes from 2 to 1 and the script stays; the next use brings it to 0
        // and removes it.
        if (--front.left <= 0)
            it->second.pop_front();
    }
    // A plain script replaces the route, which never runs; with fromRoute or afterWork the route
    // still does its work below.
    if (haveScript && !scripted.fromRoute && !scripted.afterWork)
        return scripted;

    Session *session = nullptr;
    const Session *evicted = nullptr;
    if (const auto id = request.cookie("ASP.NET_SessionId")) {
        auto it = sessions_.find(*id);
        // Both cookies must belong to the same session; a missing .ASPXAUTH compares unequal.
        if (it != sessions_.end() && request.cookie(".ASPXAUTH") == it->second.auth)
        {
            // An evicted session counts as none for routes that need one, so the caller is
            // redirected to the login; open routes can still see it through Call::evicted.
            if (it->second.evicted)
                evicted = &it->second;
            else
                session = &it->second;
        }
    }
    Answer answer;
    const auto r = routes_.find(k);
    if (r == routes_.end()) {
        answer = Answer::withStatus(404);
    } else if (r->second.access == Access::Session && !session) {
        answer = Answer::redirectToLogin(request.target);
    } else {
        Call call{request, *this, session, evicted};
        answer = r->second.route(call);
    }
    // The route's changes have been made, yet the client gets the scripted answer, as when a reply
    // is lost after the work.
    if (haveScript && scripted.afterWork)
        return scripted;
    // fromRoute keeps the route's content and takes the delays and reset from the script, even
    // when they are 0; chunked and gzip can only be switched on.
    if (haveScript) {
        answer.delayMs = scripted.delayMs;
        answer.bodyDelayMs = scripted.bodyDelayMs;
        answer.chunked = answer.chunked || scripted.chunked;
        answer.chunkDelayMs = scripted.chunkDelayMs;
        answer.gzip = answer.gzip || scripted.gzip;
        answer.reset = scripted.reset;
    }
    return answer;
}

// True after the full wait, false when stop() cut it short.
bool Server::pause(int ms)
{
    if (ms <= 0)
        return true;
    std::unique_lock lock(waitMu_);
    return !waitCv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

// The library gives a handler no socket; the one with the request's peer port is it.
void Server::cutConnection(int remotePort) const
{
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return;
    while (dirent *e = readdir(dir)) {
        const int fd = std::atoi(e->d_name);
        if (fd <= 2 || fd == dirfd(dir))
            continue;
        sockaddr_storage local{}, peer{};
        socklen_t ll = sizeof local, pl = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &ll) != 0
            || getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &pl) != 0)
            continue;
        // Only the server's end matches: with the server on 8080 and a client on 50000, the
        // client's own socket in the same process has the two ports swapped.
        if (portOf(local) != port_ || portOf(peer) != remotePort)
            continue;
        // A linger time of 0 makes the later close drop the connection with a reset. The
        // descriptor is left open here because the library still owns it.
        const linger hard{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        shutdown(fd, SHUT_RDWR);
    }
    closedir(dir);
}

void Server::handle(const httplib::Request &in, httplib::Response &out, std::string body)
{
    Request request;
    request.method = in.method;
    request.target = in.target;
    request.path = in.path;
    for (const auto &[name, value] : in.headers)
        request.headers.emplace_back(name, value);
    request.body = std::move(body);
    write(in, out, pick(request));
}

void Server::write(const httplib::Request &in, httplib::Response &out, const Answer &answer)
{
    if (!pause(answer.delayMs)) {
        out.status = 503;
        return;
    }
    if (answer.reset == Answer::Reset::BeforeHeaders) {
        cutConnection(in.remote_port);
        out.status = 500;
        return;
    }
    out.status = answer.status;
    for (const auto &[name, value] : answer.headers)
        out.set_header(name, value);
    // Shared because the content providers below run after this method has returned and answer is
    // gone.
    auto payload = std::make_shared<std::string>(answer.gzip ? gzip(answer.body) : answer.body);
    if (answer.gzip)
        out.set_header("Content-Encoding", "gzip");

    if (answer.reset == Answer::Reset::AfterHeaders) {
        // Promise more than is sent, send half, hang up.
        out.set_content_provider(payload->size() + 64, answer.contentType,
                                 [payload](size_t, size_t, httplib::DataSink &sink) {
                                     sink.write(payload->data(), payload->size() / 2);
                                     return false;
                                 });
        return;
    }
    if (answer.chunked) {
        const int bodyDelay = answer.bodyDelayMs, chunkDelay = answer.chunkDelayMs;
        out.set_chunked_content_provider(
            answer.contentType, [this, payload, bodyDelay, chunkDelay](size_t offset, httplib::DataSink &sink) {
                if (!pause(offset == 0 ? bodyDelay : chunkDelay))
                    return false;
                // 40 bytes go out as 16, 16 and 8, with done() called along with the last piece;
                // an empty body writes nothing and ends at once.
                const size_t piece = std::min<size_t>(16, payload->size() - offset);
                if (piece)
                    sink.write(payload->data() + offset, piece);
                if (offset + piece >= payload->size())
                    sink.done();
                return true;
            });
        return;
    }
    // delayMs held back the whole answer; here the headers go out first and only the body waits.
    if (answer.bodyDelayMs > 0) {
        const int bodyDelay = answer.bodyDelayMs;
        out.set_content_provider(payload->size(), answer.contentType,
                                 [this, payload, bodyDelay](size_t offset, size_t, httplib::DataSink &sink) {
                                     if (offset == 0 && !pause(bodyDelay))
                                         return false;
                                     sink.write(payload->data() + offset, payload->size() - offset);
                                     return true;
                                 });
        return;
    }
    out.set_content(*payload, answer.contentType);
}

}
