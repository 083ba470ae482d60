#pragma once

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

// The hidden browser reaches no network at all. Its own addresses and data: addresses
// pass; a read of the company server is turned into the print host's server address,
// which the program fetches for it (never following a redirect); everything else,
// any other host and any other request to the server, is blocked before it starts.
class RequestGuard : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    enum class Route { Pass, ThroughProgram, Block };

    explicit RequestGuard(QObject *parent) : QWebEngineUrlRequestInterceptor(parent) {}

    void SetServer(const QUrl &server) { server_ = server; }
    Route RouteOf(const QUrl &url, const QByteArray &method) const;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    QUrl server_;
};
