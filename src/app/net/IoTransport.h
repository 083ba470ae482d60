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

    // Fails with NetFault; one deadline covers connecting, the headers and the body.
    QCoro::Task<RawResponse> send(QString method, QUrl uri, std::optional<QByteArray> body,
                                  std::optional<QString> contentType, HeaderList headers,
                                  std::chrono::milliseconds timeout);

    void setCookie(const QString &name, const QString &value);
    void resetCookies();
    HeaderList cookies() const { return _jar; }

private:
    QString _cookieHeader() const;
    void _takeCookies(const QNetworkReply &reply);

    std::unique_ptr<QNetworkAccessManager> _client;
    HeaderList _jar;
    // Moves on every reset, so a reply that began before it cannot refill the new jar.
    quint64 _jarGeneration = 0;
};
