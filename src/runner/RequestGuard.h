#pragma once

#include <QList>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

#include <functional>

// Lets the hidden browser fetch only the print host's own addresses, data:
// addresses and the company's server; everything else is blocked.
class RequestGuard : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using ServerSource = std::function<QList<QUrl>()>;

    explicit RequestGuard(QObject *parent) : QWebEngineUrlRequestInterceptor(parent) {}

    // Asked at every request, so a change of server applies at once.
    void SetServerSource(ServerSource source) { servers_ = std::move(source); }
    bool Allows(const QUrl &url) const;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    ServerSource servers_;
};
