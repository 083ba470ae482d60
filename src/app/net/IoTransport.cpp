#include "net/IoTransport.h"

#include "core/Clock.h"
#include "core/LoopPasses.h"
#include "core/NextSignal.h"
#include "core/SafeText.h"
#include "net/NetFault.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

// What happened so far to one reply; every change wakes the waiting exchange. The
// connect limit runs only while a connection is being opened for the request: a
// request waiting in Qt's queue for a free connection is not connecting.
class _Exchange : public QObject {
    Q_OBJECT
public:
    _Exchange(QNetworkReply *r, std::chrono::milliseconds connectLimit, qint64 replyLimit)
        : reply(r), replyLimit_(replyLimit)
    {
        connect(r, &QNetworkReply::socketStartedConnecting, this, [this, connectLimit] {
            if (!sent && !connectTimer.isActive())
                connectTimer.start(connectLimit);
        });
        connect(r, &QNetworkReply::requestSent, this, [this] {
            // Qt 6.4 hands the size to its network thread only once the request is under way:
            // set before, it is lost and the thread reads without bound.
            reply->setReadBufferSize(IoTransport::readBuffer);
            sent = true;
            connectTimer.stop();
        });
        connect(r, &QNetworkReply::metaDataChanged, this, [this] {
            if (!headers && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
                headers = true;
                ttfbMs = watch.elapsed();
                emit step();
            }
        });
        // The body is taken as it arrives. Qt's network thread hands it over in pieces, each a
        // call queued to the reply, yet says readyRead only once no further piece is queued:
        // at full speed that is never, and neither the cap nor Qt's read buffer would see the
        // gigabytes gathering meanwhile. So the body is taken before each piece too, which
        // also frees the read buffer for the network thread to go on.
        r->installEventFilter(this);
        connect(r, &QNetworkReply::readyRead, this, [this] { take(); });
        connect(r, &QNetworkReply::finished, this, [this] {
            replyEnded = true;
            take();
        });
        moreTimer.setSingleShot(true);
        moreTimer.setInterval(0);
        connect(&moreTimer, &QTimer::timeout, this, [this] { take(); });
        connect(r, &QObject::destroyed, this, [this] {
            gone = true;
            emit step();
        });
        deadlineTimer.setSingleShot(true);
        deadlineTimer.setTimerType(Qt::PreciseTimer);
        connect(&deadlineTimer, &QTimer::timeout, this, [this] {
            deadlinePassed = true;
            emit step();
        });
        connectTimer.setSingleShot(true);
        connect(&connectTimer, &QTimer::timeout, this, [this] {
            connectTimedOut = true;
            emit step();
        });
    }

    bool interrupted() const { return deadlinePassed || connectTimedOut || gone || tooLarge; }

    QPointer<QNetworkReply> reply;
    QElapsedTimer watch;
    QTimer deadlineTimer, connectTimer, moreTimer;
    QByteArray body;
    qint64 ttfbMs = 0;
    bool sent = false, headers = false, finished = false;
    // Qt's reply has ended; the exchange has finished once its body is taken whole too.
    bool replyEnded = false;
    bool deadlinePassed = false, connectTimedOut = false, gone = false, tooLarge = false;

signals:
    void step();

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall)
            take();
        return false;
    }

private:
    // Taking the body writes fresh memory, whose first touch costs the system a page each: a
    // few megabytes arrived at once held the event loop for tens of milliseconds. Each pass of
    // the loop takes what it can within the budget; the rest waits in the reply for the next.
    static constexpr qint64 takeBudgetNs = 2000000;
    static constexpr qint64 takeStep = 64 * 1024;

    void take()
    {
        if (tooLarge || !reply || finished)
            return;
        if (body.size() + reply->bytesAvailable() > replyLimit_) {
            tooLarge = true;
            body.clear();
            emit step();
            return;
        }
        readWithinBudget();
        if (reply->bytesAvailable() > 0) {
            if (!moreTimer.isActive())
                moreTimer.start();
            return;
        }
        if (replyEnded) {
            finished = true;
            emit step();
        }
    }

    void readWithinBudget()
    {
        if (LoopPasses::count() != pass_) {
            pass_ = LoopPasses::count();
            spentThisPassNs_ = 0;
        }
        QElapsedTimer spent;
        spent.start();
        const qint64 before = spentThisPassNs_;
        while (reply->bytesAvailable() > 0 && before + spent.nsecsElapsed() < takeBudgetNs)
            readStep(std::min(reply->bytesAvailable(), takeStep));
        spentThisPassNs_ = before + spent.nsecsElapsed();
    }

    // Read straight into a body made as long as the reply says it is: growing a body of tens of
    // megabytes piece by piece copied it whole at each doubling, on the UI thread.
    void readStep(qint64 wanted)
    {
        if (body.isEmpty()) {
            const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (announced > 0)
                body.reserve(qsizetype(std::min(announced, replyLimit_ + 1)));
        }
        const qsizetype at = body.size();
        body.resize(at + qsizetype(wanted));
        const qint64 got = reply->read(body.data() + at, wanted);
        body.resize(at + qsizetype(std::max<qint64>(0, got)));
    }

    const qint64 replyLimit_;
    quint64 pass_ = 0;
    qint64 spentThisPassNs_ = 0;
};

// A reply still running when its exchange ends (a deadline, a fault) is aborted; one
// destroyed with its network manager is left alone.
class _ReplyGuard {
public:
    explicit _ReplyGuard(QNetworkReply *r) : reply_(r) {}
    ~_ReplyGuard()
    {
        if (!reply_)
            return;
        if (reply_->isRunning())
            reply_->abort();
        reply_->deleteLater();
    }
    _ReplyGuard(const _ReplyGuard &) = delete;
    _ReplyGuard &operator=(const _ReplyGuard &) = delete;

private:
    QPointer<QNetworkReply> reply_;
};

// A body Qt reads once and cannot rewind once any of it went out: a resend that Qt
// attempts by itself then fails instead of delivering the same write a second time.
class _OnceBody : public QIODevice {
public:
    explicit _OnceBody(QByteArray bytes) : bytes_(std::move(bytes)) { open(QIODevice::ReadOnly); }

    bool isSequential() const override { return true; }
    qint64 size() const override { return bytes_.size(); }
    qint64 bytesAvailable() const override { return bytes_.size() - at_ + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return at_ >= bytes_.size() && QIODevice::atEnd(); }
    bool reset() override
    {
        if (at_ > 0)
            return false;
        return QIODevice::reset();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, bytes_.size() - at_);
        if (n <= 0)
            return -1;
        memcpy(data, bytes_.constData() + at_, size_t(n));
        at_ += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 at_ = 0;
};

// Ignores what it is given: the transport keeps the session cookies itself, and Qt's
// own jar would otherwise replace the "cookie" header the transport writes.
class _NoJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

QString timeoutText(std::chrono::milliseconds timeout)
{
    return QStringLiteral("timeout after %1 s").arg(std::chrono::duration_cast<std::chrono::seconds>(timeout).count());
}

QString connectTimeoutText(std::chrono::milliseconds limit)
{
    return QStringLiteral("SocketFault: connection timed out after %1 s")
        .arg(QString::number(std::chrono::duration<double>(limit).count()));
}

QString tooLargeText(qint64 limit)
{
    return QStringLiteral("HttpProtocolFault: the reply is larger than the limit of %1 MB")
        .arg(QString::number(double(limit) / (1 << 20)));
}

// Qt turns an HTTP status of 400 and above into an error code of its own (a content,
// protocol or server error): such a reply is a reply like any other for the caller. Under
// a success status any error means the body could not be had whole (one that does not
// decompress, for one); under any status, a failure of the connection itself is a fault.
bool isTransportError(QNetworkReply::NetworkError e, int status)
{
    if (e == QNetworkReply::NoError)
        return false;
    if (status >= 200 && status < 300)
        return true;
    return int(e) < int(QNetworkReply::ProxyConnectionRefusedError);
}

// Qt 6.4 can end a reply whose connection closed partway through its body as if the body had
// come whole, when the close is seen after the last bytes were read. A decoded body's length is
// not the one announced, so only a plain body can be told from its announced length.
bool cutShort(const QNetworkReply &reply, const QString &method, int status, qsizetype received)
{
    if (method == QLatin1String("HEAD") || status == 204 || status == 304)
        return false;
    const QByteArray coding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (!coding.isEmpty() && coding != "identity")
        return false;
    bool announced = false;
    const qint64 length = reply.rawHeader("Content-Length").trimmed().toLongLong(&announced);
    return announced && received < length;
}

QString faultText(QNetworkReply::NetworkError e, const QString &detail)
{
    QString kind;
    switch (e) {
    case QNetworkReply::SslHandshakeFailedError:
        kind = QStringLiteral("TlsHandshakeFault");
        break;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::UnknownContentError:
        kind = QStringLiteral("HttpProtocolFault");
        break;
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        kind = QStringLiteral("SystemFault");
        break;
    default:
        kind = QStringLiteral("SocketFault");
        break;
    }
    return kind + ": " + detail;
}

struct SetCookie {
    QString name, value;
    std::optional<qint64> maxAge;
    std::optional<QDateTime> expires;
    QString domain;
};

bool holdsControl(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// One Set-Cookie line; the date forms of Expires are left to Qt's parser. A name or
// value holding a control character would go back out inside the "cookie" header.
std::optional<SetCookie> parseSetCookie(const QByteArray &line)
{
    const QList<QByteArray> parts = line.split(';');
    const QByteArray pair = parts.first();
    const qsizetype eq = pair.indexOf('=');
    if (eq <= 0)
        return std::nullopt;
    SetCookie c{QString::fromUtf8(pair.left(eq).trimmed()), QString::fromUtf8(pair.mid(eq + 1).trimmed()), {}, {}, {}};
    if (c.name.isEmpty() || holdsControl(c.name) || holdsControl(c.value))
        return std::nullopt;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray attr = parts[i].trimmed();
        const qsizetype at = attr.indexOf('=');
        const QByteArray key = (at < 0 ? attr : attr.left(at)).trimmed().toLower();
        const QByteArray val = at < 0 ? QByteArray() : attr.mid(at + 1).trimmed();
        if (key == "max-age") {
            bool ok = false;
            const qint64 secs = val.toLongLong(&ok);
            if (ok)
                c.maxAge = secs;
        } else if (key == "domain") {
            c.domain = QString::fromUtf8(val).toLower();
            if (c.domain.startsWith(u'.'))
                c.domain.remove(0, 1);
        } else if (key == "expires") {
            const QList<QNetworkCookie> parsed = QNetworkCookie::parseCookies("x=y; expires=" + val);
            if (!parsed.isEmpty() && parsed.first().expirationDate().isValid())
                c.expires = parsed.first().expirationDate();
        }
    }
    return c;
}

// The one jar serves one server: a cookie meant for another host must not go back to this
// one. A server reached by its address, as in the local mode, cannot match a name: its
// cookie is kept for it alone, as one without a Domain would be.
bool isForHost(const SetCookie &c, const QString &host)
{
    if (c.domain.isEmpty())
        return true;
    const QString h = host.toLower();
    if (!QHostAddress(h).isNull())
        return QHostAddress(c.domain).isNull() || QHostAddress(c.domain).isEqual(QHostAddress(h));
    return h == c.domain || h.endsWith(u'.' + c.domain);
}

// Max-Age wins over Expires; zero or below removes the cookie at once.
bool removes(const SetCookie &c)
{
    if (c.maxAge)
        return *c.maxAge <= 0 || c.value.isEmpty();
    if (c.expires && *c.expires < Clock::utcNow())
        return true;
    return c.value.isEmpty();
}

}

IoTransport::IoTransport()
    : _client(std::make_unique<QNetworkAccessManager>()), _writer(std::make_unique<QNetworkAccessManager>())
{
    for (QNetworkAccessManager *manager : {_client.get(), _writer.get()}) {
        manager->setCookieJar(new _NoJar(manager));
        manager->setAutoDeleteReplies(false);
    }
}

IoTransport::~IoTransport() = default;

void IoTransport::setCookie(const QString &name, const QString &value)
{
    _put(name, value);
    _jarChanged();
}

void IoTransport::resetCookies()
{
    _jar.clear();
    ++_jarGeneration;
    _jarChanged();
}

void IoTransport::_put(const QString &name, const QString &value)
{
    for (auto &entry : _jar) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    _jar.append({name, value});
}

// The session lives in the cookies: their values must never reach a log.
void IoTransport::_jarChanged()
{
    QStringList values;
    for (const auto &entry : _jar)
        values << entry.second;
    if (values == _secretsTold)
        return;
    SafeText::setSecrets(SafeText::Secrets::Cookies, values);
    _secretsTold = values;
}

QString IoTransport::_cookieHeader() const
{
    QStringList parts;
    for (const auto &[name, value] : _jar)
        parts << name + "=" + value;
    return parts.join(QStringLiteral("; "));
}

void IoTransport::_takeCookies(const QNetworkReply &reply)
{
    // Qt joins several Set-Cookie headers with line breaks.
    for (const QByteArray &line : reply.rawHeader("Set-Cookie").split('\n')) {
        const auto cookie = parseSetCookie(line);
        if (!cookie || !isForHost(*cookie, reply.url().host()))
            continue;
        if (removes(*cookie))
            _jar.removeIf([&](const auto &entry) { return entry.first == cookie->name; });
        else
            _put(cookie->name, cookie->value);
    }
    _jarChanged();
}

QCoro::Task<RawResponse> IoTransport::send(QString method, QUrl uri, std::optional<QByteArray> body,
                                           std::optional<QString> contentType, HeaderList headers,
                                           std::chrono::milliseconds timeout, Delivery delivery)
{
    QElapsedTimer watch;
    watch.start();
    const QDeadlineTimer deadline(std::max<qint64>(timeout.count(), 0), Qt::PreciseTimer);
    if (deadline.hasExpired())
        throw NetFault(timeoutText(timeout), true, false);

    QNetworkRequest request(uri);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (contentType)
        request.setRawHeader("content-type", contentType->toUtf8());
    for (const auto &[name, value] : headers)
        request.setRawHeader(name.toUtf8(), value.toUtf8());
    if (!_jar.isEmpty())
        request.setRawHeader("cookie", _cookieHeader().toUtf8());
    if (body)
        request.setHeader(QNetworkRequest::ContentLengthHeader, body->size());

    const quint64 generation = _jarGeneration;
    QNetworkReply *raw = nullptr;
    if (delivery == Delivery::AtMostOnce) {
        request.setRawHeader("connection", "close");
        // Buffered, Qt would keep its own rewindable copy of the body.
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto *once = new _OnceBody(body.value_or(QByteArray()));
        if (!body)
            request.setHeader(QNetworkRequest::ContentLengthHeader, 0);
        raw = _writer->sendCustomRequest(request, method.toLatin1(), once);
        // Qt reads the body until the reply ends; it goes with the reply.
        once->setParent(raw);
    } else {
        raw = body ? _client->sendCustomRequest(request, method.toLatin1(), *body)
                   : _client->sendCustomRequest(request, method.toLatin1());
    }
    const _ReplyGuard guard(raw);
    auto ex = std::make_unique<_Exchange>(raw, _connectLimit, _replyLimit);
    ex->watch = watch;
    ex->deadlineTimer.start(std::chrono::milliseconds(deadline.remainingTime()));

    const auto fault = [&]() -> NetFault {
        if (ex->deadlinePassed)
            return NetFault(timeoutText(timeout), true, ex->sent);
        if (ex->connectTimedOut)
            return NetFault(connectTimeoutText(_connectLimit), false, false);
        if (ex->tooLarge)
            return NetFault(tooLargeText(_replyLimit), false, true);
        if (ex->gone)
            return NetFault(QStringLiteral("SocketFault: the request was cancelled"), false, ex->sent);
        return NetFault(faultText(raw->error(), raw->errorString()), false, ex->sent);
    };

    while (!ex->headers && !ex->finished && !ex->interrupted())
        co_await NextSignal(ex.get(), &_Exchange::step);
    if (!ex->headers || ex->gone)
        throw fault();

    const qint64 ttfbMs = ex->ttfbMs;
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (generation == _jarGeneration)
        _takeCookies(*raw);
    if (raw->header(QNetworkRequest::ContentLengthHeader).toLongLong() > _replyLimit)
        ex->tooLarge = true;

    while (!ex->finished && !ex->interrupted())
        co_await NextSignal(ex.get(), &_Exchange::step);
    if (!ex->finished || ex->gone || ex->tooLarge || isTransportError(raw->error(), status))
        throw fault();
    if (cutShort(*raw, method, status, ex->body.size()))
        throw NetFault(QStringLiteral("SocketFault: the connection closed before the whole reply came"), false, true);

    RawResponse response;
    response.status = status;
    response.body = std::move(ex->body);
    response.contentType = raw->rawHeader("Content-Type");
    response.ttfbMs = ttfbMs;
    co_return response;
}

#include "IoTransport.moc"
