#pragma once

#include <QUrl>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

// The hidden browser reaches no network at all, and a document loads only what a
// printed page is drawn from: its own address as the main frame, and pictures, fonts
// and style sheets. Those pass on the print host's own addresses and as data:
// addresses; from the company server they are turned into the print host's server
// address, which the program fetches for it (never following a redirect). Everything
// else (a script's requests, frames, prefetches, workers, any other host, any other
// request to the server) is blocked before it starts.
class RequestGuard : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    enum class Route { Pass, ThroughProgram, Block };
    using Kind = QWebEngineUrlRequestInfo::ResourceType;

    explicit RequestGuard(QObject *parent) : QWebEngineUrlRequestInterceptor(parent) {}

    void SetServer(const QUrl &server) { server_ = server; }
    Route RouteOf(const QUrl &url, const QByteArray &method, Kind kind) const;
    // What a printed page is drawn from.
    static bool IsDrawnFrom(Kind kind);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    QUrl server_;
};
