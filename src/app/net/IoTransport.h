#pragma once

#include "net/RawResponse.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;

using HeaderList = QList<std::pair<QString, QString>>;

// One HTTP exchange with the company server, and the cookie jar that carries its session.
// The jar has one namespace: path and flags of a cookie are ignored and every cookie goes
// with every request; one whose Domain names another host is refused.
class IoTransport {
public:
    static constexpr std::chrono::seconds defaultConnectLimit{20};
    // No legitimate reply comes near it (a catalogue page is about 0.3 MB a thousand items);
    // a reply that never ends must not take the process's memory.
    static constexpr qint64 defaultReplyLimit = qint64(64) << 20;
    // What Qt's network thread may hold of a reply ahead of the transport's reading: it
    // reads no further from the connection until that much is taken, so the cap is
    // counted on what has arrived, not after gigabytes have queued up behind it.
    static constexpr qint64 readBuffer = qint64(1) << 20;

    IoTransport();
    ~IoTransport();
    IoTransport(const IoTransport &) = delete;
    IoTransport &operator=(const IoTransport &) = delete;

    // How a request may travel. Qt sends a request again by itself when its connection
    // drops before any reply, even after the server got it; a write must not be.
    enum class Delivery {
        Resendable, // a read: sending it twice does no harm
        AtMostOnce, // a write: its own fresh connection, and a body that cannot be rewound
    };

    // Fails with NetFault; one deadline covers connecting, the headers and the body.
    QCoro::Task<RawResponse> send(QString method, QUrl uri, std::optional<QByteArray> body,
                                  std::optional<QString> contentType, HeaderList headers,
                                  std::chrono::milliseconds timeout, Delivery delivery = Delivery::Resendable);

    // Counts only the time spent connecting, not a wait in Qt's queue for a free connection.
    void setConnectLimit(std::chrono::milliseconds limit) { _connectLimit = limit; }
    // A longer reply fails as a fault that names the limit.
    void setReplyLimit(qint64 bytes) { _replyLimit = bytes; }

    void setCookie(const QString &name, const QString &value);
    void resetCookies();
    HeaderList cookies() const { return _jar; }

private:
    QString _cookieHeader() const;
    void _takeCookies(const QNetworkReply &reply);
    void _put(const QString &name, const QString &value);
    void _jarChanged();

    std::unique_ptr<QNetworkAccessManager> _client;
    // Writes only: each closes its connection, so the next one opens a fresh one.
    std::unique_ptr<QNetworkAccessManager> _writer;
    std::chrono::milliseconds _connectLimit = defaultConnectLimit;
    qint64 _replyLimit = defaultReplyLimit;
    HeaderList _jar;
    // Moves on every reset, so a reply that began before it cannot refill the new jar.
    quint64 _jarGeneration = 0;
    // The values last handed to the log scrubber: each reply would otherwise remake its patterns.
    std::optional<QStringList> _secretsTold;
};
