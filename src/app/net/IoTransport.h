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
// The jar has one namespace: domain, path and flags of a cookie are ignored and every
// cookie goes with every request.
class IoTransport {
public:
    static constexpr std::chrono::seconds connectLimit{20};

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

    void setCookie(const QString &name, const QString &value);
    void resetCookies();
    HeaderList cookies() const { return _jar; }

private:
    QString _cookieHeader() const;
    void _takeCookies(const QNetworkReply &reply);

    std::unique_ptr<QNetworkAccessManager> _client;
    // Writes only: each closes its connection, so the next one opens a fresh one.
    std::unique_ptr<QNetworkAccessManager> _writer;
    HeaderList _jar;
    // Moves on every reset, so a reply that began before it cannot refill the new jar.
    quint64 _jarGeneration = 0;
};
