#pragma once

#include <QWebEngineUrlSchemeHandler>

#include <functional>

// Hands every request of the print host's scheme to the host.
class DocSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    using Serve = std::function<void(QWebEngineUrlRequestJob *)>;

    DocSchemeHandler(Serve serve, QObject *parent) : QWebEngineUrlSchemeHandler(parent), serve_(std::move(serve)) {}

    void requestStarted(QWebEngineUrlRequestJob *job) override { serve_(job); }

private:
    Serve serve_;
};
